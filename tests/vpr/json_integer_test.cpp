// The integer rule, decided from a number's text: whole values in the signed 32-bit range only.
#include "vpr/json_integer.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// The text ends in NUL, so its length can be counted. value is compared just for kInteger; the 0
// in the refused rows is filler.
struct IntegerCase {
  const char* text;
  IntegerVerdict verdict;
  std::int32_t value;  // for kInteger
};

TEST(JsonInteger, DecidesFromTheText) {
  // Digits and exponent are weighed together: 640e-1 gives up its one trailing zero and is 64,
  // while 1e-1 has no zero to give up and is a fraction. Zero stays 0 under a huge exponent. The
  // lowest value is spelled -2147483647 - 1 because 2147483648 does not fit a 32-bit int before
  // the minus applies. 2147483647.5 counts as a fraction, not as out of range.
  const IntegerCase cases[] = {
      {"64", IntegerVerdict::kInteger, 64},
      {"64.0", IntegerVerdict::kInteger, 64},
      {"6.4e1", IntegerVerdict::kInteger, 64},
      {"6.4E+1", IntegerVerdict::kInteger, 64},
      {"640e-1", IntegerVerdict::kInteger, 64},
      {"0.064e3", IntegerVerdict::kInteger, 64},
      {"-0.0", IntegerVerdict::kInteger, 0},
      {"-0", IntegerVerdict::kInteger, 0},
      {"0e999999999999999999999", IntegerVerdict::kInteger, 0},
      {"0.000e-5", IntegerVerdict::kInteger, 0},
      {"2147483647", IntegerVerdict::kInteger, 2147483647},
      {"-2147483648", IntegerVerdict::kInteger, -2147483647 - 1},
      {"2.147483647e9", IntegerVerdict::kInteger, 2147483647},
      {"21474836470e-1", IntegerVerdict::kInteger, 2147483647},
      {"-214748364.8e1", IntegerVerdict::kInteger, -2147483647 - 1},
      {"100000000000000000000e-20", IntegerVerdict::kInteger, 1},
      {"64.5", IntegerVerdict::kFraction, 0},
      {"0.5", IntegerVerdict::kFraction, 0},
      {"1e-1", IntegerVerdict::kFraction, 0},
      {"64.00000000000000000001", IntegerVerdict::kFraction, 0},  // a double would round it to 64
      {"2147483647.5", IntegerVerdict::kFraction, 0},
      {"1e-99999999999999999999", IntegerVerdict::kFraction, 0},
      {"2147483648", IntegerVerdict::kOutOfRange, 0},
      {"-2147483649", IntegerVerdict::kOutOfRange, 0},
      {"1e10", IntegerVerdict::kOutOfRange, 0},
      {"99999999999", IntegerVerdict::kOutOfRange, 0},
      {"4294967360", IntegerVerdict::kOutOfRange, 0},  // 2^32 + 64: wraps to 64 in 32 bits
      {"1e99999999999999999999", IntegerVerdict::kOutOfRange, 0},
  };
  for (const IntegerCase& test : cases) {
    // A start value that no row expects, so a call that returns kInteger without storing a result
    // fails the comparison, also in the rows that expect 0.
    std::int32_t value = 12345;
    EXPECT_EQ(ReadJsonInteger(test.text, std::char_traits<char>::length(test.text), &value), test.verdict)
        << test.text;
    if (test.verdict == IntegerVerdict::kInteger) {
      EXPECT_EQ(value, test.value) << test.text;
    }
  }
}

// Far beyond a double either way, written with hundreds of digits: still exact.
TEST(JsonInteger, DecidesNumbersBeyondADouble) {
  const std::string zeros(400, '0');
  // Counting places: 6, 400 zeros and e-400 give 6. In "0.", 399 zeros and 6, the 6 is in decimal
  // place 400, so e400 brings it back to 6. With a 1 after the 400 zeros, e-401 leaves that 1 in
  // decimal place 401, a fraction.
  const struct {
    std::string text;
    IntegerVerdict verdict;
    std::int32_t value;
  } cases[] = {
      {"1e309", IntegerVerdict::kOutOfRange, 0},
      {"0e400", IntegerVerdict::kInteger, 0},
      {"1" + std::string(309, '0'), IntegerVerdict::kOutOfRange, 0},
      {"6" + zeros + "e-400", IntegerVerdict::kInteger, 6},
      {"-6" + zeros.substr(1) + "e-399", IntegerVerdict::kInteger, -6},
      {"0." + zeros.substr(1) + "6e400", IntegerVerdict::kInteger, 6},
      {"6" + zeros + "1e-401", IntegerVerdict::kFraction, 0},
      {"2147483647" + zeros + "e-400", IntegerVerdict::kInteger, 2147483647},
      {"2147483648" + zeros + "e-400", IntegerVerdict::kOutOfRange, 0},
      {"1e-400", IntegerVerdict::kFraction, 0},
  };
  for (const auto& test : cases) {
    std::int32_t value = 12345;
    EXPECT_EQ(ReadJsonInteger(test.text.data(), test.text.size(), &value), test.verdict) << test.text;
    if (test.verdict == IntegerVerdict::kInteger) {
      EXPECT_EQ(value, test.value) << test.text;
    }
  }
}

}  // namespace
}  // namespace quorvane
