// UTF-16 document text to the 8-bit code page the host reads.
#pragma once

#include <algorithm>  // std::all_of, std::find_if, std::replace_if
#include <cstddef>    // std::size_t
#include <string>
#include <string_view>

namespace quorvane {

// The code page of 0: the system's ANSI code page (CP932 natively).
constexpr int kSystemCodePage = 0;

// The code page the host's own files use, and the conversion's default.
constexpr int kDefaultCodePage = 932;

// Converts to the code page; a character it cannot hold becomes '?'.
std::string EncodeText(const std::u16string& text, int code_page);

// The code pages of the host's language versions (Japanese, Simplified and
// Traditional Chinese, Korean, Western): each writes ASCII as ASCII, and each
// writes the same bytes on both platforms. Others are refused.
constexpr int kSupportedCodePages[] = {932, 936, 949, 950, 1252};

// The supported code pages as a list for messages: "932, 936, 949, 950, 1252".
inline std::string SupportedCodePageList() {
  std::string list;
  for (const int code_page : kSupportedCodePages)
    list += (list.empty() ? "" : ", ") + std::to_string(code_page);
  return list;
}

// Whether EncodeText and EncodeLineText take the code page: one of the list,
// or the system's (which is ASCII-compatible on every Windows).
inline bool IsSupportedCodePage(int code_page) {
  if (code_page == kSystemCodePage) return true;
  for (const int supported : kSupportedCodePages) {
    if (code_page == supported) return true;
  }
  return false;
}

// EncodeText for text that goes inside one line of the metatext: each CR and
// LF becomes a blank, so that text from the document cannot end the line and
// start a section or key of its own. A TAB stays. A character that the code
// page would write with a CR or LF byte all the same (a best fit, or a code
// page's own line controls) is written as '?', like one it cannot hold.
inline std::string EncodeLineText(const std::u16string& text, int code_page) {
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
    // A surrogate pair is one character.
    const std::size_t units = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF &&
                                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF
                                  ? 2
                                  : 1;
    const std::string one = line_end(text[i]) ? " " : EncodeText(text.substr(i, units), code_page);
    safe += one.find_first_of("\r\n") == std::string::npos ? one : "?";
    i += units;
  }
  return safe;
}

// EncodeLineText into *out, whose memory a caller can reuse from text to text.
// ASCII, nearly every lyric and phoneme, which every accepted code page writes
// as itself, is copied here (a line end as a blank); other text goes through
// EncodeLineText.
inline void EncodeLineTextInto(std::u16string_view text, int code_page, std::string* out) {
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
