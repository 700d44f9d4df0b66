// The single-byte encodings the platform DOM reads: ISO-8859-1 and windows-1252 by table, the other ISO-8859
// and windows code pages through iconv, mended where the platform's tables differ from glibc's.
#include "vsqx/xml_single_byte_encodings.h"

#include <iconv.h>

#include <cstddef>  // std::size_t

namespace quorvane {
namespace {

// windows-1252 from 0x80 to 0x9F as the platform decodes it: the unused bytes
// stand for the C1 controls of the same number.
constexpr std::uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Where the platform's tables differ from glibc's: bytes glibc leaves unused
// that the platform maps into the private use area (or to a point), and three
// that the platform's ISO-8859-7 predates.
struct Mend {
  const char* encoding;
  unsigned char byte;
  std::uint32_t code;
};
constexpr Mend kMends[] = {
    {"iso-8859-7", 0xA4, 0},        {"iso-8859-7", 0xA5, 0},        {"iso-8859-7", 0xAA, 0},
    {"windows-1253", 0xAA, 0xF8F9}, {"windows-1253", 0xD2, 0xF8FA}, {"windows-1253", 0xFF, 0xF8FB},
    {"windows-1255", 0xCA, 0x05BA}, {"windows-1255", 0xD9, 0xF88D}, {"windows-1255", 0xDA, 0xF88E},
    {"windows-1255", 0xDB, 0xF88F}, {"windows-1255", 0xDC, 0xF890}, {"windows-1255", 0xDD, 0xF891},
    {"windows-1255", 0xDE, 0xF892}, {"windows-1255", 0xDF, 0xF893}, {"windows-1255", 0xFB, 0xF894},
    {"windows-1255", 0xFC, 0xF895}, {"windows-1255", 0xFF, 0xF896}, {"windows-1257", 0xA1, 0xF8FC},
    {"windows-1257", 0xA5, 0xF8FD},
};

constexpr const char* kThroughIconv[] = {
    "iso-8859-2",   "iso-8859-3",   "iso-8859-4",   "iso-8859-5",   "iso-8859-6",   "iso-8859-7",
    "iso-8859-8",   "iso-8859-9",   "iso-8859-10",  "iso-8859-11",  "iso-8859-13",  "iso-8859-14",
    "iso-8859-15",  "iso-8859-16",  "windows-1250", "windows-1251", "windows-1253", "windows-1254",
    "windows-1255", "windows-1256", "windows-1257", "windows-1258"};

// One byte through iconv, with the state flushed: some code pages hold a base
// letter back for a combining mark that may follow. 0 when glibc refuses it.
std::uint32_t ThroughIconv(iconv_t converter, unsigned char byte) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[16];
  char* in_at = in;
  char* out_at = reinterpret_cast<char*>(out);
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) return 0;
  iconv(converter, nullptr, nullptr, &out_at, &out_left);
  if (sizeof out - out_left != 4) return 0;  // one character, or none
  return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<std::uint32_t>(out[3]) << 24);
}

}  // namespace

bool SingleByteEncoding(const std::string& name, std::uint32_t (&high)[128]) {
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "iso-8859-1" || lower == "iso-latin-1") {
    for (int b = 0; b < 128; ++b) high[b] = 0x80 + b;
    return true;
  }
  if (lower == "windows-1252") {
    for (int b = 0; b < 128; ++b) high[b] = b < 32 ? kWindows1252High[b] : 0x80 + b;
    return true;
  }
  bool known = false;
  for (const char* candidate : kThroughIconv) known = known || lower == candidate;
  if (!known) return false;
  const iconv_t converter = iconv_open("UTF-32LE", lower.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  const bool windows = lower.compare(0, 8, "windows-") == 0;
  for (int b = 0; b < 128; ++b) {
    const std::uint32_t code = ThroughIconv(converter, static_cast<unsigned char>(0x80 + b));
    // The platform's windows code pages read a byte they leave unused as the C1 control of that number.
    high[b] = code != 0 ? code : windows ? 0x80 + b : 0;
  }
  iconv_close(converter);
  for (const Mend& mend : kMends) {
    if (lower == mend.encoding) high[mend.byte - 0x80] = mend.code;
  }
  return true;
}

}  // namespace quorvane
