// The .vpr reader: a project's sequence.json into the model by the rules of its twin document (project
// positions moved by the pre-measures, a voice table from the parts, controller letters).
//
// The document is read forward with a cursor (json_cursor.h), so that no
// tree of it is ever held: one function per kind of object reads its keys,
// named by its own enum, and hands what it holds to the functions of their
// kinds, with where it is for their reasons. Keys come in any order, so
// what depends on a later key waits for it: a track's content for its
// "type", a controller's points for its "name", a part's "aiVoice" for its
// "voice", the positions for the pre-measure length, the voice names for the
// "voices" list. A function that waits keeps the first failure met inside
// in a local until it knows whether it counts.
//
// Every function returns false when what it reads fails: *failure then says
// why, or the cursor failed (the text is no JSON by the rules). The project,
// masterTrack and "voices" are read here, "tracks" in project_tracks.cpp.
#include "vpr/vpr_reader.h"

#include <cstdint>  // std::int32_t, std::uint32_t
#include <new>      // std::bad_alloc
#include <string>
#include <string_view>
#include <utility>  // std::move
#include <vector>

#include "vpr/project_reading.h"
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

namespace {

// The fewest bytes of JSON one control point takes: {"pos":0,"value":0} and a comma.
constexpr std::size_t kSmallestPointText = 20;

const Where kProject{"the project"};
const Where kMasterTrack{"masterTrack"};
const Where kVoiceList{"\"voices\""};
const Where kTrackList{"\"tracks\""};

// ---- "masterTrack"

// An entry of "timeSig"'s "events": bars other than 0 move by the pre-measures.
bool ReadTimeSignature(JsonCursor& json, Reading& r, const Where& at, std::string* failure) {
  enum Key { kBar, kNumer, kDenom };
  static constexpr JsonKeyName kKeys[] = {
      {kBar, "bar", kRequiredKey}, {kNumer, "numer", kRequiredKey}, {kDenom, "denom", kRequiredKey}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  JsonKeys keys(kKeys);
  std::int32_t bar = 0;
  TimeSignature signature;
  const bool read = ReadKeys(json, keys, at, failure, [&](int key) {
    switch (static_cast<Key>(key)) {
      case kBar:
        return Integer(json, kKeys[kBar], at, &bar, failure);
      case kNumer:
        return Integer(json, kKeys[kNumer], at, &signature.numerator, failure);
      case kDenom:
        return Integer(json, kKeys[kDenom], at, &signature.denominator, failure);
    }
    return json.Skip();
  });
  if (!read) return false;
  const std::string place = at.Text();
  if (bar < 0) {
    *failure = "\"bar\" in " + place + " is " + std::to_string(bar) + ", below 0";
  } else if (!TwinMeasure(bar, &signature.measure)) {
    *failure = "\"bar\" in " + place + " is " + std::to_string(bar) + "; moved by " +
               std::to_string(kTwinPreMeasures) + " pre-measures it is outside the signed 32-bit range";
  } else if (signature.numerator < 1 || signature.numerator > 255) {
    *failure = "\"numer\" in " + place + " is " + std::to_string(signature.numerator) + ", outside 1..255";
  } else if (signature.denominator < 1) {
    *failure = "\"denom\" in " + place + " is " + std::to_string(signature.denominator) + ", below 1";
  } else {
    signature.source_number = static_cast<std::uint32_t>(at.number);
    r.out.sequence().time_signatures.push_back(signature);
    return true;
  }
  return false;
}

bool ReadTimeSig(JsonCursor& json, Reading& r, std::string* failure) {
  enum Key { kEvents };
  static constexpr JsonKeyName kKeys[] = {{kEvents, "events"}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  static const Where kAt{"\"timeSig\"", 0, &kMasterTrack};
  JsonKeys keys(kKeys);
  return ReadKeys(json, keys, kAt, failure, [&](int) {
    return Array(json, kKeys[kEvents], kAt, failure) && ReadEntries(json, [&](std::size_t number) {
             const Where at{"time signature", number, &kMasterTrack};
             return Entry(json, at, failure) && ReadTimeSignature(json, r, at, failure);
           });
  });
}

// An entry of "tempo"'s "events". Its value is the writer's to check, as the twin's conversion checks it.
bool ReadTempoEvent(JsonCursor& json, Reading& r, const Where& at, std::string* failure) {
  enum Key { kPos, kValue };
  static constexpr JsonKeyName kKeys[] = {{kPos, "pos", kRequiredKey}, {kValue, "value", kRequiredKey}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  JsonKeys keys(kKeys);
  Tempo tempo;
  const bool read = ReadKeys(json, keys, at, failure, [&](int key) {
    switch (static_cast<Key>(key)) {
      case kPos:
        return Integer(json, kKeys[kPos], at, &tempo.tick, failure);
      case kValue:
        return Integer(json, kKeys[kValue], at, &tempo.bpm, failure);
    }
    return json.Skip();
  });
  if (!read) return false;
  if (tempo.tick < 0) {
    *failure = "\"pos\" in " + at.Text() + " is " + std::to_string(tempo.tick) + ", below 0";
    return false;
  }
  tempo.source_number = static_cast<std::uint32_t>(at.number);
  r.out.sequence().tempos.push_back(tempo);
  return true;
}

// "tempo"'s "global": the tempo where no event is at 0.
bool ReadGlobalTempo(JsonCursor& json, Reading& r, const Where& at, std::string* failure) {
  enum Key { kValue };
  static constexpr JsonKeyName kKeys[] = {{kValue, "value"}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  JsonKeys keys(kKeys);
  return ReadKeys(json, keys, at, failure,
                  [&](int) { return Integer(json, kKeys[kValue], at, &r.global_tempo, failure); });
}

bool ReadTempo(JsonCursor& json, Reading& r, std::string* failure) {
  enum Key { kEvents, kGlobal };
  static constexpr JsonKeyName kKeys[] = {{kEvents, "events"}, {kGlobal, "global"}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  static const Where kAt{"\"tempo\"", 0, &kMasterTrack};
  static const Where kGlobalAt{"\"global\"", 0, &kAt};
  JsonKeys keys(kKeys);
  return ReadKeys(json, keys, kAt, failure, [&](int key) {
    switch (static_cast<Key>(key)) {
      case kEvents:
        return Array(json, kKeys[kEvents], kAt, failure) && ReadEntries(json, [&](std::size_t number) {
                 const Where at{"tempo", number, &kMasterTrack};
                 return Entry(json, at, failure) && ReadTempoEvent(json, r, at, failure);
               });
      case kGlobal:
        return Object(json, kKeys[kGlobal], kAt, failure) && ReadGlobalTempo(json, r, kGlobalAt, failure);
    }
    return json.Skip();
  });
}

bool ReadMasterTrack(JsonCursor& json, Reading& r, std::string* failure) {
  enum Key { kTimeSig, kTempo };
  static constexpr JsonKeyName kKeys[] = {{kTimeSig, "timeSig"}, {kTempo, "tempo"}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  JsonKeys keys(kKeys);
  return ReadKeys(json, keys, kMasterTrack, failure, [&](int key) {
    switch (static_cast<Key>(key)) {
      case kTimeSig:
        return Object(json, kKeys[kTimeSig], kMasterTrack, failure) && ReadTimeSig(json, r, failure);
      case kTempo:
        return Object(json, kKeys[kTempo], kMasterTrack, failure) && ReadTempo(json, r, failure);
    }
    return json.Skip();
  });
}

// ---- "voices"

// An entry of "voices": the first entry of a compID names it.
bool ReadVoice(JsonCursor& json, Reading& r, const Where& at, std::string* failure) {
  enum Key { kCompId, kName };
  static constexpr JsonKeyName kKeys[] = {{kCompId, "compID", kRequiredKey}, {kName, "name", kRequiredKey}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  JsonKeys keys(kKeys);
  std::string component;
  std::u16string name;
  const bool read = ReadKeys(json, keys, at, failure, [&](int key) {
    std::string_view utf8;
    switch (static_cast<Key>(key)) {
      case kCompId:
        if (!Text(json, r, kKeys[kCompId], at, &utf8, failure)) return false;
        component.assign(utf8);
        return true;
      case kName:
        if (!Text(json, r, kKeys[kName], at, nullptr, failure)) return false;
        name = r.text;
        return true;
    }
    return json.Skip();
  });
  if (!read) return false;
  r.voice_names.emplace(std::move(component), std::move(name));
  return true;
}

// ---- the project

// The positions move by the pre-measures, known only now; the voices get their names.
bool FinishProject(Reading& r, std::string* failure) {
  Sequence& sequence = r.out.sequence();
  const PreMeasureFault fault = AddPreMeasures(sequence, r.global_tempo);
  const auto moved = [&](std::int32_t tick) {
    return " is " + std::to_string(tick) + "; moved by the pre-measures' " + std::to_string(fault.length) +
           " ticks it is outside the signed 32-bit range";
  };
  switch (fault.kind) {
    case PreMeasureFault::kBarLength: {
      const TimeSignature& first = sequence.time_signatures[fault.index];
      *failure = PlaceLevel("time signature", fault.index + 1) + " of masterTrack, " +
                 std::to_string(first.numerator) + "/" + std::to_string(first.denominator) +
                 " at bar 0, has no whole-tick bar length";
      return false;
    }
    case PreMeasureFault::kTempo:
      *failure = "\"pos\" in " + PlaceLevel("tempo", fault.index + 1) + " of masterTrack" +
                 moved(sequence.tempos[fault.index].tick);
      return false;
    case PreMeasureFault::kPart:
      *failure = "\"pos\" in " + PlaceText(Place{fault.index + 1, fault.part + 1, 0}, kProjectWords) +
                 moved(sequence.tracks[fault.index].parts[fault.part].tick);
      return false;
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

bool ReadProject(JsonCursor& json, Reading& r, std::string* failure) {
  enum Key { kTitle, kMasterTrack, kVoices, kTracks };
  static constexpr JsonKeyName kKeys[] = {{kTitle, "title"},
                                          {kMasterTrack, "masterTrack", kRequiredKey},
                                          {kVoices, "voices"},
                                          {kTracks, "tracks", kRequiredKey}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  JsonValue top;
  if (!json.Begin() || !json.Read(&top)) return false;
  if (top.type != JsonValue::kObject) {
    *failure = "sequence.json holds " + DescribeJson(top) + ", not an object";
    return false;
  }
  JsonKeys keys(kKeys);
  const bool read = ReadKeys(json, keys, kProject, failure, [&](int key) {
    switch (static_cast<Key>(key)) {
      case kTitle:  // checked only: the twin's title is never read
        return Text(json, r, kKeys[kTitle], kProject, nullptr, failure);
      case kMasterTrack:
        return Object(json, kKeys[kMasterTrack], kProject, failure) && ReadMasterTrack(json, r, failure);
      case kVoices:
        return Array(json, kKeys[kVoices], kProject, failure) && ReadEntries(json, [&](std::size_t number) {
                 const Where voice{"voice", number, &kVoiceList};
                 return Entry(json, voice, failure) && ReadVoice(json, r, voice, failure);
               });
      case kTracks:
        return Array(json, kKeys[kTracks], kProject, failure) && ReadEntries(json, [&](std::size_t number) {
                 const Where entry{"entry", number, &kTrackList};
                 return Entry(json, entry, failure) && ReadTrack(json, r, entry, failure);
               });
    }
    return json.Skip();
  });
  return read && FinishProject(r, failure) && json.End();
}

Sequence Broken(std::string reason) {
  Sequence sequence;
  SequenceBuilder(&sequence, &kProjectWords).Refuse(std::move(reason));
  return sequence;
}

}  // namespace
}  // namespace vpr_project

using vpr_project::Broken;
using vpr_project::kProjectWords;

Sequence ReadVprProject(std::string text) {
  try {
    Sequence sequence;
    vpr_project::Reading reading(&sequence, text.size() / vpr_project::kSmallestPointText);
    JsonCursor json(&text);
    std::string failure;
    if (vpr_project::ReadProject(json, reading, &failure)) {
      // The twin's conversion would fail in its first track for an empty
      // voice table; the reason speaks of the project.
      if (!sequence.tracks.empty() && sequence.voices.empty()) {
        reading.out.StopInTrack(0, kProjectWords.no_voice);
      }
      return sequence;
    }
    if (json.failed()) return Broken("sequence.json is not readable JSON: " + json.reason());
    return Broken(std::move(failure));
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
