// The twin rules: project positions moved by the pre-measures, a voice table from the parts, controller letters.
#include "vpr/vpr_reader.h"

#include <cstdint>  // std::int32_t, std::int64_t
#include <cstdio>   // std::snprintf
#include <map>
#include <new>  // std::bad_alloc
#include <string>
#include <unordered_map>
#include <utility>  // std::pair

#include "vpr/json_document.h"
#include "vpr/json_integer.h"
#include "vpr/zip_entry.h"

namespace quorvane {

namespace {

const SourceWords kProjectWords{"masterTrack", "tempo",     "time signature",   "track",
                                "part",        "note",      "the project",      "converted tracks",
                                "the project has no part that sings"};

constexpr std::int32_t kInt32Max = 2147483647;
constexpr std::int32_t kTicksPerWholeNote = 1920;
constexpr std::int32_t kPreMeasures = 4;

// Where a value sits, for reasons: "note 3 of part 1 of track 2". Built only when a reason needs it.
struct Place {
  const char* name;
  std::size_t number;  // 0: the place has none
  const Place* parent;
};

std::string Describe(const Place& place) {
  std::string text = place.name;
  if (place.number != 0) text += " " + std::to_string(place.number);
  if (place.parent != nullptr) text += " of " + Describe(*place.parent);
  return text;
}

// A value as a reason shows it: a number by its text (cut when long), else its kind.
std::string Describe(const JsonValue& value) {
  if (IsJsonNumber(value)) {
    constexpr std::size_t kShown = 40;
    const std::size_t length = JsonNumberLength(value);
    if (length <= kShown) return std::string(JsonNumberText(value), length);
    return std::string(JsonNumberText(value), kShown) + "...";
  }
  if (value.IsNull()) return "null";
  if (value.IsTrue()) return "true";
  if (value.IsFalse()) return "false";
  if (value.IsString()) return "a string";
  if (value.IsObject()) return "an object";
  return "an array";
}

struct VoiceKey {
  std::string component;
  std::int32_t language;
  bool operator<(const VoiceKey& other) const {
    return language != other.language ? language < other.language : component < other.component;
  }
};

// One read of one project: the model it fills and the first reason it met.
struct ProjectRead {
  Sequence* sequence;
  std::string reason;
  std::int32_t pre_measure_length = 0;
  std::unordered_map<std::string, const JsonValue*> voice_names;  // first "voices" entry of each compID
  std::map<VoiceKey, std::size_t> voice_indices;                  // into sequence->voices
  std::map<std::int32_t, std::int32_t> programs_per_bank;
  std::u16string scratch;
};

bool Fail(ProjectRead& read, std::string reason) {
  read.reason = std::move(reason);
  return false;
}

bool FailKey(ProjectRead& read, const char* key, const Place& place, const std::string& what) {
  return Fail(read, std::string("\"") + key + "\" in " + Describe(place) + " " + what);
}

bool WrongType(ProjectRead& read, const char* key, const Place& place, const JsonValue& value,
               const char* expected) {
  return FailKey(read, key, place, "is " + Describe(value) + ", not " + expected);
}

// The member key of object; nullptr when absent, which fails when required.
bool FindMember(ProjectRead& read, const JsonValue& object, const char* key, const Place& place, bool required,
                const JsonValue** found) {
  const auto member = object.FindMember(key);
  *found = member == object.MemberEnd() ? nullptr : &member->value;
  if (*found == nullptr && required) return Fail(read, std::string("missing \"") + key + "\" in " + Describe(place));
  return true;
}

bool ReadInteger(ProjectRead& read, const JsonValue& object, const char* key, const Place& place, bool required,
                 std::int32_t fallback, std::int32_t* out) {
  const JsonValue* value = nullptr;
  if (!FindMember(read, object, key, place, required, &value)) return false;
  if (value == nullptr) {
    *out = fallback;
    return true;
  }
  if (!IsJsonNumber(*value)) return WrongType(read, key, place, *value, "an integer");
  switch (ReadJsonInteger(JsonNumberText(*value), JsonNumberLength(*value), out)) {
    case IntegerVerdict::kInteger:
      return true;
    case IntegerVerdict::kFraction:
      return FailKey(read, key, place, "is " + Describe(*value) + ", not a whole number");
    case IntegerVerdict::kOutOfRange:
      break;
  }
  return FailKey(read, key, place, "is " + Describe(*value) + ", outside the signed 32-bit range");
}

bool ReadRequiredInteger(ProjectRead& read, const JsonValue& object, const char* key, const Place& place,
                         std::int32_t* out) {
  return ReadInteger(read, object, key, place, true, 0, out);
}

// value + addend, which must stay within the signed 32-bit range.
bool Moved(ProjectRead& read, const char* key, const Place& place, std::int32_t value, std::int32_t addend,
           std::int32_t* out) {
  const std::int64_t moved = std::int64_t{value} + addend;
  if (moved > kInt32Max) {
    return FailKey(read, key, place,
                   "is " + std::to_string(value) + "; " + std::to_string(value) + " + " + std::to_string(addend) +
                       " is outside the signed 32-bit range");
  }
  *out = static_cast<std::int32_t>(moved);
  return true;
}

// A character no text of a song may hold: an XML document cannot carry it.
bool IsBarredCharacter(char32_t c) {
  return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c == 0xFFFE || c == 0xFFFF;
}

// UTF-8 to UTF-16, appended to *out; false with the first barred character (or
// 0xFFFFFFFF for bytes that are not UTF-8, which the parser never lets through).
bool AppendUtf16(const char* text, std::size_t length, std::u16string* out, char32_t* barred) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = at + length;
  while (at < end) {
    char32_t c = *at;
    std::size_t more = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 4;
    if (more == 4 || static_cast<std::size_t>(end - at) <= more) {
      *barred = 0xFFFFFFFF;
      return false;
    }
    if (more != 0) c &= 0x3F >> more;
    for (std::size_t i = 1; i <= more; ++i) c = (c << 6) | (at[i] & 0x3F);
    at += more + 1;
    if (IsBarredCharacter(c)) {
      *barred = c;
      return false;
    }
    if (c >= 0x10000) {
      out->push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(c));
    }
  }
  return true;
}

