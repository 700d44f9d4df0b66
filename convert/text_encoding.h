// UTF-16 document text to the 8-bit code page the host reads, and 8-bit paths back.
#pragma once

#include <string>

namespace quorvane {

// The code page of 0: the system's ANSI code page (CP932 natively).
constexpr int kSystemCodePage = 0;

// The code page the host's own files use, and the conversion's default.
constexpr int kDefaultCodePage = 932;

// Converts to the code page; a character it cannot hold becomes '?'.
std::string EncodeText(const std::u16string& text, int code_page);

// Whether the code page can be used for EncodeText.
bool IsSupportedCodePage(int code_page);

}  // namespace quorvane
