// Where in the source a reason points, in the source's own words: one formatter for every reader and the
// writer.
#pragma once

#include <cstddef>  // std::size_t
#include <string>

#include "sequence/sequence.h"

namespace quorvane {

// A place in the song, each level counted from 1; 0 where the place is not
// inside one (a part's reason has no note).
struct Place {
  std::size_t track = 0;
  std::size_t part = 0;
  std::size_t note = 0;
};

// One level of a place: "note 3", "vsTrack 1", "time signature 2".
std::string PlaceLevel(const char* name, std::size_t number);

// The place in words, innermost first, levels that are 0 left out:
// "note 2 of musicalPart 1 of vsTrack 1", "part 1 of track 2".
std::string PlaceText(const Place& at, const SourceWords& words);

// The reason with its place: "missing element <y> in <note> of note 2 of
// musicalPart 1 of vsTrack 1". A place that is all 0 adds nothing.
std::string Placed(std::string reason, const Place& at, const SourceWords& words);

}  // namespace quorvane