// A string member; its UTF-16 text in *text when text is not null.
bool ReadString(ProjectRead& read, const JsonValue& object, const char* key, const Place& place, bool required,
                const JsonValue** found, std::u16string* text = nullptr) {
  if (!FindMember(read, object, key, place, required, found)) return false;
  if (*found == nullptr) return true;
  if (!(*found)->IsString() || IsJsonNumber(**found)) return WrongType(read, key, place, **found, "a string");
  std::u16string& units = text != nullptr ? *text : read.scratch;
  units.clear();
  char32_t barred = 0;
  if (!AppendUtf16((*found)->GetString(), (*found)->GetStringLength(), &units, &barred)) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(barred));
    return FailKey(read, key, place,
                   barred == 0xFFFFFFFF ? "is not UTF-8" : std::string("holds ") + code + ", which text may not hold");
  }
  return true;
}

bool CheckString(ProjectRead& read, const JsonValue& object, const char* key, const Place& place) {
  const JsonValue* found = nullptr;
  return ReadString(read, object, key, place, false, &found);
}

// The text of a string member into the pool; empty when absent and optional.
bool ReadText(ProjectRead& read, const JsonValue& object, const char* key, const Place& place, bool required,
              TextRef* ref) {
  const JsonValue* found = nullptr;
  if (!ReadString(read, object, key, place, required, &found, &read.scratch)) return false;
  *ref = AddText(*read.sequence, found != nullptr ? read.scratch : std::u16string());
  return true;
}

