// The native load's gatekeeper: the bytes decoded as the platform DOM decodes them, then one pass over the
// text for well-formedness, characters and the platform DOM's limits, stopping at the first fault.
#include "vsqx/xml_document_check.h"

#include <cstdint>  // std::uint32_t, std::uint64_t
#include <cstring>  // std::memcpy, std::memcmp
#include <utility>  // std::pair
#include <vector>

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

bool IsXmlCharacter(std::uint32_t code) {
  if (code < 0x20) return code == 0x09 || code == 0x0A || code == 0x0D;
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  return code != 0xFFFE && code != 0xFFFF && code <= 0x10FFFF;
}

void AppendUtf8(std::uint32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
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

bool DecodeSingleByte(const unsigned char* s, std::size_t size, const std::uint32_t (&high)[128],
                      const std::string& name, std::string* out, std::string* reason) {
  out->reserve(size + size / 8);
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (high[c - 0x80] != 0) {
      AppendUtf8(high[c - 0x80], out);
    } else {
      return Fail(reason, "a byte that " + name + " does not define", i);
    }
  }
  return true;
}

bool DecodeUtf16(const unsigned char* s, std::size_t size, bool big_endian, std::string* out,
                 std::string* reason) {
  out->reserve(size / 2 + size / 8);
  // An odd last byte is no character; the platform DOM ignores it.
  const auto unit = [&](std::size_t i) -> std::uint32_t {
    return big_endian ? (s[i] << 8) | s[i + 1] : (s[i + 1] << 8) | s[i];
  };
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    std::uint32_t code = unit(i);
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < size && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      return Fail(reason, "a lone surrogate in UTF-16", i);
    }
    AppendUtf8(code, out);
  }
  return true;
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

// One UTF-8 character at s[i], strictly: its length, or 0 when the bytes are
// not UTF-8 (overlong, a surrogate, beyond U+10FFFF, cut short).
std::size_t DecodeUtf8(const unsigned char* s, std::size_t size, std::size_t i, std::uint32_t* code) {
  const unsigned char c = s[i];
  if (c < 0x80) {
    *code = c;
    return 1;
  }
  std::size_t extra = 0;
  std::uint32_t least = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1, *code = c & 0x1F, least = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2, *code = c & 0x0F, least = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3, *code = c & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (size - i <= extra) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return 0;
    *code = (*code << 6) | (s[i + k] & 0x3F);
  }
  if (*code < least || *code > 0x10FFFF) return 0;
  return extra + 1;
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
      std::uint32_t code = 0;
      const std::size_t length = DecodeUtf8(bytes, to, i, &code);
      if (length == 0) return Fail(reason, "bytes that are not UTF-8", i);
      if (!IsXmlCharacter(code)) return Fail(reason, "a character XML does not allow", i);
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

// One pass over the text after the declaration: the grammar of XML 1.0 (end
// tags are matched to start tags by pugixml afterwards), the characters, and
// the nesting depth.
class Scanner {
 public:
  Scanner(const unsigned char* s, std::size_t size, bool ascii_only, DocumentText* text, std::string* reason)
      : s_(s), size_(size), ascii_only_(ascii_only), text_(text), reason_(reason) {}

  // Checks the text from `from` (just past the XML declaration) to its end;
  // *end becomes where the document ends (a NUL after the root stops it).
  bool Document(std::size_t from, std::size_t* end) {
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
        if (reason_ != nullptr) *reason_ = "the document carries a DOCTYPE, which is refused";
        return false;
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

 private:
  bool Starts(const char* literal) const {
    const std::size_t length = std::strlen(literal);
    return size_ - i_ >= length && std::memcmp(s_ + i_, literal, length) == 0;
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
    std::uint32_t code = 0;
    const std::size_t length = DecodeUtf8(s_, size_, i_, &code);
    if (length == 0) return Fail(reason_, "bytes that are not UTF-8", i_);
    if (!IsXmlCharacter(code)) return Fail(reason_, "a character XML does not allow", i_);
    i_ += length;
    return true;
  }

  // A Name at i_: 1 when taken, 0 when none starts there, -1 on bytes that are not UTF-8.
  // (The hot loops work on a local copy of i_: stores through s_ could alias it.)
  int Name(std::size_t* length) {
    const std::size_t start = i_;
    std::size_t i = i_;
    if (i < size_ && (kBytes.of[s_[i]] & kNameStart)) {
      unsigned char classes = kBytes.of[s_[i]];
      ++i;
      while (i < size_ && (kBytes.of[s_[i]] & kName)) classes |= kBytes.of[s_[i++]];
      if (i == size_ || s_[i] < 0x80) {
        i_ = i;
        *length = i - start;
        name_has_colon_ = classes & kColon;
        return 1;
      }
    }
    name_has_colon_ = true;  // not known for the rare name beyond ASCII: look
    std::uint32_t code = 0;
    for (bool first = i == start; i < size_; first = false) {
      const unsigned char c = s_[i];
      if (c < 0x80) {
        if (!(kBytes.of[c] & (first ? kNameStart : kName))) break;
        ++i;
        continue;
      }
      const std::size_t taken = ascii_only_ ? 0 : DecodeUtf8(s_, size_, i, &code);
      if (taken == 0) {
        Fail(reason_, ascii_only_ ? "a byte that is not US-ASCII" : "bytes that are not UTF-8", i);
        return -1;
      }
      if (!(first ? IsNameStart(code) : IsNameCharacter(code))) break;
      i += taken;
    }
    i_ = i;
    *length = i - start;
    return *length > 0 ? 1 : 0;
  }

  bool SkipSpace() {
    const std::size_t start = i_;
    std::size_t i = i_;
    while (i < size_ && IsSpace(s_[i])) ++i;
    i_ = i;
    return i > start;
  }

  // Skips to just past `literal`, checking the characters passed; false when it never comes.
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
    if (!CheckCharacters(s_, i_, close, ascii_only_, reason_)) return false;
    i_ = close + 2;
    return true;
  }

