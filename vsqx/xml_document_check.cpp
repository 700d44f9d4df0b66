// The native load's gatekeeper: the bytes decoded as the platform DOM decodes them, then one pass over the
// text for well-formedness, characters and the platform DOM's limits, stopping at the first fault.
#include "vsqx/xml_document_check.h"

#include <cstdint>  // std::uint32_t, std::uint64_t
#include <algorithm>  // std::sort, std::min
#include <cstring>    // std::memcpy, std::memcmp
#include <string_view>
#include <utility>  // std::pair
#include <vector>

#include "text/unicode.h"
#include "vsqx/xml_single_byte_encodings.h"

namespace quorvane {
namespace {

bool Fail(std::string* reason, const std::string& what) {
  if (reason != nullptr) *reason = "not a well-formed XML document: " + what;
  return false;
}

bool Fail(std::string* reason, const std::string& what, std::size_t offset) {
  return Fail(reason, what + " at byte offset " + std::to_string(offset));
}

// ---- Decoding -------------------------------------------------------------

enum class Encoding { kUtf8, kSingleByte, kAscii, kUtf16 };

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The encodings the platform DOM reads, by the names it knows them under;
// *high is filled for a single-byte one.
bool EncodingNamed(const std::string& name, bool utf16_bytes, bool big_endian, Encoding* encoding,
                   std::uint32_t (&high)[128]) {
  const std::string lower = Lower(name);
  if (utf16_bytes) {
    // A UTF-16 document may call itself UTF-16 (of its own byte order) or UTF-8.
    *encoding = Encoding::kUtf16;
    return lower == "utf-16" || lower == "utf16" || lower == "utf-8" || lower == "utf8" ||
           lower == (big_endian ? "utf-16be" : "utf-16le");
  }
  if (lower == "utf-8" || lower == "utf8") {
    *encoding = Encoding::kUtf8;
  } else if (lower == "us-ascii" || lower == "ascii") {
    *encoding = Encoding::kAscii;
  } else if (SingleByteEncoding(name, high)) {
    *encoding = Encoding::kSingleByte;
  } else {
    return false;
  }
  return true;
}

// The decoders stop at the first byte they cannot decode, saying why in
// *undecodable: what follows a NUL after the root is not read, so such a
// byte there is no fault.
void DecodeSingleByte(const unsigned char* s, std::size_t size, const std::uint32_t (&high)[128],
                      const std::string& name, std::string* out, std::string* undecodable) {
  out->reserve(size + size / 8);
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (high[c - 0x80] != 0) {
      AppendUtf8(high[c - 0x80], out);
    } else {
      Fail(undecodable, "a byte that " + name + " does not define", i);
      return;
    }
  }
}

void DecodeUtf16(const unsigned char* s, std::size_t size, bool big_endian, std::string* out,
                 std::string* undecodable) {
  out->reserve(size / 2 + size / 8);
  // An odd last byte is no character; the platform DOM ignores it.
  const auto unit = [&](std::size_t i) -> std::uint32_t {
    return big_endian ? (s[i] << 8) | s[i + 1] : (s[i + 1] << 8) | s[i];
  };
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    char32_t code = unit(i);
    if (IsHighSurrogate(code) && i + 3 < size && IsLowSurrogate(unit(i + 2))) {
      code = CombineSurrogates(code, unit(i + 2));
      i += 2;
    } else if (IsSurrogate(code)) {
      Fail(undecodable, "a lone surrogate in UTF-16", i);
      return;
    }
    AppendUtf8(code, out);
  }
}

// ---- Characters ----------------------------------------------------------

// Byte classes of the single pass: what may stand in a name, and what ends a
// run of character data or of an attribute value (markup, references, a
// possible "]]>", the quotes, controls and the start of a multi-byte character).
enum : unsigned char { kNameStart = 1, kName = 2, kTextStop = 4, kValueStop = 8, kSpace = 16, kColon = 32 };
struct ByteClasses {
  unsigned char of[256] = {};
  constexpr void Mark(unsigned char c, unsigned char classes) { of[c] |= classes; }
  constexpr ByteClasses() {
    for (int c = 'a'; c <= 'z'; ++c) of[c] |= kNameStart | kName;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] |= kNameStart | kName;
    for (int c = '0'; c <= '9'; ++c) of[c] |= kName;
    Mark('_', kNameStart | kName);
    Mark(':', kNameStart | kName | kColon);
    Mark('-', kName);
    Mark('.', kName);
    for (int c = 0; c < 0x20; ++c) of[c] |= kTextStop | kValueStop;
    for (int c = 0x80; c < 0x100; ++c) of[c] |= kTextStop | kValueStop;
    for (const unsigned char blank : {'\t', '\n', '\r', ' '}) of[blank] = kSpace;
    Mark('<', kTextStop | kValueStop);
    Mark('&', kTextStop | kValueStop);
    Mark(']', kTextStop);
    Mark('"', kValueStop);
    Mark('\'', kValueStop);
  }
};
constexpr ByteClasses kBytes;

bool IsSpace(unsigned char c) { return kBytes.of[c] & kSpace; }

// The length of a common multi-byte character at s[i] that XML allows: two
// bytes, or three from a lead byte that no overlong form, surrogate or
// non-character can start. 0 for anything else, which DecodeUtf8 then judges.
std::size_t CommonCharacter(const unsigned char* s, std::size_t size, std::size_t i) {
  const unsigned char c = s[i];
  if (c >= 0xC2 && c <= 0xDF) return size - i >= 2 && (s[i + 1] & 0xC0) == 0x80 ? 2 : 0;
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE) {
    return size - i >= 3 && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80 ? 3 : 0;
  }
  return 0;
}

// Why the multi-byte character at s[i] is refused, which DecodeUtf8 took as
// length bytes: a surrogate written as UTF-8 is a character XML does not
// allow, like U+FFFE, not bytes that are not UTF-8.
const char* CharacterFault(const unsigned char* s, std::size_t size, std::size_t i, std::size_t length) {
  return length == 0 && !StartsEncodedSurrogate(s, size, i) ? "bytes that are not UTF-8"
                                                            : "a character XML does not allow";
}

