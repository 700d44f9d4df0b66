// Text encoding: the same bytes on both platforms in every accepted code page, and no line end out of text.
#include "text/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(TextEncoding, EachAcceptedCodePageWritesWhatWindowsWrites) {
  // Windows' choices, written out: best fits where the code page lacks the
  // character, and its own codes where glibc's tables differ.
  const struct {
    int code_page;
    const char16_t* text;
    const char* bytes;
  } cases[] = {
      {932, u"\u00E9\u3042", "e\x82\xA0"},
      {936, u"\u4E2D\u00A5\u0100", "\xD6\xD0\xA3\xA4\xA8\xA1"},
      {949, u"\uD55C\u00E9\u00A5",
       "\xC7\xD1"
       "e\xA1\xCD"},
      {950, u"\u4E2D\u301C\u00AE", "\xA4\xA4\xA1\xE3R"},
      {1252, u"\u00E9\u20AC\u0100\u3000\u3042",
       "\xE9\x80"
       "A ?"},
      {1252, u"\U0001F600", "??"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeText(c.text, c.code_page), c.bytes) << c.code_page;
    EXPECT_EQ(EncodeLineText(c.text, c.code_page), c.bytes) << c.code_page;
  }
}

TEST(TextEncoding, OnlyTheEditorsCodePagesAreAccepted) {
  for (const int code_page : {0, 932, 936, 949, 950, 1252})
    EXPECT_TRUE(IsSupportedCodePage(code_page)) << code_page;
  // Not ASCII-compatible (EBCDIC, UTF-16, UTF-7), or not the editor's.
  for (const int code_page :
       {500, 1026, 1200, 65000, 437, 850, 866, 1251, 20127, 28591, 10001, 65001, 99999}) {
    EXPECT_FALSE(IsSupportedCodePage(code_page)) << code_page;
  }
  EXPECT_EQ(SupportedCodePageList(), "932, 936, 949, 950, 1252");
}

TEST(TextEncoding, NoLineEndByteComesOutOfText) {
  // CR and LF become blanks; a character that a code page writes as 0x0A or
  // 0x0D (code page 437's best fits on Windows, EBCDIC's controls) becomes '?'.
  const struct {
    int code_page;
    const char16_t* text;
    const char* bytes;
  } cases[] = {
      {932, u"a\r\nb\nc", "a  b c"}, {932, u"a\tb", "a\tb"},       {437, u"a\u25D9b\u266Ac\nd", "a?b?c d"},
      {850, u"\u25D9\u266A", "??"},  {866, u"\u25D9\u266A", "??"}, {500, u"\u008E", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeLineText(c.text, c.code_page), c.bytes) << c.code_page;
}

}  // namespace
}  // namespace quorvane
