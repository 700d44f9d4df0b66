// sequence.json read forward one value at a time, in place: RFC 8259 JSON, each key once per object,
// numbers as their text.
//
// A reader walks the document as its own code walks the kinds of object:
// it asks for the next key of an object, the next entry of an array, and
// reads or skips each value. Every check is the cursor's and is made where
// the text is read, so that what a document breaks is found in document
// order, whatever the reader makes of the values: the JSON grammar, UTF-8,
// half a surrogate pair, a key twice in one object, nesting deeper than
// kMaxJsonDepth, a NUL byte. Each failure names its byte offset.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint8_t
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The deepest nesting of arrays and objects read.
constexpr std::size_t kMaxJsonDepth = 256;

// A value as the cursor read it. Strings are UTF-8 without their quotes and
// escapes, decoded where they stand; a number is its text exactly as
// written, whatever its size: the cursor never converts it, so that 1e309
// is as good a number as 1 (json_integer.h reads it).
struct JsonValue {
  enum Type : std::uint8_t { kNull, kBoolean, kNumber, kString, kObject, kArray } type = kNull;
  const char* text = nullptr;  // numbers and strings
  std::size_t length = 0;
  bool boolean = false;

  std::string_view view() const { return std::string_view(text, length); }
};

// A value as a reason shows it: a number by its text (cut when long), else its kind ("a string").
std::string DescribeJson(const JsonValue& value);

// Whether two short runs of bytes are the same: keys are a few bytes, too few
// for a library call to pay.
inline bool SameKey(const char* a, const char* b, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

namespace json_detail {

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

// What is wrong with a document; FaultReason gives its words.
enum class Fault : std::uint8_t {
  kNoValue,
  kMoreAfterValue,
  kMemberWithoutName,
  kNameWithoutColon,
  kNoCommaOrBrace,
  kNoCommaOrBracket,
  kBadHexEscape,
  kHalfSurrogatePair,
  kBadEscape,
  kNoClosingQuote,
  kNotUtf8,
  kNoFractionDigits,
  kNoExponentDigits,
  kNotAValue,
  kKeyTwice,
  kTooDeep,
};

// The reason for a fault at a byte offset of the document.
std::string FaultReason(Fault fault, std::size_t offset);

// A failure before any value (a NUL byte), else false; *bom is the BOM's length.
bool RefusedBeforeReading(const std::string& bytes, std::size_t* bom, std::string* reason);

// The bytes a string holds as they are: printable ASCII but the quote and the backslash.
struct PlainBytes {
  bool plain[256] = {};
  constexpr PlainBytes() {
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  }
};
inline constexpr PlainBytes kPlainBytes;

// The escapes of one letter, by the letter: what each stands for, else 0.
struct SimpleEscapes {
  char meaning[256] = {};
  constexpr SimpleEscapes() {
    const char pairs[] = "\"\"\\\\//b\bf\fn\nr\rt\t";  // each letter, then what it stands for
    for (std::size_t i = 0; pairs[i] != '\0'; i += 2)
      meaning[static_cast<unsigned char>(pairs[i])] = pairs[i + 1];
  }
};
inline constexpr SimpleEscapes kSimpleEscapes;

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
inline bool IsContinuation(unsigned char c, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return c >= low && c <= high;
}

// The length of the UTF-8 sequence that starts with a byte of 0x80 or more,
// 0 when it is not well formed (RFC 3629: no overlong forms, no surrogates,
// nothing past U+10FFFF). It looks no further than the first wrong byte, so
// that it never passes the NUL after the text.
inline std::size_t Utf8Length(const unsigned char* at) {
  const unsigned char lead = at[0];
  if (lead >= 0xC2 && lead <= 0xDF) return IsContinuation(at[1]) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return IsContinuation(at[1], low, high) && IsContinuation(at[2]) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return IsContinuation(at[1], low, high) && IsContinuation(at[2]) && IsContinuation(at[3]) ? 4 : 0;
  }
  return 0;
}

}  // namespace json_detail

// The cursor over one document. Every call after a failure of the text
// answers false and reads nothing; failed() tells it from the end of an
// object or array, and reason() says what and where.
class JsonCursor {
 public:
  // Reads UTF-8 JSON (with or without a BOM) in place: *text is
  // overwritten as it is read and must outlive the cursor. A NUL byte in it
  // fails at once.
  explicit JsonCursor(std::string* text);

