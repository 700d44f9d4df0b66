// Singer events (first pass) and singer handles (second pass) of a track.
#pragma once

#include "convert/track_context.h"

namespace quorvane {

// The initial singer event ID#0000, pointing to h#0000.
void WriteInitialSingerEvent(TrackContext& context);

// A part's singer event, taking the next event and handle numbers.
void WritePartSingerEvent(TrackContext& context, const Node& singer);

// The initial handle h#0000, naming the lowest-keyed voice; abandons when the
// voice table holds none.
void WriteInitialSingerHandle(TrackContext& context);

// A part's singer handle, taking the next handle number.
void WritePartSingerHandle(TrackContext& context, const Node& singer);

}  // namespace quorvane
