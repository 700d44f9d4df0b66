// Controller curves: points collected from every part, written last as BP list sections.
#pragma once

#include "convert/track_context.h"

namespace quorvane {

// Adds one controller point of the current part to the curve table, its id
// taken by the name the conversion knows it by.
void ReadControllerPoint(TrackContext& context, const Node& point);

// Sets the curve's value at tick, replacing an earlier one.
void AddCurvePoint(TrackContext& context, const std::u16string& id, std::int32_t tick, std::int32_t value);

// Writes every curve whose id has a section name, in id order.
void WriteCurves(TrackContext& context);

// The section name of a controller id, or null when it has none.
const char* CurveSectionName(const std::u16string& id);

}  // namespace quorvane
