// Synthetic VOCALOID5/6 projects for the benchmark, shaped like the editors' own but of any length.
#pragma once

#include <string>

namespace quorvane::bench {

// The sequence.json of a project of note_count notes over four singing
// tracks, in parts of 200 notes, with the keys in the editors' order and the
// editors' keys that the conversion skips (volume and panpot, singing skill,
// part effects). Every note has a Japanese lyric, its phoneme and an opening;
// every third note a vibrato; about four controller points per note
// (dynamics, two pitch-bend points, portamento).
std::string MakeProjectJson(int note_count);

// The project as a .vpr file: sequence.json deflated in a ZIP archive.
std::string MakeProjectArchive(int note_count);

}  // namespace quorvane::bench
