// The metatext stream natively: a growable byte buffer with one position.
#include <algorithm>  // std::min
#include <cstring>    // std::memcpy
#include <new>        // std::nothrow
#include <vector>

#include "vsq/metatext_stream.h"

namespace quorvane {

// Keeps the stream's bytes in a vector, with one position shared by writing and reading. A write
// starts at the position and moves it past the new bytes, so successive writes append, and reading
// the text back takes a StreamSeekToStart first.
struct MetatextStream {
  std::vector<unsigned char> bytes;
  std::size_t position = 0;
};

MetatextStream* CreateMetatextStream() { return new (std::nothrow) MetatextStream(); }

void ReleaseMetatextStream(MetatextStream* stream) { delete stream; }

std::uint32_t StreamWrite(MetatextStream* stream, const void* bytes, std::uint32_t count) {
  if (count == 0) return 0;
  try {
    const auto* first = static_cast<const unsigned char*>(bytes);
    if (stream->position == stream->bytes.size()) {
      // The usual case, appending: no zero fill before the copy.
      stream->bytes.insert(stream->bytes.end(), first, first + count);
    } else {
      // Short of the end, a write overwrites and grows the vector only by what sticks out: with 10
      // bytes held and position 8, writing 4 resizes to 12.
      const std::size_t end = stream->position + count;
      if (end > stream->bytes.size()) stream->bytes.resize(end);
      std::memcpy(stream->bytes.data() + stream->position, bytes, count);
    }
    // Moved only once the bytes are stored, so a caught bad_alloc leaves the position where it
    // was.
    stream->position += count;
    return count;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

bool StreamSeekToStart(MetatextStream* stream) {
  stream->position = 0;
  return true;
}

bool StreamSize(MetatextStream* stream, std::uint32_t* size) {
  *size = static_cast<std::uint32_t>(stream->bytes.size());
  return true;
}

bool StreamRead(MetatextStream* stream, void* buffer, std::uint32_t count, std::uint32_t* read) {
  // The min keeps the unsigned subtraction from wrapping if the position ever lies past the end.
  const std::size_t available = stream->bytes.size() - std::min(stream->position, stream->bytes.size());
  const std::size_t n = std::min<std::size_t>(count, available);
  if (n > 0) std::memcpy(buffer, stream->bytes.data() + stream->position, n);
  stream->position += n;
  *read = static_cast<std::uint32_t>(n);
  return true;
}

}  // namespace quorvane
