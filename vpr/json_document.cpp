// RapidJSON's reader with the checks it lacks: duplicate keys, depth, lone low surrogates, NUL bytes.
#include "vpr/json_document.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstdlib>  // std::malloc, std::realloc, std::free
#include <cstring>  // std::memchr, std::memcmp
#include <new>      // std::bad_alloc
#include <unordered_set>
#include <vector>

namespace quorvane {

void* ThrowingAllocator::Malloc(std::size_t size) {
  if (size == 0) return nullptr;
  void* block = std::malloc(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* ThrowingAllocator::Realloc(void* block, std::size_t, std::size_t new_size) {
  if (new_size == 0) {
    std::free(block);
    return nullptr;
  }
  void* grown = std::realloc(block, new_size);
  if (grown == nullptr) throw std::bad_alloc();
  return grown;
}

void ThrowingAllocator::Free(void* block) { std::free(block); }

namespace {

// Numbers are stored as strings that start with a byte no UTF-8 text holds.
constexpr char kNumberMark = '\xFF';

constexpr unsigned kParseFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag;

// The keys of one open object; a set once it grows past a few.
struct ObjectKeys {
  static constexpr std::size_t kListed = 16;
  std::vector<std::string> listed;
  std::unordered_set<std::string> indexed;

  void Clear() {
    listed.clear();
    indexed.clear();
  }
  // False when the key was there already.
  bool Insert(const char* key, std::size_t length) {
    if (indexed.empty() && listed.size() < kListed) {
      for (const std::string& seen : listed) {
        if (seen.size() == length && std::memcmp(seen.data(), key, length) == 0) return false;
      }
      listed.emplace_back(key, length);
      return true;
    }
    if (indexed.empty()) {
      indexed.insert(listed.begin(), listed.end());
      listed.clear();
    }
    return indexed.emplace(key, length).second;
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

// Forwards the reader's events to the document, checking what RFC 8259 and the project rules add.
class CheckedHandler {
 public:
  // base: the bytes before the stream (a BOM), so that offsets count from the entry's start.
  CheckedHandler(JsonDocument* document, const rapidjson::MemoryStream* stream, std::size_t base)
      : document_(document), stream_(stream), base_(base) {}

  const std::string& failure() const { return failure_; }

  bool Null() { return document_->Null(); }
  bool Bool(bool value) { return document_->Bool(value); }
  // The reader gives numbers only as text with the flags in use.
  bool Int(int value) { return document_->Int(value); }
  bool Uint(unsigned value) { return document_->Uint(value); }
  bool Int64(std::int64_t value) { return document_->Int64(value); }
  bool Uint64(std::uint64_t value) { return document_->Uint64(value); }
  bool Double(double value) { return document_->Double(value); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    number_.assign(1, kNumberMark);
    number_.append(text, length);
    return document_->String(number_.data(), static_cast<rapidjson::SizeType>(number_.size()), true);
  }
  bool String(const char* text, rapidjson::SizeType length, bool copy) {
    if (HasLoneSurrogate(text, length)) return Fail("half a surrogate pair");
    return document_->String(text, length, copy);
  }
  bool StartObject() {
    if (!Enter()) return false;
    if (open_objects_ == objects_.size()) objects_.emplace_back();
    objects_[open_objects_++].Clear();
    return document_->StartObject();
  }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) {
    if (HasLoneSurrogate(text, length)) return Fail("half a surrogate pair");
    if (!objects_[open_objects_ - 1].Insert(text, length)) return Fail("a key given twice in one object");
    return document_->Key(text, length, copy);
  }
  bool EndObject(rapidjson::SizeType members) {
    --depth_;
    --open_objects_;
    return document_->EndObject(members);
  }
  bool StartArray() { return Enter() && document_->StartArray(); }
  bool EndArray(rapidjson::SizeType elements) {
    --depth_;
    return document_->EndArray(elements);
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

  JsonDocument* document_;
  const rapidjson::MemoryStream* stream_;
  std::size_t base_;
  std::size_t depth_ = 0;
  std::vector<ObjectKeys> objects_;  // reused from object to object
  std::size_t open_objects_ = 0;
  std::string number_;
  std::string failure_;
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

// Feeds the reader's events through the checks into the document.
struct CheckedParse {
  rapidjson::MemoryStream* stream;
  std::size_t base;
  std::string* reason;
  bool parsed = false;

  bool operator()(JsonDocument& document) {
    CheckedHandler handler(&document, stream, base);
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator> reader;
    const rapidjson::ParseResult result = reader.Parse<kParseFlags>(*stream, handler);
    if (result.IsError()) {
      *reason = result.Code() == rapidjson::kParseErrorTermination
                    ? handler.failure()
                    : std::string(ParseErrorText(result.Code())) + " at byte " + std::to_string(base + result.Offset());
    }
    parsed = !result.IsError();
    return parsed;
  }
};

}  // namespace

bool ParseJson(const std::string& bytes, JsonDocument* document, std::string* reason) {
  // The reader would take a NUL byte for the end of its input; no JSON text holds one.
  if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
    *reason = "a NUL byte at byte " + std::to_string(static_cast<const char*>(nul) - bytes.data());
    return false;
  }
  const std::size_t bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  rapidjson::MemoryStream stream(bytes.data() + bom, bytes.size() - bom);
  std::string failure;
  CheckedParse parse{&stream, bom, &failure};
  document->Populate(parse);
  if (!parse.parsed) {
    *reason = failure;
    return false;
  }
  return true;
}

bool IsJsonNumber(const JsonValue& value) {
  return value.IsString() && value.GetStringLength() > 0 && value.GetString()[0] == kNumberMark;
}

const char* JsonNumberText(const JsonValue& value) { return value.GetString() + 1; }

std::size_t JsonNumberLength(const JsonValue& value) { return value.GetStringLength() - 1; }

}  // namespace quorvane
