// Numbers in the metatext print the same on every platform: exact ties of "%0.6lf" round to even, as glibc
// does.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quorvane
