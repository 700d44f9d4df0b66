// The current directory on Windows: UTF-8 paths, converted for the W functions.
#include <windows.h>

#include <string>

#include "convert/current_directory.h"
#include "convert/path_name.h"
#include "faults/fault_injection.h"
#include "text/wide_text_win32.h"

namespace quorvane {
namespace {

std::string ToUtf8(const std::wstring& wide) {
  std::string text;
  return WideToUtf8(wide, &text) ? text : std::string();
}

// Empty for text that is not UTF-8: no path is guessed from it.
std::wstring ToWide(const std::string& text) {
  std::wstring wide;
  return Utf8ToWide(text, &wide) ? wide : std::wstring();
}

}  // namespace

std::string SaveCurrentDirectory() {
  if (FaultInjected(FaultStep::kFileCall)) return std::string();  // a test's failing call
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::string();
  std::wstring directory(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, &directory[0]);
  if (length == 0 || length >= needed) return std::string();
  directory.resize(length);
  return ToUtf8(directory);
}

void EnterDocumentFolder(const char* document_path) {
  const std::wstring path = ToWide(document_path);
  // Forward slashes too: a path handed over from a Unix shell under Wine has them.
  const std::size_t name = FileNameStart<wchar_t>(path, L"\\/");
  if (name == 0) return;
  std::wstring folder = path.substr(0, name - 1);
  // "C:" alone would mean the drive's own current directory, not its root.
  if (folder.empty() || folder.back() == L':') folder = path.substr(0, name);
  SetCurrentDirectoryW(folder.c_str());  // the outcome is not examined
}

void RestoreCurrentDirectory(const std::string& saved) {
  // Converted without memory: a conversion that ran out of it still finds its way back.
  wchar_t wide[kLongestWidePath];
  if (!saved.empty() && Utf8ToWideBuffer(saved.c_str(), wide, kLongestWidePath)) SetCurrentDirectoryW(wide);
}

}  // namespace quorvane
