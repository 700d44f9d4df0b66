// Voicebank aliases reduced to the sung syllable, and which reduced lyrics are rests.
#include "ust/lyric_reduction.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(LyricReduction, KeepsTheSungSyllableOfEveryAliasForm) {
  struct Case {
    const char16_t* alias;
    const char16_t* reduced;
  };
  const Case cases[] = {
      {u"か", u"か"},
      {u"- か", u"か"},
      {u"a か", u"か"},
      {u"n か", u"か"},
      {u"?か", u"か"},
      {u"!か", u"か"},
      {u"!a か", u"か"},
      {u"R", u"R"},
      {u"r", u"r"},
      {u"", u""},
      {u"a R", u"R"},
      {u"a ", u""},
      {u"か↑", u"か"},
      {u"かD4", u"か"},
      {u"か_E", u"か"},
      {u"a かC#4", u"か"},
      {u"ka4", u"ka4"},
      {u"か強", u"か強"},
      {u"e r'u", u"r'u"},
      {u"↑", u"↑"},
      {u"ー", u"ー"},
      {u"-", u"-"},
      {u"+", u"+"},
      // Only the first blank splits; leading marks go after it, in any mix.
      {u"a b c", u"b c"},
      {u"!?!か", u"か"},
      {u"?", u""},
      {u" か", u"か"},
      // The suffix run is the longest one, arrows and all, and only after a non-ASCII character.
      {u"か←↓#_9", u"か"},
      {u"かa↑b", u"か"},
      {u"ka↑", u"ka↑"},
      {u"かー4", u"かー"},
      // A character beyond the BMP stands before the run as a surrogate pair.
      {u"\U0001F600A4", u"\U0001F600"},
      // The full-width question mark is no mark to drop.
      {u"？か", u"？か"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(std::u16string(ReduceLyric(test.alias)), std::u16string(test.reduced))
        << std::u16string(test.alias).size();
  }
}

TEST(LyricReduction, RestsAreEmptyOrR) {
  for (const char16_t* rest : {u"", u"R", u"r"}) EXPECT_TRUE(IsRestLyric(rest));
  for (const char16_t* sung : {u"RR", u"R ", u"Ｒ", u"a", u"-"}) EXPECT_FALSE(IsRestLyric(sung));
  EXPECT_TRUE(IsRestLyric(ReduceLyric(u"a R")));
  EXPECT_TRUE(IsRestLyric(ReduceLyric(u"a ")));
}

}  // namespace
}  // namespace quorvane
