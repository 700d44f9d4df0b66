// Vibrato: the delay that decides whether a note has one, and its handle section.
#include "convert/vibrato.h"

#include <map>
#include <vector>

namespace quorvane {
namespace {

constexpr std::uint32_t kVibratoIconBase = 0x04040001;
constexpr double kPositionUnit = 1.0 / 65536.0;

struct VibratoType {
  const char* ids;
  const char* caption;
};

const VibratoType kVibratoTypes[16] = {
    {"normal", "[Normal] Type 1"},   {"normal", "[Normal] Type 2"},   {"normal", "[Normal] Type 3"},
    {"normal", "[Normal] Type 4"},   {"extreme", "[Extreme] Type 1"}, {"extreme", "[Extreme] Type 2"},
    {"extreme", "[Extreme] Type 3"}, {"extreme", "[Extreme] Type 4"}, {"fast", "[Fast] Type 1"},
    {"fast", "[Fast] Type 2"},       {"fast", "[Fast] Type 3"},       {"fast", "[Fast] Type 4"},
    {"slight", "[Slight] Type 1"},   {"slight", "[Slight] Type 2"},   {"slight", "[Slight] Type 3"},
    {"slight", "[Slight] Type 4"},
};

// Position along the note (exact: a multiple of 1/65536) to value.
using VibratoCurve = std::map<double, std::int32_t>;

void WriteBreakPoints(TrackContext& context, const VibratoCurve& curve, const char* name) {
  const std::size_t count = curve.size() - 1;
  StreamPrintf(context.stream, "%sBPNum=%d\n", name, static_cast<int>(count));
  if (count == 0) return;
  StreamPrintf(context.stream, "%sBPX=", name);
  auto first_after_start = std::next(curve.begin());
  for (auto point = first_after_start; point != curve.end(); ++point) {
    StreamPrintf(context.stream, point == first_after_start ? "%0.6lf" : ",%0.6lf", point->first);
  }
  StreamPrintf(context.stream, "\n%sBPY=", name);
  for (auto point = first_after_start; point != curve.end(); ++point) {
    StreamPrintf(context.stream, point == first_after_start ? "%d" : ",%d", point->second);
  }
  StreamPrintf(context.stream, "\n");
}

}  // namespace

std::int64_t ReadVibratoDelay(const TrackContext& context, const std::vector<Node>& curves,
                              std::int32_t dur_tick) {
  const Vocabulary& names = *context.names;
  if (curves.empty()) return -1;
  const Node point = SelectSingleNode(curves.front(), names.vibrato_point);
  if (!point) return -1;
  const Node position = SelectSingleNode(point, names.vibrato_position);
  if (!position) return -1;
  // Exact in 64 bits: long notes would overflow 32-bit arithmetic.
  const std::int64_t product = std::int64_t{ReadInteger(position)} * dur_tick;
  const std::int64_t delay = (product + 32767) / 65536;
  return delay < 0 ? -1 : delay;
}

void WriteVibratoHandle(TrackContext& context, KeptVibrato& vibrato, std::int32_t dur_tick) {
  const Vocabulary& names = *context.names;
  const std::int32_t length =
      vibrato.has_length ? WrapAdd(WrapMultiply(dur_tick, vibrato.length_percent), 50) / 100 : 0;
  const std::int32_t type = vibrato.type;
  if (type < 1 || type > 16) {
    AbandonConversion("vibrato type " + std::to_string(type) + " is not one of the 16 vibrato types");
  }

  VibratoCurve depth;
  VibratoCurve rate;
  ForEachListed(vibrato.curves, names.vibrato_curve, [&](const Node& sequence) {
    const char* const ids[] = {"vibDep", "vibRate"};
    const int id = MatchAttribute(sequence, "id", ids);
    VibratoCurve* curve = id == 0 ? &depth : id == 1 ? &rate : nullptr;
    if (curve == nullptr) return;
    ForEachChild(sequence, names.vibrato_point, [&](const Node& point) {
      const char* const fields[] = {names.vibrato_position, names.vibrato_value};
      const FirstChildren<2> found(point, fields);
      const double position = found.Integer(0) * kPositionUnit;
      (*curve)[position] = found.Integer(1);
    });
  });
  // The curve ids are alike in both revisions.
  if (depth.empty()) AbandonConversion("the vibrato has no vibDep point");
  if (rate.empty()) AbandonConversion("the vibrato has no vibRate point");

  const VibratoType& row = kVibratoTypes[type - 1];
  StreamPrintf(context.stream, "[h#%04d]\nIconID=$%08x\nIDS=%s\nOriginal=1\nCaption=%s\n",
               context.next_handle++, kVibratoIconBase + static_cast<std::uint32_t>(type), row.ids,
               row.caption);
  StreamPrintf(context.stream, "Length=%d\nStartDepth=%d\nStartRate=%d\n", length, depth.begin()->second,
               rate.begin()->second);
  WriteBreakPoints(context, depth, "Depth");
  WriteBreakPoints(context, rate, "Rate");
}

}  // namespace quorvane
