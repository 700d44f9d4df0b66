// The loop every decoder of text into UTF-16 runs: ASCII eight bytes at a time, any other character by
// the decoder's own rule, the units gathered on the stack and appended a chunk at a time.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint64_t
#include <cstring>  // std::memcpy
#include <string>
#include <string_view>

namespace quorvane {

// Decodes the character at s[*i] (*i < size) into units[*count], which has
// room for two more, moving *i past its bytes and *count past its units;
// false, with neither moved, where the bytes are not text of its kind.
using CharacterDecoder = bool (*)(const unsigned char* s, std::size_t size, std::size_t* i, char16_t* units,
                                  std::size_t* count);

// Appends bytes to *out as UTF-16: ASCII runs of eight by the loop itself, any other character by DecodeOne.
// False where DecodeOne fails, with *invalid_at (when given) that offset and
// *out holding what came before. DecodeOne is a template argument so that
// each decoder's rule is compiled into its own copy of the loop; it moves i
// and count itself, so that each of its branches steps by a constant, as a
// loop written out for one decoder would.
template <CharacterDecoder DecodeOne>
bool AppendDecodedText(std::string_view bytes, std::u16string* out, std::size_t* invalid_at) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // The string grows once a chunk, not once a unit, and is never filled twice.
  constexpr std::size_t kChunk = 1024;
  char16_t units[kChunk + 1];  // a character adds at most two units
  std::size_t i = 0;
  while (i < size) {
    std::size_t count = 0;
    while (i < size && count < kChunk) {
      // ASCII, most of any text here, eight bytes at a time.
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
      if (!DecodeOne(s, size, &i, units, &count)) {
        out->append(units, count);
        if (invalid_at != nullptr) *invalid_at = i;
        return false;
      }
    }
    out->append(units, count);
  }
  return true;
}

}  // namespace quorvane
