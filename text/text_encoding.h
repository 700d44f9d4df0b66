// UTF-16 document text to the 8-bit code page the host reads.
#pragma once

#include <algorithm>  // std::replace_if
#include <string>

namespace quorvane {

// The code page of 0: the system's ANSI code page (CP932 natively).
constexpr int kSystemCodePage = 0;

// The code page the host's own files use, and the conversion's default.
constexpr int kDefaultCodePage = 932;

// Converts to the code page; a character it cannot hold becomes '?'.
std::string EncodeText(const std::u16string& text, int code_page);

// EncodeText for text that goes inside one line of the metatext: each CR and
// LF becomes a blank, so that text from the document cannot end the line and
// start a section or key of its own. A TAB stays.
inline std::string EncodeLineText(const std::u16string& text, int code_page) {
  if (text.find_first_of(u"\r\n") == std::u16string::npos) return EncodeText(text, code_page);
  std::u16string one_line = text;
  std::replace_if(
      one_line.begin(), one_line.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
  return EncodeText(one_line, code_page);
}

// Whether the code page can be used for EncodeText.
bool IsSupportedCodePage(int code_page);

}  // namespace quorvane
