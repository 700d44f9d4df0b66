// The current directory on Windows, in UTF-16 so that any folder name survives the round trip.
#include <windows.h>

#include <string>

#include "convert/current_directory.h"

namespace quorvane {
namespace {

// The saved directory is kept as UTF-8: lossless, and readable in messages.
std::string ToUtf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int count = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, &out[0], length, nullptr, nullptr);
  return out;
}

std::wstring ToWide(UINT code_page, const std::string& text) {
  if (text.empty()) return std::wstring();
  const int count = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(code_page, 0, text.data(), count, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), count, &out[0], length);
  return out;
}

}  // namespace

std::string SaveCurrentDirectory() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::string();
  std::wstring directory(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, &directory[0]);
  if (length == 0 || length >= needed) return std::string();
  directory.resize(length);
  return ToUtf8(directory);
}

void EnterDocumentFolder(const char* document_path) {
  const std::wstring path = ToWide(CP_ACP, document_path);
  // Forward slashes too: a path handed over from a Unix shell under Wine has them.
  const std::size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return;
  std::wstring folder = path.substr(0, cut);
  // "C:" alone would mean the drive's own current directory, not its root.
  if (folder.empty() || folder.back() == L':') folder = path.substr(0, cut + 1);
  SetCurrentDirectoryW(folder.c_str());  // the outcome is not examined
}

void RestoreCurrentDirectory(const std::string& saved) {
  if (saved.empty()) return;
  SetCurrentDirectoryW(ToWide(CP_UTF8, saved).c_str());
}

}  // namespace quorvane
