// A score's numbers used exactly as written: decimals, and the fractions of a quarter note its time line
// is counted in, never binary floating-point values.
#pragma once

#include <cstdint>  // std::int64_t
#include <string>
#include <string_view>

namespace quorvane {

// A decimal as written: an optional sign, then digits with an optional '.'
// and digits, or '.' and digits ("4", "4.0", "5.", ".5", "-1"). Its value is
// digits × 10^exponent, with no zero at either end of digits (empty for 0).
struct Decimal {
  bool negative = false;
  std::string digits;
  std::int64_t exponent = 0;
};

// Reads text, white space (blank, tab, LF, CR) removed at both ends, as a
// decimal; false for anything else ("1e2", "4,0", "four", "").
bool ParseDecimal(std::u16string_view text, Decimal* decimal);

bool IsZero(const Decimal& decimal);
bool IsWhole(const Decimal& decimal);

// The value × 10^shift rounded to the nearest whole number, halves upward
// ("-0.5" gives 0), exactly; magnitudes beyond 2^62 become ±2^62, which no
// range the reader checks holds.
std::int64_t RoundedDecimal(const Decimal& decimal, int shift);

// A fraction in lowest terms, denominator above 0: numbers of the time line
// in quarter notes. Operations are exact; one whose result does not fit 64
// bits answers false (a score would need fractions no real one has).
struct Fraction {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
};

// The decimal's exact value; false when it does not fit.
bool FractionOf(const Decimal& decimal, Fraction* value);

bool Add(const Fraction& a, const Fraction& b, Fraction* sum);
bool Subtract(const Fraction& a, const Fraction& b, Fraction* difference);
bool Multiply(const Fraction& a, const Fraction& b, Fraction* product);
bool Divide(const Fraction& a, const Fraction& b, Fraction* quotient);  // b is not 0

// -1, 0 or 1 as a is below, equal to or above b; always exact.
int Compare(const Fraction& a, const Fraction& b);

// The value rounded to the nearest whole number, halves upward; beyond ±2^62
// it is ±2^62.
std::int64_t Rounded(const Fraction& value);

// 480 × the value (quarter notes) rounded as above: the tick of a position.
std::int64_t TicksOf(const Fraction& quarters);

}  // namespace quorvane
