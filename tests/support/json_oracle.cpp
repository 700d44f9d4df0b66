// RapidJSON's reader with the project's checks as handler: its errors in the reader's words, offsets and all.
#include "support/json_oracle.h"

#include <rapidjson/reader.h>
#include <rapidjson/stream.h>  // InsituStringStream

#include <cstdint>  // std::int64_t, std::uint64_t
#include <cstring>  // std::memchr
#include <set>
#include <string_view>
#include <vector>

namespace quorvane::testing {
namespace {

constexpr std::size_t kDeepest = 256;
constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag |
                            rapidjson::kParseInsituFlag;

const char* ErrorText(rapidjson::ParseErrorCode code) {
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
    case rapidjson::kParseErrorNumberMissFraction:
      return "a number without digits after its '.'";
    case rapidjson::kParseErrorNumberMissExponent:
      return "a number without digits in its exponent";
    default:
      return "a value that is not JSON";
  }
}

// RapidJSON decodes an escaped low surrogate without its high half into UTF-8 (ED B0..BF ..).
bool HasLoneSurrogate(const char* text, std::size_t length) {
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (static_cast<unsigned char>(text[i]) == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0)
      return true;
  }
  return false;
}

class Handler {
 public:
  Handler(rapidjson::InsituStringStream* stream, std::size_t base, std::size_t stop_at)
      : stream_(stream), base_(base), stop_at_(stop_at) {}

  std::string events;
  std::string failure;
  bool stopped = false;

  bool Null() { return Event("null"); }
  bool Bool(bool value) { return Event(value ? "B:1" : "B:0"); }
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(std::int64_t) { return false; }
  bool Uint64(std::uint64_t) { return false; }
  bool Double(double) { return false; }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) { return Event("N", text, length); }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (HasLoneSurrogate(text, length)) return Fail("half a surrogate pair");
    return Event("S", text, length);
  }
  bool StartObject() {
    if (!Enter()) return false;
    keys_.emplace_back();
    return Event("{");
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (HasLoneSurrogate(text, length)) return Fail("half a surrogate pair");
    if (!keys_.back().insert(std::string_view(text, length)).second)
      return Fail("a key given twice in one object");
    return Event("K", text, length);
  }
  bool EndObject(rapidjson::SizeType) {
    --depth_;
    keys_.pop_back();
    return Event("}");
  }
  bool StartArray() { return Enter() && Event("["); }
  bool EndArray(rapidjson::SizeType) {
    --depth_;
    return Event("]");
  }

 private:
  bool Enter() {
    if (++depth_ > kDeepest) return Fail("nesting deeper than " + std::to_string(kDeepest));
    return true;
  }
  bool Fail(const std::string& what) {
    failure = what + " at byte " + std::to_string(base_ + stream_->Tell());
    return false;
  }
  bool Event(const char* kind, const char* text = nullptr, std::size_t length = 0) {
    events += EventLine(kind, text, length);
    stopped = ++count_ == stop_at_;
    return !stopped;
  }

  rapidjson::InsituStringStream* stream_;
  std::size_t base_;
  std::size_t stop_at_;
  std::size_t count_ = 0;
  std::size_t depth_ = 0;
  std::vector<std::set<std::string_view>> keys_;
};

}  // namespace

std::string EventLine(const char* kind, const char* text, std::size_t length) {
  std::string line = kind;
  if (text != nullptr) line += ":" + std::string(text, length);
  return line + "\n";
}

JsonVerdict ReadWithRapidJson(std::string text, std::size_t stop_at) {
  JsonVerdict verdict;
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
    verdict.kind = JsonVerdict::kNotJson;
    verdict.reason = "a NUL byte at byte " + std::to_string(static_cast<const char*>(nul) - text.data());
    return verdict;
  }
  const std::size_t bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // RapidJSON's UTF-8 check takes a multi-byte sequence whole before it
  // looks at it, past the end of a cut one: room for that after the end.
  text.append(4, '\0');
  rapidjson::InsituStringStream stream(&text[0] + bom);
  Handler handler(&stream, bom, stop_at);
  rapidjson::Reader reader;
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, handler);
  verdict.events = handler.events;
  if (!result.IsError()) return verdict;
  if (handler.stopped) {
    verdict.kind = JsonVerdict::kStopped;
    return verdict;
  }
  verdict.kind = JsonVerdict::kNotJson;
  verdict.beyond_double = result.Code() == rapidjson::kParseErrorNumberTooBig;
  verdict.reason =
      result.Code() == rapidjson::kParseErrorTermination
          ? handler.failure
          : ErrorText(result.Code()) + std::string(" at byte ") + std::to_string(bom + result.Offset());
  return verdict;
}

}  // namespace quorvane::testing
