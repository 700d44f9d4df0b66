// A song's bytes as text: the lines, the encoding the bytes decide, and the lines that make a file a song.
#include "ust/song_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

// Checks the byte-level steps that come before a song is parsed: splitting into lines, finding
// bytes beyond ASCII, turning an offset into a line number, removing the byte order mark, choosing
// the encoding and recognising a song by its section lines. Two helpers collect the lines of a
// walk, one taking them all and one jumping from bracket line to bracket line. The remaining tests
// call the functions directly on literal bytes, without decoding anything first.
std::vector<std::string> LinesOf(std::string_view text) {
  SongLines lines(text);
  std::vector<std::string> out;
  std::string_view line;
  while (lines.Next(&line)) out.emplace_back(line);
  return out;
}

// The lines a walk meets when it passes over all but those that start with '['.
std::vector<std::string> BracketLinesOf(std::string_view text) {
  SongLines lines(text);
  std::vector<std::string> out;
  std::string_view line;
  // The skip has to come before the first Next and again after each one, because Next returns
  // whatever line the walk stands on. With no bracket line left, Next returns false, so "no
  // bracket" gives an empty list.
  lines.SkipToBracketLine();
  while (lines.Next(&line)) {
    out.emplace_back(line);
    lines.SkipToBracketLine();
  }
  return out;
}

