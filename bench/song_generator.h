// Synthetic songs for the benchmark, shaped like real ones but of any length.
#pragma once

#include <string>

namespace quorvane::bench {

// A .vsqx document of note_count notes over four tracks, in parts of 200
// notes. Every note has a noteStyle, a Japanese lyric and its phonemes, and
// about four controller points (three mCtrl, one sCtrl); every third note has
// a vibrato with depth and rate curves.
std::string MakeSongDocument(int note_count);

}  // namespace quorvane::bench
