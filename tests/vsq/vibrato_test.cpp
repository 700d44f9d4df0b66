// Vibrato: delay rounding, which notes have one, the handle's lines and break points.
#include "vsq/vibrato.h"

#include <gmock/gmock.h>

#include "track_content_support.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using namespace testing;

// Positions are in 65536ths of the note's length, so 32768 is its middle. Points go out in the
// order given, which lets a test hand them over unsorted.
std::string Curve(const char* id, const std::vector<std::pair<int, int>>& points) {
  std::string text = std::string("<seqAttr id=\"") + id + "\">";
  for (const auto& [position, value] : points) {
    text += "<elem><posNrm>" + std::to_string(position) + "</posNrm><elv>" + std::to_string(value) +
            "</elv></elem>";
  }
  return text + "</seqAttr>";
}

std::string VibratoNote(int dur_tick, const std::string& style) {
  return MakePart(0, 100000, MakeNote(0, dur_tick, 60, "a", "a", style, true));
}

// Returns the delay as text, so that values beyond 32 bits compare digit by digit, or "none" when
// the line is absent; 13 is the length of "VibratoDelay=".
std::string Delay(int dur_tick, int first_position) {
  const std::string t = ConvertParts(VibratoNote(
      dur_tick, Attr("vibType", 1) + Curve("vibDep", {{first_position, 1}}) + Curve("vibRate", {{0, 2}})));
  const std::size_t at = t.find("VibratoDelay=");
  return at == std::string::npos ? "none" : t.substr(at + 13, t.find('\n', at) - at - 13);
}

TEST(Vibrato, DelayRounding) {
  // The delay is duration * position / 65536 to the nearest tick: 1 * 32768 / 65536 = 0.5 gives 0,
  // and one step more gives 1. Results of -0.5 and just under 0 still count as 0, while -1.5
  // leaves no delay line. The last case needs a 64-bit product: 2147483647 squared / 65536 comes
  // to 70368744112128.
  const struct {
    int dur_tick, position;
    const char* delay;
  } cases[] = {{480, 32768, "240"},
               {480, 0, "0"},
               {1, 32768, "0"},
               {1, 32769, "1"},
               {480, -1, "0"},
               {1, -98304, "none"},
               {1, -32768, "0"},
               {3, 65536, "3"},
               // Beyond 32 bits the delay is exact: 2147483647 * 65536 / 65536.
               {65536, 2147483647, "2147483647"},
               {2147483647, 65536, "2147483647"},
               {2147483647, 2147483647, "70368744112128"}};
  for (const auto& c : cases)
    EXPECT_EQ(Delay(c.dur_tick, c.position), c.delay) << c.dur_tick << " " << c.position;
}

TEST(Vibrato, NotesWithoutVibrato) {
  const std::string curves = Curve("vibDep", {{0, 1}}) + Curve("vibRate", {{0, 2}});
  // In the last two cases the first seqAttr decides: the complete curves after it do not make a
  // vibrato.
  const std::string styles[] = {
      curves,                                                             // no vibType
      Attr("vibType", 0) + curves,                                        // type 0
      Attr("vibType", 1) + Attr("vibType", 0) + curves,                   // the last one wins
      Attr("vibType", 1),                                                 // no seqAttr
      Attr("vibType", 1) + "<seqAttr id=\"vibDep\"></seqAttr>" + curves,  // first seqAttr has no elem
      Attr("vibType", 1) + "<seqAttr id=\"vibDep\"><elem><elv>1</elv></elem></seqAttr>" +
          curves,  // no posNrm
  };
  for (const std::string& style : styles) {
    const std::string t = ConvertParts(VibratoNote(480, style) + MakePart(0, 10, MakeNote(0, 10, 60)));
    EXPECT_THAT(t, Not(HasSubstr("Vibrato"))) << style;
    // Handles 0 to 3 are the initial singer, part 1's singer and lyric, and part 2's singer. A
    // vibrato would take 3 and push this lyric to 5.
    EXPECT_THAT(t, HasSubstr("[h#0004]\nL0=")) << "the next note's lyric takes the next number: " << style;
  }
}

TEST(Vibrato, HandleSection) {
  // IconID ends in the type plus one in hexadecimal: 10 gives 0b. The lone rate point at 16384
  // gives StartRate though it is not at 0, and RateBPNum=0 then comes without X and Y lines. The
  // curve named other leaves no trace.
  const std::string t = ConvertParts(VibratoNote(
      480, Attr("vibLen", 50) + Attr("vibType", 10) + Curve("vibDep", {{65536, 100}, {0, 64}, {32768, 80}}) +
               Curve("vibRate", {{16384, 50}}) + Curve("other", {{1, 1}})));
  EXPECT_EQ(Section(t, "[h#0003]"),
            "[h#0003]\nIconID=$0404000b\nIDS=fast\nOriginal=1\nCaption=[Fast] Type 2\n"
            "Length=240\nStartDepth=64\nStartRate=50\n"
            "DepthBPNum=2\nDepthBPX=0.500000,1.000000\nDepthBPY=80,100\nRateBPNum=0\n");
}

