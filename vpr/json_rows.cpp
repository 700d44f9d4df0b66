// The words of the JSON row reader's reasons, which no template needs inline.
#include "vpr/json_rows.h"

#include <cstdio>  // std::snprintf

namespace quorvane::json_detail {

// Builds the phrases that JsonRowReader and CheckScalar join into a failure's reason. Describe
// words the value found and KindName the kind wanted, as in "is null, not an integer", while the
// two failure functions word a broken rule.
const char* KindName(JsonKind kind) {
  switch (kind) {
    case JsonKind::kInteger:
      return "an integer";
    case JsonKind::kString:
      return "a string";
    case JsonKind::kBoolean:
      return "a boolean";
    case JsonKind::kObject:
      return "an object";
    case JsonKind::kArray:
      return "an array";
  }
  return "";
}

std::string Describe(const EventValue& value) {
  switch (value.type) {
    case EventValue::kNumber: {
      // A number of 41 characters shows its first 40 and then "...", which bounds the reason's
      // length.
      constexpr std::size_t kShown = 40;
      if (value.length <= kShown) return std::string(value.text, value.length);
      return std::string(value.text, kShown) + "...";
    }
    case EventValue::kNull:
      return "null";
    case EventValue::kBoolean:
      return value.boolean ? "true" : "false";
    case EventValue::kString:
      return "a string";
    case EventValue::kObject:
      return "an object";
    case EventValue::kArray:
      return "an array";
  }
  return "";
}

// Starts with a space because Store appends it directly to the key's place. Any verdict but
// kFraction reads as out of range, so kInteger must not come here.
std::string IntegerFailure(const EventValue& value, IntegerVerdict verdict) {
  return " is " + Describe(value) +
         (verdict == IntegerVerdict::kFraction ? ", not a whole number"
                                               : ", outside the signed 32-bit range");
}

std::string BarredFailure(char32_t barred) {
  char code[16];
  // Pads to four hex digits, so 7 gives U+0007; even eight digits fit the buffer.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(barred));
  return std::string(" holds ") + code + ", a character the text of a song cannot hold";
}

}  // namespace quorvane::json_detail