bool ReadObject(ProjectRead& read, const JsonValue& object, const char* key, const Place& place, bool required,
                const JsonValue** found) {
  if (!FindMember(read, object, key, place, required, found)) return false;
  if (*found != nullptr && !(*found)->IsObject()) return WrongType(read, key, place, **found, "an object");
  return true;
}

// An array member; nullptr when absent (an absent array is empty).
bool ReadArray(ProjectRead& read, const JsonValue& object, const char* key, const Place& place, bool required,
               const JsonValue** found) {
  if (!FindMember(read, object, key, place, required, found)) return false;
  if (*found != nullptr && !(*found)->IsArray()) return WrongType(read, key, place, **found, "an array");
  return true;
}

bool CheckBoolean(ProjectRead& read, const JsonValue& object, const char* key, const Place& place) {
  const JsonValue* found = nullptr;
  if (!FindMember(read, object, key, place, false, &found)) return false;
  if (found != nullptr && !found->IsBool()) return WrongType(read, key, place, *found, "a boolean");
  return true;
}

// An entry of an array must be an object.
bool CheckEntry(ProjectRead& read, const JsonValue& entry, const Place& place) {
  if (entry.IsObject()) return true;
  return Fail(read, Describe(place) + " is " + Describe(entry) + ", not an object");
}

std::size_t Size(const JsonValue* array) { return array != nullptr ? array->Size() : 0; }

const Place kProject{"the project", 0, nullptr};
const Place kMaster{"masterTrack", 0, nullptr};
const Place kTimeSig{"\"timeSig\"", 0, &kMaster};
const Place kTempo{"\"tempo\"", 0, &kMaster};
const Place kGlobal{"\"global\"", 0, &kTempo};
const Place kVoices{"\"voices\"", 0, nullptr};
const Place kTracks{"\"tracks\"", 0, nullptr};

// Time signatures: bar 0 stays measure 0, later bars move by the pre-measures; L from the one in force at bar 0.
bool ReadTimeSignatures(ProjectRead& read, const JsonValue& master) {
  const JsonValue* time_sig = nullptr;
  const JsonValue* events = nullptr;
  if (!ReadObject(read, master, "timeSig", kMaster, false, &time_sig)) return false;
  if (time_sig != nullptr && !ReadArray(read, *time_sig, "events", kTimeSig, false, &events)) return false;
  std::vector<TimeSignature>& signatures = read.sequence->time_signatures;
  TimeSignature first{0, 4, 4};
  std::size_t first_number = 0;  // 0: no entry at bar 0
  for (std::size_t i = 0; i < Size(events); ++i) {
    const JsonValue& event = (*events)[static_cast<rapidjson::SizeType>(i)];
    const Place place{"time signature", i + 1, &kMaster};
    std::int32_t bar = 0, numer = 0, denom = 0;
    if (!CheckEntry(read, event, place) || !ReadRequiredInteger(read, event, "bar", place, &bar)) return false;
    if (bar < 0) return FailKey(read, "bar", place, "is " + std::to_string(bar) + ", below 0");
    std::int32_t measure = 0;
    if (bar != 0 && !Moved(read, "bar", place, bar, kPreMeasures, &measure)) return false;
    if (!ReadRequiredInteger(read, event, "numer", place, &numer)) return false;
    if (numer < 1 || numer > 255) {
      return FailKey(read, "numer", place, "is " + std::to_string(numer) + ", outside 1..255");
    }
    if (!ReadRequiredInteger(read, event, "denom", place, &denom)) return false;
    if (denom < 1) return FailKey(read, "denom", place, "is " + std::to_string(denom) + ", below 1");
    const TimeSignature signature{measure, numer, denom};
    if (bar == 0) {
      first = signature;
      first_number = i + 1;
    }
    signatures.push_back(signature);
  }
  if (first_number == 0) signatures.insert(signatures.begin(), first);
  if (kTicksPerWholeNote * first.numerator % first.denominator != 0) {
    const Place place{"time signature", first_number, &kMaster};
    return Fail(read, Describe(place) + ", " + std::to_string(first.numerator) + "/" +
                          std::to_string(first.denominator) + " at bar 0, has no whole-tick bar length");
  }
  read.pre_measure_length = kPreMeasures * (kTicksPerWholeNote * first.numerator / first.denominator);
  return true;
}

