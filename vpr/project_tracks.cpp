// The .vpr reader's kinds of object inside "tracks": tracks, parts and their voices, notes, controllers.
#include <cstdint>  // std::int32_t, std::int64_t, std::uint32_t
#include <new>      // std::bad_alloc
#include <string>
#include <string_view>
#include <utility>  // std::move
#include <vector>

#include "sequence/place.h"
#include "vpr/project_reader.h"

namespace quorvane::vpr_project {
namespace {

constexpr std::int32_t kInt32Max = 2147483647;

// The places of the objects that hold others, for the reasons of what they hold.
namespace part {
std::string Where(const ProjectReader& r);
}
namespace note {
std::string Where(const ProjectReader& r);
}
namespace controller {
std::string Where(const ProjectReader& r);
}

// ---- an entry of a controller's "events": one control point

namespace controller_event {

extern const Row kRow;

enum Key { kPos, kValue };
constexpr KeyRule kKeys[] = {
    {kPos, "pos", Kind::kInteger, kRequired},
    {kValue, "value", Kind::kInteger, kRequired},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader& r) {
  return PlaceLevel("event", r.json.EntryNumber(kRow)) + " of " + controller::Where(r);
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

// The point goes into the track at once and is filled in place: a copy
// through the stack costs more than the rest of the event. Its controller
// takes it out again if it does not count.
bool Start(ProjectReader& r) {
  std::vector<ControlPoint>& points = r.out.track().points;
  if (points.capacity() == 0) ReservePoints(points, r.point_bound);
  r.point = &points.emplace_back();
  return true;
}

bool Store(ProjectReader& r, int key, const JsonValue& value) {
  switch (static_cast<Key>(key)) {
    case kPos:
      r.point->tick = value.integer;
      break;
    case kValue:
      r.point->value = value.integer;
      break;
  }
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, Start, Store, nullptr};

}  // namespace controller_event

// ---- an entry of a part's "controllers": points of one curve

namespace controller {

extern const Row kRow;

enum Key { kName, kEvents };
constexpr KeyRule kKeys[] = {
    {kName, "name", Kind::kString, kRequired | kDecides},
    {kEvents, "events", Kind::kArray, kOptional, &controller_event::kRow},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader& r) {
  return PlaceLevel("controller", r.json.EntryNumber(kRow)) + " of " + part::Where(r);
}

// The controllers the twin has a letter for; written: whether the VSQ file has the curve.
bool Curve(std::string_view name, bool* written, CurveId* curve) {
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

bool Start(ProjectReader& r) {
  r.controller_begin = r.out.track().points.size();
  return true;
}

// An unknown name drops the controller whole, whatever its events hold.
bool Store(ProjectReader& r, int key, const JsonValue& value) {
  switch (static_cast<Key>(key)) {
    case kName: {
      const bool known = Curve(value.utf8, &r.controller_written, &r.controller_curve);
      if (!known) r.out.track().points.resize(r.controller_begin);
      return r.json.Decide(known);
    }
    case kEvents:
      break;
  }
  return true;
}

bool Finish(ProjectReader& r) {
  if (!r.json.Counts()) return true;
  std::vector<ControlPoint>& points = r.out.track().points;
  // A controller the VSQ file has no curve for leaves no points.
  if (!r.controller_written) {
    points.resize(r.controller_begin);
    return true;
  }
  for (std::size_t i = r.controller_begin; i < points.size(); ++i) {
    ControlPoint& point = points[i];
    point.curve = r.controller_curve;
    // The character's -64..63 is the gender factor's 0..127.
    if (r.controller_curve == CurveId::kGEN) {
      if (point.value > kInt32Max - 64) {
        return r.json.Raise("\"value\" in " + PlaceLevel("event", i - r.controller_begin + 1) + " of " +
                            Where(r) + " is " + std::to_string(point.value) +
                            "; plus 64 it is outside the signed 32-bit range");
      }
      point.value += 64;
    }
  }
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, Start, Store, Finish};

}  // namespace controller

// ---- a note's "vibrato"

namespace note_vibrato {

enum Key { kType, kDuration };
constexpr KeyRule kKeys[] = {
    {kType, "type", Kind::kInteger},
    {kDuration, "duration", Kind::kInteger},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader& r) { return "\"vibrato\" of " + note::Where(r); }

bool Store(ProjectReader& r, int key, const JsonValue& value) {
  switch (static_cast<Key>(key)) {
    case kType:
      r.vibrato_type = value.integer;
      break;
    case kDuration:
      r.vibrato_duration = value.integer;
      break;
  }
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, nullptr, Store, nullptr};

}  // namespace note_vibrato

// ---- a note's "exp": its style

namespace note_exp {

enum Key { kAccent, kBendDepth, kBendLength, kDecay, kOpening };
constexpr KeyRule kKeys[] = {
    {kAccent, "accent", Kind::kInteger},         {kBendDepth, "bendDepth", Kind::kInteger},
    {kBendLength, "bendLength", Kind::kInteger}, {kDecay, "decay", Kind::kInteger},
    {kOpening, "opening", Kind::kInteger},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader& r) { return "\"exp\" of " + note::Where(r); }

bool Store(ProjectReader& r, int key, const JsonValue& value) {
  Note& note = *r.note;
  switch (static_cast<Key>(key)) {
    case kAccent:
      note.accent = value.integer;
      break;
    case kBendDepth:
      note.bend_depth = value.integer;
      break;
    case kBendLength:
      note.bend_length = value.integer;
      break;
    case kDecay:
      note.decay = value.integer;
      break;
    case kOpening:
      note.opening = value.integer;
      break;
  }
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, nullptr, Store, nullptr};

}  // namespace note_exp

// ---- an entry of a part's "notes"

namespace note {

extern const Row kRow;

enum Key { kPos, kDuration, kNumber, kVelocity, kLyric, kPhoneme, kIsProtected, kExp, kVibrato };
constexpr KeyRule kKeys[] = {
    {kPos, "pos", Kind::kInteger, kRequired},
    {kDuration, "duration", Kind::kInteger, kRequired},
    {kNumber, "number", Kind::kInteger, kRequired},
    {kVelocity, "velocity", Kind::kInteger},
    {kLyric, "lyric", Kind::kString, kRequired},
    {kPhoneme, "phoneme", Kind::kString, kRequired},
    {kIsProtected, "isProtected", Kind::kBoolean},
    {kExp, "exp", Kind::kObject, kOptional, &note_exp::kRow},
    {kVibrato, "vibrato", Kind::kObject, kOptional, &note_vibrato::kRow},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader& r) {
  return PlaceLevel(kProjectWords.note, r.json.EntryNumber(kRow)) + " of " + part::Where(r);
}

// vibLen: the vibrato's share of the note in percent, cut toward zero, within 0..100.
std::int32_t VibratoPercent(std::int32_t vibrato_duration, std::int32_t note_duration) {
  if (vibrato_duration <= 0 || note_duration <= 0) return 0;
  const std::int64_t percent = std::int64_t{vibrato_duration} * 100 / note_duration;
  return percent > 100 ? 100 : static_cast<std::int32_t>(percent);
}

// A note without "exp" or "velocity" has the twin's defaults.
bool Start(ProjectReader& r) {
  Note& note = r.out.AddNote();
  note = DefaultNoteStyle();
  r.note = &note;
  r.vibrato_type = 0;
  r.vibrato_duration = 0;
  return true;
}

bool Store(ProjectReader& r, int key, const JsonValue& value) {
  Note& note = *r.note;
  switch (static_cast<Key>(key)) {
    case kPos:
      note.tick = value.integer;
      break;
    case kDuration:
      note.duration = value.integer;
      break;
    case kNumber:
      note.number = value.integer;
      break;
    case kVelocity:
      note.velocity = value.integer;
      break;
    case kLyric:
      note.lyric = r.out.Text(*value.text);
      break;
    case kPhoneme:
      note.phonemes = r.out.Text(*value.text);
      break;
    case kIsProtected:  // checked only: the twin's lock attribute is never read
    case kExp:
    case kVibrato:
      break;
  }
  return true;
}

// The vibrato's length needs the note's duration, which may come after it.
bool Finish(ProjectReader& r) {
  if (r.vibrato_type <= 0) return true;
  Track& track = r.out.track();
  Vibrato vibrato;
  vibrato.type = r.vibrato_type;
  vibrato.has_length = true;
  vibrato.length_percent = VibratoPercent(r.vibrato_duration, r.note->duration);
  r.note->vibrato = static_cast<std::int32_t>(track.vibratos.size());
  track.vibratos.push_back(vibrato);
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, Start, Store, Finish};

}  // namespace note

// ---- a part's "voice": its singer

namespace part_voice {

enum Key { kCompId, kLangId };
constexpr KeyRule kKeys[] = {
    {kCompId, "compID", Kind::kString, kRequired},
    {kLangId, "langID", Kind::kInteger, kRequired},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader& r) { return "\"voice\" of " + part::Where(r); }

bool Store(ProjectReader& r, int key, const JsonValue& value) {
  switch (static_cast<Key>(key)) {
    case kCompId:
      r.part_singer.component.assign(value.utf8);
      break;
    case kLangId:
      r.part_singer.language = value.integer;
      break;
  }
  return true;
}

bool Finish(ProjectReader& r) {
  r.part_has_voice = true;
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, nullptr, Store, Finish};

}  // namespace part_voice

// ---- the first entry of an "aiVoice"'s "langIDs"

namespace ai_language {

extern const Row kRow;

enum Key { kLangId };
constexpr KeyRule kKeys[] = {
    {kLangId, "langID", Kind::kInteger, kRequired},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader& r) {
  return PlaceLevel("entry", r.json.EntryNumber(kRow)) + " of \"langIDs\" of \"aiVoice\" of " +
         part::Where(r);
}

bool Store(ProjectReader& r, int key, const JsonValue& value) {
  switch (static_cast<Key>(key)) {
    case kLangId:
      r.ai_singer.language = value.integer;
      break;
  }
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, nullptr, Store, nullptr};

}  // namespace ai_language

// ---- a part's "aiVoice": its singer where it has no "voice"

namespace ai_voice {

enum Key { kCompId, kLangIds };
constexpr KeyRule kKeys[] = {
    {kCompId, "compID", Kind::kString, kRequired},
    {kLangIds, "langIDs", Kind::kArray, kFirstOnly, &ai_language::kRow},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

std::string Where(const ProjectReader& r) { return "\"aiVoice\" of " + part::Where(r); }

// The "aiVoice" of a part with a "voice" is never read.
bool Start(ProjectReader& r) {
  r.ai_singer = SingerKey();
  return !r.part_has_voice;
}

bool Store(ProjectReader& r, int key, const JsonValue& value) {
  switch (static_cast<Key>(key)) {
    case kCompId:
      r.ai_singer.component.assign(value.utf8);
      break;
    case kLangIds:
      break;
  }
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, Start, Store, nullptr};

}  // namespace ai_voice

// ---- an entry of a track's "parts"

namespace part {

extern const Row kRow;

enum Key { kPos, kDuration, kName, kVoice, kAiVoice, kNotes, kControllers };
constexpr KeyRule kKeys[] = {
    {kPos, "pos", Kind::kInteger, kRequired},
    {kDuration, "duration", Kind::kInteger, kRequired},
    {kName, "name", Kind::kString},
    {kVoice, "voice", Kind::kObject, kOptional, &part_voice::kRow},
    // Whatever is wrong with it counts only if the part turns out to have no "voice".
    {kAiVoice, "aiVoice", Kind::kObject, kTentative, &ai_voice::kRow},
    {kNotes, "notes", Kind::kArray, kOptional, &note::kRow},
    {kControllers, "controllers", Kind::kArray, kOptional, &controller::kRow},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

// Tracks count as converted ones: the open track is the model's last.
std::string Where(const ProjectReader& r) {
  return PlaceText(quorvane::Place{r.out.At().track, r.json.EntryNumber(kRow), 0}, kProjectWords);
}

bool Start(ProjectReader& r) {
  r.out.BeginPart();
  r.part_has_voice = false;
  r.part_singer = SingerKey();
  r.ai_singer = SingerKey();
  return true;
}

bool Store(ProjectReader& r, int key, const JsonValue& value) {
  switch (static_cast<Key>(key)) {
    case kPos:
      r.out.part().tick = value.integer;
      break;
    case kDuration:
      r.out.part().play_time = value.integer;
      break;
    case kName:  // checked only: the twin's part name is never read
    case kVoice:
    case kAiVoice:
    case kNotes:
    case kControllers:
      break;
  }
  return true;
}

// The singer: the "voice", else the "aiVoice", which must then be whole.
bool Finish(ProjectReader& r) {
  if (!r.part_has_voice) {
    if (!r.json.Has(kAiVoice)) return r.json.Raise(Where(r) + " has neither \"voice\" nor \"aiVoice\"");
    if (!r.json.Held().empty()) return r.json.Raise(r.json.Held());
    r.part_singer = std::move(r.ai_singer);
  }
  r.out.EndPart();
  r.track_singers.push_back(std::move(r.part_singer));
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, nullptr, Start, Store, Finish};

}  // namespace part

}  // namespace

// ---- an entry of "tracks"

namespace track {

enum Key { kType, kName, kParts };
constexpr KeyRule kKeys[] = {
    // Singing (0) and AI (2) tracks convert; audio and any other type is dropped.
    {kType, "type", Kind::kInteger, kRequired | kDecides},
    {kName, "name", Kind::kString},
    {kParts, "parts", Kind::kArray, kOptional, &part::kRow},
};
static_assert(KeysInOrder(kKeys), "a rule per Key, in its order");

// A converted track by the converted ones; one whose type is wrong by its
// place in the list, which holds whatever the track turns out to be.
std::string Where(const ProjectReader& r) {
  return PlaceText(quorvane::Place{r.out.At().track, 0, 0}, kProjectWords);
}
std::string EntryWhere(const ProjectReader& r) {
  return PlaceLevel("entry", r.json.EntryNumber(kRow)) + " of \"tracks\"";
}

// Read provisionally, until its "type" says whether it counts.
bool Start(ProjectReader& r) {
  r.out.BeginTrack();
  r.track_singers.clear();
  return true;
}

bool Store(ProjectReader& r, int key, const JsonValue& value) {
  switch (static_cast<Key>(key)) {
    case kType:
      return r.json.Decide(value.integer == 0 || value.integer == 2);
    case kName:
      r.out.track().name = r.out.Text(*value.text);
      break;
    case kParts:
      break;
  }
  return true;
}

bool Finish(ProjectReader& r) {
  if (!r.json.Counts()) {
    r.out.DropTrack();
    return true;
  }
  // The voice table lists the pairs in order of first use by converted tracks.
  Track& track = r.out.track();
  for (std::size_t i = 0; i < track.parts.size(); ++i) {
    const Voice& voice =
        r.voice_table.VoiceFor(r.track_singers[i].component, r.track_singers[i].language, r.out.sequence());
    track.parts[i].singer_bank = voice.bank;
    track.parts[i].singer_program = voice.program;
  }
  // Room left over from ReservePoints goes back, unless the track used most of it.
  if (track.points.capacity() > 2 * track.points.size()) track.points.shrink_to_fit();
  r.out.EndTrack();
  return true;
}

const Row kRow = {JsonKeys(kKeys), Where, EntryWhere, Start, Store, Finish};

}  // namespace track

}  // namespace quorvane::vpr_project
