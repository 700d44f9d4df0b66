// The parts of the JSON reader that need no events type: repeated keys past a few, NUL bytes, RapidJSON's
// errors.
#include "vpr/json_events.h"

#include <cstring>  // std::memchr

namespace quorvane::json_detail {

bool ObjectKeys::InsertOrdered(std::string_view key) {
  // Past the list the keys go to the set, the listed ones with them the first time.
  if (ordered.empty()) ordered.insert(listed.begin(), listed.end());
  return ordered.insert(key).second;
}

bool RefusedBeforeReading(const std::string& bytes, std::size_t* bom, std::string* reason) {
  // The reader would take a NUL byte for the end of its input; no JSON text holds one.
  if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
    *reason = "a NUL byte at byte " + std::to_string(static_cast<const char*>(nul) - bytes.data());
    return true;
  }
  *bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  return false;
}

namespace {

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

std::string ParseErrorReason(rapidjson::ParseErrorCode code, std::size_t offset) {
  return std::string(ParseErrorText(code)) + " at byte " + std::to_string(offset);
}

}  // namespace quorvane::json_detail
