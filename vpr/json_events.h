// sequence.json as a stream of events, read through the cursor (json_cursor.h): for the tests and the
// fuzzer, which hold the cursor's reading against another reader's, event by event.
#pragma once

#include <cstddef>  // std::size_t
#include <string>
#include <string_view>

#include "vpr/json_cursor.h"

namespace quorvane {

// What a JSON document holds goes to an events object, in document order:
// a class with the methods
//   bool Null(); bool Boolean(bool value);
//   bool Number(const char* text, std::size_t length);
//   bool String(const char* text, std::size_t length);
//   bool StartObject(); bool Key(const char* text, std::size_t length); bool EndObject();
//   bool StartArray(); bool EndArray();
// Each returns false to stop the read (the receiver then knows why). Each
// comes as soon as the cursor has read what it reports, so that a stop and
// a failure of the text meet in the order the document has them. Strings
// and numbers are as JsonValue has them.

enum class JsonRead {
  kRead,     // the whole document went to the events
  kNotJson,  // *reason says what is wrong, with its byte offset
  kStopped,  // an event returned false
};

// Reads UTF-8 JSON (with or without a BOM) into events, in place: *text is
// overwritten as it is read. kNotJson for any failure the cursor finds.
// Throws std::bad_alloc when memory runs out.
template <typename Events>
JsonRead ReadJson(std::string* text, Events* events, std::string* reason);

namespace json_detail {

template <typename Events>
bool WalkValue(JsonCursor& json, Events& events, bool* stopped) {
  const auto go = [stopped](bool go_on) {
    *stopped = !go_on;
    return go_on;
  };
  JsonValue value;
  if (!json.Read(&value)) return false;
  switch (value.type) {
    case JsonValue::kNull:
      return go(events.Null());
    case JsonValue::kBoolean:
      return go(events.Boolean(value.boolean));
    case JsonValue::kNumber:
      return go(events.Number(value.text, value.length));
    case JsonValue::kString:
      return go(events.String(value.text, value.length));
    case JsonValue::kObject: {
      if (!go(events.StartObject())) return false;
      std::string_view key;
      while (json.NextKey(&key)) {
        if (!go(events.Key(key.data(), key.size())) || !WalkValue(json, events, stopped)) return false;
      }
      return !json.failed() && go(events.EndObject());
    }
    case JsonValue::kArray:
      if (!go(events.StartArray())) return false;
      while (json.NextEntry()) {
        if (!WalkValue(json, events, stopped)) return false;
      }
      return !json.failed() && go(events.EndArray());
  }
  return false;
}

}  // namespace json_detail

template <typename Events>
JsonRead ReadJson(std::string* text, Events* events, std::string* reason) {
  JsonCursor json(text);
  bool stopped = false;
  if (json.Begin() && json_detail::WalkValue(json, *events, &stopped) && json.End()) return JsonRead::kRead;
  if (stopped) return JsonRead::kStopped;
  *reason = json.reason();
  return JsonRead::kNotJson;
}

}  // namespace quorvane
