// The one UTF-8 rule: strict decoding at every edge of RFC 3629, UTF-16 both ways, and the character rules.
#include "text/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// Checks the character primitives one by one: decoding a single UTF-8 character, encoding a code
// point as UTF-8 and UTF-16, converting whole strings, measuring surrogate pairs, and deciding
// which characters are allowed. Each test is a table of inputs with hand-written answers, chosen
// on both sides of the limits where an answer changes. The outputs are preset to values that the
// rows do not expect, or to a short prefix, so an unwritten result or a lost prefix shows up as a
// mismatch.
TEST(Unicode, DecodesUtf8StrictlyAtEveryEdge) {
  const struct {
    const char* what;
    std::string bytes;
    // A valid character takes at least one byte, which leaves 0 free to mean failure. The length
    // has to be the signal, because NUL is a valid character whose code is 0.
    std::size_t length;  // 0: not UTF-8
    char32_t code;
  } cases[] = {
      {"ASCII", "A", 1, 0x41},
      {"NUL", std::string(1, '\0'), 1, 0},
      {"the first of two bytes", "\xC2\x80", 2, 0x80},
      {"the last of two bytes", "\xDF\xBF", 2, 0x7FF},
      {"an overlong slash", "\xC0\xAF", 0, 0},
      {"an overlong of two bytes at its top", "\xC1\xBF", 0, 0},
      {"the first of three bytes", "\xE0\xA0\x80", 3, 0x800},
      {"an overlong of three bytes", "\xE0\x9F\xBF", 0, 0},
      {"the last before the surrogates", "\xED\x9F\xBF", 3, 0xD7FF},
      {"the first surrogate", "\xED\xA0\x80", 0, 0},
      {"the last surrogate", "\xED\xBF\xBF", 0, 0},
      {"the first after the surrogates", "\xEE\x80\x80", 3, 0xE000},
      {"U+FFFF, UTF-8 though no XML character", "\xEF\xBF\xBF", 3, 0xFFFF},
      {"the first of four bytes", "\xF0\x90\x80\x80", 4, 0x10000},
      {"an overlong of four bytes", "\xF0\x8F\xBF\xBF", 0, 0},
      {"the last character", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"a lead byte above F4", "\xF5\x80\x80\x80", 0, 0},
      {"a five-byte form", "\xF8\x88\x80\x80\x80", 0, 0},
      {"FF", "\xFF", 0, 0},
      {"a continuation byte alone", "\x80", 0, 0},
      {"two bytes cut by the end", "\xC3", 0, 0},
      {"three bytes cut by the end", "\xE3\x81", 0, 0},
      {"four bytes cut by the end", "\xF0\x9F\x98", 0, 0},
      {"three bytes cut by ASCII",
       "\xE3\x81"
       "A",
       0, 0},
      {"two bytes cut by a lead byte", "\xC3\xC3\xA9", 0, 0},
  };
  for (const auto& c : cases) {
    // Beyond any code point, so a decoder that reports a length without storing the code fails
    // even for NUL.
    char32_t code = 0xFFFFFFFF;
    const auto* s = reinterpret_cast<const unsigned char*>(c.bytes.data());
    EXPECT_EQ(DecodeUtf8(s, c.bytes.size(), 0, &code), c.length) << c.what;
    // What the code holds after a failure is left open; callers should go by the length.
    if (c.length != 0) {
      EXPECT_EQ(code, c.code) << c.what;
    }
  }
}

