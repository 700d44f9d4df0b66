// The single-byte encodings the platform DOM reads, by table on both platforms.
#include "vsqx/xml_single_byte_encodings.h"


namespace quorvane {
namespace {

// windows-1252 from 0x80 to 0x9F as the platform decodes it: the unused bytes
// stand for the C1 controls of the same number.
constexpr std::uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The others, from glibc's tables mended where the platform's differ: bytes
// glibc leaves unused that the platform maps into the private use area (or to
// a point), three that the platform's ISO-8859-7 predates, and the unused bytes
// of the windows code pages read as the C1 control of that number.
struct SingleByteTable {
  const char* encoding;
  std::uint32_t high[128];
};
constexpr SingleByteTable kTables[] = {
#include "vsqx/xml_single_byte_tables.inc"
};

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
  for (const SingleByteTable& table : kTables) {
    if (lower != table.encoding) continue;
    for (int b = 0; b < 128; ++b) high[b] = table.high[b];
    return true;
  }
  return false;
}

}  // namespace quorvane