// Well-formed UTF-8 holding only characters XML allows, from `from` to `to`
// (comments, processing instructions and CDATA, which the scan skips whole).
bool CheckCharacters(const unsigned char* bytes, std::size_t from, std::size_t to, bool ascii_only,
                     std::string* reason) {
  std::size_t i = from;
  while (i < to) {
    // Plain ASCII is taken eight bytes at a time, looking closer only at
    // words that hold a byte below 0x20 (line ends and tabs, mostly).
    while (to - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      if (word & 0x8080808080808080ull) break;
      if ((word - 0x2020202020202020ull) & 0x8080808080808080ull) {
        for (std::size_t k = 0; k < 8; ++k) {
          if (bytes[i + k] < 0x20 && !IsSpace(bytes[i + k]))
            return Fail(reason, "a control character XML does not allow", i + k);
        }
      }
      i += 8;
    }
    if (i == to) break;
    const unsigned char c = bytes[i];
    if (c >= 0x20 && c < 0x80) {
      ++i;
    } else if (c < 0x20) {
      if (!IsSpace(c)) return Fail(reason, "a control character XML does not allow", i);
      ++i;
    } else {
      if (ascii_only) return Fail(reason, "a byte that is not US-ASCII", i);
      const std::size_t common = CommonCharacter(bytes, to, i);
      if (common != 0) {
        i += common;
        continue;
      }
      char32_t code = 0;
      const std::size_t length = DecodeUtf8(bytes, to, i, &code);
      if (length == 0 || !IsXmlCharacter(code)) return Fail(reason, CharacterFault(bytes, to, i, length), i);
      i += length;
    }
  }
  return true;
}

// ---- Markup ---------------------------------------------------------------

