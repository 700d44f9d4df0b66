// Characters from and to UTF-8 and UTF-16, by one strict rule for the whole conversion, and the
// rules for which characters a document or a song may hold.
#pragma once

#include <cstddef>  // std::size_t
#include <string>
#include <string_view>

namespace quorvane {

// One UTF-8 character at s[i] (i < size), read strictly as RFC 3629 has it:
// its length in bytes, with *code the character; 0 when the bytes there are
// not UTF-8 (a byte no character starts with, an overlong form, a surrogate,
// above U+10FFFF, or a character cut short by a byte that does not continue
// it or by the end at size).
std::size_t DecodeUtf8(const unsigned char* s, std::size_t size, std::size_t i, char32_t* code);

// Whether s[i] (i < size) starts the three bytes a surrogate would take in
// UTF-8 (ED A0-BF 80-BF), which DecodeUtf8 refuses: for a reader that words
// them as a character it does not allow rather than as bytes (the XML check).
bool StartsEncodedSurrogate(const unsigned char* s, std::size_t size, std::size_t i);

// Appends the UTF-8 of a character (at most U+10FFFF, no surrogate).
void AppendUtf8(char32_t code, std::string* out);

// Appends the UTF-16 of a character (at most U+10FFFF, no surrogate): one
// unit, or a surrogate pair beyond U+FFFF.
void AppendUtf16(char32_t code, std::u16string* out);

// Appends UTF-8 text to *out as UTF-16. False at the first bytes that are
// not UTF-8 (DecodeUtf8), with *invalid_at (when given) their offset in utf8
// and *out holding what came before them.
bool AppendUtf8AsUtf16(std::string_view utf8, std::u16string* out, std::size_t* invalid_at = nullptr);

// The halves of a surrogate pair, and the character a pair stands for. These
// are inline because the UTF-16 decoding loops ask them of every unit.
constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The units of the character at text[i] (i < text.size()): 2 where a
// surrogate pair starts, else 1 (a lone half counts as a character of its own).
std::size_t CharacterUnits(std::u16string_view text, std::size_t i);

// Whether XML 1.0 allows the character in a document: tab, LF, CR, and
// U+0020 to U+10FFFF without the surrogates, U+FFFE and U+FFFF.
bool IsXmlCharacter(char32_t code);

// Whether a character no text of a song (a lyric, a phoneme, a name) may
// hold, because no XML document can carry it: a control other than tab, LF
// and CR, U+FFFE or U+FFFF. Asked of characters, never of surrogates.
bool IsBarredInSongText(char32_t code);

// Appends UTF-8 song text to *out as UTF-16 by the one rule for it: false
// at the first character IsBarredInSongText bars, with *barred that
// character, or at bytes that are not UTF-8, with *barred U+FFFD.
bool AppendSongText(std::string_view utf8, std::u16string* out, char32_t* barred);

}  // namespace quorvane
