// Synthetic songs for the benchmark, shaped like real ones but of any length.
#pragma once

#include <string>

namespace quorvane::bench {

// The two document revisions: the same tree under the vsq3 or the vsq4 names.
enum class Revision { kVsq3, kVsq4 };

// "vsq3" or "vsq4".
const char* RevisionName(Revision revision);

// A .vsqx document of note_count notes over four tracks, in parts of 200
// notes. Every note has a note style, a Japanese lyric and its phonemes, and
// about four controller points (DYN, two PIT, POR); every third note has a
// vibrato with depth and rate curves. The vsq4 song is the renaming of the
// vsq3 one, element for element, and converts to the same bytes.
std::string MakeSongDocument(int note_count, Revision revision = Revision::kVsq3);

}  // namespace quorvane::bench