bool IsNameStart(std::uint32_t c) {
  if (c < 0x80) return kBytes.of[c] & kNameStart;
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameCharacter(std::uint32_t c) {
  if (c < 0x80) return kBytes.of[c] & kName;
  return IsNameStart(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

constexpr char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";
constexpr char kXmlnsNamespace[] = "http://www.w3.org/2000/xmlns/";

std::string TooLong(const char* what, std::size_t limit) {
  return std::string(what) + " longer than " + std::to_string(limit) + " bytes";
}

// One pass over the text after the declaration: the grammar of XML 1.0 and of
// its namespaces, the characters and the limits. Linear in the text whatever
// it holds: the attributes of a tag are told apart through a hash table, and
// a prefix is looked up among a bounded number of declarations.
class Scanner {
 public:
  Scanner(const unsigned char* s, std::size_t size, bool ascii_only, const DoctypeRule& doctype,
          DocumentText* text, std::string* reason)
      : s_(s), size_(size), ascii_only_(ascii_only), doctype_(doctype), text_(text), reason_(reason) {}

  // Checks the text from `from` (just past the XML declaration) to its end;
  // *end becomes where the document ends (a NUL after the root stops it).
  bool Document(std::size_t from, std::size_t* end) {
    if (Walk(from, end)) return true;
    // A fault between a DOCTYPE and the root's name hides whether the document
    // may carry one: unless the DOCTYPE names such a root, it is refused for
    // its DOCTYPE, as every document with one was.
    if (doctype_seen_ && !root_decided_ && !doctype_hinted_) return Refused();
    return false;
  }

  // The spans of the text to leave out, in text order: prefixes that no
  // declaration binds, each with its colon.
  const std::vector<std::pair<std::size_t, std::size_t>>& Dropped() const { return dropped_; }

 private:
  bool Walk(std::size_t from, std::size_t* end) {
    i_ = from;
    bool root_seen = false;
    for (;;) {
      while (i_ < size_ && IsSpace(s_[i_])) ++i_;
      if (i_ == size_ || (root_seen && s_[i_] == 0)) break;
      if (s_[i_] != '<') {
        return Fail(reason_, root_seen ? "text after the root element" : "text before the root element", i_);
      }
      if (Starts("<!--")) {
        if (!Comment()) return false;
      } else if (Starts("<?")) {
        if (!ProcessingInstruction()) return false;
      } else if (Starts("<!DOCTYPE")) {
        if (!Doctype(root_seen)) return false;
      } else if (root_seen) {
        return Fail(reason_, "markup after the root element", i_);
      } else {
        if (!Element()) return false;
        root_seen = true;
      }
    }
    if (!root_seen) return Fail(reason_, "no root element", i_);
    *end = i_;
    return true;
  }

  // ---- The DOCTYPE --------------------------------------------------------

  bool Refused() {
    if (reason_ != nullptr) *reason_ = "the document carries a DOCTYPE, which is refused";
    return false;
  }

  // Whether a document whose root element has the name at `at` may carry a DOCTYPE.
  bool MayCarryDoctype(std::size_t at, std::size_t length) const {
    if (doctype_.any_root) return true;
    for (std::size_t k = 0; k < doctype_.root_count; ++k) {
      const char* root = doctype_.roots[k];
      if (std::strlen(root) == length && std::memcmp(s_ + at, root, length) == 0) return true;
    }
    return false;
  }

  // <!DOCTYPE name>, <!DOCTYPE name SYSTEM "uri">, <!DOCTYPE name PUBLIC "id" "uri">: read, never resolved.
  bool Doctype(bool root_seen) {
    const std::size_t start = i_;
    const auto malformed = [&] { return Fail(reason_, "a malformed DOCTYPE", start); };
    if ((!doctype_.any_root && doctype_.root_count == 0) || (root_seen && !root_allowed_)) return Refused();
    if (root_seen) return Fail(reason_, "a DOCTYPE after the root element", start);
    if (doctype_seen_) return Fail(reason_, "a second DOCTYPE", start);
    doctype_seen_ = true;
    text_->has_doctype = true;
    i_ += 9;
    if (!SkipSpace()) return malformed();
    const std::size_t name = i_;
    std::size_t length = 0;
    const int named = Name(&length);
    if (named < 0) return false;
    if (named == 0) return malformed();
    doctype_hinted_ = MayCarryDoctype(name, length);
    if (SkipSpace() && (Starts("SYSTEM") || Starts("PUBLIC"))) {
      const bool public_id = Starts("PUBLIC");
      i_ += 6;
      if (!SkipSpace()) return malformed();
      if (public_id && !Literal(true, start)) return false;
      if (public_id && !SkipSpace()) return i_ == size_ ? Truncated() : malformed();
      if (!Literal(false, start)) return false;
      SkipSpace();
    }
    if (i_ == size_) return Truncated();
    if (s_[i_] == '[') return Subset();
    if (s_[i_] != '>') return malformed();
    ++i_;
    return true;
  }

  // A quoted identifier of the DOCTYPE at `start`, at i_: a public one of the characters it allows, a
  // system one of any character XML allows.
  bool Literal(bool public_id, std::size_t start) {
    if (i_ == size_) return Truncated();
    if (s_[i_] != '"' && s_[i_] != '\'') return Fail(reason_, "a malformed DOCTYPE", start);
    const unsigned char quote = s_[i_];
    const std::size_t from = i_ + 1;
    const void* found = std::memchr(s_ + from, quote, size_ - from);
    if (found == nullptr) return Truncated();
    const std::size_t to = static_cast<const unsigned char*>(found) - s_;
    if (to - from > kMaxMarkupBytes) {
      return Fail(reason_, TooLong("a DOCTYPE identifier", kMaxMarkupBytes), start);
    }
    if (public_id) {
      static constexpr char kPublicIdMarks[] = " \r\n-'()+,./:=?;!*#@$_%";
      for (std::size_t k = from; k < to; ++k) {
        const unsigned char c = s_[k];
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             (c != 0 && std::strchr(kPublicIdMarks, c) != nullptr);
        if (!allowed) return Fail(reason_, "a character a public identifier does not allow", k);
      }
    } else if (!CheckCharacters(s_, from, to, ascii_only_, reason_)) {
      return false;
    }
    i_ = to + 1;
    return true;
  }

  // An internal subset could declare entities and defaults that one DOM would
  // apply and the other not: refused, naming an entity declaration where the
  // subset holds one before its end.
  bool Subset() {
    const std::size_t start = i_;
    std::size_t close = size_;
    for (std::size_t k = start; k < size_; ++k) {
      if (s_[k] != ']') continue;
      std::size_t after = k + 1;
      while (after < size_ && IsSpace(s_[after])) ++after;
      if (after < size_ && s_[after] == '>') {
        close = k;
        break;
      }
    }
    bool declares = false;
    for (std::size_t k = start; !declares && k + 8 <= close; ++k) {
      declares = std::memcmp(s_ + k, "<!ENTITY", 8) == 0;
    }
    if (reason_ != nullptr) {
      const char* what = declares ? "the DOCTYPE declares an entity" : "the DOCTYPE has an internal subset";
      *reason_ = std::string(what) + " at byte offset " + std::to_string(start) + ", which is refused";
    }
    return false;
  }

  struct AttributeSpan {
    std::size_t name;  // where its name starts in the text
    std::size_t length;
    std::size_t value;  // where its value starts, past the quote
    std::size_t value_length;
    bool reference;  // the value holds a reference
  };
  struct OpenElement {
    std::size_t name;  // where its name starts in the text
    std::size_t length;
    std::size_t dropped;  // the length of its unbound prefix and colon, else 0
  };
  struct Binding {
    std::size_t at;  // the prefix declared, in the text; empty for the default namespace
    std::size_t length;
    std::string space;  // the namespace it stands for
    std::uint64_t id;   // one for each namespace in scope, whichever prefixes stand for it
    int depth;          // of the element declaring it
  };
  struct Spaced {
    std::size_t attribute;  // an attribute of the tag with a bound prefix
    std::uint64_t space;  // its namespace's id
  };
  static constexpr std::uint64_t kNoNamespace = 0;
  static constexpr std::uint64_t kXmlNamespaceId = 1;
  struct Slot {
    std::uint32_t stamp;  // the tag it belongs to; another tag's is a free slot
    std::uint32_t index;  // into names_
  };

  template <std::size_t N>
  bool Starts(const char (&literal)[N]) const {
    return size_ - i_ >= N - 1 && std::memcmp(s_ + i_, literal, N - 1) == 0;
  }

  // Whether the `length` bytes at a and at b, both before an end tag's name, are the same: a
  // short name in one word where eight bytes can be read at both, as they mostly can.
  bool SameSpan(std::size_t a, std::size_t b, std::size_t length) const {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (length < 8 && size_ - a >= 8 && size_ - b >= 8) {
      std::uint64_t x;
      std::uint64_t y;
      std::memcpy(&x, s_ + a, 8);
      std::memcpy(&y, s_ + b, 8);
      return ((x ^ y) & ((std::uint64_t{1} << (8 * length)) - 1)) == 0;
    }
#endif
    return SameBytes(s_ + a, s_ + b, length);
  }

  // Short spans compared in place: a library call costs more than most names.
  static bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t length) {
    for (; length >= 8; a += 8, b += 8, length -= 8) {
      std::uint64_t x;
      std::uint64_t y;
      std::memcpy(&x, a, 8);
      std::memcpy(&y, b, 8);
      if (x != y) return false;
    }
    for (; length > 0; ++a, ++b, --length) {
      if (*a != *b) return false;
    }
    return true;
  }

  bool Truncated() { return Fail(reason_, "the document ends inside markup", size_); }

  // The character at i_, which starts a multi-byte one or is a control: taken when XML allows it.
  bool Character() {
    const unsigned char c = s_[i_];
    if (c < 0x80) {
      if (!IsSpace(c)) return Fail(reason_, "a control character XML does not allow", i_);
      ++i_;
      return true;
    }
    if (ascii_only_) return Fail(reason_, "a byte that is not US-ASCII", i_);
    const std::size_t common = CommonCharacter(s_, size_, i_);
    if (common != 0) {
      i_ += common;
      return true;
    }
    char32_t code = 0;
    const std::size_t length = DecodeUtf8(s_, size_, i_, &code);
    if (length == 0 || !IsXmlCharacter(code)) return Fail(reason_, CharacterFault(s_, size_, i_, length), i_);
    i_ += length;
    return true;
  }

  // A Name at i_: 1 when taken, 0 when none starts there, -1 on bytes that are
  // not UTF-8 or a name beyond kMaxNameBytes.
  // (The hot loops work on a local copy of i_: stores through s_ could alias it.)
  int Name(std::size_t* length) {
    const std::size_t start = i_;
    std::size_t i = i_;
    if (i < size_ && (kBytes.of[s_[i]] & kNameStart)) {
      unsigned char classes = kBytes.of[s_[i]];
      ++i;
      while (i < size_ && (kBytes.of[s_[i]] & kName)) classes |= kBytes.of[s_[i++]];
      if (i == size_ || s_[i] < 0x80) {
        name_has_colon_ = classes & kColon;
        return Taken(start, i, length);
      }
    }
    name_has_colon_ = true;  // not known for the rare name beyond ASCII: look
    char32_t code = 0;
    for (bool first = i == start; i < size_; first = false) {
      const unsigned char c = s_[i];
      if (c < 0x80) {
        if (!(kBytes.of[c] & (first ? kNameStart : kName))) break;
        ++i;
        continue;
      }
      const std::size_t taken = ascii_only_ ? 0 : DecodeUtf8(s_, size_, i, &code);
      if (taken == 0 && !ascii_only_ && StartsEncodedSurrogate(s_, size_, i)) break;  // no name character
      if (taken == 0) {
        Fail(reason_, ascii_only_ ? "a byte that is not US-ASCII" : "bytes that are not UTF-8", i);
        return -1;
      }
      if (!(first ? IsNameStart(code) : IsNameCharacter(code))) break;
      i += taken;
    }
    if (i == start) return 0;
    return Taken(start, i, length);
  }

  int Taken(std::size_t start, std::size_t end, std::size_t* length) {
    *length = end - start;
    if (*length > kMaxNameBytes) {
      Fail(reason_, TooLong("a name", kMaxNameBytes), start);
      return -1;
    }
    i_ = end;
    return 1;
  }

  bool SkipSpace() {
    const std::size_t start = i_;
    std::size_t i = i_;
    while (i < size_ && IsSpace(s_[i])) ++i;
    i_ = i;
    return i > start;
  }

  // Finds the next `literal` from i_; false when it never comes.
  bool SkipPast(const char* literal, std::size_t* found) {
    const std::size_t length = std::strlen(literal);
    std::size_t at = i_;
    for (;;) {
      const void* hit = std::memchr(s_ + at, literal[0], size_ - at);
      if (hit == nullptr) return false;
      at = static_cast<const unsigned char*>(hit) - s_;
      if (size_ - at >= length && std::memcmp(s_ + at, literal, length) == 0) break;
      ++at;
    }
    *found = at;
    return true;
  }

  bool Comment() {
    const std::size_t start = i_;
    i_ += 4;
    std::size_t dashes = 0;
    if (!SkipPast("--", &dashes)) return Truncated();
    if (size_ - dashes < 3) return Truncated();
    if (s_[dashes + 2] != '>') return Fail(reason_, "\"--\" inside a comment", start);
    if (dashes - i_ > kMaxMarkupBytes) return Fail(reason_, TooLong("a comment", kMaxMarkupBytes), start);
    if (!CheckCharacters(s_, i_, dashes, ascii_only_, reason_)) return false;
    i_ = dashes + 3;
    return true;
  }

  bool ProcessingInstruction() {
    const std::size_t start = i_;
    i_ += 2;
    const std::size_t target = i_;
    std::size_t length = 0;
    const int name = Name(&length);
    if (name < 0) return false;
    if (name == 0) return Fail(reason_, "a processing instruction without a target", start);
    if (length == 3 && (s_[target] | 0x20) == 'x' && (s_[target + 1] | 0x20) == 'm' &&
        (s_[target + 2] | 0x20) == 'l') {
      return Fail(reason_, "an XML declaration that is not at the very start", start);
    }
    if (!Starts("?>") && !SkipSpace()) return Fail(reason_, "a malformed processing instruction", start);
    std::size_t close = 0;
    if (!SkipPast("?>", &close)) return Truncated();
    if (close - target > kMaxMarkupBytes) {
      return Fail(reason_, TooLong("a processing instruction", kMaxMarkupBytes), start);
    }
    if (!CheckCharacters(s_, i_, close, ascii_only_, reason_)) return false;
    i_ = close + 2;
    return true;
  }

  bool CData() {
    const std::size_t start = i_;
    i_ += 9;
    std::size_t close = 0;
    if (!SkipPast("]]>", &close)) return Fail(reason_, "a CDATA section that is not closed", start);
    if (close - i_ > kMaxMarkupBytes) return Fail(reason_, TooLong("a CDATA section", kMaxMarkupBytes), start);
    if (!CheckCharacters(s_, i_, close, ascii_only_, reason_)) return false;
    i_ = close + 3;
    return true;
  }

  // &name; or &#n; or &#xh; at i_, within text or an attribute value; *code
  // becomes the character it stands for.
  bool Reference(std::uint32_t* code = nullptr) {
    const std::size_t start = i_;
    ++i_;
    std::uint32_t unused = 0;
    if (code == nullptr) code = &unused;
    if (i_ < size_ && s_[i_] == '#') {
      ++i_;
      const bool hex = i_ < size_ && s_[i_] == 'x';
      if (hex) ++i_;
      *code = 0;
      std::size_t digits = 0;
      for (; i_ < size_; ++i_, ++digits) {
        const unsigned char c = s_[i_];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
          digit = c - '0';
        } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
          digit = (c | 0x20) - 'a' + 10;
        } else {
          break;
        }
        *code = *code * (hex ? 16 : 10) + digit;
        if (*code > 0x10FFFF) *code = 0x110000;  // stays out of range however long
      }
      if (digits == 0 || i_ == size_ || s_[i_] != ';') {
        return Fail(reason_, "a malformed character reference", start);
      }
      if (!IsXmlCharacter(*code)) return Fail(reason_, "a reference to a character XML does not allow", start);
      ++i_;
      return true;
    }
    const std::size_t name = i_;
    std::size_t length = 0;
    const int found = Name(&length);
    if (found < 0) return false;
    if (found == 0 || i_ == size_ || s_[i_] != ';') return Fail(reason_, "a stray \"&\"", start);
    ++i_;
    static const struct {
      const char* name;
      char character;
    } kPredefined[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& entity : kPredefined) {
      if (std::strlen(entity.name) == length && std::memcmp(s_ + name, entity.name, length) == 0) {
        *code = static_cast<unsigned char>(entity.character);
        return true;
      }
    }
    if (root_allowed_) {
      // Only a DTD could define it, and none is read.
      if (reason_ != nullptr) {
        *reason_ = "the entity reference &" +
                   std::string(reinterpret_cast<const char*>(s_ + name), std::min<std::size_t>(length, 64)) +
                   "; at byte offset " + std::to_string(start) +
                   " is refused: no DTD is read, so only &lt; &gt; &amp; &apos; and &quot; are known";
      }
      return false;
    }
    return Fail(reason_, "a reference to an undefined entity", start);
  }

  // A start tag at i_ with its attributes; *empty when it closes itself.
  bool StartTag(int depth, bool* empty) {
    const std::size_t start = i_;
    ++i_;
    std::size_t length = 0;
    int name = Name(&length);
    if (name < 0) return false;
    if (name == 0) return Fail(reason_, "a malformed start tag", start);
    attributes_ = 0;
    namespaced_ = name_has_colon_;
    // Its slot among the open elements, used only once the tag opens one.
    element_ = &open_[depth - 1];
    *element_ = {start + 1, length, 0};
    if (depth == 1) root_allowed_ = MayCarryDoctype(start + 1, length);
    for (;;) {
      // Most tags end right after the name or a value.
      const bool spaced = i_ < size_ && s_[i_] != '>' && SkipSpace();
      if (i_ == size_) return Truncated();
      if (s_[i_] == '>' || s_[i_] == '/') {
        *empty = s_[i_] == '/';
        if (*empty) {
          if (size_ - i_ < 2) return Truncated();
          if (s_[i_ + 1] != '>') return Fail(reason_, "a malformed empty-element tag", start);
          ++i_;
        }
        ++i_;
        if (namespaced_ && !Namespaces(start, depth)) return false;
        if (*empty && !bound_.empty()) Unbind(depth);
        return true;
      }
      const std::size_t attribute = i_;
      name = spaced ? Name(&length) : 0;
      if (name < 0) return false;
      if (name == 0) return Fail(reason_, "a malformed attribute", attribute);
      if (!Attribute(attribute, length)) return false;
    }
  }

  // An end tag at i_, which must close the element opened at `depth`.
  bool EndTag(int depth) {
    const std::size_t start = i_;
    const OpenElement& open = open_[depth - 1];
    const std::size_t name_at = start + 2;
    // Mostly the start tag's name byte for byte, then '>' (which no name holds).
    if (size_ - name_at > open.length && SameSpan(name_at, open.name, open.length) &&
        s_[name_at + open.length] == '>') {
      i_ = name_at + open.length;
    } else {
      i_ = name_at;
      std::size_t length = 0;
      const int name = Name(&length);
      if (name < 0) return false;
      if (name == 0 || length != open.length || !SameBytes(s_ + name_at, s_ + open.name, length)) {
        if (i_ == size_) return Truncated();
        return Fail(reason_, "an end tag that does not match its start tag", start);
      }
    }
    if (open.dropped != 0) dropped_.push_back({name_at, open.dropped});
    if (i_ < size_ && s_[i_] != '>') SkipSpace();
    if (i_ == size_) return Truncated();
    if (s_[i_] != '>') return Fail(reason_, "a malformed end tag", start);
    ++i_;
    if (!bound_.empty()) Unbind(depth);
    return true;
  }

  static std::uint32_t Hash(const unsigned char* name, std::size_t length) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t k = 0; k < length; ++k) hash = (hash ^ name[k]) * 16777619u;
    return hash;
  }

  bool SameName(std::size_t a, std::size_t b) const {
    return names_[a].length == names_[b].length &&
           std::memcmp(s_ + names_[a].name, s_ + names_[b].name, names_[a].length) == 0;
  }

  // Enters attribute k of the tag into the hash table; false when one of that name is there.
  bool Enter(std::size_t k) {
    constexpr std::size_t kMask = sizeof slots_ / sizeof slots_[0] - 1;
    for (std::size_t h = Hash(s_ + names_[k].name, names_[k].length) & kMask;; h = (h + 1) & kMask) {
      Slot& slot = slots_[h];
      if (slot.stamp != stamp_) {
        slot = {stamp_, static_cast<std::uint32_t>(k)};
        return true;
      }
      if (SameName(slot.index, k)) return false;
    }
  }

  // Whether the tag's attribute k has a name of its own: the first few are
  // compared with each other, a longer list goes through the hash table.
  bool Unique(std::size_t k) {
    constexpr std::size_t kCompared = 8;
    if (k < kCompared) {
      for (std::size_t other = 0; other < k; ++other) {
        if (SameName(other, k)) return false;
      }
      return true;
    }
    if (k == kCompared) {
      if (++stamp_ == 0) {  // after 2^32 tags: start the stamps afresh
        for (Slot& slot : slots_) slot.stamp = 0;
        stamp_ = 1;
      }
      for (std::size_t other = 0; other < k; ++other) Enter(other);
    }
    return Enter(k);
  }

  // The rest of an attribute whose name (at `name`, `length` bytes) has been read.
  bool Attribute(std::size_t name, std::size_t length) {
    if (attributes_ == kMaxAttributesPerElement) {
      return Fail(reason_,
                  "more than " + std::to_string(kMaxAttributesPerElement) + " attributes on one element", name);
    }
    if (attributes_ == names_.size()) names_.emplace_back();
    AttributeSpan& attribute = names_[attributes_];
    attribute = {name, length, 0, 0, false};
    if (!Unique(attributes_)) return Fail(reason_, "a duplicate attribute", name);
    const bool declares =
        length >= 5 && std::memcmp(s_ + name, "xmlns", 5) == 0 && (length == 5 || s_[name + 5] == ':');
    namespaced_ = namespaced_ || name_has_colon_ || declares;
    if (attributes_++ == 0 && declares) ++text_->namespace_first;
    if (i_ < size_ && s_[i_] != '=') SkipSpace();
    if (i_ == size_) return Truncated();
    if (s_[i_] != '=') return Fail(reason_, "an attribute without a value", name);
    ++i_;
    if (i_ < size_ && IsSpace(s_[i_])) SkipSpace();
    if (i_ == size_) return Truncated();
    const unsigned char quote = s_[i_];
    if (quote != '"' && quote != '\'') return Fail(reason_, "an attribute value without quotes", name);
    const std::size_t value = ++i_;
    for (;;) {
      std::size_t i = i_;
      while (i < size_ && !(kBytes.of[s_[i]] & kValueStop)) ++i;
      i_ = i;
      if (i_ == size_) return Truncated();
      const unsigned char c = s_[i_];
      if (c == quote) break;
      if (c == '<') return Fail(reason_, "\"<\" inside an attribute value", i_);
      if (c == '&') {
        attribute.reference = true;
        if (!Reference()) return false;
      } else if (c == '"' || c == '\'') {
        ++i_;
      } else if (!Character()) {
        return false;
      }
    }
    if (i_ - value > kMaxMarkupBytes) {
      return Fail(reason_, TooLong("an attribute value", kMaxMarkupBytes), name);
    }
    attribute.value = value;
    attribute.value_length = i_ - value;
    // A value spelled with references is compared once the tree has resolved them.
    if (length == 9 && std::memcmp(s_ + name, "xml:space", 9) == 0 &&
        (attribute.reference || (i_ - value == 8 && std::memcmp(s_ + value, "preserve", 8) == 0))) {
      text_->preserves_space = true;
    }
    ++i_;
    return true;
  }

  // An attribute's value as the tree holds it: references resolved, each
  // line end and tab a blank.
  std::string Value(const AttributeSpan& attribute) {
    const std::size_t end = attribute.value + attribute.value_length;
    std::string value;
    for (std::size_t k = attribute.value; k < end;) {
      const unsigned char c = s_[k];
      if (c == '&') {
        const std::size_t saved = i_;
        i_ = k;
        std::uint32_t code = 0;
        Reference(&code);  // checked already
        k = i_;
        i_ = saved;
        AppendUtf8(code, &value);
      } else {
        value.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : static_cast<char>(c));
        k += c == '\r' && k + 1 < end && s_[k + 1] == '\n' ? 2 : 1;
      }
    }
    return value;
  }

  bool HasPrefix(std::size_t at, std::size_t length, const char* prefix) const {
    const std::size_t size = std::strlen(prefix);
    return length > size && s_[at + size] == ':' && std::memcmp(s_ + at, prefix, size) == 0;
  }

  // Binds the tag's namespace declarations, then gives each prefixed name its
  // namespace: the platform DOM drops a prefix that none declares, and holds
  // two attributes of one local name in one namespace for duplicates.
  bool Namespaces(std::size_t tag, int depth) {
    for (std::size_t k = 0; k < attributes_; ++k) {
      const AttributeSpan& attribute = names_[k];
      const bool prefixed = HasPrefix(attribute.name, attribute.length, "xmlns");
      if (!prefixed && !(attribute.length == 5 && std::memcmp(s_ + attribute.name, "xmlns", 5) == 0)) continue;
      const std::size_t prefix = prefixed ? attribute.name + 6 : attribute.name;
      const std::size_t prefix_length = prefixed ? attribute.length - 6 : 0;
      const std::string space = Value(attribute);
      const bool xml = prefix_length == 3 && std::memcmp(s_ + prefix, "xml", 3) == 0;
      if ((prefix_length == 5 && std::memcmp(s_ + prefix, "xmlns", 5) == 0) || space == kXmlnsNamespace ||
          xml != (space == kXmlNamespace)) {
        return Fail(reason_, "a namespace declaration that rebinds xml or xmlns", attribute.name);
      }
      if (space.size() > kMaxNamespaceNameBytes) {
        return Fail(reason_, TooLong("a namespace name", kMaxNamespaceNameBytes), attribute.name);
      }
      if (xml) continue;
      // Twins are told apart by the ids of their namespaces, never by the
      // namespaces' text, which lies elsewhere and may be long.
      std::uint64_t id = next_namespace_id_++;
      for (const Binding& binding : bound_) {
        if (binding.space == space) {
          id = binding.id;
          break;
        }
      }
      bound_.push_back({prefix, prefix_length, space, id, depth});
      if (bound_.size() > kMaxNamespaceDeclarationsInScope) {
        return Fail(reason_,
                    "more than " + std::to_string(kMaxNamespaceDeclarationsInScope) +
                        " namespace declarations in scope",
                    attribute.name);
      }
    }
    std::uint64_t space = kNoNamespace;
    std::size_t dropped = 0;
    if (!Resolve(element_->name, element_->length, &space, &dropped)) return false;
    element_->dropped = dropped;
    spaced_.clear();
    for (std::size_t k = 0; k < attributes_; ++k) {
      const AttributeSpan& attribute = names_[k];
      if (HasPrefix(attribute.name, attribute.length, "xmlns")) continue;
      if (!Resolve(attribute.name, attribute.length, &space, &dropped)) return false;
      if (space != kNoNamespace) spaced_.push_back({k, space});
    }
    if (spaced_.size() < 2) return true;
    // Sorted by local name and namespace, twins stand side by side.
    const auto local = [&](const Spaced& entry) {
      const AttributeSpan& attribute = names_[entry.attribute];
      const auto* colon = static_cast<const unsigned char*>(std::memchr(s_ + attribute.name, ':', attribute.length));
      const std::size_t at = colon - s_ + 1;
      return std::string_view(reinterpret_cast<const char*>(colon + 1), attribute.name + attribute.length - at);
    };
    std::sort(spaced_.begin(), spaced_.end(), [&](const Spaced& a, const Spaced& b) {
      const int order = local(a).compare(local(b));
      return order != 0 ? order < 0 : a.space < b.space;
    });
    for (std::size_t k = 1; k < spaced_.size(); ++k) {
      if (spaced_[k - 1].space == spaced_[k].space && local(spaced_[k - 1]) == local(spaced_[k])) {
        return Fail(reason_, "two attributes of one name in one namespace", tag);
      }
    }
    return true;
  }

  // The namespace of a name at `at`: *space kNoNamespace when it has no prefix, or a
  // prefix that nothing binds, whose span then goes (*dropped its length).
  bool Resolve(std::size_t at, std::size_t length, std::uint64_t* space, std::size_t* dropped) {
    *space = kNoNamespace;
    *dropped = 0;
    const void* found = std::memchr(s_ + at, ':', length);
    if (found == nullptr) return true;
    const std::size_t colon = static_cast<const unsigned char*>(found) - s_;
    const std::size_t prefix = colon - at;
    // Both the prefix and the local part are names without a colon.
    char32_t code = colon + 1 < at + length ? s_[colon + 1] : 0;
    const bool local_starts = colon + 1 < at + length &&
                              (code < 0x80 ? (kBytes.of[code] & kNameStart) && code != ':'
                                           : DecodeUtf8(s_, at + length, colon + 1, &code) != 0 &&
                                                 IsNameStart(code));
    if (prefix == 0 || !local_starts || std::memchr(s_ + colon + 1, ':', at + length - colon - 1) != nullptr) {
      return Fail(reason_, "a malformed prefixed name", at);
    }
    if (prefix == 3 && std::memcmp(s_ + at, "xml", 3) == 0) {
      *space = kXmlNamespaceId;
      return true;
    }
    if (prefix == 5 && std::memcmp(s_ + at, "xmlns", 5) == 0) {
      return Fail(reason_, "the prefix xmlns on a name that declares nothing", at);
    }
    for (std::size_t k = bound_.size(); k-- > 0;) {
      const Binding& binding = bound_[k];
      if (binding.length == prefix && std::memcmp(s_ + binding.at, s_ + at, prefix) == 0) {
        *space = binding.id;
        return true;
      }
    }
    *dropped = prefix + 1;
    dropped_.push_back({at, prefix + 1});
    return true;
  }

  // Forgets the namespaces declared by the element at `depth`, which has ended.
  void Unbind(int depth) {
    while (!bound_.empty() && bound_.back().depth == depth) bound_.pop_back();
  }

  // The root element and everything in it, without recursion.
  bool Element() {
    bool empty = false;
    if (!StartTag(1, &empty)) return false;
    // The root's name as the tree gives it, without a prefix that nothing binds.
    const OpenElement& root = open_[0];
    root_allowed_ = MayCarryDoctype(root.name + root.dropped, root.length - root.dropped);
    root_decided_ = true;
    if (doctype_seen_ && !root_allowed_) return Refused();
    if (empty) return true;
    int depth = 1;
    while (depth > 0) {
      // Character data up to the next byte that may matter.
      std::size_t i = i_;
      while (i < size_ && !(kBytes.of[s_[i]] & kTextStop)) ++i;
      i_ = i;
      if (i_ == size_) return Fail(reason_, "the root element is not closed", size_);
      const unsigned char c = s_[i_];
      if (c != '<') {
        if (c == ']') {
          if (Starts("]]>")) return Fail(reason_, "\"]]>\" in text", i_);
          ++i_;
        } else if (c == '&') {
          if (!Reference()) return false;
        } else if (!Character()) {
          return false;
        }
      } else if (i_ + 1 == size_) {
        return Truncated();
      } else if (s_[i_ + 1] == '/') {
        if (!EndTag(depth)) return false;
        --depth;
      } else if (s_[i_ + 1] == '?') {
        if (!ProcessingInstruction()) return false;
      } else if (s_[i_ + 1] == '!') {
        if (Starts("<!--")) {
          if (!Comment()) return false;
        } else if (Starts("<![CDATA[")) {
          if (!CData()) return false;
        } else {
          return Fail(reason_, "markup XML does not allow here", i_);
        }
      } else {
        if (!StartTag(depth + 1, &empty)) return false;
        if (depth + 1 > kMaxElementDepth) {
          return Fail(reason_, "elements nested deeper than " + std::to_string(kMaxElementDepth) + " levels");
        }
        if (!empty) ++depth;
      }
    }
    return true;
  }

  const unsigned char* s_;
  std::size_t size_;
  bool ascii_only_;
  const DoctypeRule& doctype_;
  bool doctype_seen_ = false;    // a DOCTYPE stood before the root
  bool doctype_hinted_ = false;  // and named a root that may carry one
  bool root_decided_ = false;    // the root's name is known
  bool root_allowed_ = false;    // it may carry a DOCTYPE (while its tag is read, by the name as written)
  DocumentText* text_;
  std::string* reason_;
  std::size_t i_ = 0;
  std::vector<AttributeSpan> names_;  // attributes of the current tag
  std::size_t attributes_ = 0;        // how many of names_ are in use
  OpenElement* element_ = nullptr;    // the tag read last, in its slot of open_
  bool namespaced_ = false;           // the current tag has a prefix or a declaration
  bool name_has_colon_ = false;       // the name Name read last may have a colon
  // The elements open around i_, the root first; one slot more than the
  // deepest nesting, for the tag found too deep.
  std::vector<OpenElement> open_ = std::vector<OpenElement>(kMaxElementDepth + 1);
  std::vector<Binding> bound_;        // namespace declarations in scope, innermost last
  std::uint64_t next_namespace_id_ = kXmlNamespaceId + 1;
  std::vector<Spaced> spaced_;
  std::vector<std::pair<std::size_t, std::size_t>> dropped_;
  Slot slots_[2 * kMaxAttributesPerElement] = {};
  std::uint32_t stamp_ = 0;
};

