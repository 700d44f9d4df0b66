// Anote events: dynamics and ImportVEL, the expression lines of a note style, handle references.
#include "vsq/notes.h"

#include <gmock/gmock.h>

#include "track_content_support.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;

using namespace testing;

// One part with one note is the smallest track: the note gets ID#0002 because the part's singer
// event takes ID#0001 before it.
TEST(Notes, EventWithoutStyle) {
  const std::string t = ConvertParts(MakePart(480, 960, MakeNote(0, 240, 61)));
  EXPECT_EQ(Section(t, "[ID#0002]"),
            "[ID#0002]\nType=Anote\nLength=240\nNote#=61\nDynamics=64\nLyricHandle=h#0002\n");
  // The event list is keyed by tick, here part start 480 plus note offset 0. Singer and note share
  // that tick, so they share one line with the singer first.
  EXPECT_THAT(t, HasSubstr("480=ID#0001,ID#0002\n"));
}

// Dynamics is the fixed 64 unless import_vel is set; then the velocity is copied unclamped, so 300
// comes out as 300.
TEST(Notes, DynamicsFollowImportVel) {
  const struct {
    const char* velocity;
    bool import_vel;
    const char* dynamics;
  } cases[] = {{"100", false, "64"}, {"127", true, "127"}, {"0", true, "0"}, {"300", true, "300"}};
  for (const auto& c : cases) {
    std::string note = MakeNote(0, 10, 60);
    // The 12 characters replaced are the opening tag and the default 64; the closing tag stays in
    // place.
    note.replace(note.find("<velocity>64"), 12, std::string("<velocity>") + c.velocity);
    ConversionSettings settings;
    settings.import_vel = c.import_vel;
    EXPECT_THAT(ConvertParts(MakePart(0, 10, note), settings),
                HasSubstr(std::string("Dynamics=") + c.dynamics + "\n"))
        << c.velocity;
  }
  // Without ImportVEL the velocity is never looked for; with it, it is required.
  std::string no_velocity = MakeNote(0, 10, 60);
  no_velocity.erase(no_velocity.find("<velocity>64</velocity>"), 23);
  EXPECT_THAT(ConvertParts(MakePart(0, 10, no_velocity)), HasSubstr("Dynamics=64\n"));
  ConversionSettings vel;
  vel.import_vel = true;
  EXPECT_THAT(FailureOf(MakePart(0, 10, no_velocity), vel),
              HasSubstr("missing element <velocity> in <note> of note 1 of musicalPart 1 of vsTrack 1"));
}

// A repeated attribute takes its last value, so accent 30 then 70 gives 70. PMbPortamentoUse adds
// 1 for risePort and 2 for fallPort, counting just the lowest bit of each: 2 gives 0, while 3 and
// -1 together give 3. Ids must match exactly, including case and spaces.
TEST(Notes, StyleLines) {
  const struct {
    std::string style;
    const char* lines;
  } cases[] = {
      {"", "PMBendDepth=0\nPMBendLength=0\nPMbPortamentoUse=0\nDEMdecGainRate=0\nDEMaccent=0\n"},
      {Attr("accent", 30) + Attr("bendDep", 8) + Attr("bendLen", 5) + Attr("decay", 50) + Attr("accent", 70),
       "PMBendDepth=8\nPMBendLength=5\nPMbPortamentoUse=0\nDEMdecGainRate=50\nDEMaccent=70\n"},
      {Attr("risePort", 1) + Attr("fallPort", 0), "PMbPortamentoUse=1\n"},
      {Attr("fallPort", 1), "PMbPortamentoUse=2\n"},
      {Attr("risePort", 1) + Attr("fallPort", 1), "PMbPortamentoUse=3\n"},
      {Attr("risePort", 2), "PMbPortamentoUse=0\n"},
      {Attr("risePort", 3) + Attr("fallPort", -1), "PMbPortamentoUse=3\n"},
      {Attr("Accent", 9) + Attr("accent ", 9) + Attr("vibLen", 9) + Attr("opening", 9), "DEMaccent=0\n"},
  };
  for (const auto& c : cases) {
    const std::string t = ConvertParts(MakePart(0, 10, MakeNote(0, 10, 60, "a", "a", c.style, true)));
    EXPECT_THAT(t, HasSubstr(std::string("Dynamics=64\nPMBendDepth="))) << c.style;
    EXPECT_THAT(t, HasSubstr(c.lines)) << c.style;
  }
  // An unknown id is ignored, but an attr with no id at all abandons the conversion.
  EXPECT_THAT(FailureOf(MakePart(0, 10, MakeNote(0, 10, 60, "a", "a", "<attr>1</attr>"))),
              HasSubstr("missing attribute id of <attr>"));
}

// Lyrics, vibratos and singers draw handles from one counter, while events count separately. The
// vibrato note uses h#0002 and h#0003, which moves the next lyric to h#0004 although its event is
// ID#0003.
TEST(Notes, HandleNumbersWithAndWithoutVibrato) {
  const std::string vibrato =
      Attr("vibType", 1) +
      "<seqAttr id=\"vibDep\"><elem><posNrm>0</posNrm><elv>1</elv></elem>"
      "</seqAttr><seqAttr id=\"vibRate\"><elem><posNrm>0</posNrm><elv>2</elv></elem></seqAttr>";
  const std::string t =
      ConvertParts(MakePart(0, 100, MakeNote(0, 10, 60, "a", "a", vibrato) + MakeNote(10, 10, 60)) +
                   MakePart(100, 10, MakeNote(0, 10, 60)));
  EXPECT_THAT(t, HasSubstr("LyricHandle=h#0002\nVibratoHandle=h#0003\nVibratoDelay=0\n[ID#0003]"));
  EXPECT_THAT(t, HasSubstr("[ID#0003]\nType=Anote\nLength=10\nNote#=60\nDynamics=64\nLyricHandle=h#0004\n"));
  // The second part brings its own singer, which takes both an event number and a handle ahead of
  // that part's note.
  EXPECT_THAT(t, HasSubstr("[ID#0004]\nType=Singer\nIconHandle=h#0005\n[ID#0005]"));
  EXPECT_THAT(t, HasSubstr("LyricHandle=h#0006\n[EventList]"));
  // The second pass writes the handles under the same numbers, in the same order.
  const std::size_t lyric = t.find("[h#0002]\nL0=");
  const std::size_t vib = t.find("[h#0003]\nIconID=$04040002");
  const std::size_t next = t.find("[h#0004]\nL0=");
  const std::size_t singer = t.find("[h#0005]\nIconID=$07010000");
  const std::size_t last = t.find("[h#0006]\nL0=");
  // A failed find yields npos, the largest size_t, so the strict chain already rules it out for
  // every position but the last, which needs its own check.
  EXPECT_TRUE(lyric < vib && vib < next && next < singer && singer < last && last != std::string::npos) << t;
}

}  // namespace
}  // namespace quorvane
