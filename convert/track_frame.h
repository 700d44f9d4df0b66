// One vsTrack into one track chunk: the frame that orders every section of its metatext.
#pragma once

#include "convert/track_context.h"
#include "vsq/output_file.h"

namespace quorvane {

// Builds the track's metatext and appends its chunk to file; false when the
// chunk was not written completely.
bool ConvertTrack(const Node& track, OutputFile* file, const TrackSource& source);

}  // namespace quorvane
