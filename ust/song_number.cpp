// The numbers of a song, used exactly as written: never as binary floating-point values.
#include "ust/song_number.h"

#include <limits>

namespace quorvane {
namespace {

constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
// Whole parts above it are beyond every range a song's number is checked against.
constexpr std::int64_t kBeyondRange = 1000000000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t DigitRun(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - from;
}

// The non-negative value times 10^places, the digits beyond them cut off;
// false when the whole part passes kBeyondRange.
bool FixedPoint(const SongNumber& number, int places, std::int64_t* scaled) {
  const std::int64_t whole = DigitsValue(number.digits);
  if (whole > kBeyondRange) return false;
  std::int64_t value = whole;
  for (int i = 0; i < places; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    value = value * 10 + (at < number.fraction.size() ? number.fraction[at] - '0' : 0);
  }
  *scaled = value;
  return true;
}

}  // namespace

bool ReadSongNumber(std::string_view text, SongNumber* number) {
  std::size_t at = 0;
  const bool signed_number = !text.empty() && (text[0] == '+' || text[0] == '-');
  if (signed_number) at = 1;
  const std::size_t digits = DigitRun(text, at);
  if (digits == 0) return false;
  SongNumber read;
  read.negative = signed_number && text[0] == '-';
  read.digits = text.substr(at, digits);
  at += digits;
  if (at < text.size()) {
    if (text[at] != '.') return false;
    const std::size_t fraction = DigitRun(text, at + 1);
    if (fraction == 0 || at + 1 + fraction != text.size()) return false;
    read.fraction = text.substr(at + 1, fraction);
  }
  *number = read;
  return true;
}

std::int64_t DigitsValue(std::string_view digits) {
  std::int64_t value = 0;
  for (const char c : digits) {
    const int digit = c - '0';
    if (value > (kLargest - digit) / 10) return kLargest;
    value = value * 10 + digit;
  }
  return value;
}

bool WholeValue(const SongNumber& number, std::int64_t* value) {
  for (const char c : number.fraction) {
    if (c != '0') return false;
  }
  const std::int64_t magnitude = DigitsValue(number.digits);
  *value = number.negative ? -magnitude : magnitude;
  return true;
}

// Rounding value * 64 / 100 meets a half only at multiples of 25/32, which
// have five decimals at most: the digits after the fifth cannot move it.
std::int32_t PercentOf64(const SongNumber& number) {
  if (number.negative) return 0;  // rounds to 0 or below
  std::int64_t scaled = 0;        // value * 10^5
  if (!FixedPoint(number, 5, &scaled)) return 127;
  // floor(value * 64 / 100 + 1/2), in units of 10^-5.
  const std::int64_t rounded = (scaled * 128 + 10000000) / 20000000;
  return rounded > 127 ? 127 : static_cast<std::int32_t>(rounded);
}

// Rounding value * 100 meets a half only at odd multiples of 0.005: three decimals.
std::int64_t HundredthsRounded(const SongNumber& number) {
  if (number.negative) return 0;
  std::int64_t scaled = 0;  // value * 1000
  if (!FixedPoint(number, 3, &scaled)) return kLargest;
  return (scaled + 5) / 10;
}

}  // namespace quorvane