TEST(SongText, LinesEndAtLfWithTheirCrAndTheLastMayLackItsEnd) {
  using Lines = std::vector<std::string>;
  // The LF ends a line and does not start another, so this is two lines and not three.
  EXPECT_EQ(LinesOf("a\nb\n"), (Lines{"a", "b"}));
  EXPECT_EQ(LinesOf("a\r\nb\r\n"), (Lines{"a", "b"}));
  EXPECT_EQ(LinesOf("a\r\nb\nc"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(LinesOf("a\r"), (Lines{"a"}));
  // The first LF takes one of the two CRs before it, leaving "a\rb\r"; the second LF then ends an
  // empty line.
  EXPECT_EQ(LinesOf("a\rb\r\r\n\n"),
            (Lines{"a\rb\r", ""}));  // one CR belongs to the end, a lone one to the line
  // No bytes means no line at all, while a lone LF is one empty line.
  EXPECT_EQ(LinesOf(""), Lines{});
  EXPECT_EQ(LinesOf("\n\n"), (Lines{"", ""}));
}

TEST(SongText, APassOverLinesStopsOnlyAtLinesThatStartWithABracket) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(BracketLinesOf("[#a]\nx=[1]\n[#b]\r\n y\n\n[c"), (Lines{"[#a]", "[#b]", "[c"}));
  EXPECT_EQ(BracketLinesOf("x\r[#not a line start]\n"), Lines{});
  EXPECT_EQ(BracketLinesOf("\x81[\n["), (Lines{"["}));  // a second byte like '[' is inside a line
  EXPECT_EQ(BracketLinesOf("no bracket"), Lines{});
}

TEST(SongText, FindsTheFirstByteBeyondAscii) {
  // 0x80 is at offset 21 and 0xFF at 31, the last byte. The search includes its start offset, so
  // 22 is the first start that passes over 0x80, and a start at the size, 32, is allowed and finds
  // nothing.
  const std::string text = std::string(21, 'a') + "\x80" + std::string(9, 'b') + "\xFF";
  EXPECT_EQ(FindNonAscii(text), 21u);
  EXPECT_EQ(FindNonAscii(text, 22), 31u);
  EXPECT_EQ(FindNonAscii(text, 32), std::string_view::npos);
  EXPECT_EQ(FindNonAscii(std::string(17, 'a')), std::string_view::npos);
}

TEST(SongText, TheLineOfAnOffsetCountsFromOne) {
  const std::string text = "ab\ncd\r\nef";
  EXPECT_EQ(LineOfOffset(text, 0), 1u);
  EXPECT_EQ(LineOfOffset(text, 2), 1u);  // the LF is its line's
  EXPECT_EQ(LineOfOffset(text, 3), 2u);
  EXPECT_EQ(LineOfOffset(text, 7), 3u);
}

// The mark is recorded and taken off, so that the first header starts its line. Two of its three
// bytes are no mark and remain in the text: 2 + 11 = 13 bytes.
TEST(SongText, TheByteOrderMarkIsNoText) {
  const SongText marked = TextOfSong("\xEF\xBB\xBF[#SETTING]\n");
  EXPECT_TRUE(marked.byte_order_mark);
  EXPECT_EQ(marked.text, "[#SETTING]\n");
  const SongText plain = TextOfSong("\xEF\xBB[#SETTING]\n");
  EXPECT_FALSE(plain.byte_order_mark);
  EXPECT_EQ(plain.text.size(), 13u);
}

// The order of decision is the mark, then a Charset=UTF-8 line in [#VERSION] or [#SETTING], then
// the content. The first two win even over bytes that are not valid UTF-8. By content, UTF-8 needs
// valid bytes with something beyond ASCII among them, and the whole file is looked at, even past
// [#TRACKEND]; a Charset line there does not count. Capitals do not matter in the Charset line,
// but a blank after the value does.
TEST(SongText, TheBytesDecideTheEncoding) {
  struct Case {
    const char* what;
    std::string bytes;
    SongEncoding encoding;
  };
  const std::string kana_utf8 = "\xE3\x81\x8B";  // か
  // 0x82 cannot start a UTF-8 character, so these bytes fail as UTF-8 and the content alone
  // decides for code page 932.
  const std::string kana_932 = "\x82\xA9";       // か
  const Case cases[] = {
      {"ASCII only", "[#SETTING]\nTempo=120\n[#0000]\nLyric=a\n", SongEncoding::kCodePage932},
      {"UTF-8 by content", "[#0000]\nLyric=" + kana_utf8 + "\n", SongEncoding::kUtf8},
      {"code page 932 by content", "[#0000]\nLyric=" + kana_932 + "\n", SongEncoding::kCodePage932},
      {"a byte order mark", "\xEF\xBB\xBF[#0000]\nLyric=" + kana_932 + "\n", SongEncoding::kUtf8},
      {"Charset in [#VERSION]", "[#VERSION]\nCharset=UTF-8\n[#0000]\nLyric=" + kana_932 + "\n",
       SongEncoding::kUtf8},
      {"Charset in small letters", "[#VERSION]\ncharset=utf-8\r\n", SongEncoding::kUtf8},
      {"Charset in [#SETTING]", "[#SETTING]\nCHARSET=Utf-8\n", SongEncoding::kUtf8},
      {"Charset with a blank", "[#VERSION]\nCharset=UTF-8 \n[#0000]\nLyric=" + kana_932 + "\n",
       SongEncoding::kCodePage932},
      {"Charset=Shift_JIS decides nothing",
       "[#VERSION]\nCharset=Shift_JIS\n[#0000]\nLyric=" + kana_utf8 + "\n", SongEncoding::kUtf8},
      {"Charset in a note section", "[#0000]\nCharset=UTF-8\nLyric=" + kana_932 + "\n",
       SongEncoding::kCodePage932},
      {"Charset before any section", "Charset=UTF-8\n[#0000]\nLyric=" + kana_932 + "\n",
       SongEncoding::kCodePage932},
      {"Charset after [#TRACKEND]", "[#0000]\n[#TRACKEND]\n[#SETTING]\nCharset=UTF-8\n",
       SongEncoding::kCodePage932},
      {"Charset after a skipped section", "[#VERSION]\n[#PREV]\nCharset=UTF-8\n", SongEncoding::kCodePage932},
      {"Charset with invalid UTF-8 after it", "[#SETTING]\nCharset=UTF-8\nLyric=\xFF\n", SongEncoding::kUtf8},
      {"an overlong form is no UTF-8", "[#0000]\nLyric=\xC0\xAF\n", SongEncoding::kCodePage932},
      {"a surrogate is no UTF-8", "[#0000]\nLyric=\xED\xA0\x80\n", SongEncoding::kCodePage932},
      {"above U+10FFFF is no UTF-8", "[#0000]\nLyric=\xF4\x90\x80\x80\n", SongEncoding::kCodePage932},
      {"U+10FFFF is UTF-8", "[#0000]\nLyric=\xF4\x8F\xBF\xBF\n", SongEncoding::kUtf8},
      {"UTF-8 beyond [#TRACKEND] counts", "[#0000]\nLyric=a\n[#TRACKEND]\n" + kana_utf8, SongEncoding::kUtf8},
      {"code page 932 beyond [#TRACKEND] counts",
       "[#0000]\nLyric=" + kana_utf8 + "\n[#TRACKEND]\n" + kana_932, SongEncoding::kCodePage932},
  };
  for (const Case& test : cases)
    EXPECT_EQ(DecideEncoding(TextOfSong(test.bytes)), test.encoding) << test.what;
}

// The whole line has to match, capitals included: one of three names, or digits alone between "[#"
// and "]". Headers such as [#PREV] are well formed but do not make a file a song. Junk before the
// matching line does no harm, and the row with a zero byte takes its length from sizeof so that
// the literal is not cut there.
TEST(SongText, ASongHasALineThatIsExactlyOneOfItsSectionHeaders) {
  struct Case {
    std::string bytes;
    bool song;
  };
  const Case cases[] = {
      {"[#VERSION]\n", true},
      {"[#SETTING]", true},
      {"[#TRACKEND]\r\n", true},
      {"x=1\n[#0000]\n", true},
      {"[#12345]\n", true},
      {"[#1]", true},
      {"\xEF\xBB\xBF[#SETTING]\n", true},  // the mark is no part of the first line
      {std::string("junk\0\xFF\n[#SETTING]\n", sizeof "junk\0\xFF\n[#SETTING]\n" - 1), true},
      {"[#SETTING] \n", false},
      {" [#SETTING]\n", false},
      {"[#setting]\n", false},
      {"[#]\n", false},
      {"[#PREV]\n[#NEXT]\n", false},
      {"[#0000\n", false},
      {"[#00a0]\n", false},
      {"[#SETTING]\r\r\n", false},
      {"text [#SETTING]\n", false},
      {"", false},
      {"PK\3\4", false},
  };
  for (const Case& test : cases) EXPECT_EQ(HasSongSectionLine(test.bytes), test.song) << test.bytes;
}

}  // namespace
}  // namespace quorvane
