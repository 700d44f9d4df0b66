// The parts of the JSON cursor that are not on every value's way: the start and end, skipping, keys past
// a few, the reasons.
#include "vpr/json_cursor.h"

#include <cstring>  // std::memchr

namespace quorvane {

// Starts a JSON read, ends it, drops the values no reader wants and puts failures into words.
// Construction refuses a NUL byte and steps over a byte order mark; Begin then marks the top-level
// value as due, and End accepts only space after it. Skip and SkipOut run the same steps a reader
// runs, so text passed over is checked as strictly as text looked at. A failure is kept as a code
// and a place in the buffer, and becomes a sentence only when asked for.
std::string DescribeJson(const JsonValue& value) {
  switch (value.type) {
    case JsonValue::kNumber: {
      // A number of 40 characters is shown whole; one of 41 shows its first 40 and three dots.
      constexpr std::size_t kShown = 40;
      if (value.length <= kShown) return std::string(value.text, value.length);
      return std::string(value.text, kShown) + "...";
    }
    case JsonValue::kNull:
      return "null";
    case JsonValue::kBoolean:
      return value.boolean ? "true" : "false";
    case JsonValue::kString:
      return "a string";
    case JsonValue::kObject:
      return "an object";
    case JsonValue::kArray:
      return "an array";
  }
  return "";
}

// The cursor keeps raw pointers into the string, so the caller must not resize or reassign it
// while reading.
JsonCursor::JsonCursor(std::string* text) : text_(&(*text)[0]), at_(text_) {
  std::size_t bom = 0;
  if (json_detail::RefusedBeforeReading(*text, &bom, &refused_)) {
    failed_ = true;
    return;
  }
  // The NUL after the last byte ends every loop of the cursor.
  at_ = text_ + bom;
}

// Ask only after a failure, since fault_at_ is null until then. Offsets count from the start of
// the buffer, so a byte order mark adds its 3 bytes to them.
std::string JsonCursor::reason() const {
  if (!refused_.empty()) return refused_;
  return json_detail::FaultReason(fault_, static_cast<std::size_t>(fault_at_ - text_));
}

bool JsonCursor::Begin() {
  if (failed_) return false;
  SkipSpace();
  if (*at_ == '\0') return Fail(json_detail::Fault::kNoValue, at_);
  // With the value marked as due, SkipOut(0) straight after Begin passes over the whole document.
  pending_ = true;
  return true;
}

bool JsonCursor::End() {
  if (failed_) return false;
  SkipSpace();
  if (*at_ != '\0') return Fail(json_detail::Fault::kMoreAfterValue, at_);
  return true;
}

// The recursion goes no deeper than kMaxJsonDepth, because Enter fails beyond it.
bool JsonCursor::Skip() {
  JsonValue value;
  if (!Read(&value)) return false;
  if (value.type == JsonValue::kObject) {
    std::string_view key;
    while (NextKey(&key)) {
      if (!Skip()) return false;
    }
  } else if (value.type == JsonValue::kArray) {
    while (NextEntry()) {
      if (!Skip()) return false;
    }
  }
  // NextKey and NextEntry answer false both at the end and on a failure; failed_ tells which it
  // was.
  return !failed_;
}

bool JsonCursor::SkipOut(std::size_t depth) {
  if (failed_) return false;
  // A due value is skipped even when the cursor is already at the wanted depth, where the loop
  // below does not run.
  if (pending_ && !Skip()) return false;
  while (depth_ > depth) {
    if (objects_open_[depth_]) {
      std::string_view key;
      while (NextKey(&key)) {
        if (!Skip()) return false;
      }
    } else {
      while (NextEntry()) {
        if (!Skip()) return false;
      }
    }
    // A failure leaves depth_ as it was, so without this test the loop would never end.
    if (failed_) return false;
  }
  return true;
}

// An escape from its backslash, its meaning written at *out. Faults are
// placed at the backslash; a low surrogate without its high half fails only
// when its string has been read whole.
bool JsonCursor::Escape(char** out, bool* low_half_alone) {
  using json_detail::Fault;
  char* const backslash = at_++;
  if (const char meaning = json_detail::kSimpleEscapes.meaning[static_cast<unsigned char>(*at_)]) {
    ++at_;
    *(*out)++ = meaning;
    return true;
  }
  if (*at_ != 'u') return Fail(Fault::kBadEscape, backslash);
  ++at_;
  unsigned code = 0;
  if (!Hex4(&code)) return Fail(Fault::kBadHexEscape, backslash);
  if (code >= 0xD800 && code <= 0xDBFF) {
    // The second byte is looked at only when the first is a backslash, so the test never passes
    // the closing NUL.
    if (at_[0] != '\\' || at_[1] != 'u') return Fail(Fault::kHalfSurrogatePair, backslash);
    at_ += 2;
    unsigned low = 0;
    if (!Hex4(&low)) return Fail(Fault::kBadHexEscape, backslash);
    if (low < 0xDC00 || low > 0xDFFF) return Fail(Fault::kHalfSurrogatePair, backslash);
    // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  } else if (code >= 0xDC00 && code <= 0xDFFF) {
    *low_half_alone = true;
  }
  char*& to = *out;
  // At most 3 bytes replace a six-character escape and 4 replace a pair of twelve, so writing
  // stays behind at_. An escaped zero becomes a real NUL byte here, so a string's end is known by
  // its length alone.
  if (code < 0x80) {
    *to++ = static_cast<char>(code);
  } else if (code < 0x800) {
    *to++ = static_cast<char>(0xC0 | (code >> 6));
    *to++ = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *to++ = static_cast<char>(0xE0 | (code >> 12));
    *to++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *to++ = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *to++ = static_cast<char>(0xF0 | (code >> 18));
    *to++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *to++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *to++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return true;
}

// The digits are shifted into *code, so it must be 0 on entry. The closing NUL is no hex digit and
// stops the loop.
bool JsonCursor::Hex4(unsigned* code) {
  for (int i = 0; i < 4; ++i, ++at_) {
    const char c = *at_;
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return false;
    }
    *code = *code << 4 | digit;
  }
  return true;
}

bool JsonCursor::Fail(json_detail::Fault fault, const char* at) {
  failed_ = true;
  fault_ = fault;
  fault_at_ = at;
  return false;
}

namespace json_detail {

// Reached only with the list full, so all 16 entries are valid keys. The 17th key finds the set
// empty and brings them along; later keys find it filled.
bool ObjectKeys::InsertOrdered(std::string_view key) {
  // Past the list the keys go to the set, the listed ones with them the first time.
  if (ordered.empty()) ordered.insert(listed.begin(), listed.end());
  return ordered.insert(key).second;
}

bool RefusedBeforeReading(const std::string& bytes, std::size_t* bom, std::string* reason) {
  // The cursor takes a NUL byte for the end of its input; no JSON text holds one.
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

// Enter steps past the bracket before it checks the depth, so that fault's offset is one past the
// bracket.
std::string FaultReason(Fault fault, std::size_t offset) {
  const std::string what =
      fault == Fault::kTooDeep ? "nesting deeper than " + std::to_string(kMaxJsonDepth) : FaultText(fault);
  return what + " at byte " + std::to_string(offset);
}

}  // namespace json_detail
}  // namespace quorvane