TEST(Vibrato, BreakPoints) {
  // Positions are divided by 65536: 49152 gives 0.75, and 131072 gives 2.0, not limited to the
  // note. 512 is exactly 0.0078125 and 1536 exactly 0.0234375; the six digits end in 2 and 8
  // because a tie goes to the even digit.
  const struct {
    std::vector<std::pair<int, int>> points;
    const char* lines;
  } cases[] = {
      {{{16384, 50}, {49152, 70}},
       "StartDepth=50\nStartRate=9\nDepthBPNum=1\nDepthBPX=0.750000\nDepthBPY=70\n"},
      {{{0, 10}, {1, 20}, {1, 30}},
       "StartDepth=10\nStartRate=9\nDepthBPNum=1\nDepthBPX=0.000015\nDepthBPY=30\n"},
      {{{0, 1}, {512, 2}, {1536, 3}}, "DepthBPNum=2\nDepthBPX=0.007812,0.023438\nDepthBPY=2,3\n"},
      // The start value is the smallest position's, not the first in the document.
      {{{0, 1}, {131072, 2}, {-65536, 3}},
       "StartDepth=3\nStartRate=9\nDepthBPNum=2\nDepthBPX=0.000000,2.000000\nDepthBPY=1,2\n"},
  };
  for (const auto& c : cases) {
    const std::string t = ConvertParts(
        VibratoNote(480, Attr("vibType", 1) + Curve("vibDep", c.points) + Curve("vibRate", {{0, 9}})));
    EXPECT_THAT(t, HasSubstr(c.lines)) << c.lines << "\n" << Section(t, "[h#0003]");
  }
}

TEST(Vibrato, TypeTableAndLength) {
  // The lengths match (duration * percent + 50) / 100 in whole numbers: 7 * 50 gives 400 / 100 =
  // 4, 5 * 50 gives 3. In the wrapped case -1073741824 + 50 is divided and cut toward zero, which
  // gives -10737417; rounding to nearest would give -10737418.
  const struct {
    int type, dur_tick, length_percent;
    const char* lines;
  } cases[] = {
      {1, 7, 50, "IconID=$04040002\nIDS=normal\nOriginal=1\nCaption=[Normal] Type 1\nLength=4\n"},
      {5, 5, 50, "IconID=$04040006\nIDS=extreme\nOriginal=1\nCaption=[Extreme] Type 1\nLength=3\n"},
      {16, 480, 0, "IconID=$04040011\nIDS=slight\nOriginal=1\nCaption=[Slight] Type 4\nLength=0\n"},
      // The 32-bit result is kept: 3 * 2^30 wraps to -2^30.
      {13, 1 << 30, 3, "Caption=[Slight] Type 1\nLength=-10737417\n"},
  };
  for (const auto& c : cases) {
    const std::string t =
        ConvertParts(VibratoNote(c.dur_tick, Attr("vibType", c.type) + Attr("vibLen", c.length_percent) +
                                                 Curve("vibDep", {{0, 1}}) + Curve("vibRate", {{0, 2}})));
    EXPECT_THAT(t, HasSubstr(c.lines)) << c.type << "\n" << Section(t, "[h#0003]");
  }
}

TEST(Vibrato, FailuresOfAVibratoNote) {
  // Here the first seqAttr has an elem with a position, so the note counts as having a vibrato,
  // and a missing or bad curve is a failure instead of a note without vibrato.
  const struct {
    std::string style;
    const char* reason;
  } cases[] = {
      {Attr("vibType", 17) + Curve("vibDep", {{0, 1}}) + Curve("vibRate", {{0, 1}}),
       "vibrato type 17 is not one of"},
      {Attr("vibType", 1) + Curve("vibDep", {{0, 1}}), "the vibrato has no vibRate point"},
      {Attr("vibType", 1) + Curve("vibRate", {{0, 1}}) + "<seqAttr id=\"vibDep\"></seqAttr>",
       "the vibrato has no vibDep point"},
      {Attr("vibType", 1) + Curve("vibDep", {{0, 1}}) + Curve("vibRate", {{0, 1}}) +
           "<seqAttr><elem/></seqAttr>",
       "missing attribute id of <seqAttr>"},
      {Attr("vibType", 1) + Curve("vibDep", {{0, 1}}) +
           "<seqAttr id=\"vibRate\"><elem><posNrm>0</posNrm></elem></seqAttr>",
       "missing element <elv> in <elem>"},
  };
  for (const auto& c : cases) {
    const std::string reason = FailureOf(VibratoNote(480, c.style));
    EXPECT_THAT(reason, HasSubstr(c.reason)) << reason;
    EXPECT_THAT(reason, HasSubstr("of note 1 of musicalPart 1 of vsTrack 1")) << reason;
  }
}

}  // namespace
}  // namespace quorvane
