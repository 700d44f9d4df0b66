// The state one track conversion shares with its steps: stream, numbering, event list, curves.
#pragma once

#include <algorithm>  // std::is_sorted, std::stable_sort
#include <array>
#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t
#include <map>
#include <string>
#include <vector>

#include "sequence/conversion_abandoned.h"
#include "sequence/conversion_settings.h"
#include "sequence/place.h"
#include "sequence/sequence.h"
#include "vsq/metatext_stream.h"

namespace quorvane {

// Voice key (bank * 256 + program) to the voice's position in the voice table and its name.
struct VoiceEntry {
  std::int32_t index = 0;
  TextRef name;
};
using VoiceTable = std::map<std::int32_t, VoiceEntry>;

// Each curve's points in the order added; of two at one tick the later wins.
// Points are appended, not kept sorted: a node per point would cost more
// than one sort when the curve is written.
struct CurvePoint {
  std::int32_t tick;
  std::int32_t value;
};
using Curve = std::vector<CurvePoint>;
using CurveTable = std::array<Curve, kCurveCount>;

// The events in the order placed; written by tick, those at one tick in this
// order. -1 is the end marker.
struct PlacedEvent {
  std::int32_t tick;
  std::int32_t event;
};
using EventList = std::vector<PlacedEvent>;

constexpr std::int32_t kEndOfSequence = -1;

// What every track of one sequence shares.
struct TrackSource {
  const Sequence* sequence = nullptr;
  const VoiceTable* voices = nullptr;
  const ConversionSettings* settings = nullptr;
};

struct TrackContext {
  MetatextStream* stream = nullptr;
  // The host keeps a track's name in 32 bytes with its NUL: 31 bytes of text.
  char track_name[32] = {};
  std::int32_t next_event = 0;
  std::int32_t next_handle = 0;
  EventList events;
  std::int32_t end_tick = 0;
  std::int32_t part_start_tick = 0;
  CurveTable curves;
  const Sequence* sequence = nullptr;
  const Track* track = nullptr;
  const VoiceTable* voices = nullptr;
  const ConversionSettings* settings = nullptr;
  Place place;  // where the writer is, for the places its own reasons name
};

// Abandons with reason and the place the writer is at ("... of note 2 of musicalPart 1 of vsTrack 1").
[[noreturn]] void AbandonAt(const TrackContext& context, const std::string& reason);

// Raises a failure the reader filed whole, if there is one.
void RaiseFault(const Sequence& sequence, FaultId fault);

// Signed 32-bit sums and products that wrap instead of overflowing.
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapSubtract(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapMultiply(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The voice table's key of a bank and program, as the singer events look it up.
inline std::int32_t VoiceKey(std::int32_t bank, std::int32_t program) {
  return WrapAdd(WrapMultiply(bank, 256), program);
}

// Sorts by tick, keeping the order of entries at one tick.
template <typename Entry>
void SortByTick(std::vector<Entry>& entries) {
  const auto earlier = [](const Entry& a, const Entry& b) { return a.tick < b.tick; };
  if (!std::is_sorted(entries.begin(), entries.end(), earlier)) {
    std::stable_sort(entries.begin(), entries.end(), earlier);
  }
}

}  // namespace quorvane