// Tempos: pos 0 stays tick 0, later ones move by L; the global tempo first when none is at pos 0.
bool ReadTempos(ProjectRead& read, const JsonValue& master) {
  const JsonValue* tempo = nullptr;
  const JsonValue* events = nullptr;
  const JsonValue* global = nullptr;
  if (!ReadObject(read, master, "tempo", kMaster, false, &tempo)) return false;
  if (tempo != nullptr && !ReadArray(read, *tempo, "events", kTempo, false, &events)) return false;
  std::vector<Tempo>& tempos = read.sequence->tempos;
  bool has_start = false;
  for (std::size_t i = 0; i < Size(events); ++i) {
    const JsonValue& event = (*events)[static_cast<rapidjson::SizeType>(i)];
    const Place place{"tempo", i + 1, &kMaster};
    Tempo change;
    std::int32_t pos = 0;
    if (!CheckEntry(read, event, place) || !ReadRequiredInteger(read, event, "pos", place, &pos)) return false;
    if (pos < 0) return FailKey(read, "pos", place, "is " + std::to_string(pos) + ", below 0");
    if (pos != 0 && !Moved(read, "pos", place, pos, read.pre_measure_length, &change.tick)) return false;
    if (!ReadRequiredInteger(read, event, "value", place, &change.bpm)) return false;
    has_start = has_start || pos == 0;
    tempos.push_back(change);
  }
  std::int32_t global_value = 12000;
  if (tempo != nullptr && !ReadObject(read, *tempo, "global", kTempo, false, &global)) return false;
  if (global != nullptr && !ReadInteger(read, *global, "value", kGlobal, false, 12000, &global_value)) return false;
  if (!has_start) tempos.insert(tempos.begin(), Tempo{0, global_value});
  return true;
}

// The "voices" list only names the table's voices; every entry must still be whole.
bool ReadVoiceNames(ProjectRead& read, const JsonValue& root) {
  const JsonValue* voices = nullptr;
  if (!ReadArray(read, root, "voices", kProject, false, &voices)) return false;
  for (std::size_t i = 0; i < Size(voices); ++i) {
    const JsonValue& voice = (*voices)[static_cast<rapidjson::SizeType>(i)];
    const Place place{"voice", i + 1, &kVoices};
    const JsonValue* component = nullptr;
    const JsonValue* name = nullptr;
    if (!CheckEntry(read, voice, place) || !ReadString(read, voice, "compID", place, true, &component) ||
        !ReadString(read, voice, "name", place, true, &name)) {
      return false;
    }
    read.voice_names.emplace(std::string(component->GetString(), component->GetStringLength()), name);
  }
  return true;
}

