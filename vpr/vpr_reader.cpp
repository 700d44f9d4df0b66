// The twin rules: project positions moved by the pre-measures, a voice table from the parts, controller
// letters.
//
// The project is read as a stream of JSON events, so that no tree of the
// document is ever held: the model grows as the events come. Keys come in any
// order, so what depends on a later key waits for it: a track's content for
// its "type", a controller's points for its "name", the positions for the
// pre-measure length, the voice names for the "voices" list.
#include "vpr/vpr_reader.h"

#include <cstdint>  // std::int32_t, std::int64_t, std::uint32_t
#include <cstdio>   // std::snprintf
#include <map>
#include <new>  // std::bad_alloc
#include <string>
#include <utility>  // std::move, std::pair
#include <vector>

#include "sequence/place.h"
#include "sequence/pre_measures.h"
#include "sequence/sequence_builder.h"
#include "sequence/voice_table.h"
#include "text/unicode.h"
#include "vpr/json_events.h"
#include "vpr/json_integer.h"
#include "vpr/zip_entry.h"

namespace quorvane {
namespace {

const SourceWords kProjectWords{"masterTrack",
                                "tempo",
                                "time signature",
                                "track",
                                "part",
                                "note",
                                "the project",
                                "converted tracks",
                                "the project has no part that sings"};

constexpr std::int32_t kInt32Max = 2147483647;
// The fewest bytes of JSON one control point takes: {"pos":0,"value":0} and a comma.
constexpr std::size_t kSmallestPointText = 20;
constexpr std::int32_t kSlowestTempo = 358;  // below it a quarter note outlasts a MIDI tempo (0xFFFFFF us)

// The objects and arrays the reader knows; kSkip is any other (its content is never looked at).
enum class Frame : std::uint8_t {
  kSkip,
  kRoot,
  kMaster,
  kTimeSig,
  kTimeSigEvents,
  kTimeSigEvent,
  kTempo,
  kGlobal,
  kTempoEvents,
  kTempoEvent,
  kVoices,
  kVoice,
  kTracks,
  kTrack,
  kParts,
  kPart,
  kPartVoice,
  kAiVoice,
  kLangIds,
  kLangId,
  kNotes,
  kNote,
  kExp,
  kVibrato,
  kControllers,
  kController,
  kEvents,
  kEvent,
};

enum class Kind : std::uint8_t { kInteger, kString, kBoolean, kObject, kArray };

struct KeyRule {
  template <std::size_t N>
  constexpr KeyRule(const char (&key)[N], Kind key_kind, bool key_required, Frame key_child)
      : name(key), length(N - 1), kind(key_kind), required(key_required), child(key_child) {}

