// A song read without pre-measures, put behind them as its twin document has them.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t
#include <vector>

#include "sequence/sequence.h"

namespace quorvane {

// What a twin has that its source lacks.
constexpr std::int32_t kTwinPreMeasures = 4;
constexpr std::int32_t kTwinResolution = 480;
constexpr std::int32_t kTwinTempo = 12000;  // 120 beats per minute, where the source names none
constexpr std::int32_t kTicksPerWholeNote = 1920;

// A source's bar as the twin's measure: bar 0 stays at 0, every later bar moves
// by the pre-measures. False when the measure would leave the signed 32-bit range.
bool TwinMeasure(std::int32_t bar, std::int32_t* measure);

// What AddPreMeasures could not do, for the reader to word with its own places.
struct PreMeasureFault {
  enum Kind {
    kNone,
    kBarLength,  // the signature at measure 0 has no whole-tick bar: time_signatures[index]
    kTempo,      // tempos[index] moved by length leaves the signed 32-bit range
    kPart,       // tracks[index].parts[part] does
  };
  Kind kind = kNone;
  std::size_t index = 0;
  std::size_t part = 0;
  std::int32_t length = 0;  // the pre-measures' ticks, once known
};

// The first of the twin's time signatures whose tick, by the 32-bit
// arithmetic of the twin's conversion (each from the measures before it),
// comes out before the start, which that conversion refuses: its index and
// tick. False when none does. Every denominator must be above 0.
bool FindSignatureBeforeStart(const std::vector<TimeSignature>& signatures, std::size_t* index,
                              std::int32_t* tick);

// Puts the song read into sequence (time signatures at twin measures, tempos
// and parts at the source's ticks) behind kTwinPreMeasures pre-measures:
// - pre_measure and resolution are the twin's;
// - a 4/4 goes first when no time signature is at measure 0;
// - L, the pre-measures' ticks, comes from the last signature at measure 0;
// - every tempo not at tick 0, and every part, moves by L, in list order;
// - then, when no tempo is at tick 0, one of start_tempo goes first.
// Stops at the first value that cannot move; the model is then unfinished.
PreMeasureFault AddPreMeasures(Sequence& sequence, std::int32_t start_tempo = kTwinTempo);

}  // namespace quorvane
