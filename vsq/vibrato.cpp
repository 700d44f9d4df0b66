// Vibrato: the delay that decides whether a note has one, and its handle section.
#include "vsq/vibrato.h"

#include <algorithm>  // std::adjacent_find, std::stable_sort
#include <vector>

#include "vsq/piece_builder.h"

namespace quorvane {
namespace {

constexpr std::uint32_t kVibratoIconBase = 0x04040001;
// A power of two, so scaling a position by it is exact in a double: 32768 becomes 0.5.
constexpr double kPositionUnit = 1.0 / 65536.0;

struct VibratoType {
  const char* ids;
  const char* caption;
};

// Indexed by type - 1, so the order of the rows matters: type 5 takes the fifth row, "[Extreme]
// Type 1".
const VibratoType kVibratoTypes[16] = {
    {"normal", "[Normal] Type 1"},   {"normal", "[Normal] Type 2"},   {"normal", "[Normal] Type 3"},
    {"normal", "[Normal] Type 4"},   {"extreme", "[Extreme] Type 1"}, {"extreme", "[Extreme] Type 2"},
    {"extreme", "[Extreme] Type 3"}, {"extreme", "[Extreme] Type 4"}, {"fast", "[Fast] Type 1"},
    {"fast", "[Fast] Type 2"},       {"fast", "[Fast] Type 3"},       {"fast", "[Fast] Type 4"},
    {"slight", "[Slight] Type 1"},   {"slight", "[Slight] Type 2"},   {"slight", "[Slight] Type 3"},
    {"slight", "[Slight] Type 4"},
};

// A curve by position along the note (in 1/65536 of it), each position once:
// of the points at one position the last read stands.
using VibratoCurve = std::vector<VibratoPoint>;

// begin and count must lie within the track's shared vibrato_points; a count of 0 gives an empty
// curve, which WriteVibratoHandle refuses.
VibratoCurve CurveOf(const Track& track, std::uint32_t begin, std::uint32_t count) {
  VibratoCurve points(track.vibrato_points.begin() + begin, track.vibrato_points.begin() + begin + count);
  const auto before = [](const VibratoPoint& a, const VibratoPoint& b) { return a.position < b.position; };
  // Points mostly come in order, each position once: then they are the curve as they stand.
  if (std::adjacent_find(points.begin(), points.end(), [](const VibratoPoint& a, const VibratoPoint& b) {
        return a.position >= b.position;
      }) == points.end()) {
    return points;
  }
  // Stability keeps points at one position in the order they were read, which the loop below
  // relies on to find the last read. Points (0, 64), (32768, 10), (0, 50) sort to (0, 64), (0,
  // 50), (32768, 10) and leave (0, 50), (32768, 10).
  std::stable_sort(points.begin(), points.end(), before);
  VibratoCurve curve;
  curve.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i + 1 < points.size() && points[i + 1].position == points[i].position) continue;
    curve.push_back(points[i]);
  }
  return curve;
}

// The curve must not be empty, or the unsigned count would wrap. Its first point is left out
// because the caller writes that value as StartDepth or StartRate; a curve of one point thus gives
// BPNum=0 and no BPX or BPY line.
void WriteBreakPoints(PieceBuilder& piece, const VibratoCurve& curve, const char* name) {
  const std::size_t count = curve.size() - 1;
  piece.Text(name) << "BPNum=";
  piece.Decimal(static_cast<int>(count)) << "\n";
  if (count == 0) return;
  piece.Text(name) << "BPX=";
  for (std::size_t i = 1; i < curve.size(); ++i) {
    if (i > 1) piece << ",";
    piece.SixDecimals(curve[i].position * kPositionUnit);
  }
  piece << "\n";
  piece.Text(name) << "BPY=";
  for (std::size_t i = 1; i < curve.size(); ++i) {
    if (i > 1) piece << ",";
    piece.Decimal(curve[i].value);
  }
  piece << "\n";
}

}  // namespace

std::int64_t VibratoDelay(const TrackContext& context, const Note& note) {
  if (note.vibrato < 0) return -1;
  const Vibrato& vibrato = context.track->vibratos[static_cast<std::size_t>(note.vibrato)];
  if (!vibrato.has_first_position) return -1;
  // Exact in 64 bits: long notes would overflow 32-bit arithmetic.
  const std::int64_t product = std::int64_t{vibrato.first_position} * note.duration;
  // Rounds to the nearest tick, an exact half going down: position 16384 in a note of 480 ticks
  // gives 7897087 / 65536, so 120.
  const std::int64_t delay = (product + 32767) / 65536;
  return delay < 0 ? -1 : delay;
}

// Call only when HasVibrato holds: a negative note.vibrato would index far outside the list.
void WriteVibratoHandle(TrackContext& context, const Note& note) {
  const Track& track = *context.track;
  const Vibrato& vibrato = track.vibratos[static_cast<std::size_t>(note.vibrato)];
  // A percentage of the note, rounded: 66 percent of 480 ticks is (31680 + 50) / 100 = 317.
  const std::int32_t length =
      vibrato.has_length ? WrapAdd(WrapMultiply(note.duration, vibrato.length_percent), 50) / 100 : 0;
  const std::int32_t type = vibrato.type;
  // This also guards the table lookup below. All checks come before a handle number is taken or
  // the section begun, and their order decides which failure is reported.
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
  PieceBuilder piece(context.stream);
  piece << "[h#";
  piece.Decimal(context.next_handle++, 4) << "]\nIconID=$";
  piece.Hex(kVibratoIconBase + static_cast<std::uint32_t>(type), 8) << "\nIDS=";
  piece.Text(row.ids) << "\nOriginal=1\nCaption=";
  piece.Text(row.caption) << "\nLength=";
  piece.Decimal(length) << "\nStartDepth=";
  piece.Decimal(depth.front().value) << "\nStartRate=";
  piece.Decimal(rate.front().value) << "\n";
  WriteBreakPoints(piece, depth, "Depth");
  WriteBreakPoints(piece, rate, "Rate");
  piece.Finish();
}

}  // namespace quorvane
