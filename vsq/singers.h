// Singer events (first pass) and singer handles (second pass) of a track.
#pragma once

#include "vsq/track_context.h"

namespace quorvane {

// The initial singer event ID#0000, pointing to h#0000.
void WriteInitialSingerEvent(TrackContext& context);

// A part's singer event, taking the next event and handle numbers.
void WritePartSingerEvent(TrackContext& context, const Part& part);

// The initial handle h#0000, naming the lowest-keyed voice; abandons when the
// voice table holds none.
void WriteInitialSingerHandle(TrackContext& context);

// A part's singer handle, taking the next handle number; raises the reader's
// fault when the singer's voice could not be read.
void WritePartSingerHandle(TrackContext& context, const Part& part);

}  // namespace quorvane
