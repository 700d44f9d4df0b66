// What pugixml lets through but the platform DOM refuses: bytes that are not UTF-8, characters XML forbids.
#include "convert/utf8_document_check.h"

#include <cctype>   // std::tolower
#include <cstdint>  // std::uint32_t, std::uint64_t
#include <cstring>  // std::memcpy

namespace quorvane {
namespace {

bool Fail(std::string* reason, const std::string& what) {
  if (reason != nullptr) *reason = "not a well-formed XML document: " + what;
  return false;
}

bool Fail(std::string* reason, const std::string& what, std::size_t offset) {
  return Fail(reason, what + " at byte offset " + std::to_string(offset));
}

// ASCII that XML allows: tab, line feed, carriage return and 0x20 to 0x7F.
struct PlainAsciiTable {
  bool plain[256] = {};
  constexpr PlainAsciiTable() {
    for (int c = 0x20; c < 0x80; ++c) plain[c] = true;
    plain[0x09] = plain[0x0A] = plain[0x0D] = true;
  }
  constexpr bool operator[](unsigned char c) const { return plain[c]; }
};
constexpr PlainAsciiTable kPlainAscii;

bool IsXmlCharacter(std::uint32_t code) {
  if (code < 0x20) return code == 0x09 || code == 0x0A || code == 0x0D;
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  return code != 0xFFFE && code != 0xFFFF && code <= 0x10FFFF;
}

// The declared encoding, lower-cased, or "" when the declaration names none.
std::string DeclaredEncoding(const unsigned char* bytes, std::size_t size) {
  const std::string head(reinterpret_cast<const char*>(bytes), size < 200 ? size : 200);
  if (head.compare(0, 5, "<?xml") != 0) return std::string();
  const std::size_t end = head.find("?>");
  const std::size_t key = head.find("encoding", 0);
  if (key == std::string::npos || (end != std::string::npos && key > end)) return std::string();
  const std::size_t quote = head.find_first_of("\"'", key);
  if (quote == std::string::npos) return std::string();
  const std::size_t close = head.find(head[quote], quote + 1);
  if (close == std::string::npos) return std::string();
  std::string name = head.substr(quote + 1, close - quote - 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

bool CheckDocumentBytes(const unsigned char* bytes, std::size_t size, std::string* reason) {
  // UTF-16 and UTF-32 are decoded by the parser itself.
  for (std::size_t i = 0; i < size && i < 4; ++i) {
    if (bytes[i] == 0) return true;
  }
  if (size >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE)))
    return true;
  std::size_t i = 0;
  if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
  const std::string encoding = DeclaredEncoding(bytes + i, size - i);
  if (encoding == "iso-8859-1" || encoding == "latin1") return true;
  if (!encoding.empty() && encoding != "utf-8" && encoding != "utf8") {
    return Fail(reason, "the declared encoding " + encoding + " is not supported");
  }
  while (i < size) {
    // Plain ASCII text is the bulk of a document: take it eight bytes at a
    // time, looking closer only at words that hold a byte below 0x20 (line
    // ends and tabs, mostly); a byte from 0x80 on is decoded below.
    while (size - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      if (word & 0x8080808080808080ull) break;
      if ((word - 0x2020202020202020ull) & 0x8080808080808080ull) {
        for (std::size_t k = 0; k < 8; ++k) {
          if (!kPlainAscii[bytes[i + k]])
            return Fail(reason, "a control character XML does not allow", i + k);
        }
      }
      i += 8;
    }
    while (i < size && kPlainAscii[bytes[i]]) ++i;
    if (i == size) break;
    const unsigned char c = bytes[i];
    if (c < 0x80) {
      if (!IsXmlCharacter(c)) return Fail(reason, "a control character XML does not allow", i);
      ++i;
      continue;
    }
    std::size_t extra = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, code = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, code = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, code = c & 0x07, least = 0x10000;
    } else {
      return Fail(reason, "bytes that are not UTF-8", i);
    }
    if (size - i <= extra) return Fail(reason, "bytes that are not UTF-8", i);
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return Fail(reason, "bytes that are not UTF-8", i);
      code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    if (code < least) return Fail(reason, "bytes that are not UTF-8", i);
    if (!IsXmlCharacter(code)) return Fail(reason, "a character XML does not allow", i);
    i += extra + 1;
  }
  return true;
}

}  // namespace quorvane
