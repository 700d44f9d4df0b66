// A written VSQ file read back: its chunks, each track's metatext, and the lines and sections of a text.
#include "support/vsq_layout.h"

#include <gtest/gtest.h>

#include <cstdint>  // std::uint32_t, std::uint64_t
#include <cstdio>   // std::snprintf

namespace quorvane::testing {

namespace {

// A written file is walked chunk by chunk: four bytes of type, a big-endian length, then that many
// bytes. ChunkTypes puts damage into its result as a word, while TrackMetatexts reports it as a
// test failure; Lines and Section then cut up the text. BigEndian reads through at(), so a length
// field cut off by the end of the file throws std::out_of_range.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

}  // namespace

std::string ChunkTypes(const std::string& vsq) {
  std::string types;
  std::size_t at = 0;
  while (at < vsq.size()) {
    if (!types.empty()) types += ' ';
    if (vsq.size() - at < 8) return types + "garbage";
    // Summed in 64 bits, since a length near 0xFFFFFFFF could wrap a 32-bit size_t and pass the
    // check below.
    const std::uint64_t end = at + 8 + std::uint64_t{BigEndian(vsq, at + 4)};
    if (end > vsq.size()) return types + "truncated";
    types += vsq.substr(at, 4);
    at = static_cast<std::size_t>(end);
  }
  return types;
}

std::vector<std::string> TrackMetatexts(const std::string& vsq) {
  std::vector<std::string> metatexts;
  if (vsq.size() < 14 || vsq.compare(0, 4, "MThd") != 0) {
    ADD_FAILURE() << "no header chunk";
    return metatexts;
  }
  // The header chunk is taken as 14 bytes, 8 of type and length and 6 of data, without reading its
  // length.
  std::size_t at = 14;
  bool master = true;
  while (at < vsq.size()) {
    if (vsq.compare(at, 4, "MTrk") != 0) {
      ADD_FAILURE() << "no track chunk at " << at;
      return metatexts;
    }
    const std::uint32_t length = BigEndian(vsq, at + 4);
    const std::size_t end = at + 8 + length;
    if (end > vsq.size()) {
      ADD_FAILURE() << "chunk at " << at << " claims more bytes than the file has";
      return metatexts;
    }
    if (!master) {
      std::string text;
      std::size_t p = at + 8;
      // Track name, then text events of one-byte length, then end of track.
      p += 4 + static_cast<unsigned char>(vsq[p + 3]);
      // k counts the text events from 0 and must match the number in each prefix. The explicit
      // length 3 keeps the zero byte that would otherwise end the literal.
      for (int k = 0; p + 4 <= end && vsq.compare(p, 3, std::string("\x00\xFF\x01", 3)) == 0; ++k) {
        const std::size_t size = static_cast<unsigned char>(vsq[p + 3]);
        // "DM:0000:" has 8 characters; from k = 10000 on the number has eight digits and the
        // prefix 12. An event of 127 bytes thus carries 119 bytes of text, later 115.
        const std::size_t prefix = k < 10000 ? 8 : 12;
        char expected[16];
        std::snprintf(expected, sizeof expected, k < 10000 ? "DM:%04d:" : "DM:%08d:", k);
        EXPECT_EQ(vsq.substr(p + 4, prefix), expected);
        text += vsq.substr(p + 4 + prefix, size - prefix);
        p += 4 + size;
      }
      EXPECT_EQ(vsq.substr(p, 4), std::string("\x00\xFF\x2F\x00", 4)) << "end of track";
      EXPECT_EQ(p + 4, end) << "chunk length";
      metatexts.push_back(text);
    }
    master = false;
    at = end;
  }
  return metatexts;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A '\n' at the very end adds no empty line: "a\n\nb\n" gives "a", "" and "b".
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string Section(const std::string& metatext, const std::string& header) {
  const std::size_t start = metatext.find(header + "\n");
  if (start == std::string::npos) return std::string();
  const std::size_t end = metatext.find("\n[", start);
  // end + 1 keeps the line end before the next '[': "[a]\nx\n[b]\n" gives "[a]\nx\n" for "[a]".
  return metatext.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

}  // namespace quorvane::testing
