// Vibrato: the delay that decides whether a note has one, and its handle section.
#pragma once

#include <cstdint>  // std::int64_t
#include <vector>

#include "convert/track_context.h"

namespace quorvane {

// The note's vibrato delay in ticks from the first point of its style's first
// vibrato curve, or -1 when the note has no vibrato.
std::int64_t ReadVibratoDelay(const TrackContext& context, const std::vector<Node>& curves,
                              std::int32_t dur_tick);

// Writes the vibrato handle of a note that has a vibrato, from what the first
// pass kept of its style; takes one handle number.
void WriteVibratoHandle(TrackContext& context, KeptVibrato& vibrato, std::int32_t dur_tick);

}  // namespace quorvane
