// A JSON document's objects read by kind from its events: one row per kind names its keys and what reading
// one does.
//
// The events (json_events.h) come in document order, so the reader cannot
// keep its place on the call stack; each open object is a frame that points
// at its kind's row instead. The frames do what every kind needs: find the
// key, check the value's kind and rule (json_integer.h, the song-text rule),
// report a missing key, count the entries of arrays, skip what is never
// looked at, and route each failure: to the nearest open object that waits
// to learn whether it counts (a track for its "type"), which keeps its first
// failure, else to the end of the read. A row's functions say the rest.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t, std::uint8_t, std::uint32_t
#include <string>
#include <string_view>
#include <vector>

#include "text/unicode.h"     // AppendSongText
#include "vpr/json_events.h"  // SameKey
#include "vpr/json_integer.h"

namespace quorvane {

enum class JsonKind : std::uint8_t { kInteger, kString, kBoolean, kObject, kArray };

// What a key's rule adds to its kind.
enum JsonKeyFlags : std::uint8_t {
  kOptional = 0,
  kRequired = 1,   // its absence is a failure of the object
  kDecides = 2,    // its value decides whether the object counts: until then the object keeps its
                   // failures; the key's own failures belong to the object around it
  kTentative = 4,  // an object whose failures count only if its object, at its end, takes the value:
                   // they wait there until then (Held)
  kFirstOnly = 8,  // an array of which only the first entry is read
};

// A scalar as its key wants it, checked by its rule.
struct JsonValue {
  std::int32_t integer = 0;              // kInteger
  bool boolean = false;                  // kBoolean
  std::string_view utf8;                 // kString, as the document has it
  const std::u16string* text = nullptr;  // kString, as song text
};

template <typename Context>
struct JsonRow;

// One key of a kind. id is the kind's own enumerator for it, and the list
// holds them in that order (KeysInOrder checks it at compile time), so that
// what a row's functions do by key never hangs on a row's position.
template <typename Context>
struct JsonKey {
  template <std::size_t N>
  constexpr JsonKey(int key_id, const char (&key)[N], JsonKind key_kind, std::uint8_t key_flags = kOptional,
                    const JsonRow<Context>* key_child = nullptr)
      : id(key_id), name(key), length(N - 1), kind(key_kind), flags(key_flags), child(key_child) {}

  int id;
  const char* name;
  std::size_t length;
  JsonKind kind;
  std::uint8_t flags;
  // An object's row, or the row of an array's entries; null: never looked into.
  const JsonRow<Context>* child;
};

// The keys of a kind, with what the frames ask of them at every object.
template <typename Context>
struct JsonKeyList {
  const JsonKey<Context>* keys;
  std::size_t count;
  std::uint32_t required;  // a bit per key id
  bool waits;              // whether a key decides if the object counts
};

// Whether the keys are listed by their ids, and few enough for the frames'
// bits: a kind's list is checked with it in a static_assert.
template <typename Context, std::size_t N>
constexpr bool KeysInOrder(const JsonKey<Context> (&keys)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (keys[i].id != static_cast<int>(i)) return false;
  }
  return N <= 32;
}

// A kind's list, as its row holds it.
template <typename Context, std::size_t N>
constexpr JsonKeyList<Context> JsonKeys(const JsonKey<Context> (&keys)[N]) {
  JsonKeyList<Context> list{keys, N, 0, false};
  for (std::size_t i = 0; i < N; ++i) {
    if ((keys[i].flags & kRequired) != 0) list.required |= std::uint32_t{1} << i;
    if ((keys[i].flags & kDecides) != 0) list.waits = true;
  }
  return list;
}

// One kind of object. Its functions work on the object open at the top
// (JsonRowReader's "open object"); null where there is nothing to do.
template <typename Context>
struct JsonRow {
  JsonKeyList<Context> keys;
  // The object in reasons: "note 3 of part 1 of track 2".
  std::string (*place)(const Context&);
  // The entry of its array, for an entry that is not an object and for the
  // deciding key, where the object is not yet known to be what place names
  // ("entry 4 of \"tracks\""); null: place.
  std::string (*entry_place)(const Context&);
  // On opening; false: the object is not read at all.
  bool (*start)(Context&);
  // A scalar of a key, checked; false ends the read.
  bool (*store)(Context&, int key, const JsonValue& value);
  // On closing, every required key present; false ends the read.
  bool (*finish)(Context&);
};

