// The state one track conversion shares with its steps: stream, numbering, event list, curves.
#pragma once

#include <algorithm>  // std::is_sorted, std::stable_sort
#include <cstddef>    // std::size_t
#include <cstdint>    // std::int32_t
#include <map>
#include <string>
#include <vector>

#include "convert/conversion.h"
#include "convert/document_access.h"
#include "convert/vocabulary.h"
#include "vsq/metatext_stream.h"

namespace quorvane {

// Voice key (vBS * 256 + vPC) to the voice's position in vVoiceTable and its name.
struct VoiceEntry {
  std::int32_t index = 0;
  std::u16string name;
};
using VoiceTable = std::map<std::int32_t, VoiceEntry>;

// Controller id to its points in the order read; of two at one tick the later
// wins. Ids order by UTF-16 code units. Points are appended, not kept sorted:
// a node per point would cost more than one sort when the curve is written.
struct CurvePoint {
  std::int32_t tick;
  std::int32_t value;
};
using Curve = std::vector<CurvePoint>;
using CurveTable = std::map<std::u16string, Curve>;

// The events in the order placed; written by tick, those at one tick in this
// order. -1 is the end marker.
struct PlacedEvent {
  std::int32_t tick;
  std::int32_t event;
};
using EventList = std::vector<PlacedEvent>;

constexpr std::int32_t kEndOfSequence = -1;

// What every track of one document shares.
struct TrackSource {
  const VoiceTable* voices = nullptr;
  std::int32_t pre_measure = 0;
  const ConversionSettings* settings = nullptr;
  const Vocabulary* names = nullptr;  // the element names of the document's revision
};

// What the second pass needs of a note, kept by the first so that the
// document is read once. A child that was absent stays null: the second pass
// names it where the note's handles are written.
// A note style's vibrato as the first pass read it: the last vibLen and
// vibType entries and the vibrato curves, for the handle the second writes.
struct KeptVibrato {
  bool has_length = false;
  std::int32_t length_percent = 0;
  std::int32_t type = 0;
  std::vector<Node> curves;
};

struct KeptNote {
  Node note;
  Node lyric;
  Node phonemes;
  std::int32_t dur_tick = 0;
  bool has_vibrato = false;
  KeptVibrato vibrato;  // filled when the note has a vibrato
};

// A part as the second pass needs it: its singer and how many notes it holds.
struct KeptPart {
  Node singer;
  std::size_t note_count = 0;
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
  // Every part and note of the track in order, as the first pass found them;
  // the second pass writes exactly the handles the first numbered.
  std::vector<KeptPart> parts;
  std::vector<KeptNote> notes;
  const VoiceTable* voices = nullptr;
  const ConversionSettings* settings = nullptr;
  const Vocabulary* names = nullptr;
};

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

// Sorts by tick, keeping the order of entries at one tick.
template <typename Entry>
void SortByTick(std::vector<Entry>& entries) {
  const auto earlier = [](const Entry& a, const Entry& b) { return a.tick < b.tick; };
  if (!std::is_sorted(entries.begin(), entries.end(), earlier)) {
    std::stable_sort(entries.begin(), entries.end(), earlier);
  }
}

}  // namespace quorvane
