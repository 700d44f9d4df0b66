// Decides a number's value from its digits and exponent, so that no double ever rounds it.
#include "vpr/json_integer.h"

#include <cstdint>  // std::int64_t, std::uint64_t

namespace quorvane {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Far beyond any exponent that can matter, and far from overflowing int64 when combined with a digit count.
constexpr std::int64_t kExponentCap = std::int64_t{1} << 40;

}  // namespace

IntegerVerdict ReadJsonInteger(const char* text, std::size_t length, std::int32_t* value) {
  // Most numbers are a few plain digits, which cannot leave the range.
  if (length != 0 && length <= 9) {
    const bool negative = text[0] == '-';
    std::int32_t magnitude = 0;
    std::size_t i = negative ? 1 : 0;
    for (; i < length && IsDigit(text[i]); ++i) magnitude = magnitude * 10 + (text[i] - '0');
    if (i == length && i != (negative ? 1u : 0u)) {
      *value = negative ? -magnitude : magnitude;
      return IntegerVerdict::kInteger;
    }
  }
  std::size_t at = 0;
  const bool negative = at < length && text[at] == '-';
  if (negative) ++at;
  // The significant digits are those from the first non-zero one; the value is
  // digits x 10^scale, with scale counting the fraction digits down.
  std::size_t first_significant = length;
  std::size_t last_non_zero = length;
  std::int64_t significant_digits = 0;  // from first_significant to the end of the mantissa
  std::int64_t trailing_zeros = 0;      // zeros after the last non-zero digit
  std::int64_t scale = 0;
  bool in_fraction = false;
  for (; at < length && (IsDigit(text[at]) || text[at] == '.'); ++at) {
    if (text[at] == '.') {
      in_fraction = true;
      continue;
    }
    if (in_fraction) --scale;
    if (first_significant == length && text[at] == '0') continue;
    if (first_significant == length) first_significant = at;
    ++significant_digits;
    if (text[at] == '0') {
      ++trailing_zeros;
    } else {
      last_non_zero = at;
      trailing_zeros = 0;
    }
  }
  std::int64_t exponent = 0;
  if (at < length && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    const bool exponent_negative = at < length && text[at] == '-';
    if (at < length && (text[at] == '-' || text[at] == '+')) ++at;
    for (; at < length && IsDigit(text[at]); ++at) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (text[at] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (first_significant == length) {  // every digit is zero: -0.0 and 0e99 are 0
    *value = 0;
    return IntegerVerdict::kInteger;
  }
  // Dropping trailing zeros of the digits raises the scale by as many.
  const std::int64_t kept_digits = significant_digits - trailing_zeros;
  const std::int64_t power = scale + exponent + trailing_zeros;
  if (power < 0) return IntegerVerdict::kFraction;
  if (kept_digits + power > 10) return IntegerVerdict::kOutOfRange;
  std::uint64_t magnitude = 0;
  for (std::size_t i = first_significant; i <= last_non_zero; ++i) {
    if (text[i] != '.') magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  for (std::int64_t i = 0; i < power; ++i) magnitude *= 10;
  const std::uint64_t limit = negative ? std::uint64_t{2147483648u} : std::uint64_t{2147483647u};
  if (magnitude > limit) return IntegerVerdict::kOutOfRange;
  *value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
  return IntegerVerdict::kInteger;
}

}  // namespace quorvane
