// printf for the metatext's own formats: vsnprintf is the slow part of a conversion otherwise.
#include "vsq/piece_format.h"

#include <cmath>    // std::ldexp, std::fabs, std::signbit
#include <cstring>  // std::strchr, std::strlen, std::memcpy

namespace quorvane {

bool PutSixDecimals(char* out, std::size_t size, std::size_t* at, double value) {
  // Scaling by 2^16 only changes the exponent, so a multiple of 1/65536 becomes a whole number
  // exactly: 0.5 gives 32768.
  const double scaled = std::ldexp(value, 16);
  // Below 2^40 the product with 15625 stays within 64 bits; NaN fails too.
  if (!(std::fabs(scaled) < 1099511627776.0)) return false;
  const auto units = static_cast<long long>(scaled);
  // The cast dropped any fraction, so a mismatch means the value is no such multiple: 0.1 scales
  // to about 6553.6 and is refused.
  if (static_cast<double>(units) != scaled) return false;
  const unsigned long long magnitude =
      units < 0 ? 0ull - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
  // value * 10^6 = magnitude * 15625 / 1024.
  const unsigned long long exact = magnitude * 15625;
  // The shift divides by 1024 and the low ten bits are the remainder: 1/65536 gives 15625, that is
  // 15 rest 265, printed as 0.000015.
  unsigned long long millionths = exact >> 10;
  const unsigned long long rest = exact & 1023;
  // 512 is exactly half: 0.0078125 gives 7812.5 and stays at the even 7812, while 0.0234375 gives
  // 23437.5 and goes up to 23438.
  if (rest > 512 || (rest == 512 && (millionths & 1) != 0)) ++millionths;
  // The sign comes from the double, because units is 0 for -0.0, which printf writes as -0.000000.
  if (!PutUnsigned<10>(out, size, at, millionths / 1000000, 0, std::signbit(value))) return false;
  if (*at == size) return false;
  out[(*at)++] = '.';
  return PutUnsigned<10>(out, size, at, millionths % 1000000, 6, false);
}

// Arguments are consumed even when the answer is -1, so a caller that falls back to vsnprintf
// needs its own va_copy taken beforehand.
int FormatPiece(char* out, std::size_t size, const char* format, va_list args) {
  std::size_t at = 0;
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') {
      const char* percent = std::strchr(f, '%');
      const std::size_t run = percent != nullptr ? static_cast<std::size_t>(percent - f) : std::strlen(f);
      if (run > size - at) return -1;
      std::memcpy(out + at, f, run);
      at += run;
      // One short of the run, since the loop's ++f takes the last step.
      f += run - 1;
      continue;
    }
    ++f;
    int width = 0;
    // A width is read only after a 0, so %4d ends in the final else and answers -1.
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
      // Stops on the closing f, which the loop then steps over.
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

}  // namespace quorvane
