// The sequence model as reviewed text, one line per entry, so that every reader's tests pin the model alike.
#pragma once

#include <initializer_list>
#include <string>

#include "sequence/sequence.h"

namespace quorvane::testing {

// Every value of the model, in this order, one line each:
//   words "<masterTrack>" "tempo" "timeSig" "vsTrack" "musicalPart" "note" "the document" ...
//   header tracks 2, pre-measure 1, resolution 480
//   voice 0/0 "V0"                  bank/program name
//   tempo 0 12000                   tick bpm
//   signature 0 4/4                 measure numerator/denominator
//   track "T"
//    part 1920+3840 singer 1 0/0    tick+play time, singer tick bank/program
//     point DYN 2 64                curve tick value, in the part's range
//     note 4+480 n60 v90 "a" "a" style 50,0,0,0,0,0 opening 127 vibrato 0
//      vibrato 1 length 50% first 0 depth 0:64 32768:80 rate 0:50    type, then position:value
//   fault 1: <reason>
//   stop complete | stop root|header|voices|master: <reason> | stop track 1: <reason>
// A part, note or vibrato with a deferred fault ends in ", fault N", its id.
// A note's style is accent, bend depth, bend length, decay, fall and rise
// portamento, shown when has_style; values the flags leave unused show as
// "unused". "vibrato" names the note's index into the track's vibratos, and
// the line beneath shows it: its length only when has_length, its first
// position only when has_first_position, each curve only when it has points.
// Parts nest their points and notes by their ranges. A track whose ranges do
// not cover its lists exactly, in order, says so in a "ranges" line, followed
// by the points and notes no part shows (as a reader leaves the part it
// stopped in). The stop's track counts from 0, as the model does. Text is
// ASCII: every other UTF-16 unit is \uXXXX.
std::string DumpSequence(const Sequence& sequence);

// The lines of a dump whose first word (after the indent) is one of kinds, in
// their order: DumpLines(DumpSequence(s), {"tempo", "signature"}).
std::string DumpLines(const std::string& dump, std::initializer_list<const char*> kinds);

// Text as the dump shows it: printable ASCII as it is, every other unit as \uXXXX.
std::string DumpText(const std::u16string& text);

}  // namespace quorvane::testing
