// Controller curves: points collected from every part, written last as BP list sections.
#include "convert/curves.h"

#include "convert/ascii_text.h"

namespace quorvane {
namespace {

struct CurveName {
  const char* id;
  const char* section;
};

const CurveName kCurveNames[] = {
    {"PIT", "PitchBendBPList"},    {"PBS", "PitchBendSensBPList"},    {"DYN", "DynamicsBPList"},
    {"BRE", "EpRResidualBPList"},  {"BRI", "EpRESlopeBPList"},        {"CLE", "EpRESlopeDepthBPList"},
    {"GEN", "GenderFactorBPList"}, {"POR", "PortamentoTimingBPList"}, {"OPE", "OpeningBPList"},
};

}  // namespace

const char* CurveSectionName(const std::u16string& id) {
  for (const CurveName& name : kCurveNames) {
    if (SameText(id, name.id)) return name.section;
  }
  return nullptr;
}

void ReadControllerPoint(TrackContext& context, const Node& point) {
  const Vocabulary& names = *context.names;
  const char* const fields[] = {names.point_tick, names.point_value};
  const FirstChildren<2> found(point, fields);
  const std::int32_t tick = WrapAdd(context.part_start_tick, found.Integer(0));
  const Node& value = found.Require(1);
  AddCurvePoint(context, KnownControllerId(names, FirstAttributeText(value)), tick, ReadInteger(value));
}

void AddCurvePoint(TrackContext& context, const std::u16string& id, std::int32_t tick, std::int32_t value) {
  context.curves[id].push_back({tick, value});
}

void WriteCurves(TrackContext& context) {
  for (auto& [id, curve] : context.curves) {
    // A curve the host has no name for cannot be read back, so it is left out.
    const char* section = CurveSectionName(id);
    if (section == nullptr) continue;
    StreamPrintf(context.stream, "[%s]\n", section);
    SortByTick(curve);
    for (std::size_t i = 0; i < curve.size(); ++i) {
      // Of the points at one tick, the last read stands.
      if (i + 1 < curve.size() && curve[i + 1].tick == curve[i].tick) continue;
      StreamPrintf(context.stream, "%d=%d\n", curve[i].tick, curve[i].value);
    }
  }
}

}  // namespace quorvane
