// The pre-measures of a twin: the song moved by their length, with the checks the 32-bit ticks need.
#include "sequence/pre_measures.h"

namespace quorvane {
namespace {

// Moves a song behind its pre-measures and finds time signatures whose tick wraps below zero.
// Range checks compare against this limit minus the shift, so the sum is formed only once it is
// known to fit.
constexpr std::int32_t kInt32Max = 2147483647;

}  // namespace

bool TwinMeasure(std::int32_t bar, std::int32_t* measure) {
  if (bar > kInt32Max - kTwinPreMeasures) return false;
  *measure = bar == 0 ? 0 : bar + kTwinPreMeasures;
  return true;
}

bool FindSignatureBeforeStart(const std::vector<TimeSignature>& signatures, std::size_t* index,
                              std::int32_t* tick) {
  std::uint32_t at = 0;
  std::int32_t measure = 0, numerator = 4, denominator = 4;
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    const TimeSignature& signature = signatures[i];
    const std::uint32_t bars =
        static_cast<std::uint32_t>(signature.measure) - static_cast<std::uint32_t>(measure);
    // The product wraps in unsigned arithmetic and is read as signed before the division. A 4/4
    // first placed at measure 300000 gives 2304000000, read as -1990967296, and so a span of
    // -497741824.
    const std::int32_t span =
        static_cast<std::int32_t>(bars * static_cast<std::uint32_t>(numerator) * kTicksPerWholeNote) /
        denominator;
    at += static_cast<std::uint32_t>(span);
    // Updated after the span, because the measures up to a signature are counted in the meter
    // before it.
    measure = signature.measure;
    numerator = signature.numerator;
    denominator = signature.denominator;
    if (static_cast<std::int32_t>(at) < 0) {
      *index = i;
      *tick = static_cast<std::int32_t>(at);
      return true;
    }
  }
  return false;
}

PreMeasureFault AddPreMeasures(Sequence& sequence, std::int32_t start_tempo) {
  sequence.pre_measure = kTwinPreMeasures;
  sequence.resolution = kTwinResolution;
  PreMeasureFault fault;
  std::vector<TimeSignature>& signatures = sequence.time_signatures;
  // The list's size stands for "none found"; without a break, the last signature at measure 0
  // wins.
  std::size_t first = signatures.size();  // the one in force at measure 0
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    if (signatures[i].measure == 0) first = i;
  }
  if (first == signatures.size()) {
    signatures.insert(signatures.begin(), TimeSignature{0, 4, 4});
    first = 0;
  }
  // Bound only after the insertion above, which may reallocate the list.
  const TimeSignature& signature = signatures[first];
  // 7/8 gives 13440 / 8 = 1680 ticks a bar and a length of 6720; 3/7 leaves a remainder of 6 and
  // is a fault.
  if (kTicksPerWholeNote * signature.numerator % signature.denominator != 0) {
    fault.kind = PreMeasureFault::kBarLength;
    fault.index = first;
    return fault;
  }
  const std::int32_t length =
      kTwinPreMeasures * (kTicksPerWholeNote * signature.numerator / signature.denominator);
  fault.length = length;
  bool has_start_tempo = false;
  for (std::size_t i = 0; i < sequence.tempos.size(); ++i) {
    Tempo& tempo = sequence.tempos[i];
    if (tempo.tick == 0) {
      has_start_tempo = true;
      continue;
    }
    if (tempo.tick > kInt32Max - length) {
      fault.kind = PreMeasureFault::kTempo;
      fault.index = i;
      return fault;
    }
    tempo.tick += length;
  }
  for (std::size_t t = 0; t < sequence.tracks.size(); ++t) {
    std::vector<Part>& parts = sequence.tracks[t].parts;
    for (std::size_t p = 0; p < parts.size(); ++p) {
      if (parts[p].tick > kInt32Max - length) {
        fault.kind = PreMeasureFault::kPart;
        fault.index = t;
        fault.part = p;
        return fault;
      }
      // Notes, points and the singer follow by themselves, since their ticks are relative to the
      // part.
      parts[p].tick += length;
    }
  }
  // Inserted after the loop, so that it is not moved and a tempo fault's index still matches the
  // list as read.
  if (!has_start_tempo) sequence.tempos.insert(sequence.tempos.begin(), Tempo{0, start_tempo});
  return fault;
}

}  // namespace quorvane
