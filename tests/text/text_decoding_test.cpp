// Text formats' bytes into UTF-16: code page 932 where Windows' table is not Shift_JIS's or glibc's, strict
// UTF-8, and the offset of the first bytes that do not decode. The tables run unchanged natively and under
// Wine.
#include "text/text_decoding.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// Runs byte strings through the code page 932 and UTF-8 decoders and compares the answer, the
// UTF-16 text and the reported offset with values written out by hand. The tests build tables of
// cases and pass them, with the decoder as a function pointer, to one helper, so both decoders are
// held to the same contract. That contract is that the output string is replaced and not appended
// to, that on failure it keeps what came before the bad bytes, and that the offset is written on
// failure alone. A separate test feeds long input whose characters fall across likely buffer ends.
struct DecodingCase {
  const char* what;
  // A plain literal converts up to its first zero byte, so the case with a NUL passes its length
  // of 3 outright.
  std::string bytes;
  bool valid;
  // Counted in input bytes and not in UTF-16 units: in 82 A0 82 the fault is at 2, although one
  // unit came out before it. Rows that decode put 0 here, and it is not compared.
  std::size_t invalid_at;
  std::u16string text;  // all of it, or what came before the invalid bytes
};

void ExpectDecodes(bool (*decode)(std::string_view, std::u16string*, std::size_t*), const DecodingCase& c) {
  // Stale text that must be gone afterwards, even for empty input.
  std::u16string text = u"replaced";
  std::size_t invalid_at = 12345;
  EXPECT_EQ(decode(c.bytes, &text, &invalid_at), c.valid) << c.what;
  EXPECT_EQ(text, c.text) << c.what;
  // 12345 must survive a successful call, which shows that the decoder leaves the offset alone
  // unless it fails.
  EXPECT_EQ(invalid_at, c.valid ? 12345 : c.invalid_at) << c.what;
}

