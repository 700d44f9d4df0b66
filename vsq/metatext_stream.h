// The in-memory text of one track, built piece by piece before its chunk is cut and written.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint32_t

namespace quorvane {

// Opaque: each platform backs it with its own growable byte stream.
struct MetatextStream;

// A new, empty stream positioned at 0, or null when none can be made.
MetatextStream* CreateMetatextStream();

// Frees the stream and its memory; null is ignored.
void ReleaseMetatextStream(MetatextStream* stream);

// Appends count bytes at the position; answers how many the stream stored.
std::uint32_t StreamWrite(MetatextStream* stream, const void* bytes, std::uint32_t count);

// Formats one piece and appends it; answers the bytes stored. Pieces of any
// length are appended whole, nothing is written outside a buffer.
std::uint32_t StreamPrintf(MetatextStream* stream, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Moves the position to the start; false when the stream refuses.
bool StreamSeekToStart(MetatextStream* stream);

// The low 32 bits of the content size; false when it cannot be obtained.
bool StreamSize(MetatextStream* stream, std::uint32_t* size);

// Copies up to count bytes from the position and advances it; *read gets how many.
bool StreamRead(MetatextStream* stream, void* buffer, std::uint32_t count, std::uint32_t* read);

}  // namespace quorvane
