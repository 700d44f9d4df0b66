// Vibrato: the delay that decides whether a note has one, and its handle section.
#include "vsq/vibrato.h"

#include <iterator>  // std::next
#include <map>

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

// Position along the note in 1/65536 of it to value.
using VibratoCurve = std::map<std::int32_t, std::int32_t>;

VibratoCurve CurveOf(const Track& track, std::uint32_t begin, std::uint32_t count) {
  VibratoCurve curve;
  for (std::uint32_t i = 0; i < count; ++i) {
    const VibratoPoint& point = track.vibrato_points[begin + i];
    curve[point.position] = point.value;
  }
  return curve;
}

void WriteBreakPoints(TrackContext& context, const VibratoCurve& curve, const char* name) {
  const std::size_t count = curve.size() - 1;
  StreamPrintf(context.stream, "%sBPNum=%d\n", name, static_cast<int>(count));
  if (count == 0) return;
  StreamPrintf(context.stream, "%sBPX=", name);
  auto first_after_start = std::next(curve.begin());
  for (auto point = first_after_start; point != curve.end(); ++point) {
    StreamPrintf(context.stream, point == first_after_start ? "%0.6lf" : ",%0.6lf",
                 point->first * kPositionUnit);
  }
  StreamPrintf(context.stream, "\n%sBPY=", name);
  for (auto point = first_after_start; point != curve.end(); ++point) {
    StreamPrintf(context.stream, point == first_after_start ? "%d" : ",%d", point->second);
  }
  StreamPrintf(context.stream, "\n");
}

}  // namespace

std::int64_t VibratoDelay(const TrackContext& context, const Note& note) {
  if (note.vibrato < 0) return -1;
  const Vibrato& vibrato = context.track->vibratos[static_cast<std::size_t>(note.vibrato)];
  if (!vibrato.has_first_position) return -1;
  // Exact in 64 bits: long notes would overflow 32-bit arithmetic.
  const std::int64_t product = std::int64_t{vibrato.first_position} * note.duration;
  const std::int64_t delay = (product + 32767) / 65536;
  return delay < 0 ? -1 : delay;
}

void WriteVibratoHandle(TrackContext& context, const Note& note) {
  const Track& track = *context.track;
  const Vibrato& vibrato = track.vibratos[static_cast<std::size_t>(note.vibrato)];
  const std::int32_t length =
      vibrato.has_length ? WrapAdd(WrapMultiply(note.duration, vibrato.length_percent), 50) / 100 : 0;
  const std::int32_t type = vibrato.type;
  if (type < 1 || type > 16) {
    AbandonAt(context, "vibrato type " + std::to_string(type) + " is not one of the 16 vibrato types");
  }
  RaiseFault(*context.sequence, vibrato.curves_fault);
  const VibratoCurve depth = CurveOf(track, vibrato.depth_begin, vibrato.depth_count);
  const VibratoCurve rate = CurveOf(track, vibrato.rate_begin, vibrato.rate_count);
  // The curve ids are alike in every source.
  if (depth.empty()) AbandonAt(context, "the vibrato has no vibDep point");
  if (rate.empty()) AbandonAt(context, "the vibrato has no vibRate point");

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
