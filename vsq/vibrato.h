// Vibrato: the delay that decides whether a note has one, and its handle section.
#pragma once

#include <cstdint>  // std::int64_t

#include "vsq/track_context.h"

namespace quorvane {

// The note's vibrato delay in ticks from the first point of its style's first
// vibrato curve, or -1 when the note has no vibrato.
std::int64_t VibratoDelay(const TrackContext& context, const Note& note);

// Whether the note's event points to a vibrato handle.
inline bool HasVibrato(const TrackContext& context, const Note& note) {
  return note.has_style && VibratoDelay(context, note) >= 0;
}

// Writes the vibrato handle of a note that has a vibrato; takes one handle
// number. Abandons on a vibrato type the host does not know or a curve
// without points, and raises the reader's fault when the curves could not be read.
void WriteVibratoHandle(TrackContext& context, const Note& note);

}  // namespace quorvane