// The XML declaration, when the text opens with one: version 1.x, then an
// optional encoding and standalone, in that order. *end is where the text
// after it starts (0 without a declaration); *encoding the declared name.
bool Declaration(const unsigned char* s, std::size_t size, std::size_t* end, std::string* encoding,
                 std::string* reason) {
  *end = 0;
  encoding->clear();
  if (size < 6 || std::memcmp(s, "<?xml", 5) != 0 || !IsSpace(s[5])) return true;
  std::size_t i = 5;
  const auto space = [&] {
    const std::size_t start = i;
    while (i < size && IsSpace(s[i])) ++i;
    return i > start;
  };
  // name Eq quoted value: kAbsent when the name is not there, else the value's bounds in *from and *to.
  enum { kAbsent, kFound, kMalformed };
  const auto pseudo_attribute = [&](const char* name, std::size_t* from, std::size_t* to) {
    const std::size_t length = std::strlen(name);
    if (size - i < length || std::memcmp(s + i, name, length) != 0) return kAbsent;
    i += length;
    space();
    if (i == size || s[i] != '=') return kMalformed;
    ++i;
    space();
    if (i == size || (s[i] != '"' && s[i] != '\'')) return kMalformed;
    const unsigned char quote = s[i++];
    *from = i;
    while (i < size && s[i] != quote && s[i] != '<' && s[i] != '?') ++i;
    if (i == size || s[i] != quote) return kMalformed;
    *to = i++;
    return kFound;
  };
  std::size_t from = 0;
  std::size_t to = 0;
  space();
  if (pseudo_attribute("version", &from, &to) != kFound) {
    return Fail(reason, "an XML declaration without a version", 0);
  }
  // As the platform DOM reads it: "1." and any digits.
  bool version = to - from >= 2 && s[from] == '1' && s[from + 1] == '.';
  for (std::size_t k = from + 2; version && k < to; ++k) version = s[k] >= '0' && s[k] <= '9';
  if (!version) return Fail(reason, "an XML declaration of a version other than 1.x", 0);
  bool spaced = space();
  int found = spaced ? pseudo_attribute("encoding", &from, &to) : kAbsent;
  if (found == kFound) {
    bool name = to > from && ((s[from] | 0x20) >= 'a' && (s[from] | 0x20) <= 'z');
    for (std::size_t k = from + 1; name && k < to; ++k) {
      const unsigned char c = s[k];
      name = ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
             c == '-';
    }
    if (!name) return Fail(reason, "a malformed encoding name in the XML declaration", 0);
    encoding->assign(reinterpret_cast<const char*>(s + from), to - from);
    spaced = space();
  }
  if (found != kMalformed) found = spaced ? pseudo_attribute("standalone", &from, &to) : kAbsent;
  if (found == kFound) {
    const std::string value(reinterpret_cast<const char*>(s + from), to - from);
    if (value != "yes" && value != "no") return Fail(reason, "a standalone value other than yes or no", 0);
    space();
  }
  if (found == kMalformed || size - i < 2 || s[i] != '?' || s[i + 1] != '>') {
    return Fail(reason, "a malformed XML declaration", 0);
  }
  *end = i + 2;
  return true;
}

