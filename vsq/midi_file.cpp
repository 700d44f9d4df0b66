// The VSQ container: header, master track and track chunks of a Standard MIDI File.
#include "vsq/midi_file.h"

#include <cstring>  // std::strlen, std::memcpy

namespace quorvane {
namespace {

constexpr std::uint32_t kShortPrefixEvents = 10000;  // DM:0000: .. DM:9999:
constexpr std::uint32_t kShortPiece = 119;           // 127 - 8-byte prefix
constexpr std::uint32_t kLongPiece = 115;            // 127 - 12-byte prefix
const unsigned char kEndOfTrack[4] = {0x00, 0xFF, 0x2F, 0x00};

void PutBigEndian32(unsigned char* out, std::uint32_t value) {
  out[0] = static_cast<unsigned char>(value >> 24);
  out[1] = static_cast<unsigned char>(value >> 16);
  out[2] = static_cast<unsigned char>(value >> 8);
  out[3] = static_cast<unsigned char>(value);
}

bool WriteDeltaTime(OutputFile* file, std::uint32_t value) {
  unsigned char bytes[5];
  int count = 0;
  unsigned char groups[5];
  do {
    groups[count++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  for (int i = 0; i < count; ++i) {
    bytes[i] = groups[count - 1 - i];
    if (i + 1 < count) bytes[i] |= 0x80;
  }
  return WriteOutput(file, bytes, static_cast<std::uint32_t>(count));
}

bool WriteMasterEvent(OutputFile* file, std::int32_t event) {
  if (event < 0) {
    const std::uint32_t micros = 0u - static_cast<std::uint32_t>(event);
    const unsigned char tempo[6] = {0xFF,
                                    0x51,
                                    0x03,
                                    static_cast<unsigned char>(micros >> 16),
                                    static_cast<unsigned char>(micros >> 8),
                                    static_cast<unsigned char>(micros)};
    return WriteOutput(file, tempo, sizeof tempo);
  }
  const unsigned char signature[7] = {
      0xFF, 0x58, 0x04, static_cast<unsigned char>(event >> 8), static_cast<unsigned char>(event),
      0x18, 0x08};
  return WriteOutput(file, signature, sizeof signature);
}

// "DM:%0*u:" of event k, digit by digit: snprintf would cost more than the copy it labels.
int WriteEventPrefix(char* prefix, std::size_t size, std::uint32_t k, int width) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + k % 10);
    k /= 10;
  } while (k != 0);
  while (count < width) digits[count++] = '0';
  if (static_cast<std::size_t>(count) + 4 > size) return -1;
  int at = 0;
  prefix[at++] = 'D';
  prefix[at++] = 'M';
  prefix[at++] = ':';
  while (count > 0) prefix[at++] = digits[--count];
  prefix[at++] = ':';
  return at;
}

}  // namespace

bool WriteHeaderChunk(OutputFile* file, std::int32_t track_count, std::int32_t resolution) {
  const unsigned char header[14] = {'M',
                                    'T',
                                    'h',
                                    'd',
                                    0,
                                    0,
                                    0,
                                    6,
                                    0,
                                    1,
                                    0,
                                    static_cast<unsigned char>(static_cast<std::uint32_t>(track_count) + 1),
                                    static_cast<unsigned char>(resolution >> 8),
                                    static_cast<unsigned char>(resolution)};
  return WriteOutput(file, header, sizeof header);
}

bool WriteMasterTrackChunk(OutputFile* file, const MasterEventTable& events) {
  std::uint32_t start = 0;
  if (!TellOutput(file, &start)) return false;
  const unsigned char head[24] = {'M', 'T', 'r', 'k', 0,   0,   0,   0,   0x00, 0xFF, 0x03, 0x0C,
                                  'M', 'a', 's', 't', 'e', 'r', ' ', 'T', 'r',  'a',  'c',  'k'};
  if (!WriteOutput(file, head, sizeof head)) return false;
  std::int32_t previous = 0;
  for (const auto& [tick, list] : events) {
    for (const std::int32_t event : list) {
      const std::uint32_t delta = static_cast<std::uint32_t>(tick) - static_cast<std::uint32_t>(previous);
      previous = tick;
      if (!WriteDeltaTime(file, delta) || !WriteMasterEvent(file, event)) return false;
    }
  }
  if (!WriteOutput(file, kEndOfTrack, sizeof kEndOfTrack)) return false;
  std::uint32_t end = 0;
  if (!TellOutput(file, &end)) return false;
  unsigned char length[4];
  PutBigEndian32(length, end - start - 8);
  return SeekOutputFromStart(file, start + 4) && WriteOutput(file, length, sizeof length) &&
         SeekOutputToEnd(file);
}

std::uint32_t TrackChunkLength(std::uint32_t size, std::uint32_t name_length) {
  const std::uint32_t pieces = size / kShortPiece + (size % kShortPiece != 0 ? 1 : 0);
  if (pieces <= kShortPrefixEvents) return size + name_length + 12 * pieces + 8;
  return size + name_length + 16 * ((size - 1189886u) / kLongPiece) + 120008u;
}

bool WriteTrackChunk(MetatextStream* stream, const char* name, OutputFile* file) {
  std::uint32_t size = 0;
  if (!StreamSeekToStart(stream) || !StreamSize(stream, &size)) return false;
  const std::uint32_t name_length = static_cast<std::uint32_t>(std::strlen(name));
  unsigned char head[12] = {'M', 'T', 'r',  'k',  0,    0,
                            0,   0,   0x00, 0xFF, 0x03, static_cast<unsigned char>(name_length)};
  PutBigEndian32(head + 4, TrackChunkLength(size, name_length));
  if (!WriteOutput(file, head, sizeof head) || !WriteOutput(file, name, name_length)) return false;

  // One text event is assembled whole and written with one call.
  unsigned char event[4 + 12 + kShortPiece];
  std::uint32_t remainder = size;
  for (std::uint32_t k = 0; remainder != 0; ++k) {
    const bool short_prefix = k < kShortPrefixEvents;
    const std::uint32_t piece = remainder < (short_prefix ? kShortPiece : kLongPiece)
                                    ? remainder
                                    : (short_prefix ? kShortPiece : kLongPiece);
    char prefix[16];
    const int prefix_length = WriteEventPrefix(prefix, sizeof prefix, k, short_prefix ? 4 : 8);
    event[0] = 0x00;
    event[1] = 0xFF;
    event[2] = 0x01;
    event[3] = static_cast<unsigned char>(static_cast<std::uint32_t>(prefix_length) + piece);
    std::memcpy(event + 4, prefix, static_cast<std::size_t>(prefix_length));
    std::uint32_t read = 0;
    unsigned char* text = event + 4 + prefix_length;
    if (!StreamRead(stream, text, piece, &read) || read != piece) return false;
    if (!WriteOutput(file, event, 4 + static_cast<std::uint32_t>(prefix_length) + piece)) return false;
    remainder -= piece;
  }
  return WriteOutput(file, kEndOfTrack, sizeof kEndOfTrack);
}

}  // namespace quorvane
