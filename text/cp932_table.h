// Windows' code page 932 as compact tables for the decoder; the values are generated (cp932_table.cpp).
#pragma once

#include <cstdint>  // std::uint8_t, std::uint16_t

namespace quorvane {

// In kCp932Single: the byte starts a pair.
constexpr char16_t kCp932Lead = 0xFFFF;

// What each byte is alone, or kCp932Lead.
extern const char16_t kCp932Single[256];

// The pairs of one lead byte: second bytes first_trail to first_trail +
// trails - 1 are kCp932Pairs[offset] onwards, 0 where the table defines no
// pair (no pair is U+0000); any other second byte makes no pair.
struct Cp932Row {
  std::uint16_t offset;
  std::uint8_t first_trail;
  std::uint8_t trails;
};

// The rows of the bytes 0x80 to 0xFF, by byte - 0x80 (none for a byte that is no lead).
extern const Cp932Row kCp932Rows[128];

extern const char16_t kCp932Pairs[];

}  // namespace quorvane
