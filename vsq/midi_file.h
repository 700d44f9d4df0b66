// The VSQ container: header, master track and track chunks of a Standard MIDI File.
#pragma once

#include <cstdint>  // std::int32_t
#include <map>
#include <vector>

#include "vsq/metatext_stream.h"
#include "vsq/output_file.h"

namespace quorvane {

// Tick to the master events placed there, in the order added. A negative
// value -t is a tempo of t microseconds per quarter note; a value n*256+e of
// zero or more is a time signature n/2^e.
using MasterEventTable = std::map<std::int32_t, std::vector<std::int32_t>>;

// Writes the 14-byte header chunk; false when a write stored fewer bytes.
bool WriteHeaderChunk(OutputFile* file, std::int32_t track_count, std::int32_t resolution);

// Writes the master track chunk at the position, back-patches its length and
// leaves the position at the end of the file; false on the first failed write.
bool WriteMasterTrackChunk(OutputFile* file, const MasterEventTable& events);

// Cuts the whole stream into numbered DM text events of one track chunk and
// appends it; false when the stream had failed, the name is longer than 127
// bytes, or a write failed (the reason then stays with the file).
bool WriteTrackChunk(MetatextStream* stream, const char* name, OutputFile* file);

// The bytes after a track chunk's length field, for a metatext of size bytes
// and a name of name_length bytes; in 64 bits, so a length the field cannot hold shows.
std::uint64_t TrackChunkLength(std::uint64_t size, std::uint32_t name_length);

}  // namespace quorvane
