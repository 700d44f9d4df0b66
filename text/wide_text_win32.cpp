// UTF-8 and UTF-16 both ways, and the system's messages in UTF-8, for every Windows seam.
#include "text/wide_text_win32.h"

#include <windows.h>

namespace quorvane {

// The two string conversions call the Windows converter twice, first without a buffer to learn the
// length, then into a string resized to it. Utf8ToWideBuffer makes a single call into the caller's
// array, and SystemMessage passes its trimmed UTF-16 through WideToUtf8.
bool Utf8ToWide(const std::string& text, std::wstring* wide) {
  wide->clear();
  // The converter fails on a count of zero, so empty input has to succeed here.
  if (text.empty()) return true;
  const int count = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), count, nullptr, 0);
  if (length <= 0) return false;
  wide->resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), count, &(*wide)[0], length) ==
         length;
}

bool Utf8ToWideBuffer(const char* text, wchar_t* wide, int size) {
  // A length of -1 converts the terminating zero too, so that zero must also fit in size.
  return text[0] != '\0' && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, size) > 0;
}

bool WideToUtf8(const std::wstring& wide, std::string* text) {
  text->clear();
  if (wide.empty()) return true;
  const int count = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), count, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return false;
  text->resize(static_cast<std::size_t>(length));
  return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), count, &(*text)[0], length, nullptr,
                             nullptr) == length;
}

std::string SystemMessage(unsigned long error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring wide = length > 0 ? std::wstring(buffer, length) : std::wstring();
  // FormatMessageW allocated the buffer; after a failed call it is still null, which LocalFree
  // accepts.
  LocalFree(buffer);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' '))
    wide.pop_back();
  std::string text;
  // Trimming comes first, so a message of nothing but line ends also falls back to the number.
  if (wide.empty() || !WideToUtf8(wide, &text)) text = "system error " + std::to_string(error);
  return text;
}

}  // namespace quorvane