  bool failed() const { return failed_; }
  // "a key given twice in one object at byte 19"
  std::string reason() const;

  // ---- the document: Begin, the top-level value, End

  // Up to the top-level value; false for a text that holds none.
  bool Begin();
  // After the top-level value: false when more than space follows it.
  bool End();

  // ---- values, forward

  // Reads the value at the cursor whole, or opens it when it is an object
  // or an array (one level deeper; its keys or entries follow). False when
  // the text fails.
  bool Read(JsonValue* value);
  // The value at the cursor, and all it holds, read and checked but not looked at.
  bool Skip();
  // The next key of the open object, its value then due; false at the
  // object's end (the cursor then past it) or when the text fails.
  bool NextKey(std::string_view* key);
  // The same for the next entry of the open array.
  bool NextEntry();

  // How deep the cursor is: the objects and arrays open around it.
  std::size_t Depth() const { return depth_; }
  // Reads the rest of what is open deeper than depth, and the value at the
  // cursor if one is due, without looking at it: for a reader that gives up
  // on what it was reading there. False when the text fails.
  bool SkipOut(std::size_t depth);

 private:
  bool Enter(bool object);
  void Leave();
  bool ReadString(bool key, JsonValue* value);
  bool Escape(char** out, bool* low_half_alone);
  bool Hex4(unsigned* code);
  bool ReadNumber(JsonValue* value);
  bool ReadLiteral(const char* word);
  void SkipSpace() {
    while (json_detail::IsSpace(*at_)) ++at_;
  }
  bool Fail(json_detail::Fault fault, const char* at);

  char* text_;
  char* at_;
  std::size_t depth_ = 0;
  std::bitset<kMaxJsonDepth + 1> objects_open_;   // by depth: an object, else an array
  std::vector<json_detail::ObjectKeys> objects_;  // by the objects open, reused from object to object
  std::size_t open_objects_ = 0;
  bool first_ = true;       // no member or entry of the open object or array read yet
  bool pending_ = false;    // a value is due at the cursor
  bool colon_due_ = false;  // and the colon before it, after a key
  bool failed_ = false;
  json_detail::Fault fault_ = json_detail::Fault::kNoValue;
  const char* fault_at_ = nullptr;
  std::string refused_;  // the reason of a failure before reading
};

// ---- the cursor's steps, inline: a reader calls them for every value

inline bool JsonCursor::NextKey(std::string_view* key) {
  using json_detail::Fault;
  if (failed_) return false;
  if (pending_ && !Skip()) return false;
  SkipSpace();
  if (*at_ == '}') {
    ++at_;
    Leave();
    return false;
  }
  if (!first_) {
    if (*at_ != ',') return Fail(Fault::kNoCommaOrBrace, at_);
    ++at_;
    SkipSpace();
  }
  if (*at_ != '"') return Fail(Fault::kMemberWithoutName, at_);
  JsonValue name;
  if (!ReadString(true, &name)) return false;
  first_ = false;
  pending_ = true;
  colon_due_ = true;
  *key = name.view();
  return true;
}

inline bool JsonCursor::NextEntry() {
  using json_detail::Fault;
  if (failed_) return false;
  if (pending_ && !Skip()) return false;
  SkipSpace();
  if (*at_ == ']') {
    ++at_;
    Leave();
    return false;
  }
  if (!first_) {
    if (*at_ != ',') return Fail(Fault::kNoCommaOrBracket, at_);
    ++at_;
    SkipSpace();
  }
  first_ = false;
  pending_ = true;
  return true;
}

inline bool JsonCursor::Read(JsonValue* value) {
  using json_detail::Fault;
  if (failed_) return false;
  pending_ = false;
  // The key came as soon as it was read; its colon is checked on the way to its value.
  if (colon_due_) {
    colon_due_ = false;
    SkipSpace();
    if (*at_ != ':') return Fail(Fault::kNameWithoutColon, at_);
    ++at_;
    SkipSpace();
  }
  switch (*at_) {
    case 'n':
      value->type = JsonValue::kNull;
      return ReadLiteral("null");
    case 't':
      value->type = JsonValue::kBoolean;
      value->boolean = true;
      return ReadLiteral("true");
    case 'f':
      value->type = JsonValue::kBoolean;
      value->boolean = false;
      return ReadLiteral("false");
    case '"':
      return ReadString(false, value);
    case '{':
      value->type = JsonValue::kObject;
      return Enter(true);
    case '[':
      value->type = JsonValue::kArray;
      return Enter(false);
    default:
      return ReadNumber(value);
  }
}

