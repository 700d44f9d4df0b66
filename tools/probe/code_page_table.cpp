// Prints how the platform's text encoder writes each character in a code page,
// one line per character: "U+XXXX" and the bytes in hex. tools/probe/compare_code_pages.sh
// builds it for both platforms and compares the tables.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "text/text_encoding.h"

namespace {

void PrintLine(const char* label, const std::u16string& text, int code_page) {
  std::printf("%s", label);
  for (const unsigned char byte : quorvane::EncodeText(text, code_page)) std::printf(" %02X", byte);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int code_page = argc > 1 ? std::atoi(argv[1]) : 932;
  char label[32];
  for (unsigned code = 0x20; code <= 0xFFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    std::snprintf(label, sizeof label, "U+%04X", code);
    PrintLine(label, std::u16string(1, static_cast<char16_t>(code)), code_page);
  }
  // Beyond the BMP: an emoji, a kanji of personal names, and a lone surrogate.
  PrintLine("U+1F600", u"\U0001F600", code_page);
  PrintLine("U+20B9F", u"\U00020B9F", code_page);
  PrintLine("lone-D800", std::u16string(1, static_cast<char16_t>(0xD800)), code_page);
  return 0;
}
