// The VSQ container: header, master track and track chunks of a Standard MIDI File.
#include "vsq/midi_file.h"

#include <cstring>  // std::strlen, std::memcpy

#include "vsq/piece_format.h"

namespace quorvane {
namespace {

// A text event's length is one byte and must stay below 128 (a one-byte
// variable-length quantity): the first 10000 events carry "DM:%04d:", 8 bytes,
// and so 119 bytes of text; the later ones "DM:%08d:", 12 bytes, and 115.
constexpr std::uint32_t kShortPrefixEvents = 10000;
constexpr std::uint32_t kShortPrefix = 8;
constexpr std::uint32_t kLongPrefix = 12;
constexpr std::uint32_t kShortPiece = 127 - kShortPrefix;
constexpr std::uint32_t kLongPiece = 127 - kLongPrefix;
constexpr std::uint32_t kEventHead = 4;  // 00 FF 01 M
constexpr std::uint32_t kMaxNameLength = 127;
const unsigned char kEndOfTrack[4] = {0x00, 0xFF, 0x2F, 0x00};

// Every byte after the length field: the name event (00 FF 03 L and the name),
// the text, each event's head and prefix, and the end of track. Text past the
// 10000 short events goes in events of 115 bytes, the last one possibly short.
constexpr std::uint64_t ChunkLength(std::uint64_t size, std::uint32_t name_length) {
  const std::uint64_t short_text = std::uint64_t{kShortPrefixEvents} * kShortPiece;
  const std::uint64_t fixed = 4 + name_length + sizeof kEndOfTrack;
  if (size <= short_text) {
    const std::uint64_t events = (size + kShortPiece - 1) / kShortPiece;
    return fixed + size + events * (kEventHead + kShortPrefix);
  }
  const std::uint64_t long_events = (size - short_text + kLongPiece - 1) / kLongPiece;
  return fixed + size + std::uint64_t{kShortPrefixEvents} * (kEventHead + kShortPrefix) +
         long_events * (kEventHead + kLongPrefix);
}

// The stream refuses text beyond kMaxMetatextSize, so every chunk it feeds has a length that fits the field.
static_assert(ChunkLength(kMaxMetatextSize, kMaxNameLength) <= 0xFFFFFFFFu, "the longest track fits");
static_assert(ChunkLength(std::uint64_t{kMaxMetatextSize} + 1, kMaxNameLength) > 0xFFFFFFFFu,
              "the stream's limit is the largest that fits");

static_assert(kMaxMetatextSize / kLongPiece + kShortPrefixEvents < 100000000u,
              "eight digits number every event");

const char kNameTooLong[] = "a track name is longer than the 127 bytes a track chunk can hold";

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
  return OutputWrite(file, bytes, static_cast<std::uint32_t>(count));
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
    return OutputWrite(file, tempo, sizeof tempo);
  }
  const unsigned char signature[7] = {
      0xFF, 0x58, 0x04, static_cast<unsigned char>(event >> 8), static_cast<unsigned char>(event),
      0x18, 0x08};
  return OutputWrite(file, signature, sizeof signature);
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
  return OutputWrite(file, header, sizeof header);
}

bool WriteMasterTrackChunk(OutputFile* file, const MasterEventTable& events) {
  std::uint32_t start = 0;
  if (!OutputTell(file, &start)) return false;
  const unsigned char head[24] = {'M', 'T', 'r', 'k', 0,   0,   0,   0,   0x00, 0xFF, 0x03, 0x0C,
                                  'M', 'a', 's', 't', 'e', 'r', ' ', 'T', 'r',  'a',  'c',  'k'};
  if (!OutputWrite(file, head, sizeof head)) return false;
  std::int32_t previous = 0;
  for (const auto& [tick, list] : events) {
    for (const std::int32_t event : list) {
      const std::uint32_t delta = static_cast<std::uint32_t>(tick) - static_cast<std::uint32_t>(previous);
      previous = tick;
      if (!WriteDeltaTime(file, delta) || !WriteMasterEvent(file, event)) return false;
    }
  }
  if (!OutputWrite(file, kEndOfTrack, sizeof kEndOfTrack)) return false;
  std::uint32_t end = 0;
  if (!OutputTell(file, &end)) return false;
  unsigned char length[4];
  PutBigEndian32(length, end - start - 8);
  return OutputSeekFromStart(file, start + 4) && OutputWrite(file, length, sizeof length) &&
         OutputSeekToEnd(file);
}

std::uint64_t TrackChunkLength(std::uint64_t size, std::uint32_t name_length) {
  return ChunkLength(size, name_length);
}

bool WriteTrackChunk(MetatextStream* stream, const char* name, OutputFile* file) {
  // A stream that refused a piece holds a text with a hole: it must not reach the file.
  if (const char* failure = StreamFailure(stream)) return OutputFail(file, failure);
  const std::size_t name_length = std::strlen(name);
  if (name_length > kMaxNameLength) return OutputFail(file, kNameTooLong);
  StreamSeekToStart(stream);
  const std::uint32_t size = StreamSize(stream);
  unsigned char head[12] = {'M', 'T', 'r',  'k',  0,    0,
                            0,   0,   0x00, 0xFF, 0x03, static_cast<unsigned char>(name_length)};
  PutBigEndian32(head + 4,
                 static_cast<std::uint32_t>(ChunkLength(size, static_cast<std::uint32_t>(name_length))));
  if (!OutputWrite(file, head, sizeof head) ||
      !OutputWrite(file, name, static_cast<std::uint32_t>(name_length))) {
    return false;
  }

  // One text event is assembled whole and written with one call.
  char event[kEventHead + kLongPrefix + kShortPiece];
  std::uint32_t remainder = size;
  for (std::uint32_t k = 0; remainder != 0; ++k) {
    const bool short_prefix = k < kShortPrefixEvents;
    const std::uint32_t limit = short_prefix ? kShortPiece : kLongPiece;
    const std::uint32_t piece = remainder < limit ? remainder : limit;
    std::size_t at = 0;
    event[at++] = 0x00;
    event[at++] = static_cast<char>(0xFF);
    event[at++] = 0x01;
    event[at++] = static_cast<char>((short_prefix ? kShortPrefix : kLongPrefix) + piece);
    event[at++] = 'D';
    event[at++] = 'M';
    event[at++] = ':';
    // k stays below 10^8: the stream's limit allows some 33 million events.
    PutUnsigned<10>(event, kEventHead + kLongPrefix, &at, k, short_prefix ? 4 : 8, false);
    event[at++] = ':';
    if (StreamRead(stream, event + at, piece) != piece)
      return OutputFail(file, "the track's text ended early");
    if (!OutputWrite(file, event, static_cast<std::uint32_t>(at + piece))) return false;
    remainder -= piece;
  }
  return OutputWrite(file, kEndOfTrack, sizeof kEndOfTrack);
}

}  // namespace quorvane
