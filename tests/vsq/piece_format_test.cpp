// Metatext pieces print as printf prints them, on every platform: the hand-written formatter
// against vsnprintf, and exact ties of "%0.6lf" rounded to even, as glibc does.
#include "vsq/piece_format.h"

#include <gtest/gtest.h>

#include <climits>  // INT_MIN, INT_MAX, LLONG_MIN, LLONG_MAX
#include <cmath>    // NAN, INFINITY
#include <cstdarg>
#include <cstdio>  // std::snprintf
#include <string>

#include "vsq/metatext_stream.h"

namespace quorvane {
namespace {

std::string Printed(double value) {
  MetatextStream* stream = CreateMetatextStream();
  EXPECT_NE(stream, nullptr);
  StreamPrintf(stream, "%0.6lf", value);
  StreamSeekToStart(stream);
  std::string text(StreamSize(stream), '\0');
  StreamRead(stream, &text[0], StreamSize(stream));
  CloseMetatextStream(stream);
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

// FormatPiece into a buffer of size; the text, or "<declined>" when it answers -1.
std::string Fast(std::size_t size, const char* format, ...) {
  char out[8192];
  va_list args;
  va_start(args, format);
  const int length = FormatPiece(out, size, format, args);
  va_end(args);
  return length < 0 ? "<declined>" : std::string(out, static_cast<std::size_t>(length));
}

template <typename... Args>
std::string Printf(const char* format, Args... args) {
  char out[8192];
  const int length = std::snprintf(out, sizeof out, format, args...);
  return std::string(out, static_cast<std::size_t>(length));
}

// Every format the conversion hands to StreamPrintf, by the type of its arguments.
const char* const kIntFormats[] = {"%d", ",%d", "%d=", "%04d", "[ID#%04d]\n", "h#%04d", "%sBPNum=%d\n"};
const int kInts[] = {INT_MIN, INT_MIN + 1, -10000, -9999, -1000, -999,      -100,       -99,     -10,
                     -1,      0,           1,      9,     10,    99,        100,        999,     1000,
                     9999,    10000,       65535,  99999, 100000, 123456789, 1000000000, INT_MAX};

TEST(PieceFormat, AgreesWithPrintfOnTheConversionsFormats) {
  for (const int value : kInts) {
    for (const char* format : kIntFormats) {
      if (format[1] == 's') {
        EXPECT_EQ(Fast(4096, format, "Depth", value), Printf(format, "Depth", value))
            << format << " " << value;
      } else {
        EXPECT_EQ(Fast(4096, format, value), Printf(format, value)) << format << " " << value;
      }
    }
    const char* four = "[ID#%04d]\nType=Anote\nLength=%d\nNote#=%d\nDynamics=%d\n";
    EXPECT_EQ(Fast(4096, four, value, value, ~value, 64), Printf(four, value, value, ~value, 64)) << value;
  }
  for (const unsigned value : {0u, 1u, 0xFu, 0x7010000u, 0x7010001u, 0x80000000u, 0xFFFFFFFFu}) {
    for (const char* format : {"%08x", "IconID=$%08x\n"}) {
      EXPECT_EQ(Fast(4096, format, value), Printf(format, value)) << format << " " << value;
    }
  }
  for (const long long value :
       {LLONG_MIN, LLONG_MIN + 1, -4294967296LL, -4294967295LL, -1LL, 0LL, 2147483648LL, 4294967295LL,
        4294967296LL, 99999999999LL, LLONG_MAX}) {
    const char* format = "VibratoHandle=h#%04d\nVibratoDelay=%lld\n";
    EXPECT_EQ(Fast(4096, format, 7, value), Printf(format, 7, value)) << value;
  }
  for (const double value :
       {0.0, -0.0, 1.0, 0.5, 512 / 65536.0, 1536 / 65536.0, -1536 / 65536.0, 65535 / 65536.0, 1 / 65536.0,
        -1 / 65536.0, 2147483647 / 65536.0, 1099511627775 / 65536.0, -1099511627775 / 65536.0}) {
    for (const char* format : {"%0.6lf", ",%0.6lf", "%.6f"}) {
      EXPECT_EQ(Fast(4096, format, value), Printf(format, value)) << format << " " << value;
    }
  }
  const std::string longest(4095 - 27, 'n');  // the whole piece is 4095 bytes
  for (const std::string& text :
       {std::string(), std::string("a"), std::string("\x82\xa0\x82\xa2"), longest}) {
    const char* format = "[h#%04d]\nL0=\"%s\",\"%s\",1.000000";
    EXPECT_EQ(Fast(4096, format, 1, text.c_str(), "a"), Printf(format, 1, text.c_str(), "a")) << text.size();
  }
  EXPECT_EQ(Fast(4096, "100%%\n"), "100%\n");
  EXPECT_EQ(Fast(4096, "[EventList]\n"), "[EventList]\n");
}

TEST(PieceFormat, DeclinesWhatItCannotFormatExactly) {
  // printf formats these instead: values that are not 16-bit fractions, other
  // conversions, and pieces that do not fit the buffer.
  for (const double value :
       {0.1, 1e300, 1099511627776 / 65536.0, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
    EXPECT_EQ(Fast(4096, "%0.6lf", value), "<declined>") << value;
  }
  EXPECT_EQ(Fast(4096, "%5d", 1), "<declined>");
  EXPECT_EQ(Fast(4096, "%c", 'a'), "<declined>");
  EXPECT_EQ(Fast(4096, "%s", nullptr), "<declined>");
  EXPECT_EQ(Fast(4096, "%s", std::string(4097, 's').c_str()), "<declined>");
  // A piece that fills the buffer exactly fits; one byte more does not.
  EXPECT_EQ(Fast(5, "%04d", -1234), "-1234");
  EXPECT_EQ(Fast(4, "%04d", -1234), "<declined>");
  EXPECT_EQ(Fast(8, "[ID#%04d]", 7), "<declined>");
  EXPECT_EQ(Fast(9, "[ID#%04d]", 7), "[ID#0007]");
}

}  // namespace
}  // namespace quorvane