namespace json_detail {

// An event's value as the frames see it.
struct EventValue {
  enum Type : std::uint8_t { kNull, kBoolean, kNumber, kString, kObject, kArray } type;
  const char* text = nullptr;  // numbers and strings
  std::size_t length = 0;
  bool boolean = false;
};

inline bool Matches(JsonKind kind, const EventValue& value) {
  // By JsonKind, in its order: a look-up, since a jump per value mispredicts.
  static constexpr EventValue::Type kTypes[] = {EventValue::kNumber, EventValue::kString,
                                                EventValue::kBoolean, EventValue::kObject,
                                                EventValue::kArray};
  static_assert(static_cast<int>(JsonKind::kArray) == 4, "one type per kind");
  return value.type == kTypes[static_cast<std::size_t>(kind)];
}

const char* KindName(JsonKind kind);

// A value as a reason shows it: a number by its text (cut when long), else its kind.
std::string Describe(const EventValue& value);

// What is wrong with a number that is no integer, or a string with a barred
// character: the end of its reason (" is 64.5, not a whole number").
std::string IntegerFailure(const EventValue& value, IntegerVerdict verdict);
std::string BarredFailure(char32_t barred);

// Checks a scalar of the key's kind by its rule into *checked (a string's
// song text into *scratch); else the end of the reason in *why.
inline bool CheckScalar(JsonKind kind, const EventValue& value, std::u16string* scratch, JsonValue* checked,
                        std::string* why) {
  switch (kind) {
    case JsonKind::kInteger: {
      const IntegerVerdict verdict = ReadJsonInteger(value.text, value.length, &checked->integer);
      if (verdict == IntegerVerdict::kInteger) return true;
      *why = IntegerFailure(value, verdict);
      return false;
    }
    case JsonKind::kString: {
      scratch->clear();
      char32_t barred = 0;
      checked->utf8 = std::string_view(value.text, value.length);
      checked->text = scratch;
      if (AppendSongText(checked->utf8, scratch, &barred)) return true;
      *why = BarredFailure(barred);
      return false;
    }
    case JsonKind::kBoolean:
      checked->boolean = value.boolean;
      return true;
    default:
      return true;
  }
}

}  // namespace json_detail

// Reads a document's objects by their rows into a Context (whose row
// functions see this reader as context.json): the events of ReadJson.
template <typename Context>
class JsonRowReader {
 public:
  using Row = JsonRow<Context>;
  using Rule = JsonKey<Context>;
  using Value = json_detail::EventValue;

  // root: the row of the top-level object; document: what the document is
  // called where it is no object ("sequence.json").
  JsonRowReader(Context* context, const Row* root, const char* document)
      : context_(*context), root_(root), document_(document) {}

  // Why the read ended, when an event returned false.
  const std::string& reason() const { return reason_; }

  // ---- for the rows' functions: the object open at the top

  // A failure of the open object: kept by the nearest open object that waits
  // (the open one included), which then reads nothing more inside it until it
  // is decided; else the end of the read (false).
  bool Raise(std::string reason) { return RaiseFrom(depth_, std::move(reason)); }
  // The open object's deciding key came: whether it counts. A failure it
  // kept is raised now when it does and forgotten when it does not; the
  // rest of an object that does not count is never looked at.
  bool Decide(bool counts);
  // Whether the open object counts: decided so, or of a kind that never waits.
  bool Counts() const { return Top().decision == Decision::kRead; }
  // Whether the open object had the key (of any kind, read or not).
  bool Has(int key) const { return (Top().seen >> key & 1u) != 0; }
  // The failure of the open object's tentative value, if it had one (empty if not).
  const std::string& Held() const { return Top().held; }
  // The number, from 1, of the innermost open entry of row's kind.
  std::size_t EntryNumber(const Row& row) const;

  // ---- the events

  bool Null() { return OnValue(Value{Value::kNull}); }
  bool Boolean(bool value) {
    Value v{Value::kBoolean};
    v.boolean = value;
    return OnValue(v);
  }
  bool Number(const char* text, std::size_t length) { return OnScalar(Value::kNumber, text, length); }
  bool String(const char* text, std::size_t length) { return OnScalar(Value::kString, text, length); }
  bool StartObject() { return OnValue(Value{Value::kObject}); }
  bool StartArray() { return OnValue(Value{Value::kArray}); }
  bool Key(const char* text, std::size_t length);
  bool EndObject() { return OnEnd(); }
  bool EndArray() { return OnEnd(); }

