// sequence.json read as a stream of events: RFC 8259 JSON, each key once per object, numbers as their text.
#pragma once

#include <rapidjson/reader.h>
#include <rapidjson/stream.h>  // InsituStringStream

#include <array>
#include <cstddef>  // std::size_t
#include <cstdint>  // std::int64_t, std::uint64_t
#include <cstdlib>  // std::malloc, std::realloc, std::free
#include <new>      // std::bad_alloc
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The deepest nesting of arrays and objects read.
constexpr std::size_t kMaxJsonDepth = 256;

// What a JSON document holds goes to an events object, in document order:
// a class with the methods
//   bool Null(); bool Boolean(bool value);
//   bool Number(const char* text, std::size_t length);
//   bool String(const char* text, std::size_t length);
//   bool StartObject(); bool Key(const char* text, std::size_t length); bool EndObject();
//   bool StartArray(); bool EndArray();
// Each returns false to stop the read (the receiver then knows why). Strings
// are UTF-8 without their quotes and escapes; a number is its text exactly as
// written. The calls are resolved at compile time, so that the reader's loop
// and the receiver's code are one.

enum class JsonRead {
  kRead,     // the whole document went to the events
  kNotJson,  // *reason says what is wrong, with its byte offset
  kStopped,  // an event returned false
};

// Reads UTF-8 JSON (with or without a BOM) into events, in place: *text is
// overwritten as it is read. kNotJson when it is not RFC 8259 JSON, not
// UTF-8, holds half a surrogate pair, a key twice in one object or nesting
// deeper than kMaxJsonDepth. Throws std::bad_alloc when memory runs out.
template <typename Events>
JsonRead ReadJson(std::string* text, Events* events, std::string* reason);