// The part's singer: its (compID, langID) pair, entered in the voice table on first use.
bool ReadSinger(ProjectRead& read, const JsonValue& part, const Place& part_place, Part* out) {
  const JsonValue* voice = nullptr;
  const JsonValue* component = nullptr;
  std::int32_t language = 0;
  if (!ReadObject(read, part, "voice", part_place, false, &voice)) return false;
  if (voice != nullptr) {
    const Place place{"\"voice\"", 0, &part_place};
    if (!ReadString(read, *voice, "compID", place, true, &component) ||
        !ReadRequiredInteger(read, *voice, "langID", place, &language)) {
      return false;
    }
  } else {
    const JsonValue* ai_voice = nullptr;
    const JsonValue* languages = nullptr;
    if (!ReadObject(read, part, "aiVoice", part_place, false, &ai_voice)) return false;
    if (ai_voice == nullptr) return Fail(read, Describe(part_place) + " has neither \"voice\" nor \"aiVoice\"");
    const Place place{"\"aiVoice\"", 0, &part_place};
    if (!ReadString(read, *ai_voice, "compID", place, true, &component) ||
        !ReadArray(read, *ai_voice, "langIDs", place, false, &languages)) {
      return false;
    }
    if (Size(languages) != 0) {
      const Place list{"\"langIDs\"", 0, &place};
      const Place entry{"entry", 1, &list};
      if (!CheckEntry(read, (*languages)[0], entry) ||
          !ReadRequiredInteger(read, (*languages)[0], "langID", entry, &language)) {
        return false;
      }
    }
  }

  VoiceKey key{std::string(component->GetString(), component->GetStringLength()), language};
  auto known = read.voice_indices.find(key);
  if (known == read.voice_indices.end()) {
    Voice entry{language, read.programs_per_bank[language]++, {}};
    const auto named = read.voice_names.find(key.component);
    const JsonValue& name = named != read.voice_names.end() ? *named->second : *component;
    std::u16string units;
    char32_t barred = 0;
    AppendUtf16(name.GetString(), name.GetStringLength(), &units, &barred);  // checked when it was read
    entry.name = AddText(*read.sequence, units);
    read.sequence->voices.push_back(entry);
    known = read.voice_indices.emplace(std::move(key), read.sequence->voices.size() - 1).first;
  }
  const Voice& singer = read.sequence->voices[known->second];
  out->singer_tick = 0;
  out->singer_bank = singer.bank;
  out->singer_program = singer.program;
  return true;
}

// vibLen: the vibrato's share of the note in percent, cut toward zero, within 0..100.
std::int32_t VibratoPercent(std::int32_t vibrato_duration, std::int32_t note_duration) {
  if (vibrato_duration <= 0 || note_duration <= 0) return 0;
  const std::int64_t percent = std::int64_t{vibrato_duration} * 100 / note_duration;
  return percent > 100 ? 100 : static_cast<std::int32_t>(percent);
}

bool ReadNote(ProjectRead& read, const JsonValue& note, const Place& place, Track* track) {
  Note out;
  out.has_style = true;
  out.has_opening = true;
  if (!CheckEntry(read, note, place) || !ReadRequiredInteger(read, note, "pos", place, &out.tick) ||
      !ReadRequiredInteger(read, note, "duration", place, &out.duration) ||
      !ReadRequiredInteger(read, note, "number", place, &out.number) ||
      !ReadInteger(read, note, "velocity", place, false, 64, &out.velocity) ||
      !ReadText(read, note, "lyric", place, true, &out.lyric) ||
      !ReadText(read, note, "phoneme", place, true, &out.phonemes) ||
      !CheckBoolean(read, note, "isProtected", place)) {
    return false;
  }
  const JsonValue* style = nullptr;
  if (!ReadObject(read, note, "exp", place, false, &style)) return false;
  const JsonValue empty(rapidjson::kObjectType);
  const JsonValue& exp = style != nullptr ? *style : empty;
  const Place exp_place{"\"exp\"", 0, &place};
  if (!ReadInteger(read, exp, "accent", exp_place, false, 50, &out.accent) ||
      !ReadInteger(read, exp, "bendDepth", exp_place, false, 0, &out.bend_depth) ||
      !ReadInteger(read, exp, "bendLength", exp_place, false, 0, &out.bend_length) ||
      !ReadInteger(read, exp, "decay", exp_place, false, 50, &out.decay) ||
      !ReadInteger(read, exp, "opening", exp_place, false, 127, &out.opening)) {
    return false;
  }
  const JsonValue* vibrato = nullptr;
  if (!ReadObject(read, note, "vibrato", place, false, &vibrato)) return false;
  std::int32_t type = 0, duration = 0;
  const Place vibrato_place{"\"vibrato\"", 0, &place};
  if (vibrato != nullptr && (!ReadInteger(read, *vibrato, "type", vibrato_place, false, 0, &type) ||
                             !ReadInteger(read, *vibrato, "duration", vibrato_place, false, 0, &duration))) {
    return false;
  }
  if (type > 0) {
    Vibrato entry;
    entry.type = type;
    entry.has_length = true;
    entry.length_percent = VibratoPercent(duration, out.duration);
    out.vibrato = static_cast<std::int32_t>(track->vibratos.size());
    track->vibratos.push_back(entry);
  }
  track->notes.push_back(out);
  return true;
}

