// RapidJSON's reader with the checks it lacks: duplicate keys, depth, lone low surrogates, NUL bytes.
#include "vpr/json_events.h"

#include <rapidjson/stream.h>  // InsituStringStream
#include <rapidjson/reader.h>

#include <cstdint>  // std::int64_t, std::uint64_t
#include <cstdlib>  // std::malloc, std::realloc, std::free
#include <cstring>  // std::memchr, std::memcmp
#include <new>      // std::bad_alloc
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quorvane {
namespace {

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
constexpr unsigned kParseFlags =
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseInsituFlag;

// The keys of one open object; a set once it grows past a few. The text is
// read in place, so each key stays where the reader left it, decoded, until
// the read ends: the keys are views of it, never copies.
struct ObjectKeys {
  static constexpr std::size_t kListed = 16;
  std::vector<std::string_view> listed;
  std::unordered_set<std::string_view> indexed;

  void Clear() {
    listed.clear();
    // Clearing a set costs its buckets even when it is empty.
    if (!indexed.empty()) indexed.clear();
  }
  // False when the key was there already.
  bool Insert(const char* text, std::size_t length) {
    const std::string_view key(text, length);
    if (indexed.empty() && listed.size() < kListed) {
      for (const std::string_view seen : listed) {
        if (seen == key) return false;
      }
      listed.push_back(key);
      return true;
    }
    if (indexed.empty()) {
      indexed.insert(listed.begin(), listed.end());
      listed.clear();
    }
    return indexed.insert(key).second;
  }
};

// The reader decodes an escaped low surrogate without its high half into
// UTF-8 (ED B0..BF ..); raw input with one fails its encoding check.
bool HasLoneSurrogate(const char* text, std::size_t length) {
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (static_cast<unsigned char>(text[i]) == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
      return true;
    }
  }
  return false;
}

// Forwards the reader's events, checking what RFC 8259 and the project rules add.
class CheckedHandler {
 public:
  // base: the bytes before the stream (a BOM), so that offsets count from the entry's start.
  CheckedHandler(JsonEvents* events, rapidjson::InsituStringStream* stream, std::size_t base)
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
    objects_[open_objects_++].Clear();
    return Forward(events_->StartObject());
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (HasLoneSurrogate(text, length)) return Fail("half a surrogate pair");
    if (!objects_[open_objects_ - 1].Insert(text, length)) return Fail("a key given twice in one object");
    return Forward(events_->Key(text, length));
  }
  bool EndObject(rapidjson::SizeType) {
    --depth_;
    --open_objects_;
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

  JsonEvents* events_;
  rapidjson::InsituStringStream* stream_;
  std::size_t base_;
  std::size_t depth_ = 0;
  std::vector<ObjectKeys> objects_;  // reused from object to object
  std::size_t open_objects_ = 0;
  std::string failure_;
  bool stopped_ = false;
};

const char* ParseErrorText(rapidjson::ParseErrorCode code) {
  switch (code) {
    case rapidjson::kParseErrorDocumentEmpty:
      return "it holds no value";
    case rapidjson::kParseErrorDocumentRootNotSingular:
      return "more follows its value";
    case rapidjson::kParseErrorObjectMissName:
      return "an object member without a name";
    case rapidjson::kParseErrorObjectMissColon:
      return "a name without a colon after it";
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
      return "no comma or '}' after an object member";
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
      return "no comma or ']' after an array element";
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
      return "a \\u escape without four hex digits";
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
      return "half a surrogate pair";
    case rapidjson::kParseErrorStringEscapeInvalid:
      return "an unknown escape or a raw control character in a string";
    case rapidjson::kParseErrorStringMissQuotationMark:
      return "a string without its closing quote";
    case rapidjson::kParseErrorStringInvalidEncoding:
      return "text that is not UTF-8";
    case rapidjson::kParseErrorNumberTooBig:
      return "a number beyond the range of a double";
    case rapidjson::kParseErrorNumberMissFraction:
      return "a number without digits after its '.'";
    case rapidjson::kParseErrorNumberMissExponent:
      return "a number without digits in its exponent";
    default:
      return "a value that is not JSON";
  }
}

}  // namespace

JsonRead ReadJson(std::string* text, JsonEvents* events, std::string* reason) {
  std::string& bytes = *text;
  // The reader would take a NUL byte for the end of its input; no JSON text holds one.
  if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
    *reason = "a NUL byte at byte " + std::to_string(static_cast<const char*>(nul) - bytes.data());
    return JsonRead::kNotJson;
  }
  const std::size_t bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // Read in place: strings and numbers are handed over from the text itself, not copied first.
  rapidjson::InsituStringStream stream(&bytes[0] + bom);
  CheckedHandler handler(events, &stream, bom);
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator> reader;
  const rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, handler);
  if (!result.IsError()) return JsonRead::kRead;
  if (handler.stopped()) return JsonRead::kStopped;
  *reason = result.Code() == rapidjson::kParseErrorTermination
                ? handler.failure()
                : std::string(ParseErrorText(result.Code())) + " at byte " + std::to_string(bom + result.Offset());
  return JsonRead::kNotJson;
}

}  // namespace quorvane
