// Controller curves: points collected from every part, written last as BP list sections.
#pragma once

#include "vsq/track_context.h"

namespace quorvane {

// Sets the curve's value at tick (absolute), replacing an earlier one at that tick.
void AddCurvePoint(TrackContext& context, CurveId curve, std::int32_t tick, std::int32_t value);

// Writes every curve that has points, in the order of CurveId.
void WriteCurves(TrackContext& context);

}  // namespace quorvane
