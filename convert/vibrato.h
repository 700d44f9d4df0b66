// Vibrato: the delay that decides whether a note has one, and its handle section.
#pragma once

#include <cstdint>  // std::int64_t

#include "convert/track_context.h"

namespace quorvane {

// The note's vibrato delay in ticks from its style's first vibrato curve's
// first point, or -1 when the note has no vibrato.
std::int64_t ReadVibratoDelay(const TrackContext& context, const Node& note_style, std::int32_t dur_tick);

// Writes the vibrato handle of a note that has a vibrato, taking one handle number.
void WriteVibratoHandle(TrackContext& context, const Node& note_style, std::int32_t dur_tick);

}  // namespace quorvane
