// Formatting of metatext pieces, shared by every stream backend.
#include "vsq/metatext_stream.h"

#include <cmath>    // std::ldexp, std::fabs, std::signbit
#include <cstdarg>  // va_list
#include <cstdio>   // std::vsnprintf
#include <cstring>  // std::strchr, std::strlen, std::memcpy
#include <memory>

namespace quorvane {
namespace {

// Appends digits of value, zero-padded to width, at out[*at]; false when it does not fit.
// The base is a constant so that the divisions compile to multiplications.
template <unsigned Base>
bool PutUnsigned(char* out, std::size_t size, std::size_t* at, unsigned long long value, int width,
                 bool negative) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdef"[value % Base];
    value /= Base;
  } while (value != 0);
  const int padding = width - count - (negative ? 1 : 0);
  const std::size_t total = (negative ? 1 : 0) + static_cast<std::size_t>(padding > 0 ? padding : 0) + count;
  if (total > size - *at) return false;
  if (negative) out[(*at)++] = '-';
  for (int i = 0; i < padding; ++i) out[(*at)++] = '0';
  while (count > 0) out[(*at)++] = digits[--count];
  return true;
}

// Appends value with six decimals as printf's %.6f gives it, when value is a
// multiple of 1/65536 (vibrato positions are): such a value has an exact
// decimal expansion, so rounding it here, ties to even, matches printf's
// exact rounding. False for any other value, which printf then formats.
bool PutSixDecimals(char* out, std::size_t size, std::size_t* at, double value) {
  const double scaled = std::ldexp(value, 16);
  // Below 2^40 the product with 15625 stays within 64 bits; NaN fails too.
  if (!(std::fabs(scaled) < 1099511627776.0)) return false;
  const auto units = static_cast<long long>(scaled);
  if (static_cast<double>(units) != scaled) return false;
  const unsigned long long magnitude =
      units < 0 ? 0ull - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
  // value * 10^6 = magnitude * 15625 / 1024.
  const unsigned long long exact = magnitude * 15625;
  unsigned long long millionths = exact >> 10;
  const unsigned long long rest = exact & 1023;
  if (rest > 512 || (rest == 512 && (millionths & 1) != 0)) ++millionths;
  if (!PutUnsigned<10>(out, size, at, millionths / 1000000, 0, std::signbit(value))) return false;
  if (*at == size) return false;
  out[(*at)++] = '.';
  return PutUnsigned<10>(out, size, at, millionths % 1000000, 6, false);
}

// printf for the conversions the metatext uses most (%d, %04d, %lld, %08x, %s,
// %%, and %0.6lf of 16-bit fractions), giving the same bytes; -1 when the format holds anything else or the
// piece does not fit, and then the caller formats it with vsnprintf.
int FormatCommon(char* out, std::size_t size, const char* format, va_list args) {
  std::size_t at = 0;
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') {
      const char* percent = std::strchr(f, '%');
      const std::size_t run = percent != nullptr ? static_cast<std::size_t>(percent - f) : std::strlen(f);
      if (run > size - at) return -1;
      std::memcpy(out + at, f, run);
      at += run;
      f += run - 1;
      continue;
    }
    ++f;
    int width = 0;
    if (*f == '0') {
      ++f;
      while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
    }
    bool long_long = false;
    if (f[0] == 'l' && f[1] == 'l') {
      long_long = true;
      f += 2;
    }
    if (*f == 'd') {
      const long long value = long_long ? va_arg(args, long long) : va_arg(args, int);
      const unsigned long long magnitude =
          value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
      if (!PutUnsigned<10>(out, size, &at, magnitude, width, value < 0)) return -1;
    } else if (*f == 'x' && !long_long) {
      if (!PutUnsigned<16>(out, size, &at, va_arg(args, unsigned), width, false)) return -1;
    } else if (f[0] == '.' && f[1] == '6' && (f[2] == 'f' || (f[2] == 'l' && f[3] == 'f')) && width == 0 &&
               !long_long) {
      if (!PutSixDecimals(out, size, &at, va_arg(args, double))) return -1;
      f += f[2] == 'f' ? 2 : 3;
    } else if (*f == 's' && width == 0 && !long_long) {
      const char* text = va_arg(args, const char*);
      if (text == nullptr) return -1;
      const std::size_t length = std::strlen(text);
      if (length > size - at) return -1;
      std::memcpy(out + at, text, length);
      at += length;
    } else if (*f == '%' && width == 0 && !long_long) {
      if (at == size) return -1;
      out[at++] = '%';
    } else {
      return -1;
    }
  }
  return static_cast<int>(at);
}

}  // namespace

std::uint32_t StreamPrintf(MetatextStream* stream, const char* format, ...) {
  // Nearly every piece fits the stack buffer; a long lyric or voice name is
  // formatted a second time into one sized for it, so it is appended whole.
  // vsnprintf is the slow part of a conversion, so the common conversions are
  // formatted here first.
  char buffer[4096];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  va_list common;
  va_copy(common, args);
  int length = FormatCommon(buffer, sizeof buffer, format, common);
  va_end(common);
  if (length < 0) length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::uint32_t stored = 0;
  if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
    stored = StreamWrite(stream, buffer, static_cast<std::uint32_t>(length));
  } else if (length > 0) {
    std::unique_ptr<char[]> large(new char[static_cast<std::size_t>(length) + 1]);
    std::vsnprintf(large.get(), static_cast<std::size_t>(length) + 1, format, again);
    stored = StreamWrite(stream, large.get(), static_cast<std::uint32_t>(length));
  }
  va_end(again);
  return stored;
}

}  // namespace quorvane
