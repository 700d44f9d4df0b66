// Controller curves: points collected from every part, written last as BP list sections.
#include "vsq/curves.h"

#include "vsq/piece_builder.h"

namespace quorvane {
namespace {

// In the order of CurveId.
const char* const kSectionNames[kCurveCount] = {
    "EpRResidualBPList",   "EpRESlopeBPList",    "EpRESlopeDepthBPList",
    "DynamicsBPList",      "GenderFactorBPList", "OpeningBPList",
    "PitchBendSensBPList", "PitchBendBPList",    "PortamentoTimingBPList",
};

}  // namespace

void AddCurvePoint(TrackContext& context, CurveId curve, std::int32_t tick, std::int32_t value) {
  context.curves[static_cast<std::size_t>(curve)].push_back({tick, value});
}

void WriteCurves(TrackContext& context) {
  for (std::size_t id = 0; id < kCurveCount; ++id) {
    Curve& curve = context.curves[id];
    if (curve.empty()) continue;
    PieceBuilder piece(context.stream);
    piece << "[";
    piece.Text(kSectionNames[id]) << "]\n";
    SortByTick(curve);
    for (std::size_t i = 0; i < curve.size(); ++i) {
      // Of the points at one tick, the last read stands.
      if (i + 1 < curve.size() && curve[i + 1].tick == curve[i].tick) continue;
      piece.Decimal(curve[i].tick) << "=";
      piece.Decimal(curve[i].value) << "\n";
    }
    piece.Finish();
  }
}

}  // namespace quorvane