  bool CData() {
    const std::size_t start = i_;
    i_ += 9;
    std::size_t close = 0;
    if (!SkipPast("]]>", &close)) return Fail(reason_, "a CDATA section that is not closed", start);
    if (!CheckCharacters(s_, i_, close, ascii_only_, reason_)) return false;
    i_ = close + 3;
    return true;
  }

  // &name; or &#n; or &#xh; at i_, within text or an attribute value.
  bool Reference() {
    const std::size_t start = i_;
    ++i_;
    if (i_ < size_ && s_[i_] == '#') {
      ++i_;
      const bool hex = i_ < size_ && s_[i_] == 'x';
      if (hex) ++i_;
      std::uint32_t code = 0;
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
        code = code * (hex ? 16 : 10) + digit;
        if (code > 0x10FFFF) code = 0x110000;  // stays out of range however long
      }
      if (digits == 0 || i_ == size_ || s_[i_] != ';') {
        return Fail(reason_, "a malformed character reference", start);
      }
      if (!IsXmlCharacter(code)) return Fail(reason_, "a reference to a character XML does not allow", start);
      ++i_;
      return true;
    }
    const std::size_t name = i_;
    std::size_t length = 0;
    const int found = Name(&length);
    if (found < 0) return false;
    if (found == 0 || i_ == size_ || s_[i_] != ';') return Fail(reason_, "a stray \"&\"", start);
    ++i_;
    static const char* const kPredefined[] = {"lt", "gt", "amp", "apos", "quot"};
    for (const char* entity : kPredefined) {
      if (std::strlen(entity) == length && std::memcmp(s_ + name, entity, length) == 0) return true;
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
    prefixed_ = name_has_colon_ && std::memchr(s_ + start + 1, ':', length) != nullptr;
    const std::size_t element_length = length;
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
        if (prefixed_) CheckPrefixes(start + 1, element_length, depth);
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

  // The prefixes of the tag just read, against the namespaces declared
  // around it: the platform DOM drops a prefix that none declares.
  void CheckPrefixes(std::size_t element, std::size_t element_length, int depth) {
    for (std::size_t k = 0; k < attributes_; ++k) {
      const std::size_t at = names_[k].first;
      const std::size_t length = names_[k].second;
      if (length > 6 && std::memcmp(s_ + at, "xmlns:", 6) == 0) bound_.push_back({at + 6, length - 6, depth});
    }
    const auto check = [&](std::size_t at, std::size_t length) {
      const void* colon = std::memchr(s_ + at, ':', length);
      if (colon == nullptr) return;
      const std::size_t prefix = static_cast<const unsigned char*>(colon) - s_ - at;
      if ((prefix == 5 && std::memcmp(s_ + at, "xmlns", 5) == 0) ||
          (prefix == 3 && std::memcmp(s_ + at, "xml", 3) == 0)) {
        return;
      }
      for (const Binding& binding : bound_) {
        if (binding.length == prefix && std::memcmp(s_ + binding.at, s_ + at, prefix) == 0) return;
      }
      text_->unbound_prefixes = true;
    };
    check(element, element_length);
    for (std::size_t k = 0; k < attributes_; ++k) check(names_[k].first, names_[k].second);
  }

  // Forgets the namespaces declared by the element at `depth`, which has ended.
  void Unbind(int depth) {
    while (!bound_.empty() && bound_.back().depth == depth) bound_.pop_back();
  }

  // The rest of an attribute whose name (at `name`, `length` bytes) has been read.
  bool Attribute(std::size_t name, std::size_t length) {
    // A prefixed name: its local part, which another prefix bound to the same
    // namespace would make a duplicate too (decided on the tree).
    const void* colon = name_has_colon_ ? std::memchr(s_ + name, ':', length) : nullptr;
    const std::size_t local = colon != nullptr ? static_cast<const unsigned char*>(colon) - s_ + 1 : 0;
    prefixed_ = prefixed_ || local != 0;
    for (std::size_t k = 0; k < attributes_; ++k) {
      const std::size_t other = names_[k].first;
      const std::size_t other_length = names_[k].second;
      if (other_length == length && std::memcmp(s_ + other, s_ + name, length) == 0) {
        return Fail(reason_, "a duplicate attribute", name);
      }
      if (local != 0) {
        const std::size_t local_length = name + length - local;
        if (other_length > local_length && s_[other + other_length - local_length - 1] == ':' &&
            std::memcmp(s_ + other + other_length - local_length, s_ + local, local_length) == 0) {
          text_->attribute_twins = true;
        }
      }
    }
    if (attributes_ == names_.size()) names_.emplace_back();
    names_[attributes_] = {name, length};
    if (attributes_++ == 0 && length >= 5 && std::memcmp(s_ + name, "xmlns", 5) == 0 &&
        (length == 5 || s_[name + 5] == ':')) {
      ++text_->namespace_first;
    }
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
        if (!Reference()) return false;
      } else if (c == '"' || c == '\'') {
        ++i_;
      } else if (!Character()) {
        return false;
      }
    }
    if (length == 9 && std::memcmp(s_ + name, "xml:space", 9) == 0 && i_ - value == 8 &&
        std::memcmp(s_ + value, "preserve", 8) == 0) {
      text_->preserves_space = true;
    }
    ++i_;
    return true;
  }

  // The root element and everything in it, without recursion.
  bool Element() {
    bool empty = false;
    if (!StartTag(1, &empty)) return false;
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
        // End tags are matched to their start tags by pugixml; the name, once
        // matched, is as good as the start tag's.
        std::size_t close = i_ + 2;  // end tags are short: no library call
        while (close < size_ && s_[close] != '>') ++close;
        if (close == size_) return Truncated();
        i_ = close + 1;
        if (!bound_.empty()) Unbind(depth);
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
  DocumentText* text_;
  std::string* reason_;
  std::size_t i_ = 0;
  std::vector<std::pair<std::size_t, std::size_t>> names_;  // attributes of the current tag
  std::size_t attributes_ = 0;                              // how many of names_ are in use
  bool prefixed_ = false;                                   // the current tag has a prefixed name
  bool name_has_colon_ = false;                             // the name Name read last may have a colon
  struct Binding {
    std::size_t at;  // the prefix declared, in the text
    std::size_t length;
    int depth;  // of the element declaring it
  };
  std::vector<Binding> bound_;  // namespace prefixes declared around the current tag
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
                         std::string* reason) {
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
  if (utf16) {
    if (!DecodeUtf16(bytes + skip, size - skip, big_endian, &text->utf8, reason)) return false;
    text->converted = true;
  }
  const unsigned char* s =
      text->converted ? reinterpret_cast<const unsigned char*>(text->utf8.data()) : bytes + skip;
  std::size_t length = text->converted ? text->utf8.size() : size - skip;

  std::size_t after_declaration = 0;
  std::string name;
  if (!Declaration(s, length, &after_declaration, &name, reason)) return false;
  Encoding encoding = utf16 ? Encoding::kUtf16 : Encoding::kUtf8;
  std::uint32_t high[128] = {};
  if (!name.empty() && !EncodingNamed(name, utf16, big_endian, &encoding, high)) {
    return Fail(reason, "the declared encoding " + name + " is not supported");
  }
  if (encoding == Encoding::kSingleByte) {
    if (!DecodeSingleByte(s, length, high, name, &text->utf8, reason)) return false;
    text->converted = true;
    s = reinterpret_cast<const unsigned char*>(text->utf8.data());
    length = text->utf8.size();
  }

  std::size_t end = 0;
  if (!Scanner(s, length, encoding == Encoding::kAscii, text, reason).Document(after_declaration, &end)) {
    return false;
  }
  if (text->converted) {
    text->utf8.resize(end);
    text->end = end;
  } else {
    text->begin = skip;
    text->end = skip + end;
  }
  return true;
}

}  // namespace quorvane
