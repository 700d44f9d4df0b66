// The .vpr reader's functions for what "tracks" holds: tracks, parts and their singers, notes, controllers.
#include <cstdint>  // std::int32_t, std::int64_t
#include <new>      // std::bad_alloc
#include <string>
#include <string_view>
#include <utility>  // std::move
#include <vector>

#include "vpr/project_reading.h"

namespace quorvane::vpr_project {
namespace {

constexpr std::int32_t kInt32Max = 2147483647;

// The controllers the twin has a letter for; written: whether the VSQ file has the curve.
bool ControllerCurve(std::string_view name, bool* written, CurveId* curve) {
  static const struct {
    const char* name;
    bool written;
    CurveId curve;
  } kControllers[] = {
      {"dynamics", true, CurveId::kDYN},      {"pitchBend", true, CurveId::kPIT},
      {"pitchBendSens", true, CurveId::kPBS}, {"breathiness", true, CurveId::kBRE},
      {"brightness", true, CurveId::kBRI},    {"clearness", true, CurveId::kCLE},
      {"character", true, CurveId::kGEN},     {"portamento", true, CurveId::kPOR},
      {"growl", false, CurveId::kDYN},        {"xSynth", false, CurveId::kDYN},
  };
  for (const auto& controller : kControllers) {
    if (name == controller.name) {
      *written = controller.written;
      *curve = controller.curve;
      return true;
    }
  }
  return false;
}

// Room for every point a track can have, taken at its first point: a list
// grown point by point would touch twice the memory and copy it, and most
// projects keep nearly all their points in one track. Room the system does
// not give is no failure: the list then grows as it goes.
void ReservePoints(std::vector<ControlPoint>& points, std::size_t bound) {
  try {
    points.reserve(bound);
  } catch (const std::bad_alloc&) {
  }
}

// An entry of a controller's "events": a point, put into the track at once
// and filled in place (a copy through the stack costs more than the rest of
// the event). Its controller takes it out again if it does not count.
bool ReadControllerEvent(JsonCursor& json, Reading& r, const Where& at, std::string* failure) {
  enum Key { kPos, kValue };
  static constexpr JsonKeyName kKeys[] = {{kPos, "pos", kRequiredKey}, {kValue, "value", kRequiredKey}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  std::vector<ControlPoint>& points = r.out.track().points;
  if (points.capacity() == 0) ReservePoints(points, r.point_bound);
  ControlPoint& point = points.emplace_back();
  JsonKeys keys(kKeys);
  return ReadKeys(json, keys, at, failure, [&](int key) {
    switch (static_cast<Key>(key)) {
      case kPos:
        return Integer(json, kKeys[kPos], at, &point.tick, failure);
      case kValue:
        return Integer(json, kKeys[kValue], at, &point.value, failure);
    }
    return json.Skip();
  });
}

// An entry of a part's "controllers": points of the curve its "name" names.
// Until the name comes, its first failure is kept here; an unknown name
// drops the controller whole, whatever its events hold.
bool ReadController(JsonCursor& json, Reading& r, const Where& at, std::string* failure) {
  enum Key { kName, kEvents };
  static constexpr JsonKeyName kKeys[] = {{kName, "name", kRequiredKey}, {kEvents, "events"}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  std::vector<ControlPoint>& points = r.out.track().points;
  const std::size_t begin = points.size();
  const std::size_t level = json.Depth();
  enum class Counts { kUndecided, kYes, kNo } counts = Counts::kUndecided;
  std::string held;
  bool written = false;
  CurveId curve = CurveId::kDYN;
  JsonKeys keys(kKeys);
  const bool read = ReadKeys(json, keys, at, failure, [&](int key) {
    if (counts == Counts::kNo) return json.Skip();
    switch (static_cast<Key>(key)) {
      case kName: {
        // Its own failure is the part's: the controller is nothing without a name.
        std::string_view name;
        if (!Text(json, r, kKeys[kName], at, &name, failure)) return false;
        if (!ControllerCurve(name, &written, &curve)) {
          counts = Counts::kNo;
          points.resize(begin);
          return true;
        }
        counts = Counts::kYes;
        if (held.empty()) return true;
        *failure = std::move(held);
        return false;
      }
      case kEvents: {
        const bool events_read =
            Array(json, kKeys[kEvents], at, failure) && ReadEntries(json, [&](std::size_t number) {
              const Where event{"event", number, &at};
              return Entry(json, event, failure) && ReadControllerEvent(json, r, event, failure);
            });
        if (events_read || json.failed() || counts == Counts::kYes) return events_read;
        held = std::move(*failure);
        failure->clear();
        return json.SkipOut(level);
      }
    }
    return json.Skip();
  });
  if (!read) return false;
  if (counts == Counts::kNo) return true;
  // A controller the VSQ file has no curve for leaves no points.
  if (!written) {
    points.resize(begin);
    return true;
  }
  for (std::size_t i = begin; i < points.size(); ++i) {
    ControlPoint& point = points[i];
    point.curve = curve;
    // The character's -64..63 is the gender factor's 0..127.
    if (curve == CurveId::kGEN) {
      if (point.value > kInt32Max - 64) {
        *failure = "\"value\" in " + Where{"event", i - begin + 1, &at}.Text() + " is " +
                   std::to_string(point.value) + "; plus 64 it is outside the signed 32-bit range";
        return false;
      }
      point.value += 64;
    }
  }
  return true;
}

// A note's "exp": its style.
bool ReadNoteExp(JsonCursor& json, Note& note, const Where& at, std::string* failure) {
  enum Key { kAccent, kBendDepth, kBendLength, kDecay, kOpening };
  static constexpr JsonKeyName kKeys[] = {
      {kAccent, "accent"}, {kBendDepth, "bendDepth"}, {kBendLength, "bendLength"},
      {kDecay, "decay"},   {kOpening, "opening"},
  };
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  JsonKeys keys(kKeys);
  return ReadKeys(json, keys, at, failure, [&](int key) {
    switch (static_cast<Key>(key)) {
      case kAccent:
        return Integer(json, kKeys[kAccent], at, &note.accent, failure);
      case kBendDepth:
        return Integer(json, kKeys[kBendDepth], at, &note.bend_depth, failure);
      case kBendLength:
        return Integer(json, kKeys[kBendLength], at, &note.bend_length, failure);
      case kDecay:
        return Integer(json, kKeys[kDecay], at, &note.decay, failure);
      case kOpening:
        return Integer(json, kKeys[kOpening], at, &note.opening, failure);
    }
    return json.Skip();
  });
}

// A note's "vibrato": a type above 0 gives the note one, as long as it is
// the share of the note that the duration is.
bool ReadNoteVibrato(JsonCursor& json, Vibrato* vibrato, std::int32_t* duration, const Where& at,
                     std::string* failure) {
  enum Key { kType, kDuration };
  static constexpr JsonKeyName kKeys[] = {{kType, "type"}, {kDuration, "duration"}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  JsonKeys keys(kKeys);
  return ReadKeys(json, keys, at, failure, [&](int key) {
    switch (static_cast<Key>(key)) {
      case kType:
        return Integer(json, kKeys[kType], at, &vibrato->type, failure);
      case kDuration:
        return Integer(json, kKeys[kDuration], at, duration, failure);
    }
    return json.Skip();
  });
}

// vibLen: the vibrato's share of the note in percent, cut toward zero, within 0..100.
std::int32_t VibratoPercent(std::int32_t vibrato_duration, std::int32_t note_duration) {
  if (vibrato_duration <= 0 || note_duration <= 0) return 0;
  const std::int64_t percent = std::int64_t{vibrato_duration} * 100 / note_duration;
  return percent > 100 ? 100 : static_cast<std::int32_t>(percent);
}

// An entry of a part's "notes"; without "exp" or "velocity" it has the twin's defaults.
bool ReadNote(JsonCursor& json, Reading& r, const Where& at, std::string* failure) {
  enum Key { kPos, kDuration, kNumber, kVelocity, kLyric, kPhoneme, kIsProtected, kExp, kVibrato };
  static constexpr JsonKeyName kKeys[] = {
      {kPos, "pos", kRequiredKey},
      {kDuration, "duration", kRequiredKey},
      {kNumber, "number", kRequiredKey},
      {kVelocity, "velocity"},
      {kLyric, "lyric", kRequiredKey},
      {kPhoneme, "phoneme", kRequiredKey},
      {kIsProtected, "isProtected"},
      {kExp, "exp"},
      {kVibrato, "vibrato"},
  };
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  Note& note = r.out.AddNote();
  note = DefaultNoteStyle();
  Vibrato vibrato;
  std::int32_t vibrato_duration = 0;
  JsonKeys keys(kKeys);
  const bool read = ReadKeys(json, keys, at, failure, [&](int key) {
    switch (static_cast<Key>(key)) {
      case kPos:
        return Integer(json, kKeys[kPos], at, &note.tick, failure);
      case kDuration:
        return Integer(json, kKeys[kDuration], at, &note.duration, failure);
      case kNumber:
        return Integer(json, kKeys[kNumber], at, &note.number, failure);
      case kVelocity:
        return Integer(json, kKeys[kVelocity], at, &note.velocity, failure);
      case kLyric:
        if (!Text(json, r, kKeys[kLyric], at, nullptr, failure)) return false;
        note.lyric = r.out.Text(r.text);
        return true;
      case kPhoneme:
        if (!Text(json, r, kKeys[kPhoneme], at, nullptr, failure)) return false;
        note.phonemes = r.out.Text(r.text);
        return true;
      case kIsProtected:  // checked only: the twin's lock is never read
        return Boolean(json, kKeys[kIsProtected], at, failure);
      case kExp:
        return Object(json, kKeys[kExp], at, failure) &&
               ReadNoteExp(json, note, Where{"\"exp\"", 0, &at}, failure);
      case kVibrato:
        return Object(json, kKeys[kVibrato], at, failure) &&
               ReadNoteVibrato(json, &vibrato, &vibrato_duration, Where{"\"vibrato\"", 0, &at}, failure);
    }
    return json.Skip();
  });
  if (!read) return false;
  // The vibrato's length needs the note's duration, which may come after it.
  if (vibrato.type > 0) {
    Track& track = r.out.track();
    vibrato.has_length = true;
    vibrato.length_percent = VibratoPercent(vibrato_duration, note.duration);
    note.vibrato = static_cast<std::int32_t>(track.vibratos.size());
    track.vibratos.push_back(vibrato);
  }
  return true;
}

// A part's "voice": its singer.
bool ReadPartVoice(JsonCursor& json, Reading& r, SingerKey* singer, const Where& at, std::string* failure) {
  enum Key { kCompId, kLangId };
  static constexpr JsonKeyName kKeys[] = {{kCompId, "compID", kRequiredKey},
                                          {kLangId, "langID", kRequiredKey}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  JsonKeys keys(kKeys);
  return ReadKeys(json, keys, at, failure, [&](int key) {
    std::string_view component;
    switch (static_cast<Key>(key)) {
      case kCompId:
        if (!Text(json, r, kKeys[kCompId], at, &component, failure)) return false;
        singer->component.assign(component);
        return true;
      case kLangId:
        return Integer(json, kKeys[kLangId], at, &singer->language, failure);
    }
    return json.Skip();
  });
}

// An entry of an "aiVoice"'s "langIDs".
bool ReadAiLanguage(JsonCursor& json, std::int32_t* language, const Where& at, std::string* failure) {
  enum Key { kLangId };
  static constexpr JsonKeyName kKeys[] = {{kLangId, "langID", kRequiredKey}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  JsonKeys keys(kKeys);
  return ReadKeys(json, keys, at, failure,
                  [&](int) { return Integer(json, kKeys[kLangId], at, language, failure); });
}

// A part's "aiVoice": its compID, and the language of its first "langIDs" entry (0 when none).
bool ReadAiVoice(JsonCursor& json, Reading& r, SingerKey* singer, const Where& at, std::string* failure) {
  enum Key { kCompId, kLangIds };
  static constexpr JsonKeyName kKeys[] = {{kCompId, "compID", kRequiredKey}, {kLangIds, "langIDs"}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  const Where languages{"\"langIDs\"", 0, &at};
  JsonKeys keys(kKeys);
  return ReadKeys(json, keys, at, failure, [&](int key) {
    std::string_view component;
    switch (static_cast<Key>(key)) {
      case kCompId:
        if (!Text(json, r, kKeys[kCompId], at, &component, failure)) return false;
        singer->component.assign(component);
        return true;
      case kLangIds:
        return Array(json, kKeys[kLangIds], at, failure) && ReadEntries(json, [&](std::size_t number) {
                 if (number > 1) return json.Skip();
                 const Where entry{"entry", number, &languages};
                 return Entry(json, entry, failure) &&
                        ReadAiLanguage(json, &singer->language, entry, failure);
               });
    }
    return json.Skip();
  });
}

// An entry of a track's "parts". Its singer is its "voice", else its
// "aiVoice", which must then be whole: what is wrong with an "aiVoice" is
// kept here and counts only when the part turns out to have no "voice".
bool ReadPart(JsonCursor& json, Reading& r, SingerKey* singer, const Where& at, std::string* failure) {
  enum Key { kPos, kDuration, kName, kVoice, kAiVoice, kNotes, kControllers };
  static constexpr JsonKeyName kKeys[] = {
      {kPos, "pos", kRequiredKey},
      {kDuration, "duration", kRequiredKey},
      {kName, "name"},
      {kVoice, "voice"},
      {kAiVoice, "aiVoice"},
      {kNotes, "notes"},
      {kControllers, "controllers"},
  };
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  Part& part = r.out.BeginPart();
  const std::size_t level = json.Depth();
  bool has_voice = false;
  SingerKey ai_singer;
  std::string ai_failure;
  JsonKeys keys(kKeys);
  const bool read = ReadKeys(json, keys, at, failure, [&](int key) {
    switch (static_cast<Key>(key)) {
      case kPos:
        return Integer(json, kKeys[kPos], at, &part.tick, failure);
      case kDuration:
        return Integer(json, kKeys[kDuration], at, &part.play_time, failure);
      case kName:  // checked only: the twin's part name is never read
        return Text(json, r, kKeys[kName], at, nullptr, failure);
      case kVoice:
        has_voice = Object(json, kKeys[kVoice], at, failure) &&
                    ReadPartVoice(json, r, singer, Where{"\"voice\"", 0, &at}, failure);
        return has_voice;
      case kAiVoice:
        if (has_voice) return json.Skip();  // never read beside a "voice"
        if (Object(json, kKeys[kAiVoice], at, failure) &&
            ReadAiVoice(json, r, &ai_singer, Where{"\"aiVoice\"", 0, &at}, failure)) {
          return true;
        }
        if (json.failed()) return false;
        ai_failure = std::move(*failure);
        failure->clear();
        return json.SkipOut(level);
      case kNotes:
        return Array(json, kKeys[kNotes], at, failure) && ReadEntries(json, [&](std::size_t number) {
                 const Where note{kProjectWords.note, number, &at};
                 return Entry(json, note, failure) && ReadNote(json, r, note, failure);
               });
      case kControllers:
        return Array(json, kKeys[kControllers], at, failure) && ReadEntries(json, [&](std::size_t number) {
                 const Where controller{"controller", number, &at};
                 return Entry(json, controller, failure) && ReadController(json, r, controller, failure);
               });
    }
    return json.Skip();
  });
  if (!read) return false;
  if (!has_voice) {
    if (!keys.Seen(kAiVoice)) {
      *failure = at.Text() + " has neither \"voice\" nor \"aiVoice\"";
      return false;
    }
    if (!ai_failure.empty()) {
      *failure = std::move(ai_failure);
      return false;
    }
    *singer = std::move(ai_singer);
  }
  r.out.EndPart();
  return true;
}

}  // namespace

// An entry of "tracks". Singing (0) and AI (2) tracks convert; audio and
// any other type is dropped. Until its "type" comes the track is read
// provisionally: the first failure met inside it is kept here and counts
// only if the track does, and nothing more of what failed is read.
bool ReadTrack(JsonCursor& json, Reading& r, const Where& entry, std::string* failure) {
  enum Key { kType, kName, kParts };
  static constexpr JsonKeyName kKeys[] = {{kType, "type", kRequiredKey}, {kName, "name"}, {kParts, "parts"}};
  static_assert(KeysInOrder(kKeys), "a name per Key, in its order");
  Track& track = r.out.BeginTrack();
  // Converted tracks are counted; one whose type is wrong is named by its
  // entry, which holds whatever the track turns out to be.
  const Where at{kProjectWords.track, r.out.sequence().tracks.size()};
  const std::size_t level = json.Depth();
  enum class Counts { kUndecided, kYes, kNo } counts = Counts::kUndecided;
  std::string held;
  std::vector<SingerKey> singers;  // of each part
  // What a key of the track gave: a failure ends the read once the track counts, else it waits.
  const auto kept = [&](bool read) {
    if (read || json.failed() || counts == Counts::kYes) return read;
    if (held.empty()) held = std::move(*failure);
    failure->clear();
    return json.SkipOut(level);
  };
  JsonKeys keys(kKeys);
  const bool read = ReadKeys(json, keys, entry, failure, [&](int key) {
    if (counts == Counts::kNo) return json.Skip();
    switch (static_cast<Key>(key)) {
      case kType: {
        // Its own failure is the list's, whatever the track holds.
        std::int32_t type = 0;
        if (!Integer(json, kKeys[kType], entry, &type, failure)) return false;
        counts = type == 0 || type == 2 ? Counts::kYes : Counts::kNo;
        if (counts == Counts::kNo || held.empty()) return true;
        *failure = std::move(held);
        return false;
      }
      case kName: {
        const bool named = Text(json, r, kKeys[kName], at, nullptr, failure);
        if (named) track.name = r.out.Text(r.text);
        return kept(named);
      }
      case kParts:
        return kept(Array(json, kKeys[kParts], at, failure) && ReadEntries(json, [&](std::size_t number) {
                      const Where part{kProjectWords.part, number, &at};
                      SingerKey singer;
                      if (!Entry(json, part, failure) || !ReadPart(json, r, &singer, part, failure))
                        return false;
                      singers.push_back(std::move(singer));
                      return true;
                    }));
    }
    return json.Skip();
  });
  if (!read) return false;
  if (counts != Counts::kYes) {
    r.out.DropTrack();
    return true;
  }
  // The voice table lists the pairs in order of first use by converted tracks.
  for (std::size_t i = 0; i < track.parts.size(); ++i) {
    const Voice& voice = r.voice_table.VoiceFor(singers[i].component, singers[i].language, r.out.sequence());
    track.parts[i].singer_bank = voice.bank;
    track.parts[i].singer_program = voice.program;
  }
  // Room left over from ReservePoints goes back, unless the track used most of it.
  if (track.points.capacity() > 2 * track.points.size()) track.points.shrink_to_fit();
  r.out.EndTrack();
  return true;
}

}  // namespace quorvane::vpr_project