// The curve a controller's points go to; false for names the twin has no letter for.
bool ControllerCurve(const JsonValue& name, bool* written, CurveId* curve) {
  static const struct {
    const char* name;
    bool written;
    CurveId curve;
  } kControllers[] = {
      {"dynamics", true, CurveId::kDYN},    {"pitchBend", true, CurveId::kPIT},
      {"pitchBendSens", true, CurveId::kPBS}, {"breathiness", true, CurveId::kBRE},
      {"brightness", true, CurveId::kBRI},  {"clearness", true, CurveId::kCLE},
      {"character", true, CurveId::kGEN},   {"portamento", true, CurveId::kPOR},
      {"growl", false, CurveId::kDYN},      {"xSynth", false, CurveId::kDYN},  // no VSQ counterpart
  };
  const std::string text(name.GetString(), name.GetStringLength());
  for (const auto& controller : kControllers) {
    if (text == controller.name) {
      *written = controller.written;
      *curve = controller.curve;
      return true;
    }
  }
  return false;
}

bool ReadController(ProjectRead& read, const JsonValue& controller, const Place& place, Track* track) {
  const JsonValue* name = nullptr;
  if (!CheckEntry(read, controller, place) || !ReadString(read, controller, "name", place, true, &name)) {
    return false;
  }
  bool written = false;
  CurveId curve = CurveId::kDYN;
  if (!ControllerCurve(*name, &written, &curve)) return true;  // skipped whole
  const JsonValue* events = nullptr;
  if (!ReadArray(read, controller, "events", place, false, &events)) return false;
  for (std::size_t i = 0; i < Size(events); ++i) {
    const JsonValue& event = (*events)[static_cast<rapidjson::SizeType>(i)];
    const Place event_place{"event", i + 1, &place};
    ControlPoint point;
    point.curve = curve;
    if (!CheckEntry(read, event, event_place) || !ReadRequiredInteger(read, event, "pos", event_place, &point.tick) ||
        !ReadRequiredInteger(read, event, "value", event_place, &point.value)) {
      return false;
    }
    // The character's -64..63 is the gender factor's 0..127.
    if (curve == CurveId::kGEN && !Moved(read, "value", event_place, point.value, 64, &point.value)) return false;
    if (written) track->points.push_back(point);
  }
  return true;
}

bool ReadPart(ProjectRead& read, const JsonValue& part, const Place& place, Track* track) {
  Part out;
  std::int32_t pos = 0;
  if (!CheckEntry(read, part, place) || !ReadRequiredInteger(read, part, "pos", place, &pos) ||
      !Moved(read, "pos", place, pos, read.pre_measure_length, &out.tick) ||
      !ReadRequiredInteger(read, part, "duration", place, &out.play_time) ||
      !CheckString(read, part, "name", place) || !ReadSinger(read, part, place, &out)) {
    return false;
  }
  const JsonValue* notes = nullptr;
  const JsonValue* controllers = nullptr;
  if (!ReadArray(read, part, "notes", place, false, &notes)) return false;
  out.notes_begin = static_cast<std::uint32_t>(track->notes.size());
  for (std::size_t i = 0; i < Size(notes); ++i) {
    const Place note_place{"note", i + 1, &place};
    if (!ReadNote(read, (*notes)[static_cast<rapidjson::SizeType>(i)], note_place, track)) return false;
  }
  out.notes_count = static_cast<std::uint32_t>(track->notes.size() - out.notes_begin);
  if (!ReadArray(read, part, "controllers", place, false, &controllers)) return false;
  out.points_begin = static_cast<std::uint32_t>(track->points.size());
  for (std::size_t i = 0; i < Size(controllers); ++i) {
    const Place controller_place{"controller", i + 1, &place};
    if (!ReadController(read, (*controllers)[static_cast<rapidjson::SizeType>(i)], controller_place, track)) {
      return false;
    }
  }
  out.points_count = static_cast<std::uint32_t>(track->points.size() - out.points_begin);
  track->parts.push_back(out);
  return true;
}

