// sequence.json read as a stream of events: RFC 8259 JSON, each key once per object, numbers as their text.
#pragma once

#include <cstddef>  // std::size_t
#include <string>

namespace quorvane {

// The deepest nesting of arrays and objects read.
constexpr std::size_t kMaxJsonDepth = 256;

// What a JSON document holds, in document order. Each call returns false to
// stop the read (the receiver then knows why). Strings are UTF-8 without
// their quotes and escapes; a number is its text exactly as written.
class JsonEvents {
 public:
  virtual bool Null() = 0;
  virtual bool Boolean(bool value) = 0;
  virtual bool Number(const char* text, std::size_t length) = 0;
  virtual bool String(const char* text, std::size_t length) = 0;
  virtual bool StartObject() = 0;
  virtual bool Key(const char* text, std::size_t length) = 0;
  virtual bool EndObject() = 0;
  virtual bool StartArray() = 0;
  virtual bool EndArray() = 0;

 protected:
  ~JsonEvents() = default;
};

enum class JsonRead {
  kRead,     // the whole document went to the events
  kNotJson,  // *reason says what is wrong, with its byte offset
  kStopped,  // an event returned false
};

// Reads UTF-8 JSON (with or without a BOM) into events, in place: *text is
// overwritten as it is read. kNotJson when it is
// not RFC 8259 JSON, not UTF-8, holds half a surrogate pair, a key twice in
// one object or nesting deeper than kMaxJsonDepth. Throws std::bad_alloc
// when memory runs out.
JsonRead ReadJson(std::string* text, JsonEvents* events, std::string* reason);

}  // namespace quorvane
