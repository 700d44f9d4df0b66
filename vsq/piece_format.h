// Formatting of metatext pieces without printf, and the digit writer the container shares.
#pragma once

#include <cstdarg>  // va_list
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint32_t

namespace quorvane {

namespace piece_detail {

// The digits of value in base Base.
template <unsigned Base, typename Unsigned>
int DigitCount(Unsigned value) {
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

// Writes the count digits of value in base Base, the last one just before end.
template <unsigned Base, typename Unsigned>
void PutDigits(char* end, Unsigned value) {
  if constexpr (Base == 16) {
    do {
      *--end = "0123456789abcdef"[value & 15];
      value >>= 4;
    } while (value != 0);
    return;
  }
  // "00" to "99": decimal digits two at a time.
  static const char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  while (value >= 100) {
    const unsigned pair = static_cast<unsigned>(value % 100);
    value /= 100;
    end -= 2;
    end[0] = kPairs[2 * pair];
    end[1] = kPairs[2 * pair + 1];
  }
  if (value >= 10) {
    end[-2] = kPairs[2 * value];
    end[-1] = kPairs[2 * value + 1];
  } else {
    end[-1] = static_cast<char>('0' + value);
  }
}

}  // namespace piece_detail

// Writes value in base Base (10 or 16, lower case), zero-padded to width, a '-'
// first when negative (counted in the width, as printf counts it), at out[*at]
// and advances *at; false, with nothing written, when it does not fit in size.
template <unsigned Base>
bool PutUnsigned(char* out, std::size_t size, std::size_t* at, unsigned long long value, int width,
                 bool negative) {
  static_assert(Base == 10 || Base == 16, "decimal or hexadecimal");
  // Nearly every number fits 32 bits, whose arithmetic a 32-bit build does
  // inline; its 64-bit division is a library call.
  const bool narrow = value <= 0xFFFFFFFFu;
  const auto narrow_value = static_cast<std::uint32_t>(value);
  const int count =
      narrow ? piece_detail::DigitCount<Base>(narrow_value) : piece_detail::DigitCount<Base>(value);
  const int padding = width - count - (negative ? 1 : 0);
  const std::size_t total = (negative ? 1 : 0) + static_cast<std::size_t>(padding > 0 ? padding : 0) +
                            static_cast<std::size_t>(count);
  if (total > size - *at) return false;
  if (negative) out[(*at)++] = '-';
  for (int i = 0; i < padding; ++i) out[(*at)++] = '0';
  *at += static_cast<std::size_t>(count);
  if (narrow) {
    piece_detail::PutDigits<Base>(out + *at, narrow_value);
  } else {
    piece_detail::PutDigits<Base>(out + *at, value);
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
