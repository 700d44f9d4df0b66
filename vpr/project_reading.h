// What the .vpr reader's functions share: where a value is, the read's state, and reading a key's value by
// its kind with the reason when it is not what the key wants (vpr_reader.cpp tells how they read a project).
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t
#include <cstdio>   // std::snprintf
#include <map>
#include <string>
#include <string_view>

#include "sequence/place.h"
#include "sequence/pre_measures.h"  // kTwinTempo
#include "sequence/sequence.h"
#include "sequence/sequence_builder.h"
#include "sequence/voice_table.h"
#include "text/unicode.h"
#include "vpr/json_cursor.h"
#include "vpr/json_integer.h"
#include "vpr/json_keys.h"

namespace quorvane::vpr_project {

extern const SourceWords kProjectWords;

// Where a value is in the project, a chain of levels on the stack, innermost
// first; put into words only when a reason needs them: "note 3 of part 1 of
// track 2", "\"exp\" of note 3 of ...", "entry 4 of \"tracks\"".
struct Where {
  const char* name;
  std::size_t number = 0;  // from 1; 0: the name alone
  const Where* outer = nullptr;

  std::string Text() const {
    std::string text = number == 0 ? std::string(name) : PlaceLevel(name, number);
    return outer == nullptr ? text : text + " of " + outer->Text();
  }
};

// The singer a part names, entered in the voice table once its track is known to convert.
struct SingerKey {
  std::string component;
  std::int32_t language = 0;
};

// What the whole read shares.
struct Reading {
  Reading(Sequence* sequence, std::size_t bound) : out(sequence, &kProjectWords), point_bound(bound) {}

  SequenceBuilder out;
  const std::size_t point_bound;  // about the most control points the document can hold
  std::int32_t global_tempo = kTwinTempo;
  std::map<std::string, std::u16string> voice_names;  // from "voices", the first of a compID
  VoiceTableBuilder voice_table;                      // from the parts that sing
  std::u16string text;                                // the last string read, as song text
};

// Reads an entry of "tracks" (project_tracks.cpp).
bool ReadTrack(JsonCursor& json, Reading& r, const Where& entry, std::string* failure);

// ---- values of keys: each read whole, or opened when it is an object or array

inline bool Misfit(const JsonKeyName& key, const Where& at, const JsonValue& value, const char* wanted,
                   std::string* failure) {
  *failure =
      "\"" + std::string(key.name) + "\" in " + at.Text() + " is " + DescribeJson(value) + ", not " + wanted;
  return false;
}

inline bool Integer(JsonCursor& json, const JsonKeyName& key, const Where& at, std::int32_t* integer,
                    std::string* failure) {
  JsonValue value;
  if (!json.Read(&value)) return false;
  if (value.type != JsonValue::kNumber) return Misfit(key, at, value, "an integer", failure);
  switch (ReadJsonInteger(value.text, value.length, integer)) {
    case IntegerVerdict::kInteger:
      return true;
    case IntegerVerdict::kFraction:
      *failure = "\"" + std::string(key.name) + "\" in " + at.Text() + " is " + DescribeJson(value) +
                 ", not a whole number";
      return false;
    case IntegerVerdict::kOutOfRange:
      break;
  }
  *failure = "\"" + std::string(key.name) + "\" in " + at.Text() + " is " + DescribeJson(value) +
             ", outside the signed 32-bit range";
  return false;
}

// A string by the rule for song text, into r.text; *utf8 (when given) as the document has it.
inline bool Text(JsonCursor& json, Reading& r, const JsonKeyName& key, const Where& at,
                 std::string_view* utf8, std::string* failure) {
  JsonValue value;
  if (!json.Read(&value)) return false;
  if (value.type != JsonValue::kString) return Misfit(key, at, value, "a string", failure);
  r.text.clear();
  char32_t barred = 0;
  if (!AppendSongText(value.view(), &r.text, &barred)) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(barred));
    *failure = "\"" + std::string(key.name) + "\" in " + at.Text() + " holds " + code +
               ", a character the text of a song cannot hold";
    return false;
  }
  if (utf8 != nullptr) *utf8 = value.view();
  return true;
}

inline bool Boolean(JsonCursor& json, const JsonKeyName& key, const Where& at, std::string* failure) {
  JsonValue value;
  if (!json.Read(&value)) return false;
  return value.type == JsonValue::kBoolean || Misfit(key, at, value, "a boolean", failure);
}

inline bool Object(JsonCursor& json, const JsonKeyName& key, const Where& at, std::string* failure) {
  JsonValue value;
  if (!json.Read(&value)) return false;
  return value.type == JsonValue::kObject || Misfit(key, at, value, "an object", failure);
}

inline bool Array(JsonCursor& json, const JsonKeyName& key, const Where& at, std::string* failure) {
  JsonValue value;
  if (!json.Read(&value)) return false;
  return value.type == JsonValue::kArray || Misfit(key, at, value, "an array", failure);
}

// An entry of an array that must be an object, opened.
inline bool Entry(JsonCursor& json, const Where& at, std::string* failure) {
  JsonValue value;
  if (!json.Read(&value)) return false;
  if (value.type == JsonValue::kObject) return true;
  *failure = at.Text() + " is " + DescribeJson(value) + ", not an object";
  return false;
}

// The keys of the open object: read(key) reads the value of each of the
// kind's keys, every other is skipped; then every required key must have
// come (a missing one is named in `at`).
template <std::size_t N, typename ReadKey>
bool ReadKeys(JsonCursor& json, JsonKeys<N>& keys, const Where& at, std::string* failure, ReadKey read) {
  std::string_view name;
  while (json.NextKey(&name)) {
    const int key = keys.Find(name);
    if (!(key < 0 ? json.Skip() : read(key))) return false;
  }
  if (json.failed()) return false;
  if (const JsonKeyName* missing = keys.Missing()) {
    *failure = "missing \"" + std::string(missing->name) + "\" in " + at.Text();
    return false;
  }
  return true;
}

// The entries of the open array, each read(number) from 1.
template <typename ReadEntry>
bool ReadEntries(JsonCursor& json, ReadEntry read) {
  for (std::size_t number = 1; json.NextEntry(); ++number) {
    if (!read(number)) return false;
  }
  return !json.failed();
}

}  // namespace quorvane::vpr_project
