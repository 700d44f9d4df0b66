// Lines built piece by piece give the bytes printf gives for the same format, however many there are.
#include "vsq/piece_builder.h"

#include <gtest/gtest.h>

#include <climits>  // INT_MIN, INT_MAX, LLONG_MIN, LLONG_MAX
#include <cstdio>   // std::snprintf
#include <string>

#include "vsq/metatext_stream.h"

namespace quorvane {
namespace {

// What build appends to a fresh stream.
template <typename Build>
std::string Built(Build build) {
  MetatextStream* stream = CreateMetatextStream();
  EXPECT_NE(stream, nullptr);
  {
    PieceBuilder piece(stream);
    build(piece);
  }
  EXPECT_EQ(StreamFailure(stream), nullptr);
  StreamSeekToStart(stream);
  std::string text(StreamSize(stream), '\0');
  StreamRead(stream, &text[0], StreamSize(stream));
  CloseMetatextStream(stream);
  return text;
}

template <typename... Args>
std::string Printf(const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  std::string out(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(&out[0], out.size(), format, args...);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

TEST(PieceBuilder, NumbersAsPrintfGivesThem) {
  for (const long long value : {LLONG_MIN, LLONG_MIN + 1, static_cast<long long>(INT_MIN), -10000LL, -1000LL,
                                -999LL, -1LL, 0LL, 7LL, 999LL, 1000LL, 10000LL, static_cast<long long>(INT_MAX),
                                LLONG_MAX}) {
    EXPECT_EQ(Built([&](PieceBuilder& p) { p << "[ID#"; p.Decimal(value, 4) << "]\n"; }),
              Printf("[ID#%04lld]\n", value));
    EXPECT_EQ(Built([&](PieceBuilder& p) { p.Decimal(value) << "="; }), Printf("%lld=", value));
  }
  for (const unsigned value : {0u, 0xFu, 0x4040001u, 0xFFFFFFFFu}) {
    EXPECT_EQ(Built([&](PieceBuilder& p) { p.Hex(value, 8); }), Printf("%08x", value));
  }
  // Fractions of 65536 are formatted in place; any other value as printf does.
  for (const double value : {0.0, -0.0, 512 / 65536.0, -1536 / 65536.0, 65535 / 65536.0, 0.1, 1e300}) {
    EXPECT_EQ(Built([&](PieceBuilder& p) { p << ","; p.SixDecimals(value) << ";"; }), Printf(",%.6f;", value));
  }
}

TEST(PieceBuilder, LongTextAndManyLinesStayWholeAndInOrder) {
  const std::string lyric(5000, 'a');  // longer than the builder holds at once
  std::string expected;
  const std::string built = Built([&](PieceBuilder& p) {
    for (int i = 0; i < 300; ++i) {
      p << "L0=\"";
      p.Text(i == 150 ? lyric.c_str() : "la") << "\",";
      p.Decimal(i) << "\n";
      expected += Printf("L0=\"%s\",%d\n", i == 150 ? lyric.c_str() : "la", i);
    }
  });
  EXPECT_EQ(built, expected);
}

}  // namespace
}  // namespace quorvane
