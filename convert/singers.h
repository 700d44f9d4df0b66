// Singer events (first pass) and singer handles (second pass) of a track.
#pragma once

#include "convert/track_context.h"

namespace quorvane {

// With a null part: the initial singer event ID#0000 -> h#0000. With a part:
// its singer event, taking the next event and handle numbers.
void WriteSingerEvent(TrackContext& context, const Node& part);

// With a null part: the initial handle h#0000, naming the lowest-keyed voice
// (abandons when there is none). With a part: its singer's handle.
void WriteSingerHandle(TrackContext& context, const Node& part);

}  // namespace quorvane
