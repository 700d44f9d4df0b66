// Text formats' bytes into UTF-16 by rules and tables compiled in, the same on both platforms.
#include "text/text_decoding.h"

#include <cstdint>  // std::uint64_t
#include <cstring>  // std::memcpy

#include "text/cp932_table.h"
#include "text/unicode.h"

namespace quorvane {

bool DecodeUtf8Text(std::string_view bytes, std::u16string* text, std::size_t* invalid_at) {
  text->clear();
  text->reserve(bytes.size());  // no byte gives more than one unit
  return AppendUtf8AsUtf16(bytes, text, invalid_at);
}

bool DecodeCodePage932Text(std::string_view bytes, std::u16string* text, std::size_t* invalid_at) {
  text->clear();
  text->reserve(bytes.size());  // no byte gives more than one unit
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // Decoded into a buffer on the stack and appended a chunk at a time, as AppendUtf8AsUtf16 does.
  constexpr std::size_t kChunk = 1024;
  char16_t units[kChunk];
  std::size_t i = 0;
  while (i < size) {
    std::size_t count = 0;
    while (i < size && count < kChunk) {
      // ASCII, most of any text file, eight bytes at a time.
      if (size - i >= 8 && kChunk - count >= 8) {
        std::uint64_t word;
        std::memcpy(&word, s + i, 8);
        if ((word & 0x8080808080808080ull) == 0) {
          for (std::size_t k = 0; k < 8; ++k) units[count + k] = s[i + k];
          count += 8;
          i += 8;
          continue;
        }
      }
      const unsigned char lead = s[i];
      const char16_t single = kCp932Single[lead];
      if (single != kCp932Lead) {
        units[count++] = single;
        ++i;
        continue;
      }
      char16_t pair = 0;
      if (size - i >= 2) {
        const Cp932Row& row = kCp932Rows[lead - 0x80];
        const unsigned trail = static_cast<unsigned>(s[i + 1]) - row.first_trail;  // wraps below the row
        if (trail < row.trails) pair = kCp932Pairs[row.offset + trail];
      }
      if (pair == 0) {
        text->append(units, count);
        if (invalid_at != nullptr) *invalid_at = i;
        return false;
      }
      units[count++] = pair;
      i += 2;
    }
    text->append(units, count);
  }
  return true;
}

}  // namespace quorvane
