// Formatting of metatext pieces without printf, and the digit writer the container shares.
#pragma once

#include <cstdarg>  // va_list
#include <cstddef>  // std::size_t

namespace quorvane {

// Writes value in base Base (10 or 16, lower case), zero-padded to width, a '-'
// first when negative (counted in the width, as printf counts it), at out[*at]
// and advances *at; false, with nothing written, when it does not fit in size.
namespace piece_detail {

// The digits of value in base Base.
template <unsigned Base>
int DigitCount(unsigned long long value) {
  int count = 1;
  if constexpr (Base == 16) {
    while (value >= 16) {
      value >>= 4;
      ++count;
    }
    return count;
  }
  // Four digits a step: numbers are mostly short, and a division is dear.
  for (;;) {
    if (value < 10) return count;
    if (value < 100) return count + 1;
    if (value < 1000) return count + 2;
    if (value < 10000) return count + 3;
    value /= 10000;
    count += 4;
  }
}

// "00" to "99": decimal digits two at a time.
inline const char* DigitPairs() {
  return "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
         "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
         "8081828384858687888990919293949596979899";
}

}  // namespace piece_detail

// Writes value in base Base (10 or 16, lower case), zero-padded to width, a '-'
// first when negative (counted in the width, as printf counts it), at out[*at]
// and advances *at; false, with nothing written, when it does not fit in size.
template <unsigned Base>
bool PutUnsigned(char* out, std::size_t size, std::size_t* at, unsigned long long value, int width,
                 bool negative) {
  static_assert(Base == 10 || Base == 16, "decimal or hexadecimal");
  const int count = piece_detail::DigitCount<Base>(value);
  const int padding = width - count - (negative ? 1 : 0);
  const std::size_t total = (negative ? 1 : 0) + static_cast<std::size_t>(padding > 0 ? padding : 0) +
                            static_cast<std::size_t>(count);
  if (total > size - *at) return false;
  if (negative) out[(*at)++] = '-';
  for (int i = 0; i < padding; ++i) out[(*at)++] = '0';
  // The digits are written from the last one back.
  char* digit = out + *at + count;
  *at += static_cast<std::size_t>(count);
  if constexpr (Base == 16) {
    do {
      *--digit = "0123456789abcdef"[value & 15];
      value >>= 4;
    } while (value != 0);
    return true;
  }
  const char* pairs = piece_detail::DigitPairs();
  while (value >= 100) {
    const unsigned pair = static_cast<unsigned>(value % 100);
    value /= 100;
    digit -= 2;
    digit[0] = pairs[2 * pair];
    digit[1] = pairs[2 * pair + 1];
  }
  if (value >= 10) {
    digit[-1] = pairs[2 * value + 1];
    digit[-2] = pairs[2 * value];
  } else {
    digit[-1] = static_cast<char>('0' + value);
  }
  return true;
}

// Appends value with six decimals as printf's %.6f gives it, when value is a
// multiple of 1/65536 (vibrato positions are): such a value has an exact
// decimal expansion, so rounding it here, ties to even, matches printf's
// exact rounding. False for any other value, which printf then formats; what
// was appended before a false is left to the caller to discard.
bool PutSixDecimals(char* out, std::size_t size, std::size_t* at, double value);

// printf into out for the conversions the metatext uses (%d, %0Nd, %lld, %0Nx,
// %s, %%, and %.6f / %0.6lf of multiples of 1/65536), giving printf's bytes
// without a terminating zero. Answers the length, or -1 when the format holds
// anything else or the piece does not fit in size; the caller then uses vsnprintf.
int FormatPiece(char* out, std::size_t size, const char* format, va_list args);

}  // namespace quorvane
