// UTF-16 document text to the 8-bit code page the host reads.
#pragma once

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
std::string SupportedCodePageList();

// Whether EncodeText and EncodeLineText take the code page: one of the list,
// or the system's (which is ASCII-compatible on every Windows).
bool IsSupportedCodePage(int code_page);

// EncodeText for text that goes inside one line of the metatext: each CR and
// LF becomes a blank, so that text from the document cannot end the line and
// start a section or key of its own. A TAB stays. A character that the code
// page would write with a CR or LF byte all the same (a best fit, or a code
// page's own line controls) is written as '?', like one it cannot hold.
std::string EncodeLineText(const std::u16string& text, int code_page);

// EncodeLineText into *out, whose memory a caller can reuse from text to text.
void EncodeLineTextInto(std::u16string_view text, int code_page, std::string* out);

}  // namespace quorvane
