// Formatting of metatext pieces without printf, and the digit writer the container shares.
#pragma once

#include <cstdarg>  // va_list
#include <cstddef>  // std::size_t

namespace quorvane {

// Writes value in base Base (10 or 16, lower case), zero-padded to width, a '-'
// first when negative (counted in the width, as printf counts it), at out[*at]
// and advances *at; false, with nothing written, when it does not fit in size.
template <unsigned Base>
bool PutUnsigned(char* out, std::size_t size, std::size_t* at, unsigned long long value, int width,
                 bool negative) {
  // The base is a constant so that the divisions compile to multiplications.
  char digits[24];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdef"[value % Base];
    value /= Base;
  } while (value != 0);
  const int padding = width - count - (negative ? 1 : 0);
  const std::size_t total = (negative ? 1 : 0) + static_cast<std::size_t>(padding > 0 ? padding : 0) +
                            static_cast<std::size_t>(count);
  if (total > size - *at) return false;
  if (negative) out[(*at)++] = '-';
  for (int i = 0; i < padding; ++i) out[(*at)++] = '0';
  while (count > 0) out[(*at)++] = digits[--count];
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