  const char* name;
  std::size_t length;
  Kind kind;
  bool required;
  Frame child;  // for objects and arrays
};

// The keys of each object, by their ids (the index in the list).
const KeyRule kRootKeys[] = {{"title", Kind::kString, false, Frame::kSkip},
                             {"masterTrack", Kind::kObject, true, Frame::kMaster},
                             {"voices", Kind::kArray, false, Frame::kVoices},
                             {"tracks", Kind::kArray, true, Frame::kTracks}};
const KeyRule kMasterKeys[] = {{"timeSig", Kind::kObject, false, Frame::kTimeSig},
                               {"tempo", Kind::kObject, false, Frame::kTempo}};
const KeyRule kTimeSigKeys[] = {{"events", Kind::kArray, false, Frame::kTimeSigEvents}};
const KeyRule kTimeSigEventKeys[] = {{"bar", Kind::kInteger, true, Frame::kSkip},
                                     {"numer", Kind::kInteger, true, Frame::kSkip},
                                     {"denom", Kind::kInteger, true, Frame::kSkip}};
const KeyRule kTempoKeys[] = {{"events", Kind::kArray, false, Frame::kTempoEvents},
                              {"global", Kind::kObject, false, Frame::kGlobal}};
const KeyRule kGlobalKeys[] = {{"value", Kind::kInteger, false, Frame::kSkip}};
const KeyRule kTempoEventKeys[] = {{"pos", Kind::kInteger, true, Frame::kSkip},
                                   {"value", Kind::kInteger, true, Frame::kSkip}};
const KeyRule kVoiceKeys[] = {{"compID", Kind::kString, true, Frame::kSkip},
                              {"name", Kind::kString, true, Frame::kSkip}};
const KeyRule kTrackKeys[] = {{"type", Kind::kInteger, true, Frame::kSkip},
                              {"name", Kind::kString, false, Frame::kSkip},
                              {"parts", Kind::kArray, false, Frame::kParts}};
const KeyRule kPartKeys[] = {{"pos", Kind::kInteger, true, Frame::kSkip},
                             {"duration", Kind::kInteger, true, Frame::kSkip},
                             {"name", Kind::kString, false, Frame::kSkip},
                             {"voice", Kind::kObject, false, Frame::kPartVoice},
                             {"aiVoice", Kind::kObject, false, Frame::kAiVoice},
                             {"notes", Kind::kArray, false, Frame::kNotes},
                             {"controllers", Kind::kArray, false, Frame::kControllers}};
const KeyRule kPartVoiceKeys[] = {{"compID", Kind::kString, true, Frame::kSkip},
                                  {"langID", Kind::kInteger, true, Frame::kSkip}};
const KeyRule kAiVoiceKeys[] = {{"compID", Kind::kString, true, Frame::kSkip},
                                {"langIDs", Kind::kArray, false, Frame::kLangIds}};
const KeyRule kLangIdKeys[] = {{"langID", Kind::kInteger, true, Frame::kSkip}};
const KeyRule kNoteKeys[] = {
    {"pos", Kind::kInteger, true, Frame::kSkip},          {"duration", Kind::kInteger, true, Frame::kSkip},
    {"number", Kind::kInteger, true, Frame::kSkip},       {"velocity", Kind::kInteger, false, Frame::kSkip},
    {"lyric", Kind::kString, true, Frame::kSkip},         {"phoneme", Kind::kString, true, Frame::kSkip},
    {"isProtected", Kind::kBoolean, false, Frame::kSkip}, {"exp", Kind::kObject, false, Frame::kExp},
    {"vibrato", Kind::kObject, false, Frame::kVibrato}};
const KeyRule kExpKeys[] = {{"accent", Kind::kInteger, false, Frame::kSkip},
                            {"bendDepth", Kind::kInteger, false, Frame::kSkip},
                            {"bendLength", Kind::kInteger, false, Frame::kSkip},
                            {"decay", Kind::kInteger, false, Frame::kSkip},
                            {"opening", Kind::kInteger, false, Frame::kSkip}};
const KeyRule kVibratoKeys[] = {{"type", Kind::kInteger, false, Frame::kSkip},
                                {"duration", Kind::kInteger, false, Frame::kSkip}};
const KeyRule kControllerKeys[] = {{"name", Kind::kString, true, Frame::kSkip},
                                   {"events", Kind::kArray, false, Frame::kEvents}};
const KeyRule kEventKeys[] = {{"pos", Kind::kInteger, true, Frame::kSkip},
                              {"value", Kind::kInteger, true, Frame::kSkip}};

struct KeyList {
  const KeyRule* rules;
  std::size_t count;
};

template <std::size_t N>
constexpr KeyList Keys(const KeyRule (&rules)[N]) {
  return {rules, N};
}

// The keys of an object frame; an empty list for arrays and kSkip.
KeyList KeysOf(Frame frame) {
  switch (frame) {
    case Frame::kRoot:
      return Keys(kRootKeys);
    case Frame::kMaster:
      return Keys(kMasterKeys);
    case Frame::kTimeSig:
      return Keys(kTimeSigKeys);
    case Frame::kTimeSigEvent:
      return Keys(kTimeSigEventKeys);
    case Frame::kTempo:
      return Keys(kTempoKeys);
    case Frame::kGlobal:
      return Keys(kGlobalKeys);
    case Frame::kTempoEvent:
      return Keys(kTempoEventKeys);
    case Frame::kVoice:
      return Keys(kVoiceKeys);
    case Frame::kTrack:
      return Keys(kTrackKeys);
    case Frame::kPart:
      return Keys(kPartKeys);
    case Frame::kPartVoice:
      return Keys(kPartVoiceKeys);
    case Frame::kAiVoice:
      return Keys(kAiVoiceKeys);
    case Frame::kLangId:
      return Keys(kLangIdKeys);
    case Frame::kNote:
      return Keys(kNoteKeys);
    case Frame::kExp:
      return Keys(kExpKeys);
    case Frame::kVibrato:
      return Keys(kVibratoKeys);
    case Frame::kController:
      return Keys(kControllerKeys);
    case Frame::kEvent:
      return Keys(kEventKeys);
    default:
      return {nullptr, 0};
  }
}

// The object frame each entry of an array frame is; kSkip for non-arrays.
Frame EntryOf(Frame frame) {
  switch (frame) {
    case Frame::kTimeSigEvents:
      return Frame::kTimeSigEvent;
    case Frame::kTempoEvents:
      return Frame::kTempoEvent;
    case Frame::kVoices:
      return Frame::kVoice;
    case Frame::kTracks:
      return Frame::kTrack;
    case Frame::kParts:
      return Frame::kPart;
    case Frame::kLangIds:
      return Frame::kLangId;
    case Frame::kNotes:
      return Frame::kNote;
    case Frame::kControllers:
      return Frame::kController;
    case Frame::kEvents:
      return Frame::kEvent;
    default:
      return Frame::kSkip;
  }
}

// A value of the document as an event gives it.
struct Value {
  enum Type : std::uint8_t { kNull, kBoolean, kNumber, kString, kObject, kArray } type;
  const char* text = nullptr;  // numbers and strings
  std::size_t length = 0;
  bool boolean = false;
};

bool Matches(Kind kind, const Value& value) {
  // By Kind, in its order: a look-up, since a jump per value mispredicts.
  static constexpr Value::Type kTypes[] = {Value::kNumber, Value::kString, Value::kBoolean, Value::kObject,
                                           Value::kArray};
  static_assert(static_cast<int>(Kind::kArray) == 4, "one type per kind");
  return value.type == kTypes[static_cast<std::size_t>(kind)];
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kInteger:
      return "an integer";
    case Kind::kString:
      return "a string";
    case Kind::kBoolean:
      return "a boolean";
    case Kind::kObject:
      return "an object";
    case Kind::kArray:
      return "an array";
  }
  return "";
}

// A value as a reason shows it: a number by its text (cut when long), else its kind.
std::string Describe(const Value& value) {
  switch (value.type) {
    case Value::kNumber: {
      constexpr std::size_t kShown = 40;
      if (value.length <= kShown) return std::string(value.text, value.length);
      return std::string(value.text, kShown) + "...";
    }
    case Value::kNull:
      return "null";
    case Value::kBoolean:
      return value.boolean ? "true" : "false";
    case Value::kString:
      return "a string";
    case Value::kObject:
      return "an object";
    case Value::kArray:
      return "an array";
  }
  return "";
}

// The controllers the twin has a letter for; written: whether the VSQ file has the curve.
bool ControllerCurve(const std::string& name, bool* written, CurveId* curve) {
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

// vibLen: the vibrato's share of the note in percent, cut toward zero, within 0..100.
std::int32_t VibratoPercent(std::int32_t vibrato_duration, std::int32_t note_duration) {
  if (vibrato_duration <= 0 || note_duration <= 0) return 0;
  const std::int64_t percent = std::int64_t{vibrato_duration} * 100 / note_duration;
  return percent > 100 ? 100 : static_cast<std::int32_t>(percent);
}

// Whether a frame waits for a later key before its content counts: a track
// for its "type", a controller for its "name", an "aiVoice" for its part
// (which may still turn out to have a "voice").
enum class Decision : std::uint8_t { kUndecided, kRead, kDropped };

struct OpenFrame {
  Frame frame;
  KeyList keys;             // KeysOf(frame), looked up once
  std::uint32_t seen = 0;   // bit per key id
  int key = -1;             // the id of the key whose value comes next, -1 for one not read
  std::size_t after = 0;    // the id after the key found last
  std::size_t entries = 0;  // arrays: entries so far
};

// The part's singer, entered in the voice table when its track is known to convert.
struct SingerKey {
  std::string component;
  std::int32_t language = 0;
};

// One read of one project into the model. Failures in a frame that waits for
// a later key are held there (the first one) and count only if its content
// does; every other failure ends the read.
class ProjectBuilder final {
 public:
  // point_bound: about the most control points the document can hold.
  ProjectBuilder(Sequence* sequence, std::size_t point_bound)
      : out_(sequence, &kProjectWords), sequence_(*sequence), point_bound_(point_bound) {}

  SequenceBuilder& out() { return out_; }

  const std::string& reason() const { return reason_; }
  // A failure of the twin's master track, met after the whole project was read.
  const std::string& master_reason() const { return master_reason_; }
  // Whether a converted track would need a singer that no part names.
  bool lacks_singer() const { return !sequence_.tracks.empty() && sequence_.voices.empty(); }

  bool Null() { return OnValue(Value{Value::kNull}); }
  bool Boolean(bool value) {
    Value v{Value::kBoolean};
    v.boolean = value;
    return OnValue(v);
  }
  bool Number(const char* text, std::size_t length) {
    Value v{Value::kNumber};
    v.text = text;
    v.length = length;
    return OnValue(v);
  }
  bool String(const char* text, std::size_t length) {
    Value v{Value::kString};
    v.text = text;
    v.length = length;
    return OnValue(v);
  }
  bool StartObject() { return OnValue(Value{Value::kObject}); }
  bool StartArray() { return OnValue(Value{Value::kArray}); }
  bool Key(const char* text, std::size_t length) {
    OpenFrame& top = stack_.back();
    const KeyList& keys = top.keys;
    // The search starts after the key found last: the objects of one array
    // mostly list their keys in one order, so the first guess is mostly right.
    for (std::size_t tried = 0; tried < keys.count; ++tried) {
      std::size_t i = top.after + tried;
      if (i >= keys.count) i -= keys.count;
      const KeyRule& rule = keys.rules[i];
      if (rule.length == length && SameKey(rule.name, text, length)) {
        top.key = static_cast<int>(i);
        top.after = i + 1;
        return true;
      }
    }
    top.key = -1;
    return true;
  }
  bool EndObject() { return OnEnd(); }
  bool EndArray() { return OnEnd(); }

 private:
  // ---- places, for reasons

  // The open track is the model's last.
  Place At(std::size_t part, std::size_t note) const { return Place{sequence_.tracks.size(), part, note}; }
  std::string TrackPlace() const { return PlaceText(At(0, 0), kProjectWords); }
  std::string PartPlace() const { return PlaceText(At(part_number_, 0), kProjectWords); }
  std::string NotePlace() const { return PlaceText(At(part_number_, note_number_), kProjectWords); }
  std::string ControllerPlace() const {
    return PlaceLevel("controller", controller_number_) + " of " + PartPlace();
  }
  std::string EventPlace() const { return PlaceLevel("event", event_number_) + " of " + ControllerPlace(); }

  std::string PlaceOf(Frame frame) const {
    switch (frame) {
      case Frame::kRoot:
        return "the project";
      case Frame::kMaster:
        return "masterTrack";
      case Frame::kTimeSig:
        return "\"timeSig\" of masterTrack";
      case Frame::kTimeSigEvent:
        return PlaceLevel("time signature", time_signature_number_) + " of masterTrack";
      case Frame::kTempo:
        return "\"tempo\" of masterTrack";
      case Frame::kGlobal:
        return "\"global\" of \"tempo\" of masterTrack";
      case Frame::kTempoEvent:
        return PlaceLevel("tempo", tempo_number_) + " of masterTrack";
      case Frame::kVoice:
        return PlaceLevel("voice", voice_number_) + " of \"voices\"";
      case Frame::kTrack:
        return TrackPlace();
      case Frame::kPart:
        return PartPlace();
      case Frame::kPartVoice:
        return "\"voice\" of " + PartPlace();
      case Frame::kAiVoice:
        return "\"aiVoice\" of " + PartPlace();
      case Frame::kLangId:
        return "entry 1 of \"langIDs\" of \"aiVoice\" of " + PartPlace();
      case Frame::kNote:
        return NotePlace();
      case Frame::kExp:
        return "\"exp\" of " + NotePlace();
      case Frame::kVibrato:
        return "\"vibrato\" of " + NotePlace();
      case Frame::kController:
        return ControllerPlace();
      case Frame::kEvent:
        return EventPlace();
      default:
        return "";
    }
  }

  // The place a key's reason names: a track's "type" by its place in the list,
  // which holds whatever the track turns out to be.
  std::string KeyPlace(Frame frame, int key) const {
    if (frame == Frame::kTrack && key == kTrackType) return EntryPlace();
    return PlaceOf(frame);
  }
  std::string EntryPlace() const { return PlaceLevel("entry", entry_number_) + " of \"tracks\""; }

  // ---- failures

  // A failure in the frame at depth (stack index) `from` or below: held by the
  // nearest frame there that waits for a decision, else the end of the read.
  bool Raise(std::string reason, std::size_t from) {
    for (std::size_t depth = from; depth-- > 0;) {
      if (DecisionOf(stack_[depth].frame) != Decision::kUndecided) continue;
      std::string& held = HeldReason(stack_[depth].frame);
      if (held.empty()) held = std::move(reason);
      // Nothing more is read inside it until it is decided.
      for (std::size_t above = depth + 1; above < stack_.size(); ++above) {
        stack_[above] = OpenFrame{Frame::kSkip, {}};
      }
      return true;
    }
    reason_ = std::move(reason);
    return false;
  }
  bool Raise(std::string reason) { return Raise(std::move(reason), stack_.size()); }

  Decision DecisionOf(Frame frame) const {
    switch (frame) {
      case Frame::kTrack:
        return track_decision_;
      case Frame::kController:
        return controller_decision_;
      case Frame::kAiVoice:
        return Decision::kUndecided;
      default:
        return Decision::kRead;
    }
  }
  std::string& HeldReason(Frame frame) {
    return frame == Frame::kTrack ? track_held_ : frame == Frame::kController ? controller_held_ : ai_held_;
  }

  // ---- values

  bool OnValue(const Value& value) {
    const bool container = value.type == Value::kObject || value.type == Value::kArray;
    if (stack_.empty()) {
      if (value.type != Value::kObject) {
        reason_ = "sequence.json holds " + Describe(value) + ", not an object";
        return false;
      }
      return Enter(Frame::kRoot);
    }
    OpenFrame& top = stack_.back();
    if (top.frame == Frame::kSkip) return container ? Enter(Frame::kSkip) : true;

    const Frame entry = EntryOf(top.frame);
    if (entry != Frame::kSkip) {  // an array the reader knows
      ++top.entries;
      // Only the first language of an "aiVoice" is read.
      if (top.frame == Frame::kLangIds && top.entries > 1) return container ? Enter(Frame::kSkip) : true;
      NumberEntry(entry, top.entries);
      if (value.type != Value::kObject) {
        const std::string place = entry == Frame::kTrack ? EntryPlace() : PlaceOf(entry);
        if (!Raise(place + " is " + Describe(value) + ", not an object")) return false;
        return container ? Enter(Frame::kSkip) : true;
      }
      return Enter(entry);
    }

    // A key never looked at, or one of a track or controller that does not count.
    if (top.key < 0 || DecisionOf(top.frame) == Decision::kDropped)
      return container ? Enter(Frame::kSkip) : true;
    const Frame frame = top.frame;
    const int key = top.key;
    const KeyRule& rule = top.keys.rules[key];
    top.seen |= 1u << key;
    // The "aiVoice" of a part with a "voice" is never read.
    const bool ai_voice = frame == Frame::kPart && key == kPartAiVoice;
    if (ai_voice && part_has_voice_) return container ? Enter(Frame::kSkip) : true;
    if (!Matches(rule.kind, value)) {
      std::string reason = "\"" + std::string(rule.name) + "\" in " + KeyPlace(frame, key) + " is " +
                           Describe(value) + ", not " + KindName(rule.kind);
      if (ai_voice) {
        part_has_ai_voice_ = true;
        part_ai_held_ = std::move(reason);
      } else if (!RaiseFor(frame, key, std::move(reason))) {
        return false;
      }
      return container ? Enter(Frame::kSkip) : true;
    }
    if (container) return Enter(rule.child);
    return Store(frame, key, rule, value);
  }

  // A key's failure: a track's "type" and a controller's "name" decide their
  // frame, so their failures belong to the frame around it.
  bool RaiseFor(Frame frame, int key, std::string reason) {
    const bool deciding = (frame == Frame::kTrack && key == kTrackType) ||
                          (frame == Frame::kController && key == kControllerName);
    return Raise(std::move(reason), deciding ? stack_.size() - 1 : stack_.size());
  }

  // Checks a scalar by the number rule or the text rule (its UTF-16 then in
  // scratch_); false when it fails, with the failure raised.
  bool Checked(Frame frame, int key, const KeyRule& rule, const Value& value, std::int32_t* number) {
    if (rule.kind == Kind::kInteger) {
      const IntegerVerdict verdict = ReadJsonInteger(value.text, value.length, number);
      if (verdict == IntegerVerdict::kInteger) return true;
      return Refuse(frame, key, rule,
                    "is " + Describe(value) +
                        (verdict == IntegerVerdict::kFraction ? ", not a whole number"
                                                              : ", outside the signed 32-bit range"));
    }
    if (rule.kind == Kind::kString) {
      scratch_.clear();
      char32_t barred = 0;
      if (AppendSongText(std::string_view(value.text, value.length), &scratch_, &barred)) return true;
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(barred));
      return Refuse(frame, key, rule,
                    std::string("holds ") + code + ", a character the text of a song cannot hold");
    }
    return true;
  }
  // Raises what is wrong with a key's value; always false.
  bool Refuse(Frame frame, int key, const KeyRule& rule, const std::string& what) {
    RaiseFor(frame, key, "\"" + std::string(rule.name) + "\" in " + KeyPlace(frame, key) + " " + what);
    return false;
  }

  void NumberEntry(Frame entry, std::size_t number) {
    switch (entry) {
      case Frame::kTimeSigEvent:
        time_signature_number_ = number;
        break;
      case Frame::kTempoEvent:
        tempo_number_ = number;
        break;
      case Frame::kVoice:
        voice_number_ = number;
        break;
      case Frame::kTrack:
        entry_number_ = number;
        break;
      case Frame::kPart:
        part_number_ = number;
        break;
      case Frame::kNote:
        note_number_ = number;
        break;
      case Frame::kController:
        controller_number_ = number;
        break;
      case Frame::kEvent:
        event_number_ = number;
        break;
      default:
        break;
    }
  }

  bool Enter(Frame frame) {
    stack_.push_back(OpenFrame{frame, KeysOf(frame)});
    switch (frame) {
      case Frame::kTrack:
        StartTrack();
        break;
      case Frame::kPart:
        StartPart();
        break;
      case Frame::kAiVoice:
        ai_held_.clear();
        ai_component_.clear();
        ai_language_ = 0;
        break;
      case Frame::kNote:
        StartNote();
        break;
      case Frame::kController:
        controller_decision_ = Decision::kUndecided;
        controller_held_.clear();
        controller_points_begin_ = track_->points.size();
        break;
      default:
        break;
    }
    return true;
  }

  bool OnEnd() {
    const OpenFrame closed = stack_.back();
    stack_.pop_back();
    if (closed.frame == Frame::kSkip || EntryOf(closed.frame) != Frame::kSkip) return true;
    // Every required key must have come.
    const KeyList keys = closed.keys;
    for (std::size_t i = 0; i < keys.count; ++i) {
      if (!keys.rules[i].required || (closed.seen >> i & 1u) != 0) continue;
      const std::string reason = "missing \"" + std::string(keys.rules[i].name) + "\" in " +
                                 KeyPlace(closed.frame, static_cast<int>(i));
      // An "aiVoice" keeps its failure until its part shows whether it counts.
      if (closed.frame == Frame::kAiVoice) {
        if (ai_held_.empty()) ai_held_ = reason;
        break;
      }
      return Raise(reason);
    }
    return Finish(closed.frame);
  }

  // ---- the values of each frame

  enum { kTrackType = 0, kTrackName = 1 };
  enum { kPartPos, kPartDuration, kPartName, kPartVoice, kPartAiVoice };
  enum { kControllerName = 0 };

  // Stores a scalar of the type its key wants. A failed conversion has been raised;
  // the result is then whether the read goes on.
  bool Store(Frame frame, int key, const KeyRule& rule, const Value& value) {
    std::int32_t number = 0;
    if (!Checked(frame, key, rule, value, &number)) return reason_.empty();
    switch (frame) {
      case Frame::kTimeSigEvent:
        (key == 0 ? signature_bar_ : key == 1 ? signature_.numerator : signature_.denominator) = number;
        break;
      case Frame::kGlobal:
        global_tempo_ = number;
        break;
      case Frame::kTempoEvent:
        (key == 0 ? tempo_pos_ : tempo_value_) = number;
        break;
      case Frame::kVoice:
        if (key == 0) voice_component_.assign(value.text, value.length);
        if (key == 1) voice_name_ = scratch_;
        break;
      case Frame::kTrack:
        if (key == kTrackType) return DecideTrack(number);
        if (key == kTrackName) track_->name = out_.Text(scratch_);
        break;
      case Frame::kPart:
        if (key == kPartPos) part_->tick = number;
        if (key == kPartDuration) part_->play_time = number;
        break;
      case Frame::kPartVoice:
        if (key == 0) part_singer_.component.assign(value.text, value.length);
        if (key == 1) part_singer_.language = number;
        break;
      case Frame::kAiVoice:
        ai_component_.assign(value.text, value.length);
        break;
      case Frame::kLangId:
        ai_language_ = number;
        break;
      case Frame::kNote:
        StoreNote(key, number);
        break;
      case Frame::kExp: {
        std::int32_t* const fields[] = {&note_.accent, &note_.bend_depth, &note_.bend_length, &note_.decay,
                                        &note_.opening};
        *fields[key] = number;
        break;
      }
      case Frame::kVibrato:
        (key == 0 ? vibrato_type_ : vibrato_duration_) = number;
        break;
      case Frame::kController:
        return DecideController(std::string(value.text, value.length));
      case Frame::kEvent:
        (key == 0 ? event_pos_ : event_value_) = number;
        break;
      default:  // checked only: the title, a part's name, a note's isProtected
        break;
    }
    return true;
  }

  void StoreNote(int key, std::int32_t number) {
    switch (key) {
      case 0:
        note_.tick = number;
        break;
      case 1:
        note_.duration = number;
        break;
      case 2:
        note_.number = number;
        break;
      case 3:
        note_.velocity = number;
        break;
      case 4:
        note_.lyric = out_.Text(scratch_);
        break;
      case 5:
        note_.phonemes = out_.Text(scratch_);
        break;
      default:
        break;
    }
  }

  // Frames closing: what they read goes into the model.
  bool Finish(Frame frame) {
    switch (frame) {
      case Frame::kRoot:
        return FinishProject();
      case Frame::kTimeSigEvent:
        return FinishTimeSignature();
      case Frame::kTempoEvent:
        if (tempo_pos_ < 0) {
          return Raise("\"pos\" in " + PlaceOf(frame) + " is " + std::to_string(tempo_pos_) + ", below 0");
        }
        sequence_.tempos.push_back(Tempo{tempo_pos_, tempo_value_});
        has_start_tempo_ = has_start_tempo_ || tempo_pos_ == 0;
        return true;
      case Frame::kVoice:
        voice_names_.emplace(voice_component_, voice_name_);  // the first of a compID counts
        return true;
      case Frame::kTrack:
        return FinishTrack();
      case Frame::kPart:
        return FinishPart();
      case Frame::kPartVoice:
        part_has_voice_ = true;
        return true;
      case Frame::kAiVoice:
        part_has_ai_voice_ = true;
        part_ai_held_ = ai_held_;
        part_ai_singer_ = SingerKey{ai_component_, ai_language_};
        return true;
      case Frame::kNote:
        return FinishNote();
      case Frame::kController:
        return FinishController();
      case Frame::kEvent: {
        // Filled in place: a copy through the stack costs more than the rest of the event.
        if (track_->points.capacity() == 0) ReservePoints();
        ControlPoint& point = track_->points.emplace_back();
        point.tick = event_pos_;
        point.value = event_value_;
        return true;
      }
      default:
        return true;
    }
  }

  // Room for every point a track can have, taken at its first point: a list
  // grown point by point would touch twice the memory and copy it, and most
  // projects keep nearly all their points in one track. Room the system does
  // not give is no failure: the list then grows as it goes.
  void ReservePoints() {
    try {
      track_->points.reserve(point_bound_);
    } catch (const std::bad_alloc&) {
    }
  }

  bool FinishTimeSignature() {
    const std::string place = PlaceOf(Frame::kTimeSigEvent);
    if (signature_bar_ < 0)
      return Raise("\"bar\" in " + place + " is " + std::to_string(signature_bar_) + ", below 0");
    if (!TwinMeasure(signature_bar_, &signature_.measure)) {
      return Raise("\"bar\" in " + place + " is " + std::to_string(signature_bar_) + "; moved by " +
                   std::to_string(kTwinPreMeasures) + " pre-measures it is outside the signed 32-bit range");
    }
    if (signature_.numerator < 1 || signature_.numerator > 255) {
      return Raise("\"numer\" in " + place + " is " + std::to_string(signature_.numerator) +
                   ", outside 1..255");
    }
    if (signature_.denominator < 1) {
      return Raise("\"denom\" in " + place + " is " + std::to_string(signature_.denominator) + ", below 1");
    }
    if (signature_bar_ == 0) first_signature_number_ = time_signature_number_;
    sequence_.time_signatures.push_back(signature_);
    return true;
  }

  void StartTrack() {
    track_ = &out_.BeginTrack();
    track_singers_.clear();
    track_decision_ = Decision::kUndecided;
    track_held_.clear();
  }

  // Singing (0) and AI (2) tracks convert; audio and any other type is dropped.
  bool DecideTrack(std::int32_t type) {
    track_decision_ = type == 0 || type == 2 ? Decision::kRead : Decision::kDropped;
    if (track_decision_ == Decision::kRead && !track_held_.empty()) {
      return Raise(std::move(track_held_), stack_.size() - 1);
    }
    return true;
  }

  bool FinishTrack() {
    if (track_decision_ != Decision::kRead) {
      out_.DropTrack();
      return true;
    }
    // The voice table lists the pairs in order of first use by converted tracks.
    for (std::size_t i = 0; i < track_->parts.size(); ++i) {
      const Voice& voice =
          voice_table_.VoiceFor(track_singers_[i].component, track_singers_[i].language, sequence_);
      track_->parts[i].singer_bank = voice.bank;
      track_->parts[i].singer_program = voice.program;
    }
    // Room left over from ReservePoints goes back, unless the track used most of it.
    if (track_->points.capacity() > 2 * track_->points.size()) track_->points.shrink_to_fit();
    return true;
  }

  void StartPart() {
    part_ = &out_.BeginPart();
    part_has_voice_ = false;
    part_has_ai_voice_ = false;
    part_singer_ = SingerKey();
    part_ai_held_.clear();
  }

  bool FinishPart() {
    const std::string place = PlaceOf(Frame::kPart);
    if (!part_has_voice_) {
      if (!part_has_ai_voice_) return Raise(place + " has neither \"voice\" nor \"aiVoice\"");
      if (!part_ai_held_.empty()) return Raise(std::move(part_ai_held_));
      part_singer_ = part_ai_singer_;
    }
    out_.EndPart();
    track_singers_.push_back(std::move(part_singer_));
    return true;
  }

  void StartNote() {
    note_ = DefaultNoteStyle();
    vibrato_type_ = 0;
    vibrato_duration_ = 0;
  }

  bool FinishNote() {
    if (vibrato_type_ > 0) {
      Vibrato vibrato;
      vibrato.type = vibrato_type_;
      vibrato.has_length = true;
      vibrato.length_percent = VibratoPercent(vibrato_duration_, note_.duration);
      note_.vibrato = static_cast<std::int32_t>(track_->vibratos.size());
      track_->vibratos.push_back(vibrato);
    }
    out_.AddNote() = note_;
    return true;
  }

  bool DecideController(const std::string& name) {
    if (!ControllerCurve(name, &controller_written_, &controller_curve_)) {
      controller_decision_ = Decision::kDropped;  // skipped whole, whatever its events hold
      track_->points.resize(controller_points_begin_);
      return true;
    }
    controller_decision_ = Decision::kRead;
    if (!controller_held_.empty()) return Raise(std::move(controller_held_), stack_.size() - 1);
    return true;
  }

  bool FinishController() {
    if (controller_decision_ != Decision::kRead) return true;
    // A controller the VSQ file has no curve for leaves no points.
    if (!controller_written_) {
      track_->points.resize(controller_points_begin_);
      return true;
    }
    for (std::size_t i = controller_points_begin_; i < track_->points.size(); ++i) {
      ControlPoint& point = track_->points[i];
      point.curve = controller_curve_;
      // The character's -64..63 is the gender factor's 0..127.
      if (controller_curve_ == CurveId::kGEN) {
        if (point.value > kInt32Max - 64) {
          event_number_ = i - controller_points_begin_ + 1;
          return Raise("\"value\" in " + EventPlace() + " is " + std::to_string(point.value) +
                       "; plus 64 it is outside the signed 32-bit range");
        }
        point.value += 64;
      }
    }
    return true;
  }

  // The positions move by the pre-measures, known only now; the checks of the twin's master track follow.
  bool FinishProject() {
    const PreMeasureFault fault = AddPreMeasures(sequence_, global_tempo_);
    const auto moved = [&](std::int32_t tick) {
      return " is " + std::to_string(tick) + "; moved by the pre-measures' " + std::to_string(fault.length) +
             " ticks it is outside the signed 32-bit range";
    };
    switch (fault.kind) {
      case PreMeasureFault::kBarLength: {
        const TimeSignature& first = sequence_.time_signatures[fault.index];
        return Raise(PlaceLevel("time signature", fault.index + 1) + " of masterTrack, " +
                     std::to_string(first.numerator) + "/" + std::to_string(first.denominator) +
                     " at bar 0, has no whole-tick bar length");
      }
      case PreMeasureFault::kTempo:
        return Raise("\"pos\" in " + PlaceLevel("tempo", fault.index + 1) + " of masterTrack" +
                     moved(sequence_.tempos[fault.index].tick));
      case PreMeasureFault::kPart:
        return Raise("\"pos\" in " + PlaceText(Place{fault.index + 1, fault.part + 1, 0}, kProjectWords) +
                     moved(sequence_.tracks[fault.index].parts[fault.part].tick));
      case PreMeasureFault::kNone:
        break;
    }
    if (CheckTempos()) CheckSignatureTicks();

    for (std::size_t i = 0; i < sequence_.voices.size(); ++i) {
      const auto named = voice_names_.find(voice_components_[i]);
      if (named != voice_names_.end()) {
        sequence_.voices[i].name = AddText(sequence_, named->second);
      } else {
        std::u16string units;
        char32_t barred = 0;
        AppendSongText(voice_components_[i], &units, &barred);  // checked
        sequence_.voices[i].name = AddText(sequence_, units);
      }
    }
    sequence_.track_count = sequence_.tracks.size();
    return true;
  }

  // The twin's conversion refuses a tempo a MIDI file cannot hold. It would
  // count the first tempo it made from the global one; the reason names the
  // project's own place instead. The twin's conversion meets it after the track
  // count, so it is kept for the writer's stage there (master_reason_).
  bool CheckTempos() {
    const auto check = [&](std::int32_t value, const std::string& place) {
      if (value <= 0) {
        master_reason_ = "\"value\" in " + place + " is " + std::to_string(value) + ", which is no tempo";
      } else if (value < kSlowestTempo) {
        master_reason_ = "\"value\" in " + place + " is " + std::to_string(value) +
                         ", slower than a MIDI tempo can express";
      }
      return master_reason_.empty();
    };
    // The one made from the global tempo, when there is one, went first.
    const std::size_t made = has_start_tempo_ ? 0 : 1;
    if (made == 1 && !check(global_tempo_, "\"global\" of \"tempo\" of masterTrack")) return false;
    for (std::size_t i = made; i < sequence_.tempos.size(); ++i) {
      if (!check(sequence_.tempos[i].bpm, PlaceLevel("tempo", i + 1 - made) + " of masterTrack"))
        return false;
    }
    return true;
  }

  // The twin's conversion refuses a time signature whose tick comes out
  // before the start; checked here, so that the reason counts the project's signatures.
  bool CheckSignatureTicks() {
    const std::size_t added = first_signature_number_ == 0 ? 1 : 0;
    std::size_t index = 0;
    std::int32_t tick = 0;
    if (!FindSignatureBeforeStart(sequence_.time_signatures, &index, &tick)) return true;
    master_reason_ = PlaceLevel("time signature", index + 1 - added) + " of masterTrack falls at tick " +
                     std::to_string(tick) + ", before the start";
    return false;
  }

  SequenceBuilder out_;
  Sequence& sequence_;
  const std::size_t point_bound_;
  std::string reason_;
  std::string master_reason_;
  std::vector<OpenFrame> stack_;
  std::u16string scratch_;

  std::size_t time_signature_number_ = 0, tempo_number_ = 0, voice_number_ = 0, entry_number_ = 0;
  std::size_t part_number_ = 0, note_number_ = 0, controller_number_ = 0, event_number_ = 0;

  // The master track.
  TimeSignature signature_;
  std::int32_t signature_bar_ = 0;
  std::size_t first_signature_number_ = 0;  // of the one in force at bar 0; 0: none there
  std::int32_t tempo_pos_ = 0, tempo_value_ = 0;
  bool has_start_tempo_ = false;
  std::int32_t global_tempo_ = kTwinTempo;

  // The voices: names from the list, the table from the parts.
  std::string voice_component_;
  std::u16string voice_name_;
  std::map<std::string, std::u16string> voice_names_;
  VoiceTableBuilder voice_table_;
  const std::vector<std::string>& voice_components_ = voice_table_.singers();  // of each table entry

  // The open track, part, note and controller.
  Track* track_ = nullptr;                // the model's last, while open
  std::vector<SingerKey> track_singers_;  // of each part
  Decision track_decision_ = Decision::kUndecided;
  std::string track_held_;
  Part* part_ = nullptr;
  SingerKey part_singer_, part_ai_singer_;
  bool part_has_voice_ = false, part_has_ai_voice_ = false;
  std::string part_ai_held_;
  std::string ai_held_, ai_component_;
  std::int32_t ai_language_ = 0;
  Note note_;
  std::int32_t vibrato_type_ = 0, vibrato_duration_ = 0;
  Decision controller_decision_ = Decision::kUndecided;
  std::string controller_held_;
  std::size_t controller_points_begin_ = 0;
  bool controller_written_ = false;
  CurveId controller_curve_ = CurveId::kDYN;
  std::int32_t event_pos_ = 0, event_value_ = 0;
};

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
    ProjectBuilder builder(&sequence, json.size() / kSmallestPointText);
    switch (ReadJson(&json, &builder, &reason)) {
      case JsonRead::kRead:
        if (!builder.master_reason().empty()) {
          builder.out().Reach(Stage::kHeader);
          builder.out().Stop(builder.master_reason());
        } else if (builder.lacks_singer()) {
          // The twin's conversion would fail in its first track for an empty
          // voice table; the reason speaks of the project, and nothing before
          // that point can fail.
          builder.out().StopInTrack(0, kProjectWords.no_voice);
        }
        return sequence;
      case JsonRead::kNotJson:
        return Broken("sequence.json is not readable JSON: " + reason);
      case JsonRead::kStopped:
        break;
    }
    return Broken(builder.reason());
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