inline bool JsonCursor::Enter(bool object) {
  ++at_;
  if (++depth_ > kMaxJsonDepth) return Fail(json_detail::Fault::kTooDeep, at_);
  objects_open_[depth_] = object;
  if (object) {
    if (open_objects_ == objects_.size()) objects_.emplace_back();
    ++open_objects_;  // its keys were cleared when the last object at this depth ended
  }
  first_ = true;
  return true;
}

inline void JsonCursor::Leave() {
  if (objects_open_[depth_]) objects_[--open_objects_].Clear();
  --depth_;
  first_ = false;  // the object or array around has a member or entry now
  pending_ = false;
}

// A string or key from its opening quote. Until the first escape the text
// stays where it is; from there on the decoded text follows at `out`, which
// never passes the reading (an escape is never shorter than what it stands for).
inline bool JsonCursor::ReadString(bool key, JsonValue* value) {
  using json_detail::Fault;
  char* const quote = at_;
  char* const head = ++at_;
  char* out = nullptr;
  bool low_half_alone = false;
  for (;;) {
    char* const run = at_;
    while (json_detail::kPlainBytes.plain[static_cast<unsigned char>(*at_)]) ++at_;
    if (out != nullptr) {
      for (char* from = run; from != at_;) *out++ = *from++;
    }
    const unsigned char c = static_cast<unsigned char>(*at_);
    if (c == '"') break;
    if (c == '\\') {
      if (out == nullptr) out = at_;
      if (!Escape(&out, &low_half_alone)) return false;
    } else if (c < 0x20) {
      return Fail(c == 0 ? Fault::kNoClosingQuote : Fault::kBadEscape, at_);
    } else {
      const std::size_t length = json_detail::Utf8Length(reinterpret_cast<const unsigned char*>(at_));
      if (length == 0) return Fail(Fault::kNotUtf8, at_);
      if (out != nullptr) {
        for (std::size_t i = 0; i < length; ++i) *out++ = at_[i];
      }
      at_ += length;
    }
  }
  const std::size_t length = static_cast<std::size_t>((out != nullptr ? out : at_) - head);
  ++at_;
  // A string or key that breaks a rule is placed at its opening quote.
  if (low_half_alone) return Fail(Fault::kHalfSurrogatePair, quote);
  if (key && !objects_[open_objects_ - 1].Insert(head, length)) return Fail(Fault::kKeyTwice, quote);
  value->type = JsonValue::kString;
  value->text = head;
  value->length = length;
  return true;
}

// RFC 8259's grammar alone: the value is the reader's to read from the text.
inline bool JsonCursor::ReadNumber(JsonValue* value) {
  using json_detail::Fault;
  using json_detail::IsDigit;
  char* const start = at_;
  if (*at_ == '-') ++at_;
  if (*at_ == '0') {
    ++at_;
  } else if (*at_ >= '1' && *at_ <= '9') {
    while (IsDigit(*++at_)) {
    }
  } else {
    return Fail(Fault::kNotAValue, at_);
  }
  if (*at_ == '.') {
    if (!IsDigit(*++at_)) return Fail(Fault::kNoFractionDigits, at_);
    while (IsDigit(*++at_)) {
    }
  }
  if (*at_ == 'e' || *at_ == 'E') {
    ++at_;
    if (*at_ == '+' || *at_ == '-') ++at_;
    if (!IsDigit(*at_)) return Fail(Fault::kNoExponentDigits, at_);
    while (IsDigit(*++at_)) {
    }
  }
  value->type = JsonValue::kNumber;
  value->text = start;
  value->length = static_cast<std::size_t>(at_ - start);
  return true;
}

// The rest of a literal whose first letter is at at_.
inline bool JsonCursor::ReadLiteral(const char* word) {
  ++at_;
  for (const char* letter = word + 1; *letter != '\0'; ++letter, ++at_) {
    if (*at_ != *letter) return Fail(json_detail::Fault::kNotAValue, at_);
  }
  return true;
}

}  // namespace quorvane
