// UTF-8 and UTF-16 of the Basic Multilingual Plane, for the tables' text and the tests' messages.
#pragma once

#include <cstddef>  // std::size_t
#include <string>
#include <string_view>

namespace quorvane::testing {

// UTF-8 as the tables hold it (no character beyond U+FFFF); a U+FFFD for a byte it cannot read.
inline std::u16string Utf16Of(std::string_view utf8) {
  std::u16string text;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0 || i + length > utf8.size()) {
      text += u'\uFFFD';
      ++i;
      continue;
    }
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
    bool whole = true;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
      whole = whole && (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    text += whole ? static_cast<char16_t>(code) : u'\uFFFD';
    i += whole ? length : 1;
  }
  return text;
}

inline std::string Utf8Of(std::u16string_view text) {
  std::string utf8;
  for (const char16_t unit : text) {
    if (unit < 0x80) {
      utf8 += static_cast<char>(unit);
    } else if (unit < 0x800) {
      utf8 += static_cast<char>(0xC0 | unit >> 6);
      utf8 += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | unit >> 12);
      utf8 += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return utf8;
}

}  // namespace quorvane::testing
