// UTF-16 to an 8-bit code page on Windows, through WideCharToMultiByte.
#include <windows.h>

#include <string>

#include "text/text_encoding.h"

namespace quorvane {
namespace {

UINT WindowsCodePage(int code_page) {
  return code_page == kSystemCodePage ? CP_ACP : static_cast<UINT>(code_page);
}

int Convert(UINT code_page, const std::u16string& text, char* out, int size) {
  const auto* units = reinterpret_cast<const wchar_t*>(text.data());
  const int count = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(code_page, 0, units, count, out, size, "?", nullptr);
  // UTF-8 and a few stateful code pages take no default character.
  if (length == 0 && GetLastError() == ERROR_INVALID_PARAMETER) {
    return WideCharToMultiByte(code_page, 0, units, count, out, size, nullptr, nullptr);
  }
  return length;
}

}  // namespace

std::string EncodeText(const std::u16string& text, int code_page) {
  if (text.empty()) return std::string();
  const UINT windows_code_page = WindowsCodePage(code_page);
  const int length = Convert(windows_code_page, text, nullptr, 0);
  // A code page Windows cannot convert to leaves only what ASCII holds.
  if (length <= 0) {
    std::string ascii;
    for (const char16_t unit : text) ascii.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return ascii;
  }
  std::string out(static_cast<std::size_t>(length), '\0');
  Convert(windows_code_page, text, &out[0], length);
  return out;
}

}  // namespace quorvane
