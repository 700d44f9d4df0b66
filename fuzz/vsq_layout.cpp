// A structural check of VSQ bytes, so a fuzz run notices a wrong length as well as a crash.
#include "fuzz/vsq_layout.h"

#include <cstdint>  // std::uint32_t

namespace quorvane::fuzz {
namespace {

// Walks a MIDI file from its header through the announced track chunks, and inside a chunk from
// event to event, returning the first fault as text or an empty string. BigEndian32 reads the
// fixed-width fields, while ReadVarLength reads delta times and meta lengths and moves the
// position on. CheckVsqLayout makes sure a chunk lies inside the file before CheckTrack reads it.
std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Reads a variable-length quantity at *at, within end; false when it runs past.
bool ReadVarLength(const unsigned char* bytes, std::size_t end, std::size_t* at, std::uint32_t* value) {
  *value = 0;
  for (int i = 0; i < 5; ++i) {
    if (*at >= end) return false;
    const unsigned char b = bytes[(*at)++];
    *value = (*value << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) return true;
  }
  // Five bytes that all carry the continuation bit also end here, so a quantity that never closes
  // is refused even with bytes left.
  return false;
}

std::string CheckTrack(const unsigned char* bytes, std::size_t begin, std::size_t end) {
  std::size_t at = begin;
  while (at < end) {
    std::uint32_t delta = 0;
    if (!ReadVarLength(bytes, end, &at, &delta)) return "a delta time runs past its chunk";
    if (at + 2 > end || bytes[at] != 0xFF) return "an event that is no meta event";
    const unsigned char type = bytes[at + 1];
    at += 2;
    std::uint32_t length = 0;
    if (!ReadVarLength(bytes, end, &at, &length)) return "a meta length runs past its chunk";
    if (length > end - at) return "a meta event runs past its chunk";
    at += length;
    // End of track must land exactly on the chunk's end: 00 FF 2F 00 fills a chunk of 4 bytes, and
    // one byte more is a fault.
    if (type == 0x2F) return at == end ? std::string() : "end of track before the chunk ends";
  }
  return "a chunk without end of track";
}

}  // namespace

std::string CheckVsqLayout(const unsigned char* bytes, std::size_t size) {
  if (size < 14 || BigEndian32(bytes) != 0x4D546864 || BigEndian32(bytes + 4) != 6) return "no MThd header";
  const unsigned tracks = bytes[11];
  std::size_t at = 14;
  for (unsigned t = 0; t < tracks; ++t) {
    // The subtraction cannot wrap: at starts at 14 with size at least that, and moves on only by
    // lengths found to fit.
    if (size - at < 8 || BigEndian32(bytes + at) != 0x4D54726B) {
      return "track " + std::to_string(t) + " of " + std::to_string(tracks) + " is missing";
    }
    const std::uint32_t length = BigEndian32(bytes + at + 4);
    at += 8;
    if (length > size - at) return "track " + std::to_string(t) + " is longer than the file";
    const std::string fault = CheckTrack(bytes, at, at + length);
    if (!fault.empty()) return "track " + std::to_string(t) + ": " + fault;
    at += length;
  }
  return at == size ? std::string() : "bytes after the last track";
}

}  // namespace quorvane::fuzz
