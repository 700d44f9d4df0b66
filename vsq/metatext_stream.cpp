// The metatext stream: one plain byte buffer on every platform, grown geometrically.
#include "vsq/metatext_stream.h"

#include <algorithm>  // std::min, std::max
#include <cstdarg>    // va_list
#include <cstdio>     // std::vsnprintf
#include <cstdlib>    // std::malloc, std::realloc, std::free
#include <cstring>    // std::memcpy
#include <new>        // std::nothrow

#include "faults/fault_injection.h"
#include "vsq/piece_format.h"

namespace quorvane {

// Collects a track's text in one malloc-owned buffer and hands it back through a read position.
// Raw writes and formatted pieces meet in StreamWrite, which has MakeRoom find the space, copies
// the bytes and moves the position to the end, so a reader calls StreamSeekToStart after the last
// append. The first failure stays in the record and blocks later appends. Throughout, position <=
// size <= capacity holds, and the unsigned subtractions rely on it.
struct MetatextStream {
  char* bytes = nullptr;
  std::uint32_t size = 0;
  std::uint32_t capacity = 0;
  std::uint32_t position = 0;
  const char* failure = nullptr;
};

namespace {

constexpr std::uint32_t kFirstCapacity = 4096;
constexpr std::size_t kPieceBuffer = 4096;  // nearly every piece fits on the stack

const char kOutOfMemory[] = "out of memory for the track's text";
const char kTooLarge[] = "the track's text is larger than a track chunk can hold (3 770 431 016 bytes)";
static_assert(kMaxMetatextSize == 3770431016u, "the reason names the limit");
const char kUnformattable[] = "a piece of the track's text could not be formatted";

// Keeps the first reason only. The 0 it returns serves callers that answer a byte count and,
// converted to false, MakeRoom.
std::uint32_t Fail(MetatextStream* stream, const char* reason) {
  if (stream->failure == nullptr) stream->failure = reason;
  return 0;
}

// Room for count more bytes. Doubling keeps appending linear in the text's
// length; the limit is checked first, so a track that cannot be written is
// refused before its memory is taken.
bool MakeRoom(MetatextStream* stream, std::uint32_t count) {
  if (count <= stream->capacity - stream->size) return true;
  if (count > kMaxMetatextSize - stream->size) return Fail(stream, kTooLarge);
  // Worked out in 64 bits, since twice a capacity of 2 GiB or more overflows 32. With 4000 of 4096
  // bytes used, 200 more need 4200 and get 8192, while 10000 more need 14000 and get exactly that.
  const std::uint64_t needed = static_cast<std::uint64_t>(stream->size) + count;
  const std::uint64_t doubled = std::max<std::uint64_t>(2ull * stream->capacity, kFirstCapacity);
  const auto grown =
      static_cast<std::size_t>(std::min<std::uint64_t>(std::max(doubled, needed), kMaxMetatextSize));
  void* moved =
      FaultInjected(FaultStep::kStreamAllocation) ? nullptr : std::realloc(stream->bytes, grown);
  // A failed realloc leaves the old block alive, so bytes still owns it and CloseMetatextStream
  // frees it.
  if (moved == nullptr) return Fail(stream, kOutOfMemory);
  stream->bytes = static_cast<char*>(moved);
  stream->capacity = static_cast<std::uint32_t>(grown);
  return true;
}

// A piece too long for the stack buffer: formatted again into one of its size.
std::uint32_t AppendLongPiece(MetatextStream* stream, std::size_t length, const char* format, va_list args) {
  if (length > kMaxMetatextSize) return Fail(stream, kTooLarge);
  // The extra byte is for the NUL that vsnprintf adds; only length bytes go into the stream.
  char* piece = FaultInjected(FaultStep::kStreamAllocation)
                    ? nullptr
                    : static_cast<char*>(std::malloc(length + 1));
  if (piece == nullptr) return Fail(stream, kOutOfMemory);
  std::vsnprintf(piece, length + 1, format, args);
  const std::uint32_t stored = StreamWrite(stream, piece, static_cast<std::uint32_t>(length));
  std::free(piece);
  return stored;
}

}  // namespace

MetatextStream* CreateMetatextStream() {
  if (FaultInjected(FaultStep::kStreamAllocation)) return nullptr;
  return new (std::nothrow) MetatextStream();
}

void CloseMetatextStream(MetatextStream* stream) {
  if (stream == nullptr) return;
  std::free(stream->bytes);
  delete stream;
}

std::uint32_t StreamWrite(MetatextStream* stream, const void* bytes, std::uint32_t count) {
  if (stream->failure != nullptr || count == 0) return 0;
  if (!MakeRoom(stream, count)) return 0;
  std::memcpy(stream->bytes + stream->size, bytes, count);
  stream->size += count;
  stream->position = stream->size;
  return count;
}

std::uint32_t StreamPrintf(MetatextStream* stream, const char* format, ...) {
  if (stream->failure != nullptr) return 0;
  char buffer[kPieceBuffer];
  va_list args;
  va_start(args, format);
  // A formatting pass uses up its argument list, so each pass has its own: common for FormatPiece,
  // args for the vsnprintf fallback, again for a long piece.
  va_list again;
  va_copy(again, args);
  va_list common;
  va_copy(common, args);
  int length = FormatPiece(buffer, sizeof buffer, format, common);
  va_end(common);
  if (length < 0) length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::uint32_t stored = 0;
  if (length < 0) {
    Fail(stream, kUnformattable);
  } else if (static_cast<std::size_t>(length) < sizeof buffer) {
    stored = StreamWrite(stream, buffer, static_cast<std::uint32_t>(length));
  } else {
    // Lengths from 4096 up land here: the terminator takes one byte, so the stack buffer holds at
    // most 4095 characters.
    stored = AppendLongPiece(stream, static_cast<std::size_t>(length), format, again);
  }
  va_end(again);
  return stored;
}

const char* StreamFailure(const MetatextStream* stream) { return stream->failure; }

std::uint32_t StreamSize(const MetatextStream* stream) { return stream->size; }

void StreamSeekToStart(MetatextStream* stream) { stream->position = 0; }

std::uint32_t StreamRead(MetatextStream* stream, void* buffer, std::uint32_t count) {
  // Clipped to what is left, so a read at the end answers 0.
  const std::uint32_t n = std::min(count, stream->size - stream->position);
  if (n > 0) std::memcpy(buffer, stream->bytes + stream->position, n);
  stream->position += n;
  return n;
}

}  // namespace quorvane
