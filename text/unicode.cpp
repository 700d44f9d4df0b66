// Characters from and to UTF-8 and UTF-16: the one strict decoder every reader and the document check use.
#include "text/unicode.h"

#include "text/chunked_decoding.h"

namespace quorvane {

// On a 0 return *code may already hold a partial value, so callers must test the length before
// using it.
std::size_t DecodeUtf8(const unsigned char* s, std::size_t size, std::size_t i, char32_t* code) {
  const unsigned char c = s[i];
  if (c < 0x80) {
    *code = c;
    return 1;
  }
  std::size_t extra = 0;
  char32_t least = 0;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII, and bytes
  // above 0xF4 because they would pass U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1, *code = c & 0x1F, least = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2, *code = c & 0x0F, least = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3, *code = c & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // Checked before any continuation byte is read; subtracting from size keeps the test free of
  // overflow.
  if (size - i <= extra) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return 0;
    *code = (*code << 6) | (s[i + k] & 0x3F);
  }
  // The lead byte alone does not settle the range: E0 80 80 gives 0, below 0x800; ED A0 80 gives
  // the surrogate U+D800; F4 90 80 80 gives 0x110000.
  if (*code < least || *code > 0x10FFFF || IsSurrogate(*code)) return 0;
  return extra + 1;
}

bool StartsEncodedSurrogate(const unsigned char* s, std::size_t size, std::size_t i) {
  // The length test comes first, so the two later bytes are read only when they exist.
  return size - i >= 3 && s[i] == 0xED && s[i + 1] >= 0xA0 && s[i + 1] <= 0xBF && (s[i + 2] & 0xC0) == 0x80;
}

void AppendUtf8(char32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    // U+3042 gives E3 81 82: the top four bits, then six and six.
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

void AppendUtf16(char32_t code, std::u16string* out) {
  if (code < 0x10000) {
    out->push_back(static_cast<char16_t>(code));
  } else {
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D, and its lower ten,
    // 0x200, give DE00.
    out->push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
  }
}

namespace {

// One character of UTF-8 by DecodeUtf8, as one unit or a surrogate pair.
bool DecodeUtf8Character(const unsigned char* s, std::size_t size, std::size_t* i, char16_t* units,
                         std::size_t* count) {
  // ASCII still arrives here when a block of eight mixes it with other characters, or when fewer
  // than eight bytes or units are left.
  if (s[*i] < 0x80) {
    units[(*count)++] = s[(*i)++];
    return true;
  }
  char32_t code = 0;
  const std::size_t length = DecodeUtf8(s, size, *i, &code);
  // Nothing has moved yet, so AppendDecodedText can report *i as the offset of the bad bytes.
  if (length == 0) return false;
  *i += length;
  if (code < 0x10000) {
    units[(*count)++] = static_cast<char16_t>(code);
  } else {
    units[(*count)++] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
    // When the chunk had one unit left, this lands in the spare element past kChunk.
    units[(*count)++] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
  }
  return true;
}

}  // namespace

bool AppendUtf8AsUtf16(std::string_view utf8, std::u16string* out, std::size_t* invalid_at) {
  return AppendDecodedText<DecodeUtf8Character>(utf8, out, invalid_at);
}

std::size_t CharacterUnits(std::u16string_view text, std::size_t i) {
  return i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

bool IsXmlCharacter(char32_t code) {
  if (code < 0x20) return code == 0x09 || code == 0x0A || code == 0x0D;
  if (IsSurrogate(code)) return false;
  return code != 0xFFFE && code != 0xFFFF && code <= 0x10FFFF;
}

bool IsBarredInSongText(char32_t code) {
  return code <= 0x08 || code == 0x0B || code == 0x0C || (code >= 0x0E && code <= 0x1F) || code == 0xFFFE ||
         code == 0xFFFF;
}

bool AppendSongText(std::string_view utf8, std::u16string* out, char32_t* barred) {
  // Text already in *out is not checked again; on failure, whatever was appended stays there.
  const std::size_t begin = out->size();
  if (!AppendUtf8AsUtf16(utf8, out)) {
    *barred = 0xFFFD;
    return false;
  }
  // Every barred character is one unit, and no half of a pair is barred.
  for (std::size_t i = begin; i < out->size(); ++i) {
    if (IsBarredInSongText((*out)[i])) {
      *barred = (*out)[i];
      return false;
    }
  }
  return true;
}

}  // namespace quorvane
