// What the code page conversion means on both platforms: the accepted code pages, and text kept to one line.
#include "text/text_encoding.h"

#include <algorithm>  // std::all_of, std::find_if, std::replace_if
#include <cstddef>    // std::size_t

#include "text/unicode.h"

namespace quorvane {

std::string SupportedCodePageList() {
  std::string list;
  for (const int code_page : kSupportedCodePages)
    list += (list.empty() ? "" : ", ") + std::to_string(code_page);
  return list;
}

bool IsSupportedCodePage(int code_page) {
  if (code_page == kSystemCodePage) return true;
  for (const int supported : kSupportedCodePages) {
    if (code_page == supported) return true;
  }
  return false;
}

std::string EncodeLineText(const std::u16string& text, int code_page) {
  const auto line_end = [](char16_t c) { return c == u'\r' || c == u'\n'; };
  std::string bytes;
  if (std::find_if(text.begin(), text.end(), line_end) == text.end()) {
    bytes = EncodeText(text, code_page);
  } else {
    std::u16string one_line = text;
    std::replace_if(one_line.begin(), one_line.end(), line_end, u' ');
    bytes = EncodeText(one_line, code_page);
  }
  if (bytes.find_first_of("\r\n") == std::string::npos) return bytes;
  std::string safe;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t units = CharacterUnits(text, i);
    const std::string one = line_end(text[i]) ? " " : EncodeText(text.substr(i, units), code_page);
    safe += one.find_first_of("\r\n") == std::string::npos ? one : "?";
    i += units;
  }
  return safe;
}

// ASCII, nearly every lyric and phoneme, which every accepted code page writes
// as itself, is copied here (a line end as a blank); other text goes through
// EncodeLineText.
void EncodeLineTextInto(std::u16string_view text, int code_page, std::string* out) {
  if (!std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; })) {
    *out = EncodeLineText(std::u16string(text), code_page);
    return;
  }
  out->resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    (*out)[i] = unit == u'\r' || unit == u'\n' ? ' ' : static_cast<char>(unit);
  }
}

}  // namespace quorvane
