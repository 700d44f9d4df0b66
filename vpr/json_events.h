// sequence.json read as a stream of events: RFC 8259 JSON, each key once per object, numbers as their text.
#pragma once

#include <array>
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint8_t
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
// written, whatever its size: the reader never converts it, so that 1e309 is
// as good a number as 1. The calls are resolved at compile time, so that the
// reader's loop and the receiver's code are one.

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

// A failure before any event (a NUL byte), else false; *bom is the BOM's length.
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

// The reader: recursive descent over text that ends with a NUL (and holds
// no other), strings decoded where they stand.
template <typename Events>
class Reader {
 public:
  // text: the whole document; reading starts at first (after a BOM), offsets count from text.
  Reader(char* text, char* first, Events* events) : text_(text), at_(first), events_(events) {}

  JsonRead Read(std::string* reason) {
    SkipSpace();
    bool read = *at_ == '\0' ? Fail(Fault::kNoValue, at_) : Value();
    if (read) {
      SkipSpace();
      if (*at_ != '\0') read = Fail(Fault::kMoreAfterValue, at_);
    }
    if (read) return JsonRead::kRead;
    if (stopped_) return JsonRead::kStopped;
    *reason = FaultReason(fault_, static_cast<std::size_t>(fault_at_ - text_));
    return JsonRead::kNotJson;
  }

 private:
  bool Value() {
    switch (*at_) {
      case 'n':
        return Literal("null") && Forward(events_->Null());
      case 't':
        return Literal("true") && Forward(events_->Boolean(true));
      case 'f':
        return Literal("false") && Forward(events_->Boolean(false));
      case '"':
        return String(false);
      case '{':
        return Object();
      case '[':
        return Array();
      default:
        return Number();
    }
  }

  bool Object() {
    if (!Enter()) return false;
    if (open_objects_ == objects_.size()) objects_.emplace_back();
    ++open_objects_;  // its keys were cleared when the last object at this depth ended
    if (!Forward(events_->StartObject())) return false;
    SkipSpace();
    if (*at_ != '}') {
      for (;;) {
        if (*at_ != '"') return Fail(Fault::kMemberWithoutName, at_);
        if (!String(true)) return false;
        SkipSpace();
        if (*at_ != ':') return Fail(Fault::kNameWithoutColon, at_);
        ++at_;
        SkipSpace();
        if (!Value()) return false;
        SkipSpace();
        if (*at_ == '}') break;
        if (*at_ != ',') return Fail(Fault::kNoCommaOrBrace, at_);
        ++at_;
        SkipSpace();
      }
    }
    ++at_;
    --depth_;
    objects_[--open_objects_].Clear();
    return Forward(events_->EndObject());
  }

  bool Array() {
    if (!Enter()) return false;
    if (!Forward(events_->StartArray())) return false;
    SkipSpace();
    if (*at_ != ']') {
      for (;;) {
        if (!Value()) return false;
        SkipSpace();
        if (*at_ == ']') break;
        if (*at_ != ',') return Fail(Fault::kNoCommaOrBracket, at_);
        ++at_;
        SkipSpace();
      }
    }
    ++at_;
    --depth_;
    return Forward(events_->EndArray());
  }

  // Past the opening bracket, one level deeper.
  bool Enter() {
    ++at_;
    return ++depth_ <= kMaxJsonDepth || Fail(Fault::kTooDeep, at_);
  }

  // A string or key from its opening quote. Until the first escape the
  // text stays where it is; from there on the decoded text follows at `out`,
  // which never passes the reading (an escape is never shorter than what
  // it stands for).
  bool String(bool key) {
    char* const quote = at_;
    char* const head = ++at_;
    char* out = nullptr;
    bool low_half_alone = false;
    for (;;) {
      char* const run = at_;
      while (kPlainBytes.plain[static_cast<unsigned char>(*at_)]) ++at_;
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
        const std::size_t length = Utf8Length(reinterpret_cast<const unsigned char*>(at_));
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
    if (!key) return Forward(events_->String(head, length));
    if (!objects_[open_objects_ - 1].Insert(head, length)) return Fail(Fault::kKeyTwice, quote);
    return Forward(events_->Key(head, length));
  }

  // An escape from its backslash, its meaning written at *out. Faults are
  // placed at the backslash; a low surrogate without its high half fails
  // only when its string has been read whole.
  bool Escape(char** out, bool* low_half_alone) {
    char* const backslash = at_++;
    if (const char meaning = kSimpleEscapes.meaning[static_cast<unsigned char>(*at_)]) {
      ++at_;
      *(*out)++ = meaning;
      return true;
    }
    if (*at_ != 'u') return Fail(Fault::kBadEscape, backslash);
    ++at_;
    unsigned code = 0;
    if (!Hex4(&code)) return Fail(Fault::kBadHexEscape, backslash);
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (at_[0] != '\\' || at_[1] != 'u') return Fail(Fault::kHalfSurrogatePair, backslash);
      at_ += 2;
      unsigned low = 0;
      if (!Hex4(&low)) return Fail(Fault::kBadHexEscape, backslash);
      if (low < 0xDC00 || low > 0xDFFF) return Fail(Fault::kHalfSurrogatePair, backslash);
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      *low_half_alone = true;
    }
    char*& to = *out;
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

  bool Hex4(unsigned* code) {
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

  // RFC 8259's grammar alone: the value is the receiver's to read from the text.
  bool Number() {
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
    return Forward(events_->Number(start, static_cast<std::size_t>(at_ - start)));
  }

  // The rest of a literal whose first letter is at at_.
  bool Literal(const char* word) {
    ++at_;
    for (const char* letter = word + 1; *letter != '\0'; ++letter, ++at_) {
      if (*at_ != *letter) return Fail(Fault::kNotAValue, at_);
    }
    return true;
  }

  void SkipSpace() {
    while (IsSpace(*at_)) ++at_;
  }

  bool Fail(Fault fault, const char* at) {
    fault_ = fault;
    fault_at_ = at;
    return false;
  }
  bool Forward(bool go_on) {
    stopped_ = !go_on;
    return go_on;
  }

  const char* const text_;
  char* at_;
  Events* const events_;
  std::size_t depth_ = 0;
  std::vector<ObjectKeys> objects_;  // by depth, reused from object to object
  std::size_t open_objects_ = 0;
  Fault fault_ = Fault::kNoValue;
  const char* fault_at_ = nullptr;
  bool stopped_ = false;
};

}  // namespace json_detail

template <typename Events>
JsonRead ReadJson(std::string* text, Events* events, std::string* reason) {
  std::size_t bom = 0;
  if (json_detail::RefusedBeforeReading(*text, &bom, reason)) return JsonRead::kNotJson;
  // The NUL after the last byte ends every loop of the reader.
  char* const begin = &(*text)[0];
  json_detail::Reader<Events> reader(begin, begin + bom, events);
  return reader.Read(reason);
}

}  // namespace quorvane
