// A written VSQ file read back: its chunks, each track's metatext, and the lines and sections of a text.
#pragma once

#include <string>
#include <vector>

namespace quorvane::testing {

// The chunk types of a file, in order, one word each ("MThd MTrk MTrk"); a
// chunk the file holds only part of shows as "truncated", bytes after the
// last whole chunk that are no chunk as "garbage".
std::string ChunkTypes(const std::string& vsq);

// The metatext of each track after the master track, reassembled from its DM
// text events; fails the current test when the file is not laid out as expected.
std::vector<std::string> TrackMetatexts(const std::string& vsq);

// The lines of a text, split at '\n' (without the line ends).
std::vector<std::string> Lines(const std::string& text);

// The section that starts with the given header line ("[h#0002]"), up to the next "[".
std::string Section(const std::string& metatext, const std::string& header);

}  // namespace quorvane::testing