// Whether two short runs of bytes are the same: keys are a few bytes, too few
// for a library call to pay.
inline bool SameKey(const char* a, const char* b, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// ---- the reader's parts

namespace json_detail {

// RapidJSON's allocator, with failure as std::bad_alloc instead of a null pointer it would use.
struct ThrowingAllocator {
  [[maybe_unused]] static const bool kNeedFree = true;  // read by RapidJSON's stack
  void* Malloc(std::size_t size) {
    if (size == 0) return nullptr;
    void* block = std::malloc(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
  void* Realloc(void* block, std::size_t, std::size_t new_size) {
    if (new_size == 0) {
      std::free(block);
      return nullptr;
    }
    void* grown = std::realloc(block, new_size);
    if (grown == nullptr) throw std::bad_alloc();
    return grown;
  }
  static void Free(void* block) { std::free(block); }
};

// Numbers come as their text; the encoding is checked as the strings are read.
constexpr unsigned kParseFlags = rapidjson::kParseNumbersAsStringsFlag |
                                 rapidjson::kParseValidateEncodingFlag | rapidjson::kParseInsituFlag;

// The keys of one open object: a list while they are few, an ordered set past
// it. An ordered set, because a hash the document's author can predict lets
// the author make every key collide; its look-up costs the log of the count
// whatever the keys are. It holds the keys of one object only, and clearing
// it costs what that object put in. The text is read in place, so each key
// stays where the reader left it, decoded, until the read ends: the keys are
// views of it, never copies.
struct ObjectKeys {
  static constexpr std::size_t kListed = 16;
  std::array<std::string_view, kListed> listed;
  std::size_t listed_count = 0;
  std::set<std::string_view> ordered;

  void Clear() {
    listed_count = 0;
    ordered.clear();
  }
  // False when the key was there already.
  bool Insert(const char* text, std::size_t length) {
    if (listed_count < kListed) {
      for (std::size_t i = 0; i < listed_count; ++i) {
        if (listed[i].size() == length && SameKey(listed[i].data(), text, length)) return false;
      }
      listed[listed_count++] = std::string_view(text, length);
      return true;
    }
    return InsertOrdered(std::string_view(text, length));
  }
  bool InsertOrdered(std::string_view key);
};

// The reader decodes an escaped low surrogate without its high half into
// UTF-8 (ED B0..BF ..); raw input with one fails its encoding check.
inline bool HasLoneSurrogate(const char* text, std::size_t length) {
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (static_cast<unsigned char>(text[i]) == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
      return true;
    }
  }
  return false;
}

// Forwards the reader's events, checking what RFC 8259 and the project rules add.
template <typename Events>
class CheckedHandler {
 public:
  // base: the bytes before the stream (a BOM), so that offsets count from the entry's start.
  CheckedHandler(Events* events, rapidjson::InsituStringStream* stream, std::size_t base)
      : events_(events), stream_(stream), base_(base) {}

  const std::string& failure() const { return failure_; }
  bool stopped() const { return stopped_; }

  bool Null() { return Forward(events_->Null()); }
  bool Bool(bool value) { return Forward(events_->Boolean(value)); }
  // With the flags in use the reader gives every number as RawNumber.
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(std::int64_t) { return false; }
  bool Uint64(std::uint64_t) { return false; }
  bool Double(double) { return false; }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    return Forward(events_->Number(text, length));
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (HasLoneSurrogate(text, length)) return Fail("half a surrogate pair");
    return Forward(events_->String(text, length));
  }
  bool StartObject() {
    if (!Enter()) return false;
    if (open_objects_ == objects_.size()) objects_.emplace_back();
    ++open_objects_;  // its keys were cleared when the last object at this depth ended
    return Forward(events_->StartObject());
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (HasLoneSurrogate(text, length)) return Fail("half a surrogate pair");
    if (!objects_[open_objects_ - 1].Insert(text, length)) return Fail("a key given twice in one object");
    return Forward(events_->Key(text, length));
  }
  bool EndObject(rapidjson::SizeType) {
    --depth_;
    objects_[--open_objects_].Clear();
    return Forward(events_->EndObject());
  }
  bool StartArray() { return Enter() && Forward(events_->StartArray()); }
  bool EndArray(rapidjson::SizeType) {
    --depth_;
    return Forward(events_->EndArray());
  }

 private:
  bool Enter() {
    if (++depth_ > kMaxJsonDepth) return Fail("nesting deeper than " + std::to_string(kMaxJsonDepth));
    return true;
  }
  bool Fail(const std::string& what) {
    failure_ = what + " at byte " + std::to_string(base_ + stream_->Tell());
    return false;
  }
  bool Forward(bool go_on) {
    stopped_ = !go_on;
    return go_on;
  }

  Events* events_;
  rapidjson::InsituStringStream* stream_;
  std::size_t base_;
  std::size_t depth_ = 0;
  std::vector<ObjectKeys> objects_;  // by depth, reused from object to object
  std::size_t open_objects_ = 0;
  std::string failure_;
  bool stopped_ = false;
};

// A failure before any event (a NUL byte), else false; *bom is the BOM's length.
bool RefusedBeforeReading(const std::string& bytes, std::size_t* bom, std::string* reason);

// The reason for a parse error of RapidJSON's own at offset.
std::string ParseErrorReason(rapidjson::ParseErrorCode code, std::size_t offset);

}  // namespace json_detail

template <typename Events>
JsonRead ReadJson(std::string* text, Events* events, std::string* reason) {
  using namespace json_detail;
  std::size_t bom = 0;
  if (RefusedBeforeReading(*text, &bom, reason)) return JsonRead::kNotJson;
  // Read in place: strings and numbers are handed over from the text itself, not copied first.
  rapidjson::InsituStringStream stream(&(*text)[0] + bom);
  CheckedHandler<Events> handler(events, &stream, bom);
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator> reader;
  const rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, handler);
  if (!result.IsError()) return JsonRead::kRead;
  if (handler.stopped()) return JsonRead::kStopped;
  *reason = result.Code() == rapidjson::kParseErrorTermination
                ? handler.failure()
                : ParseErrorReason(result.Code(), bom + result.Offset());
  return JsonRead::kNotJson;
}

}  // namespace quorvane
