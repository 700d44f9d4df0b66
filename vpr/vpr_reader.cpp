// The .vpr reader: a project's sequence.json into the model by the rules of its twin document (project
// positions moved by the pre-measures, a voice table from the parts, controller letters).
//
// The document is read as a stream of events, so that no tree of it is ever
// held: the model grows as the events come (json_rows.h). Keys come in any
// order, so what depends on a later key waits for it: a track's content for
// its "type", a controller's points for its "name", a part's "aiVoice" for
// its "voice", the positions for the pre-measure length, the voice names for
// the "voices" list.
//
// Each kind of object has a namespace with all there is to it: its keys (an
// enum, and their rules in its order), where it is in reasons (Where), and
// what opening it, a value of one of its keys and closing it do. The project
// is here; masterTrack and "voices" are in project_master.cpp, "tracks" in
// project_tracks.cpp, each file from the innermost kind out.
#include "vpr/vpr_reader.h"

#include <cstdint>  // std::int32_t
#include <new>      // std::bad_alloc
#include <string>
#include <utility>  // std::move
#include <vector>

#include "sequence/place.h"
#include "text/unicode.h"
#include "vpr/json_events.h"
#include "vpr/project_reader.h"
#include "vpr/zip_entry.h"

namespace quorvane {
namespace vpr_project {

const SourceWords kProjectWords{"masterTrack",
                                "tempo",
                                "time signature",
                                "track",
                                "part",
                                "note",
                                "the project",
                                "converted tracks",
                                "the project has no part that sings",
                                {"\"value\" in {place} is {value}, which is no tempo",
                                 "\"value\" in {place} is {value}, slower than a MIDI tempo can express",
                                 "{place} falls at tick {value}, before the start",
                                 "\"numer\" in {place} is {value}, which does not fit a time signature",
                                 "\"denom\" in {place} is {value}, which is no time signature",
                                 "{place} falls at tick {value}, before the start"},
                                // The twin's first tempo, made from the global one where no event is at 0,
                                // and its 4/4, where no signature is at bar 0.
                                "\"global\" of \"tempo\" of masterTrack",
                                "the 4/4 at bar 0 of masterTrack"};

// ---- the project: the document's top-level object

namespace project {

enum Key { kTitle, kMasterTrack, kVoices, kTracks };
constexpr KeyRule kKeys[] = {
    {kTitle, "title", Kind::kString},
    {kMasterTrack, "masterTrack", Kind::kObject, kRequired, &master::kRow},
    {kVoices, "voices", Kind::kArray, kOptional, &voice_entry::kRow},
    {kTracks, "tracks", Kind::kArray, kRequired, &track::kRow},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader&) { return "the project"; }

// The positions move by the pre-measures, known only now; the voices get their names.
bool Finish(ProjectReader& r) {
  Sequence& sequence = r.out.sequence();
  const PreMeasureFault fault = AddPreMeasures(sequence, r.global_tempo);
  const auto moved = [&](std::int32_t tick) {
    return " is " + std::to_string(tick) + "; moved by the pre-measures' " + std::to_string(fault.length) +
           " ticks it is outside the signed 32-bit range";
  };
  switch (fault.kind) {
    case PreMeasureFault::kBarLength: {
      const TimeSignature& first = sequence.time_signatures[fault.index];
      return r.json.Raise(PlaceLevel("time signature", fault.index + 1) + " of masterTrack, " +
                          std::to_string(first.numerator) + "/" + std::to_string(first.denominator) +
                          " at bar 0, has no whole-tick bar length");
    }
    case PreMeasureFault::kTempo:
      return r.json.Raise("\"pos\" in " + PlaceLevel("tempo", fault.index + 1) + " of masterTrack" +
                          moved(sequence.tempos[fault.index].tick));
    case PreMeasureFault::kPart:
      return r.json.Raise("\"pos\" in " +
                          PlaceText(quorvane::Place{fault.index + 1, fault.part + 1, 0}, kProjectWords) +
                          moved(sequence.tracks[fault.index].parts[fault.part].tick));
    case PreMeasureFault::kNone:
      break;
  }
  // A voice the list does not name is named by its compID.
  const std::vector<std::string>& components = r.voice_table.singers();
  for (std::size_t i = 0; i < sequence.voices.size(); ++i) {
    const auto named = r.voice_names.find(components[i]);
    if (named != r.voice_names.end()) {
      sequence.voices[i].name = AddText(sequence, named->second);
    } else {
      std::u16string units;
      char32_t barred = 0;
      AppendSongText(components[i], &units, &barred);  // checked
      sequence.voices[i].name = AddText(sequence, units);
    }
  }
  sequence.track_count = sequence.tracks.size();
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, nullptr, nullptr, Finish};

}  // namespace project

ProjectReader::ProjectReader(Sequence* sequence, std::size_t bound)
    : out(sequence, &kProjectWords), json(this, &project::kRow, "sequence.json"), point_bound(bound) {}

}  // namespace vpr_project

namespace {

using vpr_project::kProjectWords;
using vpr_project::ProjectReader;

// The fewest bytes of JSON one control point takes: {"pos":0,"value":0} and a comma.
constexpr std::size_t kSmallestPointText = 20;

Sequence Broken(std::string reason) {
  Sequence sequence;
  SequenceBuilder(&sequence, &kProjectWords).Refuse(std::move(reason));
  return sequence;
}

}  // namespace

Sequence ReadVprProject(std::string json) {
  try {
    std::string reason;
    Sequence sequence;
    ProjectReader reader(&sequence, json.size() / kSmallestPointText);
    switch (ReadJson(&json, &reader.json, &reason)) {
      case JsonRead::kRead:
        if (!sequence.tracks.empty() && sequence.voices.empty()) {
          // The twin's conversion would fail in its first track for an empty
          // voice table; the reason speaks of the project.
          reader.out.StopInTrack(0, kProjectWords.no_voice);
        }
        return sequence;
      case JsonRead::kNotJson:
        return Broken("sequence.json is not readable JSON: " + reason);
      case JsonRead::kStopped:
        break;
    }
    return Broken(reader.json.reason());
  } catch (const std::bad_alloc&) {
    return Broken("out of memory");
  }
}

Sequence ReadVprSequence(const void* bytes, std::size_t size) {
  try {
    std::string json;
    std::string reason;
    if (!ReadArchiveEntry(bytes, size, kProjectEntry, &json, &reason)) return Broken(reason);
    return ReadVprProject(std::move(json));
  } catch (const std::bad_alloc&) {
    return Broken("out of memory");
  }
}

}  // namespace quorvane