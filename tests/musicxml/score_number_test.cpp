// A score's numbers: what is a decimal, rounding halves upward exactly, and fractions that never round.
#include "musicxml/score_number.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(ScoreNumber, Decimals) {
  // Halves go toward positive infinity, not away from zero: -0.5 gives 0 and -1.5 gives -1, while
  // -0.51 is past the half and gives -1. Values of too many digits are held at 2^62 or -2^62
  // instead of overflowing.
  const struct {
    const char16_t* text;
    bool decimal;
    bool whole;
    std::int64_t rounded;  // to a whole number, halves upward
  } cases[] = {
      {u"4", true, true, 4},
      {u"4.0", true, true, 4},
      {u"1.5", true, false, 2},
      {u"5.", true, true, 5},
      {u".5", true, false, 1},
      {u"-1", true, true, -1},
      {u"+3", true, true, 3},
      {u" \t4\r\n", true, true, 4},
      {u"-0.5", true, false, 0},
      {u"-0.51", true, false, -1},
      {u"-1.5", true, false, -1},
      {u"2.4999999999999999999999", true, false, 2},
      {u"2.5000000000000000000001", true, false, 3},
      {u"-2.5000000000000000000001", true, false, -3},
      {u"0.0000000000000000000000000001", true, false, 0},
      {u"000000000000000000000000000007.000000000000000000000", true, true, 7},
      {u"-0", true, true, 0},
      {u"99999999999999999999999999", true, true, std::int64_t{1} << 62},
      {u"-99999999999999999999999999", true, true, -(std::int64_t{1} << 62)},
      {u"1e2", false, false, 0},
      {u"4,0", false, false, 0},
      {u"four", false, false, 0},
      {u"", false, false, 0},
      {u".", false, false, 0},
      {u"+", false, false, 0},
      {u"1.2.3", false, false, 0},
      {u"1 2", false, false, 0},
      {u"--1", false, false, 0},
      {u"\uFF14", false, false, 0},  // a full-width digit
  };
  for (const auto& c : cases) {
    const std::u16string text = c.text;
    Decimal decimal;
    ASSERT_EQ(ParseDecimal(text, &decimal), c.decimal) << std::string(text.begin(), text.end());
    // In a row that is no decimal the last two columns are fillers, since there is no value to
    // compare them with.
    if (!c.decimal) continue;
    EXPECT_EQ(IsWhole(decimal), c.whole) << std::string(text.begin(), text.end());
    EXPECT_EQ(RoundedDecimal(decimal, 0), c.rounded) << std::string(text.begin(), text.end());
  }
}

TEST(ScoreNumber, TempoTimesAHundredRoundsOnTheDigitsAsWritten) {
  // The value is shifted by two decimal places and then rounded: 96.125 becomes 9612.5 and so
  // 9613. 3.57499999999999999999 has to give 357; as a double it would be the same number as
  // 3.575, which gives 358.
  const struct {
    const char16_t* text;
    std::int64_t value;
  } cases[] = {
      {u"120", 12000}, {u"3.575", 358}, {u"3.57499999999999999999", 357}, {u"96.125", 9613}, {u"0.004", 0},
      {u"0.005", 1},   {u"-0.005", 0},  {u"21474836.47", 2147483647},
  };
  for (const auto& c : cases) {
    Decimal decimal;
    ASSERT_TRUE(ParseDecimal(c.text, &decimal));
    EXPECT_EQ(RoundedDecimal(decimal, 2), c.value);
  }
}

TEST(ScoreNumber, FractionsAreExact) {
  Fraction third, sum, product, quotient;
  ASSERT_TRUE(Divide(Fraction{1, 1}, Fraction{3, 1}, &third));
  ASSERT_TRUE(Add(third, third, &sum));
  // sum is both a term and the result, so Add must be done with its inputs before it writes. 2/3
  // and a further third make 1/1, in lowest terms.
  ASSERT_TRUE(Add(sum, third, &sum));
  EXPECT_EQ(sum.numerator, 1);
  EXPECT_EQ(sum.denominator, 1);
  // 1/3 of a quarter is 160 ticks; 85/256 and 86/256 round to 159 and 161 ticks.
  EXPECT_EQ(TicksOf(third), 160);
  EXPECT_EQ(TicksOf(Fraction{85, 256}), 159);
  EXPECT_EQ(TicksOf(Fraction{86, 256}), 161);
  EXPECT_EQ(TicksOf(Fraction{1, 960}), 1);  // half a tick rounds upward
  // 480/961 of a tick is just under a half.
  EXPECT_EQ(TicksOf(Fraction{1, 961}), 0);
  EXPECT_EQ(Rounded(Fraction{-1, 2}), 0);
  EXPECT_EQ(Rounded(Fraction{-3, 2}), -1);
  EXPECT_EQ(Rounded(Fraction{-5, 3}), -2);
  EXPECT_EQ(Rounded(Fraction{5, 2}), 3);
  // Large terms that cancel stay exact; a sum past 64 bits is refused.
  const std::int64_t big = (std::int64_t{1} << 62) + 1;
  // big is 2^62 + 1, so 3 * big alone does not fit in 64 bits; the product is accepted because its
  // reduced terms do.
  ASSERT_TRUE(Multiply(Fraction{big, 3}, Fraction{3, big}, &product));
  EXPECT_EQ(product.numerator, 1);
  EXPECT_EQ(product.denominator, 1);
  // Twice big is 2^63 + 2, above the largest signed 64-bit value.
  EXPECT_FALSE(Add(Fraction{big, 1}, Fraction{big, 1}, &sum));
  // The numerators are small, but the denominators differ by 30 and share no factor, so the common
  // denominator is their whole product, near 2^124.
  EXPECT_FALSE(Add(Fraction{1, 4611686018427387847}, Fraction{1, 4611686018427387817}, &sum));
  // 2/3 times -9/4 is -18/12. The result is reduced, and its sign moves to the numerator so that
  // the denominator stays above 0.
  ASSERT_TRUE(Divide(Fraction{2, 3}, Fraction{-4, 9}, &quotient));
  EXPECT_EQ(quotient.numerator, -3);
  EXPECT_EQ(quotient.denominator, 2);
  // Compared by their exact cross products, even where those pass 64 bits.
  EXPECT_LT(Compare(Fraction{big - 1, big}, Fraction{big, big + 1}), 0);
  EXPECT_GT(Compare(Fraction{1, 2}, Fraction{-1, 2}), 0);
  EXPECT_EQ(Compare(Fraction{2, 4}, Fraction{1, 2}), 0);

  Decimal decimal;
  Fraction value;
  ASSERT_TRUE(ParseDecimal(u"0.125", &decimal));
  // 125/1000 reduces to 1/8.
  ASSERT_TRUE(FractionOf(decimal, &value));
  EXPECT_EQ(value.numerator, 1);
  EXPECT_EQ(value.denominator, 8);
  ASSERT_TRUE(ParseDecimal(u"1.0000000000000000001", &decimal));
  // The last digit is 1, so nothing cancels against the power of ten, and that denominator does
  // not fit a signed 64-bit integer. The value is refused and not rounded.
  EXPECT_FALSE(FractionOf(decimal, &value));
}

}  // namespace
}  // namespace quorvane