 private:
  enum class Decision : std::uint8_t { kUndecided, kRead, kDropped };

  struct Frame {
    const Row* row = nullptr;  // an object of the row, or an array of its entries; null: skipped
    bool array = false;
    bool first_only = false;  // arrays: only the first entry is read
    bool tentative = false;   // objects: its failures go to the object around it at its end
    Decision decision = Decision::kRead;
    std::uint8_t key = kNoKey;  // the id of the key whose value comes next
    std::uint8_t after = 0;     // the id after the key found last
    std::uint32_t seen = 0;     // a bit per key id
    std::size_t entries = 0;    // arrays: entries so far
    std::string held;           // the first failure kept, see Raise and kTentative
  };
  static constexpr std::uint8_t kNoKey = 0xFF;

  Frame& Top() { return frames_[depth_ - 1]; }
  const Frame& Top() const { return frames_[depth_ - 1]; }

  // Opens a frame; the frames are reused, so that their text keeps its room.
  Frame& Push(const Row* row, bool array) {
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& frame = frames_[depth_++];
    frame.row = row;
    frame.array = array;
    frame.first_only = false;
    frame.tentative = false;
    frame.decision = row != nullptr && !array && row->keys.waits ? Decision::kUndecided : Decision::kRead;
    frame.key = kNoKey;
    frame.after = 0;
    frame.seen = 0;
    frame.entries = 0;
    if (!frame.held.empty()) frame.held.clear();
    return frame;
  }
  bool PushSkipped() {
    Push(nullptr, false);
    return true;
  }
  // An object of the row, started.
  bool PushObject(const Row* row, bool tentative) {
    Frame& frame = Push(row, false);
    if (tentative) {
      frame.tentative = true;
      frame.decision = Decision::kUndecided;
    }
    if (row != nullptr && row->start != nullptr && !row->start(context_)) Skip(frame);
    return true;
  }
  static void Skip(Frame& frame) {
    frame.row = nullptr;
    frame.array = false;
    frame.decision = Decision::kRead;
    if (!frame.held.empty()) frame.held.clear();
  }

  // Raises from the frames below depth `from`.
  bool RaiseFrom(std::size_t from, std::string reason);
  // A key's failure: a deciding key's belongs to the object around its object.
  bool RaiseFor(const Rule& key, std::string reason) {
    return RaiseFrom((key.flags & kDecides) != 0 ? depth_ - 1 : depth_, std::move(reason));
  }
  std::string KeyPlace(const Row& row, const Rule& key) const {
    if ((key.flags & kDecides) != 0 && row.entry_place != nullptr) return row.entry_place(context_);
    return row.place(context_);
  }

  bool OnScalar(typename Value::Type type, const char* text, std::size_t length) {
    Value v{type};
    v.text = text;
    v.length = length;
    return OnValue(v);
  }
  bool OnValue(const Value& value);
  bool OnEntry(Frame& array, const Value& value);
  bool Store(const Row& row, const Rule& key, const Value& value);
  bool OnEnd();

  Context& context_;
  const Row* root_;
  const char* document_;
  std::vector<Frame> frames_;
  std::size_t depth_ = 0;
  std::u16string scratch_;  // the last string read, as song text
  std::string reason_;
};

// ---- the frames' work

template <typename Context>
bool JsonRowReader<Context>::RaiseFrom(std::size_t from, std::string reason) {
  for (std::size_t depth = from; depth-- > 0;) {
    Frame& frame = frames_[depth];
    if (frame.decision != Decision::kUndecided) continue;
    if (frame.held.empty()) frame.held = std::move(reason);
    for (std::size_t above = depth + 1; above < depth_; ++above) Skip(frames_[above]);
    return true;
  }
  reason_ = std::move(reason);
  return false;
}

template <typename Context>
bool JsonRowReader<Context>::Decide(bool counts) {
  Frame& frame = Top();
  frame.decision = counts ? Decision::kRead : Decision::kDropped;
  if (frame.held.empty()) return true;
  std::string held = std::move(frame.held);
  frame.held.clear();
  return !counts || RaiseFrom(depth_ - 1, std::move(held));
}

template <typename Context>
std::size_t JsonRowReader<Context>::EntryNumber(const Row& row) const {
  for (std::size_t depth = depth_; depth-- > 0;) {
    if (frames_[depth].array && frames_[depth].row == &row) return frames_[depth].entries;
  }
  return 0;
}

