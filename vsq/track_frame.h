// One track into one track chunk: the frame that orders every section of its metatext.
#pragma once

#include <cstddef>  // std::size_t

#include "vsq/track_context.h"
#include "vsq/output_file.h"

namespace quorvane {

// Builds the metatext of the sequence's track `index` (0-based) and appends
// its chunk to file; false when the chunk was not written completely.
// Abandons with the reader's stop when the reader stopped in this track.
bool ConvertTrack(std::size_t index, OutputFile* file, const TrackSource& source);

}  // namespace quorvane
