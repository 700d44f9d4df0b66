// The parts of the JSON reader that need no events type: repeated keys past a few, NUL bytes, the reasons.
#include "vpr/json_events.h"

#include <cstring>  // std::memchr

namespace quorvane::json_detail {

bool ObjectKeys::InsertOrdered(std::string_view key) {
  // Past the list the keys go to the set, the listed ones with them the first time.
  if (ordered.empty()) ordered.insert(listed.begin(), listed.end());
  return ordered.insert(key).second;
}

bool RefusedBeforeReading(const std::string& bytes, std::size_t* bom, std::string* reason) {
  // The reader takes a NUL byte for the end of its input; no JSON text holds one.
  if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
    *reason = "a NUL byte at byte " + std::to_string(static_cast<const char*>(nul) - bytes.data());
    return true;
  }
  *bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  return false;
}

namespace {

const char* FaultText(Fault fault) {
  switch (fault) {
    case Fault::kNoValue:
      return "it holds no value";
    case Fault::kMoreAfterValue:
      return "more follows its value";
    case Fault::kMemberWithoutName:
      return "an object member without a name";
    case Fault::kNameWithoutColon:
      return "a name without a colon after it";
    case Fault::kNoCommaOrBrace:
      return "no comma or '}' after an object member";
    case Fault::kNoCommaOrBracket:
      return "no comma or ']' after an array element";
    case Fault::kBadHexEscape:
      return "a \\u escape without four hex digits";
    case Fault::kHalfSurrogatePair:
      return "half a surrogate pair";
    case Fault::kBadEscape:
      return "an unknown escape or a raw control character in a string";
    case Fault::kNoClosingQuote:
      return "a string without its closing quote";
    case Fault::kNotUtf8:
      return "text that is not UTF-8";
    case Fault::kNoFractionDigits:
      return "a number without digits after its '.'";
    case Fault::kNoExponentDigits:
      return "a number without digits in its exponent";
    case Fault::kNotAValue:
      return "a value that is not JSON";
    case Fault::kKeyTwice:
      return "a key given twice in one object";
    case Fault::kTooDeep:
      break;
  }
  return "";
}

}  // namespace

std::string FaultReason(Fault fault, std::size_t offset) {
  const std::string what =
      fault == Fault::kTooDeep ? "nesting deeper than " + std::to_string(kMaxJsonDepth) : FaultText(fault);
  return what + " at byte " + std::to_string(offset);
}

}  // namespace quorvane::json_detail