bool ReadTrack(ProjectRead& read, const JsonValue& track, const Place& place) {
  Track out;
  const JsonValue* parts = nullptr;
  if (!ReadText(read, track, "name", place, false, &out.name) ||
      !ReadArray(read, track, "parts", place, false, &parts)) {
    return false;
  }
  for (std::size_t i = 0; i < Size(parts); ++i) {
    const Place part_place{"part", i + 1, &place};
    if (!ReadPart(read, (*parts)[static_cast<rapidjson::SizeType>(i)], part_place, &out)) return false;
  }
  read.sequence->tracks.push_back(std::move(out));
  return true;
}

// Singing (0) and AI (2) tracks convert; audio and any other type is skipped.
bool ReadTracks(ProjectRead& read, const JsonValue& root) {
  const JsonValue* tracks = nullptr;
  if (!ReadArray(read, root, "tracks", kProject, true, &tracks)) return false;
  for (std::size_t i = 0; i < tracks->Size(); ++i) {
    const JsonValue& track = (*tracks)[static_cast<rapidjson::SizeType>(i)];
    const Place entry{"entry", i + 1, &kTracks};
    std::int32_t type = 0;
    if (!CheckEntry(read, track, entry) || !ReadRequiredInteger(read, track, "type", entry, &type)) return false;
    if (type != 0 && type != 2) continue;
    const Place place{"track", read.sequence->tracks.size() + 1, nullptr};
    if (!ReadTrack(read, track, place)) return false;
  }
  read.sequence->track_count = read.sequence->tracks.size();
  return true;
}

bool ReadProject(ProjectRead& read, const JsonValue& root) {
  if (!root.IsObject()) return Fail(read, "sequence.json holds " + Describe(root) + ", not an object");
  const JsonValue* master = nullptr;
  return CheckString(read, root, "title", kProject) &&
         ReadObject(read, root, "masterTrack", kProject, true, &master) && ReadTimeSignatures(read, *master) &&
         ReadTempos(read, *master) && ReadVoiceNames(read, root) && ReadTracks(read, root);
}

Sequence Broken(std::string reason) {
  Sequence sequence;
  sequence.words = &kProjectWords;
  sequence.stop = {Stage::kRoot, 0, std::move(reason)};
  return sequence;
}

}  // namespace

Sequence ReadVprSequence(const void* bytes, std::size_t size) {
  try {
    std::string json;
    std::string reason;
    if (!ReadProjectEntry(bytes, size, &json, &reason)) return Broken(reason);
    JsonDocument document;
    if (!ParseJson(json, &document, &reason)) return Broken("sequence.json is not readable JSON: " + reason);
    std::string().swap(json);  // the document holds copies of its strings

    Sequence sequence;
    sequence.pre_measure = kPreMeasures;
    sequence.resolution = 480;
    sequence.words = &kProjectWords;
    ProjectRead read{&sequence, {}, 0, {}, {}, {}, {}};
    if (!ReadProject(read, document)) return Broken(read.reason);
    sequence.stop = {Stage::kComplete, 0, {}};
    return sequence;
  } catch (const std::bad_alloc&) {
    return Broken("out of memory");
  }
}

}  // namespace quorvane
