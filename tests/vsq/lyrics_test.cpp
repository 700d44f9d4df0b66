// Lyric handles: the L0 line, the "-" carry within a part, consonant values.
#include "vsq/lyrics.h"

#include <gmock/gmock.h>

#include "track_content_support.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;

using namespace testing;

// The L0 lines of the lyric handles, in order.
std::vector<std::string> LyricLines(const std::string& metatext) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(metatext)) {
    // Searching backwards from position 0 can match only there, so this tests for a prefix and
    // ignores L0= later in a line.
    if (line.rfind("L0=", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// All notes share tick 0 and length 10. The carry therefore depends on the order of the list
// alone.
std::string Notes(const std::vector<std::pair<std::string, std::string>>& lyrics) {
  std::string notes;
  for (const auto& [lyric, phonemes] : lyrics) notes += MakeNote(0, 10, 60, lyric, phonemes);
  return notes;
}

TEST(Lyrics, CarryRule) {
  const std::string seventy(70, 'x');
  // Phonemes of exactly "-" become the text after the last space of the note before: "k a" gives
  // "a", and "k a " gives nothing. The carried text is cut to 63 bytes, and " -" is not a carry.
  // After 1.000000 comes 64 or 0 for each phoneme, then a closing 0, so "k a" ends in 64,0,0.
  // Extra spaces add no value.
  const struct {
    std::vector<std::pair<std::string, std::string>> notes;
    std::vector<std::string> lines;
  } cases[] = {
      {{{"la", "l a"}}, {"L0=\"la\",\"l a\",1.000000,64,0,0"}},
      {{{"ka", "k a"}, {"-", "-"}, {"-", "-"}},
       {"L0=\"ka\",\"k a\",1.000000,64,0,0", "L0=\"-\",\"a\",1.000000,0,0", "L0=\"-\",\"a\",1.000000,0,0"}},
      {{{"x", "-"}}, {"L0=\"x\",\"\",1.000000,0"}},
      {{{"ka", "k a "}, {"x", "-"}}, {"L0=\"ka\",\"k a \",1.000000,64,0,0", "L0=\"x\",\"\",1.000000,0"}},
      {{{"ka", "k  a"}}, {"L0=\"ka\",\"k  a\",1.000000,64,0,0"}},
      {{{"n", "N\\"}, {"x", "-"}}, {"L0=\"n\",\"N\\\",1.000000,64,0", "L0=\"x\",\"N\\\",1.000000,64,0"}},
      {{{"e", ""}, {"x", "-"}}, {"L0=\"e\",\"\",1.000000,0", "L0=\"x\",\"\",1.000000,0"}},
      {{{"l", "a " + seventy}, {"x", "-"}},
       {"L0=\"l\",\"a " + seventy + "\",1.000000,0,0,0",
        "L0=\"x\",\"" + seventy.substr(0, 63) + "\",1.000000,0,0"}},
      {{{"q\"", " -"}}, {"L0=\"q\"\",\" -\",1.000000,0,0"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LyricLines(ConvertParts(MakePart(0, 100, Notes(c.notes)))), c.lines) << c.lines[0];
  }
}

TEST(Lyrics, CarryEndsWithThePart) {
  // Within one part the second note would take over "a". Here it starts a new part, so nothing is
  // carried and its phonemes are empty.
  const std::string t =
      ConvertParts(MakePart(0, 10, Notes({{"ka", "k a"}})) + MakePart(10, 10, Notes({{"x", "-"}})));
  EXPECT_EQ(LyricLines(t),
            (std::vector<std::string>{"L0=\"ka\",\"k a\",1.000000,64,0,0", "L0=\"x\",\"\",1.000000,0"}));
}

TEST(Lyrics, ConsonantTable) {
  // The whole symbol has to match, case included: Sil is a consonant and sil is not, and kk is not
  // taken for a k. l0 ends in a zero, lO in a capital letter.
  const struct {
    const char* phoneme;
    bool consonant;
  } cases[] = {{"S", true},   {"s", true},   {"K", false},   {"Sil", true}, {"Asp", true}, {"p\\'", true},
               {"p\\", true}, {"h\\", true}, {"l0", true},   {"lO", false}, {"a", false},  {"N\\", true},
               {"4'", true},  {"dZ", true},  {"sil", false}, {"k'", true},  {"", false},   {"kk", false}};
  for (const auto& c : cases) EXPECT_EQ(IsConsonant(c.phoneme), c.consonant) << c.phoneme;
}

TEST(Lyrics, JapaneseTextInTheCodePage) {
  // The lyric goes in as Unicode and comes out as the two Shift-JIS bytes 82 A0.
  const std::string t = ConvertParts(MakePart(0, 10, Notes({{"\u3042", "a"}})));
  EXPECT_EQ(LyricLines(t), (std::vector<std::string>{"L0=\"\x82\xA0\",\"a\",1.000000,0,0"}));
  // As on Windows: a character beyond the BMP is two '?', best fit gives e for
  // an accented e, and the wave dash has no code.
  EXPECT_EQ(LyricLines(ConvertParts(MakePart(0, 10, Notes({{"\U0001F600\u00e9\u301c\uff5e", "a"}}))))[0],
            "L0=\"??e?\x81\x60\",\"a\",1.000000,0,0");
}

TEST(Lyrics, MissingLyricOrPhonemesFails) {
  std::string note = MakeNote(0, 10, 60);
  // Cuts the whole element out of the note. The 8 is the length of the closing tag, which has to
  // go too or the XML would be malformed.
  note.erase(note.find("<phnms>"), note.find("</phnms>") + 8 - note.find("<phnms>"));
  EXPECT_THAT(FailureOf(MakePart(0, 10, note)), HasSubstr("missing element <phnms> in <note> of note 1"));
}

}  // namespace
}  // namespace quorvane
