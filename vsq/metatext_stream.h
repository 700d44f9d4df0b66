// The in-memory text of one track, built piece by piece before its chunk is cut and written.
#pragma once

#include <cstdint>  // std::uint32_t

namespace quorvane {

// A growable byte buffer with one position: appends go to the end and leave it
// there, reads start from it.
struct MetatextStream;

// The most text one track may hold: with a name of 127 bytes, the chunk's
// 32-bit length field still counts it and its DM event overhead.
constexpr std::uint32_t kMaxMetatextSize = 3770431016u;

// A new, empty stream, or null when there is no memory for one.
MetatextStream* CreateMetatextStream();

// Frees the stream and its memory; null is ignored.
void CloseMetatextStream(MetatextStream* stream);

// Appends count bytes; answers count, or 0 when they could not be stored. A
// failed append fails the stream for good (see StreamFailure).
std::uint32_t StreamWrite(MetatextStream* stream, const void* bytes, std::uint32_t count);

// Formats one piece printf-style and appends it whole, whatever its length;
// answers the bytes stored, 0 when the stream failed.
std::uint32_t StreamPrintf(MetatextStream* stream, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Why an append was refused, or null while every byte was stored. Once set it
// stays, and the stream takes nothing more, so the text never has a hole.
const char* StreamFailure(const MetatextStream* stream);

// The content size in bytes, at most kMaxMetatextSize.
std::uint32_t StreamSize(const MetatextStream* stream);

// Moves the position to the start.
void StreamSeekToStart(MetatextStream* stream);

// Copies up to count bytes from the position, advances it, and answers how many.
std::uint32_t StreamRead(MetatextStream* stream, void* buffer, std::uint32_t count);

}  // namespace quorvane
