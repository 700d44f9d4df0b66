// Decimals read as written and exact fractions over 64 bits, with the 128-bit products that compare and
// round them done by hand: the 32-bit build has no 128-bit integer type.
#include "musicxml/score_number.h"

#include <cstddef>  // std::size_t

namespace quorvane {
namespace {

// Turns decimal text into a Decimal, a Decimal into a rounded integer or a Fraction, and combines,
// compares and rounds Fractions without floating point. ParseDecimal strips the outer zeros, which
// IsWhole and RoundedDecimal rely on. Computed fractions pass through Make, which reduces them and
// refuses what does not fit, so the other functions can count on a positive denominator. Compare
// and RoundedTimes use Wide for products that may pass 64 bits, while Add and Multiply report
// overflow instead. Rounding clamps outsized results to this bound.
constexpr std::int64_t kSaturated = std::int64_t{1} << 62;
constexpr std::int64_t kMaxMagnitude = INT64_MAX;  // INT64_MIN stays out: every value negates

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// An unsigned 128-bit number: enough for the product of two 64-bit ones.
struct Wide {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

// Multiplies by 32-bit halves. The middle sum adds three values below 2^32, so it cannot overflow,
// and its upper half is the carry into high. For a = b = 2^32 only a_high * b_high counts, giving
// high 1 and low 0.
Wide Product(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_low = a & 0xFFFFFFFFu, a_high = a >> 32;
  const std::uint64_t b_low = b & 0xFFFFFFFFu, b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t high_low = a_high * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t middle = (low_low >> 32) + (high_low & 0xFFFFFFFFu) + (low_high & 0xFFFFFFFFu);
  Wide product;
  product.low = (middle << 32) | (low_low & 0xFFFFFFFFu);
  product.high = a_high * b_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32);
  return product;
}

int CompareWide(const Wide& a, const Wide& b) {
  if (a.high != b.high) return a.high < b.high ? -1 : 1;
  if (a.low != b.low) return a.low < b.low ? -1 : 1;
  return 0;
}

Wide Shifted(std::uint64_t value, int bits) {  // value << bits, bits below 64
  Wide wide;
  wide.low = value << bits;
  // Shifting a 64-bit value by 64 is undefined in C++, so a shift of 0 needs its own case.
  wide.high = bits == 0 ? 0 : value >> (64 - bits);
  return wide;
}

Wide Minus(const Wide& a, const Wide& b) {  // a >= b
  Wide difference;
  difference.low = a.low - b.low;
  // When the low half wraps, it borrows one from the high half: 2^64 minus 1 gives high 0 and low
  // 2^64 - 1.
  difference.high = a.high - b.high - (a.low < b.low ? 1 : 0);
  return difference;
}

std::uint64_t Magnitude(std::int64_t value) {
  // Negates as unsigned, so that INT64_MIN too has a defined result, 2^63.
  return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// Euclid's algorithm. With a = 0 it returns b, which is how Make reduces 0/7 to 0/1.
std::uint64_t Gcd(std::uint64_t a, std::uint64_t b) {
  while (b != 0) {
    const std::uint64_t rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

// numerator / denominator in lowest terms, both magnitudes within 64 signed bits.
bool Make(bool negative, std::uint64_t numerator, std::uint64_t denominator, Fraction* value) {
  const std::uint64_t common = Gcd(numerator, denominator);
  if (common > 1) {
    numerator /= common;
    denominator /= common;
  }
  if (numerator > static_cast<std::uint64_t>(kMaxMagnitude) ||
      denominator > static_cast<std::uint64_t>(kMaxMagnitude)) {
    return false;
  }
  value->numerator = negative ? -static_cast<std::int64_t>(numerator) : static_cast<std::int64_t>(numerator);
  value->denominator = numerator == 0 ? 1 : static_cast<std::int64_t>(denominator);
  return true;
}

// factor × value rounded to the nearest whole number, halves upward.
std::int64_t RoundedTimes(const Fraction& value, std::uint64_t factor) {
  const std::uint64_t magnitude = Magnitude(value.numerator);
  const std::uint64_t denominator = static_cast<std::uint64_t>(value.denominator);
  const std::uint64_t whole = magnitude / denominator;
  const std::uint64_t rest = magnitude % denominator;
  // Capped before multiplying: factor * whole stays within 2^62, so adding part and the rounding
  // step below cannot overflow.
  if (whole > static_cast<std::uint64_t>(kSaturated) / factor)
    return value.numerator < 0 ? -kSaturated : kSaturated;
  // factor × rest / denominator, below factor: its whole part bit by bit, then what remains.
  Wide remainder = Product(rest, factor);
  std::uint64_t part = 0;
  // Ten bits reach 1023, enough for the factors 1 and 480 passed in this file; a factor above 1024
  // would need more. For 1/7 × 480 the loop takes 64 and 4, leaving 4 of 7, which rounds 68 up to
  // 69.
  for (int bit = 9; bit >= 0; --bit) {
    const Wide step = Shifted(denominator, bit);
    if (CompareWide(step, remainder) <= 0) {
      remainder = Minus(remainder, step);
      part |= std::uint64_t{1} << bit;
    }
  }
  const std::uint64_t left = remainder.low;  // below denominator
  const std::int64_t base = static_cast<std::int64_t>(factor * whole + part);
  if (value.numerator >= 0) return base + (left >= denominator - left ? 1 : 0);
  // A tie must not grow the magnitude below zero: 1/2 gives 1 but -1/2 gives 0, though left equals
  // denominator - left in both.
  return -base - (left > denominator - left ? 1 : 0);
}

}  // namespace

bool ParseDecimal(std::u16string_view text, Decimal* decimal) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  std::size_t i = begin;
  bool negative = false;
  if (i < end && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::string digits;
  std::size_t whole_digits = 0;
  std::size_t fraction_digits = 0;
  bool point = false;
  for (; i < end; ++i) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      digits.push_back(static_cast<char>(c));
      ++(point ? fraction_digits : whole_digits);
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // A lone sign or a lone point gets this far without a digit and is refused here, as is blank
  // text.
  if (whole_digits + fraction_digits == 0) return false;
  // The digits are kept without their point: "12.50" starts as 1250 with exponent -2, and dropping
  // the last zero leaves 125 with exponent -1.
  std::int64_t exponent = -static_cast<std::int64_t>(fraction_digits);
  std::size_t last = digits.size();
  while (last > 0 && digits[last - 1] == '0') {
    --last;
    ++exponent;
  }
  std::size_t first = 0;
  while (first < last && digits[first] == '0') ++first;
  decimal->digits.assign(digits, first, last - first);
  // "-0" loses its sign, so negative means a value really below 0.
  decimal->negative = negative && !decimal->digits.empty();
  decimal->exponent = decimal->digits.empty() ? 0 : exponent;
  return true;
}

bool IsZero(const Decimal& decimal) { return decimal.digits.empty(); }

// Works because no trailing zero is stored: "4.0" is 4 with exponent 0, while "4.5" is 45 with
// exponent -1.
bool IsWhole(const Decimal& decimal) { return decimal.digits.empty() || decimal.exponent >= 0; }

std::int64_t RoundedDecimal(const Decimal& decimal, int shift) {
  if (decimal.digits.empty()) return 0;
  const std::string& digits = decimal.digits;
  const std::int64_t length = static_cast<std::int64_t>(digits.size());
  const std::int64_t point = length + decimal.exponent + shift;  // how many digits stand before the point
  // At most 18 digits are gathered below, so whole stays under 10^18 and cannot overflow.
  if (point > 18) return decimal.negative ? -kSaturated : kSaturated;
  std::int64_t whole = 0;
  // Places past the stored digits count as 0: "12.5" with shift 2 has point 4 and gives 1250.
  for (std::int64_t k = 0; k < point; ++k) whole = whole * 10 + (k < length ? digits[k] - '0' : 0);
  // The first digit after the point, and whether another follows it (the last digit is never 0).
  const int first = point >= 0 && point < length ? digits[point] - '0' : 0;
  const bool more = point + 1 < length;
  if (!decimal.negative) return whole + (first >= 5 ? 1 : 0);
  // Below zero a tie goes toward 0 and only a later digit tips it: -2.5 gives -2, -2.51 gives -3.
  return -(whole + (first > 5 || (first == 5 && more) ? 1 : 0));
}

bool FractionOf(const Decimal& decimal, Fraction* value) {
  if (decimal.digits.size() > 18) return false;
  std::uint64_t numerator = 0;
  for (const char digit : decimal.digits)
    numerator = numerator * 10 + static_cast<std::uint64_t>(digit - '0');
  std::uint64_t denominator = 1;
  for (std::int64_t k = 0; k < decimal.exponent; ++k) {
    // Also ends the loop early for a huge exponent, as a nonzero numerator soon passes the limit;
    // a parsed zero has exponent 0 and never enters.
    if (numerator > static_cast<std::uint64_t>(kMaxMagnitude) / 10) return false;
    numerator *= 10;
  }
  // Tested before the loop, so that denominator stops at 10^18. 0.25 becomes 25/100, which Make
  // reduces to 1/4.
  if (decimal.exponent < -18) return false;
  for (std::int64_t k = 0; k < -decimal.exponent; ++k) denominator *= 10;
  return Make(decimal.negative, numerator, denominator, value);
}

// Brings both to their least common denominator: for 1/4 + 1/6 common is 2 and the scales are 3
// and 2, giving 3/12 + 2/12 = 5/12.
bool Add(const Fraction& a, const Fraction& b, Fraction* sum) {
  const std::int64_t common = static_cast<std::int64_t>(
      Gcd(static_cast<std::uint64_t>(a.denominator), static_cast<std::uint64_t>(b.denominator)));
  const std::int64_t a_scale = b.denominator / common;
  const std::int64_t b_scale = a.denominator / common;
  std::int64_t denominator = 0, left = 0, right = 0, numerator = 0;
  if (__builtin_mul_overflow(a.denominator, a_scale, &denominator) ||
      __builtin_mul_overflow(a.numerator, a_scale, &left) ||
      __builtin_mul_overflow(b.numerator, b_scale, &right) ||
      __builtin_add_overflow(left, right, &numerator) || numerator == INT64_MIN) {
    return false;
  }
  return Make(numerator < 0, Magnitude(numerator), static_cast<std::uint64_t>(denominator), sum);
}

bool Subtract(const Fraction& a, const Fraction& b, Fraction* difference) {
  // The negation cannot overflow for a numerator that came from Make, which keeps INT64_MIN out.
  return Add(a, Fraction{-b.numerator, b.denominator}, difference);
}

bool Multiply(const Fraction& a, const Fraction& b, Fraction* product) {
  const std::uint64_t a_numerator = Magnitude(a.numerator), b_numerator = Magnitude(b.numerator);
  const std::uint64_t a_denominator = static_cast<std::uint64_t>(a.denominator);
  const std::uint64_t b_denominator = static_cast<std::uint64_t>(b.denominator);
  // Cross-reduced first, so that a product fits wherever its lowest terms do.
  const std::uint64_t first = Gcd(a_numerator, b_denominator), second = Gcd(b_numerator, a_denominator);
  std::uint64_t numerator = 0, denominator = 0;
  if (__builtin_mul_overflow(a_numerator / first, b_numerator / second, &numerator) ||
      __builtin_mul_overflow(a_denominator / second, b_denominator / first, &denominator)) {
    return false;
  }
  // The result is written only inside Make, after both operands were read, so product may point to
  // one of them, as the metronome code does with bpm.
  return Make((a.numerator < 0) != (b.numerator < 0), numerator, denominator, product);
}

bool Divide(const Fraction& a, const Fraction& b, Fraction* quotient) {
  // The sign moves to the new numerator to keep the denominator positive: dividing by -2/3
  // multiplies by -3/2. A b of 0 would put 0 in the denominator.
  const Fraction inverse{b.numerator < 0 ? -b.denominator : b.denominator,
                         static_cast<std::int64_t>(Magnitude(b.numerator))};
  return Multiply(a, inverse, quotient);
}

int Compare(const Fraction& a, const Fraction& b) {
  const bool a_negative = a.numerator < 0, b_negative = b.numerator < 0;
  if (a_negative != b_negative) return a_negative ? -1 : 1;
  // Cross products in 128 bits cannot overflow. Two negatives reverse the order of their
  // magnitudes: -1/2 against -1/3 compares 3 with 2, and the 1 becomes -1.
  const int order = CompareWide(Product(Magnitude(a.numerator), static_cast<std::uint64_t>(b.denominator)),
                                Product(Magnitude(b.numerator), static_cast<std::uint64_t>(a.denominator)));
  return a_negative ? -order : order;
}

std::int64_t Rounded(const Fraction& value) { return RoundedTimes(value, 1); }

std::int64_t TicksOf(const Fraction& quarters) { return RoundedTimes(quarters, 480); }

}  // namespace quorvane