// The widths change between 0x7F and 0x80, 0x7FF and 0x800, and 0xFFFF and 0x10000, so the table
// takes both sides of each step and the last code point. The UTF-8 form is also decoded back to
// UTF-16, which ties the two encoders together.
TEST(Unicode, EncodesEachWidthAtItsEdges) {
  const struct {
    char32_t code;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {0x7F, "\x7F", u"\u007F"},
      {0x80, "\xC2\x80", u"\u0080"},
      {0x7FF, "\xDF\xBF", u"\u07FF"},
      {0x800, "\xE0\xA0\x80", u"\u0800"},
      {0xFFFF, "\xEF\xBF\xBF", std::u16string(1, char16_t{0xFFFF})},
      {0x10000, "\xF0\x90\x80\x80", u"\U00010000"},
      {0x1F600, "\xF0\x9F\x98\x80", u"\U0001F600"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
  };
  for (const auto& c : cases) {
    // The leading "<" must still be there afterwards: these functions append to what the string
    // holds.
    std::string utf8 = "<";
    AppendUtf8(c.code, &utf8);
    EXPECT_EQ(utf8, "<" + c.utf8) << std::hex << c.code;
    std::u16string utf16 = u"<";
    AppendUtf16(c.code, &utf16);
    EXPECT_EQ(utf16, u"<" + c.utf16) << std::hex << c.code;
    std::u16string decoded = u"<";
    EXPECT_TRUE(AppendUtf8AsUtf16(c.utf8, &decoded)) << std::hex << c.code;
    EXPECT_EQ(decoded, u"<" + c.utf16) << std::hex << c.code;
    // Two units appear from U+10000 upward. For U+1F600 they are D83D and DE00: 0xF600 remains
    // after subtracting 0x10000, its upper ten bits are 0x3D and its lower ten 0x200. Combining
    // them has to give back the code.
    if (c.utf16.size() == 2) {
      EXPECT_EQ(CombineSurrogates(c.utf16[0], c.utf16[1]), c.code);
    }
  }
}

// Long enough to cross the decoder's chunks, with characters of every width on their seams.
std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}
// Builds the expected UTF-16 by the same repetition as the input, so both stay in step when a
// count is changed.
std::u16string Repeated(const std::u16string& piece, std::size_t times) {
  std::u16string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(Unicode, DecodesUtf8TextIntoUtf16OrSaysWhereItIsNot) {
  // 16 bytes but 11 UTF-16 units, since the widths are 7 ASCII, 2, 3 and 4 bytes. Offsets are in
  // bytes: after 300 copies the stray byte is at 300 * 16 = 4800, although 3300 units were
  // written.
  const std::string mixed = "abcdefg\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80";
  const std::u16string mixed16 = u"abcdefg\u00E9\u3042\U0001F600";
  const struct {
    const char* what;
    std::string utf8;
    bool valid;
    std::size_t invalid_at;
    std::u16string before;  // all of it when valid
  } cases[] = {
      {"empty", "", true, 0, u""},
      {"ASCII", "lyric", true, 0, u"lyric"},
      {"every width", mixed, true, 0, mixed16},
      {"every width across chunks", Repeated(mixed, 500), true, 0, Repeated(mixed16, 500)},
      {"a pair on a chunk's seam", std::string(1023, 'a') + "\xF0\x9F\x98\x80", true, 0,
       std::u16string(1023, u'a') + u"\U0001F600"},
      {"an overlong after ASCII", "abc\xC0\xAF", false, 3, u"abc"},
      {"a surrogate", "a\xED\xA0\x80z", false, 1, u"a"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, 0, u""},
      {"cut by the end", "ab\xE3\x81", false, 2, u"ab"},
      {"a stray continuation after a character", "\xC3\xA9\xA9", false, 2, u"\u00E9"},
      {"invalid past the first chunk", std::string(3000, 'x') + "\xFF", false, 3000,
       std::u16string(3000, u'x')},
      {"invalid past characters of every width", Repeated(mixed, 300) + "\x80", false, 300 * mixed.size(),
       Repeated(mixed16, 300)},
  };
  for (const auto& c : cases) {
    // Unlike the text decoders, this function appends. On failure it leaves the prefix and the
    // characters decoded before the fault in place, so a caller that wants all or nothing has to
    // cut the string back itself.
    std::u16string out = u"kept:";
    std::size_t invalid_at = 12345;
    EXPECT_EQ(AppendUtf8AsUtf16(c.utf8, &out, &invalid_at), c.valid) << c.what;
    EXPECT_EQ(out, u"kept:" + c.before) << c.what;
    if (!c.valid) {
      EXPECT_EQ(invalid_at, c.invalid_at) << c.what;
    }
  }
}

// The answer is how many units to step from index i to reach the next character. It is 2 just
// where a high half is followed by a low one; a half on its own counts as 1, so a loop that steps
// by it still moves forward over broken text.
TEST(Unicode, ASurrogatePairIsOneCharacter) {
  const std::u16string pair = u"\U0001F600";
  const struct {
    std::u16string text;
    std::size_t i;
    std::size_t units;
  } cases[] = {
      {u"a" + pair, 1, 2},
      {u"a" + pair, 0, 1},
      {pair.substr(0, 1), 0, 1},                   // a high half at the end
      {pair.substr(0, 1) + u"a", 0, 1},            // a high half before no low half
      {pair.substr(1) + pair.substr(0, 1), 0, 1},  // halves in the wrong order
      {pair + pair, 2, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(CharacterUnits(c.text, c.i), c.units) << c.i;
}

// In these rows the two predicates are exact opposites. Tab, LF and CR are the control characters
// below 0x20 that are allowed, and U+FFFE and U+FFFF are refused though they encode properly.
// U+FFFD is allowed, which matters to the next test.
TEST(Unicode, WhichCharactersADocumentAndASongMayHold) {
  const struct {
    char32_t code;
    bool xml;
    bool barred;
  } cases[] = {
      {0x00, false, true},    {0x08, false, true},     {0x09, true, false},   {0x0A, true, false},
      {0x0B, false, true},    {0x0C, false, true},     {0x0D, true, false},   {0x0E, false, true},
      {0x1F, false, true},    {0x20, true, false},     {0x7F, true, false},   {0xD7FF, true, false},
      {0xE000, true, false},  {0xFFFD, true, false},   {0xFFFE, false, true}, {0xFFFF, false, true},
      {0x10000, true, false}, {0x10FFFF, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsXmlCharacter(c.code), c.xml) << std::hex << c.code;
    EXPECT_EQ(IsBarredInSongText(c.code), c.barred) << std::hex << c.code;
  }
  // Not characters at all.
  for (const char32_t code : {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x110000}) EXPECT_FALSE(IsXmlCharacter(code));
}

// The character reported is the first barred one in text order: for a vertical tab and then a form
// feed it is 0x0B. Bytes that are not UTF-8 are reported as U+FFFD, which is not barred itself and
// so cannot be mistaken for a character found in the text.
TEST(Unicode, SongTextStopsAtTheFirstBarredCharacter) {
  const struct {
    const char* what;
    std::string utf8;
    bool taken;
    char32_t barred;
  } cases[] = {
      {"kana, a tab and line ends", "\xE3\x81\x82\t\r\n", true, 0},
      {"an emoji", "\xF0\x9F\x98\x80", true, 0},
      {"NUL", std::string("a\0b", 3), false, 0x00},
      {"a vertical tab before a form feed", "a\x0B\x0C", false, 0x0B},
      {"U+FFFE after a pair", "\xF0\x9F\x98\x80\xEF\xBF\xBE", false, 0xFFFE},
      {"U+FFFF", "\xEF\xBF\xBF", false, 0xFFFF},
      {"bytes that are not UTF-8", "a\xC0\xAF", false, 0xFFFD},
  };
  for (const auto& c : cases) {
    std::u16string out;
    // No row expects this value, so a refusal that stores nothing is noticed, even where the
    // expected character is NUL.
    char32_t barred = 0x12345;
    EXPECT_EQ(AppendSongText(c.utf8, &out, &barred), c.taken) << c.what;
    if (!c.taken) {
      EXPECT_EQ(barred, c.barred) << c.what;
    }
  }
}

// All three bytes are needed, the last a continuation byte: ED A0 80 is U+D800 and ED BF BF is
// U+DFFF, while ED 9F BF is the ordinary U+D7FF. The literal ending in A is in two pieces because
// A is a hex digit and would be taken into the escape before it.
TEST(Unicode, TellsASurrogateWrittenAsUtf8FromOtherBytes) {
  const struct {
    std::string bytes;
    bool surrogate;
  } cases[] = {
      {"\xED\xA0\x80", true},
      {"\xED\xBF\xBF", true},
      {"\xED\x9F\xBF", false},
      {"\xED\xA0", false},
      {"\xED\xA0"
       "A",
       false},
      {"\xEE\x80\x80", false},
  };
  for (const auto& c : cases) {
    const auto* s = reinterpret_cast<const unsigned char*>(c.bytes.data());
    EXPECT_EQ(StartsEncodedSurrogate(s, c.bytes.size(), 0), c.surrogate) << c.bytes.size();
  }
}

}  // namespace
}  // namespace quorvane