TEST(TextDecoding, CodePage932IsWindowsTable) {
  const DecodingCase cases[] = {
      // Shift_JIS has a yen sign and an overline here.
      {"backslash and tilde", "\\~", true, 0, u"\\~"},
      // Shift_JIS has U+301C, U+2016, U+2212, U+00A2, U+00A3 and U+00AC here.
      {"the six Microsoft codes", "\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA", true, 0,
       u"\uFF5E\u2225\uFF0D\uFFE0\uFFE1\uFFE2"},
      // glibc's CP932 refuses these.
      {"the single bytes of no character", "\x80\xA0\xFD\xFE\xFF", true, 0,
       u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"},
      {"NEC's special characters", "\x87\x40\x87\x9C", true, 0, u"\u2460\u222A"},
      {"NEC's selection of IBM's extensions", "\xED\x40\xEE\xFC", true, 0, u"\u7E8A\uFF02"},
      {"IBM's extensions", "\xFA\x40\xFC\x4B", true, 0, u"\u2170\u9ED1"},
      {"the user-defined area", "\xF0\x40\xF0\x7E\xF0\x80\xF9\xFC", true, 0, u"\uE000\uE03E\uE03F\uE757"},
      {"half-width katakana", "\xA1\xB1\xDF", true, 0, u"\uFF61\uFF71\uFF9F"},
      {"kana, an ideograph, the ideographic space", "\x82\xA0\x88\x9F\x81\x40", true, 0,
       u"\u3042\u4E9C\u3000"},
      {"a second byte that could lead", "\x81\x81\x40", true, 0, u"\uFF1D@"},
      {"a line of a song", "Lyric=\x82\xA9\r\n", true, 0, u"Lyric=\u304B\r\n"},
      {"empty", "", true, 0, u""},
      {"a NUL", std::string("a\0b", 3), true, 0, std::u16string(u"a\0b", 3)},
  };
  for (const DecodingCase& c : cases) ExpectDecodes(DecodeCodePage932Text, c);
}

// The offset is that of the lead byte, even when the second byte is the one that does not fit: 61
// EB 40 fails at 1. After 3000 ASCII bytes and one good pair, the bad pair starts at 3000 + 2 =
// 3002, while the text before it is 3001 units long.
TEST(TextDecoding, CodePage932SaysWhereItFails) {
  const std::string long_ascii(3000, 'x');
  const DecodingCase cases[] = {
      {"an undefined lead byte's pair", "\x85\x40", false, 0, u""},
      {"a pair in a row of gaps", "a\xEB\x40", false, 1, u"a"},
      {"0x7F, no second byte of any row", "ab\x81\x7F", false, 2, u"ab"},
      {"past the end of a row", "\xFC\x4C", false, 0, u""},
      {"past the end of the first row", "\x81\xFD", false, 0, u""},
      {"below the second bytes", "\x81\x3F", false, 0, u""},
      {"a lead byte at the end", "\x82\xA0\x82", false, 2, u"\u3042"},
      {"a lead byte before LF", "a\x82\nb", false, 1, u"a"},
      {"a lead byte before CR LF", "a\x82\r\nb", false, 1, u"a"},
      {"a lead byte before a blank", "\x82 ", false, 0, u""},
      {"the first of two faults", "\x85\x40\x81", false, 0, u""},
      {"past the first chunk", long_ascii + "\x82\xA0\x85\x40", false, 3002,
       std::u16string(3000, u'x') + u"\u3042"},
  };
  for (const DecodingCase& c : cases) ExpectDecodes(DecodeCodePage932Text, c);
}

// Long text crosses the decoders' chunks; a pair that straddles one's end is still one character.
TEST(TextDecoding, LongTextDecodesWhole) {
  // The UTF-8 piece below is 8 bytes, a divisor of 1024, so repeating it meets multiples of 1024
  // at one and the same place; changing the ASCII run moves that place. With 1023 letters, byte
  // 1024 is the second byte of a kana in both encodings. With 1022, the emoji's two surrogates are
  // output units 1023 and 1024.
  for (const std::size_t ascii : {1022, 1023, 1024, 1025, 8191}) {
    std::string cp932(ascii, 'a');
    std::string utf8(ascii, 'a');
    std::u16string expected(ascii, u'a');
    for (int i = 0; i < 700; ++i) {
      cp932 += "\x82\xA0z";
      utf8 += "\xE3\x81\x82\xF0\x9F\x98\x80z";
      expected += u"\u3042z";
    }
    std::u16string text;
    EXPECT_TRUE(DecodeCodePage932Text(cp932, &text)) << ascii;
    EXPECT_EQ(text, expected) << ascii;
    std::u16string utf8_expected(ascii, u'a');
    for (int i = 0; i < 700; ++i) utf8_expected += u"\u3042\U0001F600z";
    // The string still holds the other decoder's result here, so this passes only if the decoder
    // replaces it.
    EXPECT_TRUE(DecodeUtf8Text(utf8, &text)) << ascii;
    EXPECT_EQ(text, utf8_expected) << ascii;
  }
}

// A malformed sequence is reported at its first byte, however far it ran before failing: "Lyric="
// followed by E3 81 fails at 6. Nothing is skipped or substituted, and a byte order mark stays in
// the text as U+FEFF.
TEST(TextDecoding, Utf8IsReadStrictly) {
  const DecodingCase cases[] = {
      {"every width", "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", true, 0, u"a\u00E9\u3042\U0001F600"},
      {"a byte order mark is a character", "\xEF\xBB\xBFx", true, 0, u"\uFEFFx"},
      {"the highest character", "\xF4\x8F\xBF\xBF", true, 0, u"\U0010FFFF"},
      {"an overlong NUL", "a\xC0\x80", false, 1, u"a"},
      {"an overlong of three bytes", "ab\xE0\x80\xAF", false, 2, u"ab"},
      {"an overlong of four bytes", "\xF0\x80\x80\xAF", false, 0, u""},
      {"the first surrogate", "\xE3\x81\x82\xED\xA0\x80", false, 3, u"\u3042"},
      {"the last surrogate", "\xED\xBF\xBF", false, 0, u""},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, 0, u""},
      {"a lead byte of nothing", "\xF8\x88\x80\x80\x80", false, 0, u""},
      {"a continuation byte alone", "x\x80", false, 1, u"x"},
      {"cut short by the end", "Lyric=\xE3\x81", false, 6, u"Lyric="},
      {"cut short by a line end", "\xE3\x81\nx", false, 0, u""},
      {"cut short by a character", "\xE3\xE3\x81\x82", false, 0, u""},
      {"code page 932 is not UTF-8", "\x82\xA0", false, 0, u""},
  };
  for (const DecodingCase& c : cases) ExpectDecodes(DecodeUtf8Text, c);
}

}  // namespace
}  // namespace quorvane