bool Utf32(const unsigned char* s, std::size_t size) {
  if (size < 4) return false;
  static const unsigned char kStarts[][4] = {{0x00, 0x00, 0xFE, 0xFF}, {0xFF, 0xFE, 0x00, 0x00},
                                             {0x00, 0x00, 0x00, 0x3C}, {0x3C, 0x00, 0x00, 0x00},
                                             {0x00, 0x00, 0x3C, 0x00}, {0x00, 0x3C, 0x00, 0x00}};
  for (const auto& start : kStarts) {
    if (std::memcmp(s, start, 4) == 0) return true;
  }
  return false;
}

}  // namespace

bool PrepareDocumentText(const unsigned char* bytes, std::size_t size, DocumentText* text,
                         std::string* reason, const DoctypeRule& doctype) {
  *text = DocumentText();
  if (Utf32(bytes, size)) return Fail(reason, "UTF-32 documents are not read");
  // UTF-16, by its byte-order mark or by "<?" in either byte order, is decoded first.
  bool utf16 = false;
  bool big_endian = false;
  std::size_t skip = 0;
  if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    utf16 = true, skip = 2;
  } else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    utf16 = true, big_endian = true, skip = 2;
  } else if (size >= 4 && std::memcmp(bytes, "<\0?\0", 4) == 0) {
    utf16 = true;
  } else if (size >= 4 && std::memcmp(bytes, "\0<\0?", 4) == 0) {
    utf16 = true, big_endian = true;
  } else {
    // The platform reads past a byte-order mark given twice, not thrice.
    for (int mark = 0; mark < 2 && size - skip >= 3 && std::memcmp(bytes + skip, "\xEF\xBB\xBF", 3) == 0;
         ++mark)
      skip += 3;
  }
  std::string undecodable;
  if (utf16) {
    DecodeUtf16(bytes + skip, size - skip, big_endian, &text->utf8, &undecodable);
    text->converted = true;
  }
  const unsigned char* s =
      text->converted ? reinterpret_cast<const unsigned char*>(text->utf8.data()) : bytes + skip;
  std::size_t length = text->converted ? text->utf8.size() : size - skip;
  // A fault past what could be decoded counts only if the document goes on there.
  const auto failure = [&] {
    if (!undecodable.empty() && reason != nullptr) *reason = undecodable;
    return false;
  };

  std::size_t after_declaration = 0;
  std::string name;
  if (!Declaration(s, length, &after_declaration, &name, reason)) return failure();
  Encoding encoding = utf16 ? Encoding::kUtf16 : Encoding::kUtf8;
  std::uint32_t high[128] = {};
  if (!name.empty() && !EncodingNamed(name, utf16, big_endian, &encoding, high)) {
    return Fail(reason, "the declared encoding " + name + " is not supported");
  }
  if (encoding == Encoding::kSingleByte) {
    DecodeSingleByte(s, length, high, name, &text->utf8, &undecodable);
    text->converted = true;
    s = reinterpret_cast<const unsigned char*>(text->utf8.data());
    length = text->utf8.size();
  }

  std::size_t end = 0;
  Scanner scanner(s, length, encoding == Encoding::kAscii, doctype, text, reason);
  const bool scanned = scanner.Document(after_declaration, &end);
  if (!scanned || (!undecodable.empty() && end == length)) return failure();
  const auto& dropped = scanner.Dropped();
  if (!dropped.empty()) {
    // The text without the prefixes that nothing binds.
    std::string kept;
    kept.reserve(end);
    std::size_t from = 0;
    for (const auto& [at, span] : dropped) {
      kept.append(reinterpret_cast<const char*>(s) + from, at - from);
      from = at + span;
    }
    kept.append(reinterpret_cast<const char*>(s) + from, end - from);
    text->utf8 = std::move(kept);
    text->converted = true;
    text->begin = 0;
    text->end = text->utf8.size();
  } else if (text->converted) {
    text->utf8.resize(end);
    text->end = end;
  } else {
    text->begin = skip;
    text->end = skip + end;
  }
  return true;
}

}  // namespace quorvane
