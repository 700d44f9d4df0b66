// Numbers in the metatext print the same on every platform: exact ties of "%0.6lf" round to even, as glibc
// does.
#include <gtest/gtest.h>

#include <cstdio>  // std::snprintf
#include <string>

#include "vsq/metatext_stream.h"

namespace quorvane {
namespace {

std::string Printed(double value) {
  MetatextStream* stream = CreateMetatextStream();
  EXPECT_NE(stream, nullptr);
  StreamPrintf(stream, "%0.6lf", value);
  std::uint32_t size = 0;
  EXPECT_TRUE(StreamSeekToStart(stream));
  EXPECT_TRUE(StreamSize(stream, &size));
  std::string text(size, '\0');
  std::uint32_t read = 0;
  EXPECT_TRUE(StreamRead(stream, &text[0], size, &read));
  ReleaseMetatextStream(stream);
  return text;
}

TEST(NumberFormat, VibratoPositionsRoundTiesToEven) {
  // Vibrato positions are 16-bit fractions (posNrm / 65536); some fall exactly
  // half way between two six-digit results.
  const struct {
    int pos_nrm;
    const char* text;
  } cases[] = {
      {0, "0.000000"},    {512, "0.007812"},   {1536, "0.023438"},  {2560, "0.039062"},
      {3584, "0.054688"}, {32768, "0.500000"}, {65535, "0.999985"}, {65536, "1.000000"},
      {1, "0.000015"},    {64, "0.000977"},    {-512, "-0.007812"}, {1536 + 65536, "1.023438"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printed(c.pos_nrm / 65536.0), c.text) << "posNrm " << c.pos_nrm;
  }
}

TEST(NumberFormat, SixDecimalsAsPrintfGivesThem) {
  // Fractions of 65536 are formatted without printf; every other value by it.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {-1 / 65536.0, "-0.000015"},
      {-0.0, "-0.000000"},
      {2147483647 / 65536.0, "32767.999985"},
      {-2147483647.0 / 65536.0 - 1 / 65536.0, "-32768.000000"},
      {3.5 / 65536.0, "0.000053"},
      {0.1, "0.100000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printed(c.value), c.text) << c.value;
  }
  // Far beyond the fractions: printf's own digits, whatever they are.
  char expected[400];
  std::snprintf(expected, sizeof expected, "%0.6lf", 1e300);
  EXPECT_EQ(Printed(1e300), expected);
}

}  // namespace
}  // namespace quorvane
