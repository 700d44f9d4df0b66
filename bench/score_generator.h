// Synthetic MusicXML scores for the benchmark, laid out as a notation program saves them.
#pragma once

#include <string>

namespace quorvane::bench {

// A partwise MusicXML 4.0 score of note_count note elements (rests and chord
// notes included) in one sung part: 4/4, 480 divisions, a metronome mark and a
// sound tempo at the start and a tempo change every 64 measures. Every
// sung note has a Japanese kana lyric; the measures cycle through patterns
// with eighths, rests, a tie, a chord and a melisma under a slur. Beside what
// the conversion reads it carries what a notation program writes and the
// conversion skips: the DOCTYPE, identification, page layout, print and
// positions, note types, stems, beams, notations, dynamics and a final barline.
std::string MakeScoreDocument(int note_count);

}  // namespace quorvane::bench
