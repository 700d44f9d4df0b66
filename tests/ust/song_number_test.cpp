// A song's numbers: the grammar, whole values, and the exact rounding of percentages and tempos.
#include "ust/song_number.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// Parses numbers kept as decimal digits and checks the three conversions made from them: a whole
// value, a percentage scaled to 64 and a tempo in hundredths. Each conversion test first parses
// its text and stops if that fails, since the conversions work on the parsed sign, digits and
// fraction. Many rows lie just beside a rounding or range limit, where binary floating point could
// land on the wrong side.
TEST(SongNumber, ReadsOnlyTheNumbersAsWritten) {
  struct Case {
    const char* text;
    bool number;
  };
  const Case cases[] = {
      {"120", true},   {"128.00", true},
      {"81.28", true}, {"-10", true},
      {"+60", true},   {"0480", true},
      {"0", true},     {"-0.0", true},
      {"1e2", false},  {"120,00", false},
      {"5.", false},   {".5", false},
      {"", false},     {"+", false},
      {"-", false},    {" 120", false},
      {"120 ", false}, {"1.2.3", false},
      {"--1", false},  {"+-1", false},
      {"0x10", false}, {"\xEF\xBC\x91", false},  // a full-width 1
      {"12a", false},  {"1.5e3", false},
  };
  for (const Case& test : cases) {
    SongNumber number;
    EXPECT_EQ(ReadSongNumber(test.text, &number), test.number) << test.text;
  }
  SongNumber number;
  // Parsing splits the text and normalises nothing: the zeros on both ends stay, the point is
  // dropped and the sign moves to its own flag.
  ASSERT_TRUE(ReadSongNumber("-007.250", &number));
  EXPECT_TRUE(number.negative);
  EXPECT_EQ(number.digits, "007");
  EXPECT_EQ(number.fraction, "250");
}

// A fraction of zeros still counts as whole. Values too large for 64 bits stay whole and stop at
// INT64_MAX, or at -INT64_MAX and not INT64_MIN, so a range check made afterwards still refuses
// them.
TEST(SongNumber, WholeValuesAreThoseWithoutAFraction) {
  struct Case {
    const char* text;
    bool whole;
    std::int64_t value;
  };
  const Case cases[] = {
      {"480", true, 480},
      {"480.0", true, 480},
      {"480.000", true, 480},
      {"+60", true, 60},
      {"-0", true, 0},
      {"-12.00", true, -12},
      {"0000000000000000000000000480", true, 480},
      {"2147483648", true, 2147483648},
      {"99999999999999999999999", true, INT64_MAX},
      {"-99999999999999999999999", true, -INT64_MAX},
      {"480.5", false, 0},
      {"480.0000000001", false, 0},
  };
  for (const Case& test : cases) {
    SongNumber number;
    ASSERT_TRUE(ReadSongNumber(test.text, &number)) << test.text;
    std::int64_t value = 0;
    EXPECT_EQ(WholeValue(number, &value), test.whole) << test.text;
    if (test.whole) {
      EXPECT_EQ(value, test.value) << test.text;
    }
  }
}

// The value is percent * 64 / 100, halves rounded up, kept within 0..127: 99.21875 gives 63.5 and
// so 64, and 200 gives 128 and so 127. The row with 22 decimals is just under 0.78125, whose
// result is exactly 0.5; as a double it would become 0.78125 and round to 1 instead of 0.
TEST(SongNumber, PercentagesBecomeVelocitiesExactlyWithHalvesUpward) {
  struct Case {
    const char* percent;
    std::int32_t value;
  };
  const Case cases[] = {
      {"100", 64},
      {"150", 96},
      {"200", 127},
      {"0", 0},
      {"81.28", 52},
      {"0.78125", 1},
      {"0.78124", 0},
      {"0.7812499999999999999999", 0},
      {"99.21875", 64},
      {"99.21874", 63},
      {"300", 127},
      {"-10", 0},
      {"-0.5", 0},
      {"50", 32},
      {"198.4375", 127},
      {"198.43749", 127},
      {"197.65625", 127},
      {"197.65624", 126},
      {"100000000000000000000000000", 127},
      {"64.0000", 41},
  };
  for (const Case& test : cases) {
    SongNumber number;
    ASSERT_TRUE(ReadSongNumber(test.percent, &number)) << test.percent;
    EXPECT_EQ(PercentOf64(number), test.value) << test.percent;
  }
}

// 3.575 BPM is 357.5 hundredths and becomes 358, while 3.57499999999 stays at 357. Negative tempos
// give 0. The result needs 64 bits, since 21474836.475 gives 2147483648, one past the 32-bit
// range, and larger ones stop at INT64_MAX.
TEST(SongNumber, TempoHundredthsRoundHalvesUpward) {
  struct Case {
    const char* bpm;
    std::int64_t hundredths;
  };
  const Case cases[] = {
      {"120", 12000},
      {"128.00", 12800},
      {"173.22", 17322},
      {"3.575", 358},
      {"3.57499999999", 357},
      {"92.005", 9201},
      {"92.0049", 9200},
      {"0", 0},
      {"-120", 0},
      {"-0.004", 0},
      {"21474836.47", 2147483647},
      {"21474836.475", 2147483648},
      {"21474836.4749999", 2147483647},
      {"999999999999999999999", INT64_MAX},
  };
  for (const Case& test : cases) {
    SongNumber number;
    ASSERT_TRUE(ReadSongNumber(test.bpm, &number)) << test.bpm;
    EXPECT_EQ(HundredthsRounded(number), test.hundredths) << test.bpm;
  }
}

}  // namespace
}  // namespace quorvane