template <typename Context>
bool JsonRowReader<Context>::Key(const char* text, std::size_t length) {
  Frame& top = Top();
  top.key = kNoKey;
  if (top.row == nullptr) return true;
  const JsonKeyList<Context>& keys = top.row->keys;
  // The search starts after the key found last: the objects of one array
  // mostly list their keys in one order, so the first guess is mostly right.
  for (std::size_t tried = 0; tried < keys.count; ++tried) {
    std::size_t i = top.after + tried;
    if (i >= keys.count) i -= keys.count;
    const Rule& key = keys.keys[i];
    if (key.length == length && SameKey(key.name, text, length)) {
      top.key = static_cast<std::uint8_t>(i);
      top.after = static_cast<std::uint8_t>(i + 1);
      return true;
    }
  }
  return true;
}

template <typename Context>
bool JsonRowReader<Context>::OnValue(const Value& value) {
  const bool container = value.type == Value::kObject || value.type == Value::kArray;
  if (depth_ == 0) {
    if (value.type != Value::kObject) {
      reason_ = std::string(document_) + " holds " + json_detail::Describe(value) + ", not an object";
      return false;
    }
    return PushObject(root_, false);
  }
  Frame& top = Top();
  if (top.row == nullptr) return container ? PushSkipped() : true;
  if (top.array) return OnEntry(top, value);
  // A key never looked at, or one of an object that does not count.
  if (top.key == kNoKey || top.decision == Decision::kDropped) return container ? PushSkipped() : true;
  const Row& row = *top.row;
  const Rule& key = row.keys.keys[top.key];
  top.seen |= std::uint32_t{1} << top.key;
  if (!json_detail::Matches(key.kind, value)) {
    std::string reason = "\"" + std::string(key.name) + "\" in " + KeyPlace(row, key) + " is " +
                         json_detail::Describe(value) + ", not " + json_detail::KindName(key.kind);
    if ((key.flags & kTentative) != 0) {
      if (top.held.empty()) top.held = std::move(reason);
    } else if (!RaiseFor(key, std::move(reason))) {
      return false;
    }
    return container ? PushSkipped() : true;
  }
  if (value.type == Value::kObject) return PushObject(key.child, (key.flags & kTentative) != 0);
  if (value.type == Value::kArray) {
    Push(key.child, key.child != nullptr).first_only = (key.flags & kFirstOnly) != 0;
    return true;
  }
  return Store(row, key, value);
}

template <typename Context>
bool JsonRowReader<Context>::OnEntry(Frame& array, const Value& value) {
  const bool container = value.type == Value::kObject || value.type == Value::kArray;
  ++array.entries;
  if (array.first_only && array.entries > 1) return container ? PushSkipped() : true;
  const Row* row = array.row;
  if (value.type != Value::kObject) {
    const std::string place = row->entry_place != nullptr ? row->entry_place(context_) : row->place(context_);
    if (!Raise(place + " is " + json_detail::Describe(value) + ", not an object")) return false;
    return container ? PushSkipped() : true;
  }
  return PushObject(row, false);
}

template <typename Context>
bool JsonRowReader<Context>::Store(const Row& row, const Rule& key, const Value& value) {
  JsonValue checked;
  std::string why;
  if (!json_detail::CheckScalar(key.kind, value, &scratch_, &checked, &why)) {
    return RaiseFor(key, "\"" + std::string(key.name) + "\" in " + KeyPlace(row, key) + why);
  }
  return row.store == nullptr || row.store(context_, key.id, checked);
}

template <typename Context>
bool JsonRowReader<Context>::OnEnd() {
  Frame& top = Top();
  if (top.row != nullptr && !top.array) {
    const Row& row = *top.row;
    const std::uint32_t missing = row.keys.required & ~top.seen;
    if (missing != 0) {
      std::size_t first = 0;
      while ((missing >> first & 1u) == 0) ++first;
      const Rule& key = row.keys.keys[first];
      if (!RaiseFor(key, "missing \"" + std::string(key.name) + "\" in " + KeyPlace(row, key))) return false;
    }
    // A failure kept below the object ends what is read of it.
    if (top.row != nullptr) {
      if (row.finish != nullptr && !row.finish(context_)) return false;
      if (top.tentative && top.row != nullptr && !top.held.empty()) {
        Frame& around = frames_[depth_ - 2];
        if (around.held.empty()) around.held = std::move(top.held);
      }
    }
  }
  --depth_;
  return true;
}

}  // namespace quorvane
