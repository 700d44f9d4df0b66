// A track written from songs built by hand: its sections in order, numbering, sorts, and the faults in the
// order the writer meets them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>  // std::pair
#include <vector>

#include "model_writing.h"
#include "vsq/track_frame.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;

using testing::FirstTrackText;
using testing::Section;
using testing::SongBuilder;
using testing::WriteSong;

// Two parts: a singer of another voice, points of three curves added out of
// curve order, an unstyled note and a styled one with a vibrato.
TEST(TrackFrame, WritesEverySectionInItsOrder) {
  // IDs and handles are numbered separately. A singer or a note takes one ID and one handle; a
  // vibrato takes a handle but no ID. So after the vibrato's h#0004 the second part's singer is
  // ID#0004 with h#0005, and a change in what gets a handle shifts the numbers after it.
  SongBuilder song;
  song.AddVoice(1, 3, u"Bs");
  song.AddTrack(u"Lead").AddPart(1920, 960, 1, 3);
  // Point ticks count from the part's start: BRE at 5 in the part at 1920 comes out as 1925=1, PIT
  // at 10 as 1930=-5.
  song.AddPoint(CurveId::kDYN, 0, 64).AddPoint(CurveId::kPIT, 10, -5).AddPoint(CurveId::kBRE, 5, 1);
  song.AddNote(0, 480, 60, u"la", u"l a");
  Note& styled = song.AddNote(480, 480, 62, u"ka", u"k a");
  styled.has_style = true;
  styled.accent = 50;
  styled.bend_depth = 8;
  styled.bend_length = 5;
  styled.decay = 40;
  styled.rise_portamento = 1;
  styled.has_opening = true;
  styled.opening = 100;
  // Positions are in 65536ths of the note. The point at 0 becomes StartDepth and is not repeated
  // as a break point; 32768 becomes 0.500000. The length is 50 percent of 480 = 240.
  Vibrato& vibrato = song.AddVibrato(1, {{0, 64}, {32768, 80}}, {{0, 50}});
  vibrato.has_length = true;
  vibrato.length_percent = 50;
  // The end marker follows the part's end, 3840 + 480 = 4320, not the note's end at 4080.
  song.AddPart(3840, 480).AddNote(0, 240, 64, u"ra", u"4 a");
  EXPECT_EQ(FirstTrackText(song.Song()),
            "[Common]\nVersion=DSB301\nName=Lead\nColor=181,162,123\nDynamicsMode=1\nPlayMode=1\n"
            "[Master]\nPreMeasure=1\n"
            "[ID#0000]\nType=Singer\nIconHandle=h#0000\n"
            "[ID#0001]\nType=Singer\nIconHandle=h#0001\n"
            "[ID#0002]\nType=Anote\nLength=480\nNote#=60\nDynamics=64\nLyricHandle=h#0002\n"
            "[ID#0003]\nType=Anote\nLength=480\nNote#=62\nDynamics=64\nPMBendDepth=8\nPMBendLength=5\n"
            "PMbPortamentoUse=1\nDEMdecGainRate=40\nDEMaccent=50\nLyricHandle=h#0003\nVibratoHandle=h#0004\n"
            "VibratoDelay=0\n"
            "[ID#0004]\nType=Singer\nIconHandle=h#0005\n"
            "[ID#0005]\nType=Anote\nLength=240\nNote#=64\nDynamics=64\nLyricHandle=h#0006\n"
            "[EventList]\n0=ID#0000\n1920=ID#0001,ID#0002\n2400=ID#0003\n3840=ID#0004,ID#0005\n4320=EOS\n"
            "[h#0000]\nIconID=$07010000\nIDS=V0\nOriginal=0\nCaption=\nLength=1\nLanguage=0\nProgram=0\n"
            "[h#0001]\nIconID=$07010001\nIDS=Bs\nOriginal=0\nCaption=\nLength=1\nLanguage=1\nProgram=3\n"
            "[h#0002]\nL0=\"la\",\"l a\",1.000000,64,0,0\n"
            "[h#0003]\nL0=\"ka\",\"k a\",1.000000,64,0,0\n"
            "[h#0004]\nIconID=$04040002\nIDS=normal\nOriginal=1\nCaption=[Normal] Type 1\nLength=240\n"
            "StartDepth=64\nStartRate=50\nDepthBPNum=1\nDepthBPX=0.500000\nDepthBPY=80\nRateBPNum=0\n"
            "[h#0005]\nIconID=$07010000\nIDS=V0\nOriginal=0\nCaption=\nLength=1\nLanguage=0\nProgram=0\n"
            "[h#0006]\nL0=\"ra\",\"4 a\",1.000000,64,0,0\n"
            "[EpRResidualBPList]\n1925=1\n[DynamicsBPList]\n1920=64\n[PitchBendBPList]\n1930=-5\n");
}

// Events at one tick stay in the order they were placed, across parts; the end marker comes last.
TEST(TrackFrame, SortsEventsByTickKeepingTheOrderAtOneTick) {
  SongBuilder song;
  // Numbers follow the order of adding, ticks do not. ID#0000 is the initial singer at 0; part 1
  // gives its singer and first note at 960 and a note at 960 - 960 = 0 (ID#0003); part 2 gives its
  // singer at 0 and notes at 960 and 1060. The end, 960 + 100 = 1060, shares its tick with the
  // last note and stands after it.
  song.AddTrack().AddPart(960, 100);
  song.AddNote(0, 10);
  song.AddNote(-960, 10);
  song.AddPart(0, 100).AddNote(960, 10);
  song.AddNote(1060, 10);
  const std::string text = FirstTrackText(song.Song());
  EXPECT_EQ(Section(text, "[EventList]"),
            "[EventList]\n0=ID#0000,ID#0003,ID#0004\n960=ID#0001,ID#0002,ID#0005\n1060=ID#0006,EOS\n");
}

// Each curve by tick, the last point added at a tick standing: a later part's
// over an earlier part's, a note's opening (with ImportOPE) over its part's
// points; sections in curve order, whatever the order of the points.
TEST(TrackFrame, WritesTheLastPointAtATick) {
  // Used with the setting on and off. At tick 10 the note's 99 meets its part's own 1, at tick 20
  // the note's 50 meets the 7 of a later part, so one song shows both that openings win within
  // their part and that they lose to the next.
  const auto openings = [](SongBuilder& song) {
    song.AddPart(0, 100).AddPoint(CurveId::kOPE, 10, 1);
    for (const auto& [tick, opening] : {std::pair{10, 99}, std::pair{20, 50}}) {
      Note& note = song.AddNote(tick, 5);
      note.has_style = note.has_opening = true;
      note.opening = opening;
    }
    song.AddPart(0, 100).AddPoint(CurveId::kOPE, 20, 7);
  };
  struct Case {
    const char* what;
    void (*fill)(SongBuilder&);
    bool import_ope;
    const char* sections;
  };
  const Case cases[] = {
      {"at one tick, the later point and the later part",
       [](SongBuilder& song) {
         // Tick 100 receives 1, then 3, then 4 from the second part at 100 + 0; tick 50 receives
         // 2, then 5 from 100 - 50.
         song.AddPart(0, 100).AddPoint(CurveId::kDYN, 100, 1).AddPoint(CurveId::kDYN, 50, 2);
         song.AddPoint(CurveId::kDYN, 100, 3);
         song.AddPart(100, 100).AddPoint(CurveId::kDYN, 0, 4).AddPoint(CurveId::kDYN, -50, 5);
       },
       false, "[DynamicsBPList]\n50=5\n100=4\n"},
      {"openings after their part's points", openings, true, "[OpeningBPList]\n10=99\n20=7\n"},
      {"no openings without ImportOPE", openings, false, "[OpeningBPList]\n10=1\n20=7\n"},
      {"an opening needs both flags",
       [](SongBuilder& song) {
         song.AddPart(0, 100);
         // Each of the two notes has just one of the flags, so even with ImportOPE on neither
         // value is written and no section appears.
         Note& unstyled = song.AddNote(0, 5);
         unstyled.has_opening = true;
         unstyled.opening = 5;
         Note& unopened = song.AddNote(10, 5);
         unopened.has_style = true;
         unopened.opening = 6;
       },
       true, ""},
      {"sections in curve order",
       [](SongBuilder& song) {
         song.AddPart(0, 100);
         // Added from last to first, with the curve's own number as value, so the expected text
         // counts from 0 to 8 when the sections are in order.
         const CurveId curves[] = {CurveId::kPOR, CurveId::kPIT, CurveId::kPBS, CurveId::kOPE, CurveId::kGEN,
                                   CurveId::kDYN, CurveId::kCLE, CurveId::kBRI, CurveId::kBRE};
         for (const CurveId curve : curves) song.AddPoint(curve, 0, static_cast<int>(curve));
       },
       false,
       "[EpRResidualBPList]\n0=0\n[EpRESlopeBPList]\n0=1\n[EpRESlopeDepthBPList]\n0=2\n[DynamicsBPList]\n0="
       "3\n"
       "[GenderFactorBPList]\n0=4\n[OpeningBPList]\n0=5\n[PitchBendSensBPList]\n0=6\n[PitchBendBPList]\n0=7\n"
       "[PortamentoTimingBPList]\n0=8\n"},
  };
  for (const Case& test : cases) {
    SongBuilder song;
    song.AddTrack();
    test.fill(song);
    ConversionSettings settings;
    settings.import_ope = test.import_ope;
    const std::string text = FirstTrackText(song.Song(), settings);
    // The curve sections close the text, so the comparison runs from the first of them to the end
    // and would also notice an extra section. The header's start is found by going back to the
    // line break before its bracket.
    const std::size_t curves = text.find("BPList]\n");
    EXPECT_EQ(curves == std::string::npos ? "" : text.substr(text.rfind("\n[", curves) + 1), test.sections)
        << test.what;
  }
}

// A vibrato's curves by position, the last point at a position standing; its
// start values are those at the smallest position.
TEST(TrackFrame, WritesTheLastVibratoPointAtAPosition) {
  // A position of 1 is 1 / 65536 = 0.0000153, printed as 0.000015, and the later 3 replaces the 2.
  // In the second case -65536 is the smallest position and gives the start value; 0 then is an
  // ordinary break point, and 10 replaces 9 at 65536.
  struct Case {
    std::vector<VibratoPoint> depth;
    const char* lines;
  } cases[] = {
      {{{0, 1}, {1, 2}, {1, 3}}, "StartDepth=1\nStartRate=9\nDepthBPNum=1\nDepthBPX=0.000015\nDepthBPY=3\n"},
      {{{65536, 9}, {0, 1}, {65536, 10}, {-65536, 3}},
       "StartDepth=3\nStartRate=9\nDepthBPNum=2\nDepthBPX=0.000000,1.000000\nDepthBPY=1,10\n"},
  };
  for (const Case& test : cases) {
    SongBuilder song;
    song.AddTrack().AddPart(0, 480).AddNote(0, 480);
    song.AddVibrato(1, test.depth, {{0, 9}});
    // Handles 0 to 2 go to the initial singer, the part's singer and the lyric, so the vibrato has
    // h#0003.
    const std::string handle = Section(FirstTrackText(song.Song()), "[h#0003]");
    EXPECT_THAT(handle, HasSubstr(test.lines)) << handle;
  }
}

TEST(TrackFrame, NumbersPastTenThousandWithAllDigits) {
  SongBuilder song;
  song.AddTrack().AddPart(0, 10000);
  // The two singers take 0 and 1, so note i gets number i + 2: the last, at tick 9999, is 10001,
  // and its vibrato takes handle 10002. Numbers are padded to four digits, and a fifth must not be
  // cut.
  for (int i = 0; i < 10000; ++i) song.AddNote(i, 1);
  song.AddVibrato(1, {{0, 1}}, {{0, 2}});
  const std::string text = FirstTrackText(song.Song());
  for (const char* line : {"[ID#9999]\nType=Anote\n", "[ID#10001]\nType=Anote\n",
                           "LyricHandle=h#10001\nVibratoHandle=h#10002\nVibratoDelay=0\n[EventList]",
                           "9998=ID#10000\n9999=ID#10001\n10000=EOS\n",
                           "[h#9999]\nL0=", "[h#10001]\nL0=", "[h#10002]\nIconID=$04040002\n"}) {
    EXPECT_THAT(text, HasSubstr(line));
  }
}

// The reader's deferred faults and the writer's own checks, met in the order
// the handles are written: the initial singer's, then per part its singer's
// and per note its lyric's and its vibrato's. A fault the writer never
// reaches is no failure.
TEST(TrackFrame, RaisesFaultsInTheOrderItWritesTheHandles) {
  const char kPlace[] = " of note 2 of musicalPart 2 of vsTrack 1";
  struct Case {
    const char* what;
    void (*spoil)(Sequence&, Track&);
    std::string reason;
  };
  // Notes 1 and 2 of part 2 have vibratos 0 and 1.
  const Case cases[] = {
      {"no voice before a part's singer",
       [](Sequence& s, Track& t) {
         s.voices.clear();
         t.parts[0].singer_fault = AddFault(s, "singer");
       },
       "<vVoiceTable> holds no vVoice, so the track has no initial singer of vsTrack 1"},
      {"a part's singer after the notes of the part before",
       [](Sequence& s, Track& t) {
         // The faults are added in the opposite order to the one in which they are met, so the
         // result cannot come from the order of adding. notes[0] belongs to part 1, which is
         // written in full before part 2's singer.
         t.parts[1].singer_fault = AddFault(s, "singer");
         t.notes[0].text_fault = AddFault(s, "lyric");
       },
       "lyric"},
      {"a part's singer before its notes",
       [](Sequence& s, Track& t) {
         t.notes[1].text_fault = AddFault(s, "lyric");
         t.parts[1].singer_fault = AddFault(s, "singer");
       },
       "singer"},
      {"a lyric before its vibrato",
       [](Sequence& s, Track& t) {
         // vibratos[0] belongs to notes[1], whose lyric handle comes first.
         t.vibratos[0].type = 17;
         t.notes[1].text_fault = AddFault(s, "lyric");
       },
       "lyric"},
      {"a vibrato before the next note's lyric",
       [](Sequence& s, Track& t) {
         t.vibratos[0].curves_fault = AddFault(s, "curves");
         t.notes[2].text_fault = AddFault(s, "lyric");
       },
       "curves"},
      {"the type before the curves",
       [](Sequence& s, Track& t) {
         // The writer refuses type 0 itself, although a document's vibType 0 simply gives a note
         // without vibrato.
         t.vibratos[1].type = 0;
         t.vibratos[1].curves_fault = AddFault(s, "curves");
       },
       std::string("vibrato type 0 is not one of the 16 vibrato types") + kPlace},
      {"type 17", [](Sequence&, Track& t) { t.vibratos[1].type = 17; },
       std::string("vibrato type 17 is not one of the 16 vibrato types") + kPlace},
      {"type 16", [](Sequence&, Track& t) { t.vibratos[1].type = 16; }, ""},
      {"the curves' fault before their points",
       [](Sequence& s, Track& t) {
         t.vibratos[1].depth_count = 0;
         t.vibratos[1].curves_fault = AddFault(s, "curves");
       },
       "curves"},
      {"depth before rate",
       [](Sequence&, Track& t) {
         t.vibratos[1].depth_count = 0;
         t.vibratos[1].rate_count = 0;
       },
       std::string("the vibrato has no vibDep point") + kPlace},
      {"no rate", [](Sequence&, Track& t) { t.vibratos[1].rate_count = 0; },
       std::string("the vibrato has no vibRate point") + kPlace},
      {"a vibrato without a first position is never written",
       [](Sequence& s, Track& t) {
         // Type 17 and the fault would each fail the write if the vibrato were reached.
         t.vibratos[1].has_first_position = false;
         t.vibratos[1].type = 17;
         t.vibratos[1].curves_fault = AddFault(s, "curves");
       },
       ""},
      {"nor one of a note without a style",
       [](Sequence& s, Track& t) {
         t.notes[2].has_style = false;
         t.vibratos[1].curves_fault = AddFault(s, "curves");
       },
       ""},
  };
  for (const Case& test : cases) {
    // Built afresh per case, as spoil changes the sequence in place. Notes and vibratos are
    // indexed across the parts of the track: notes[0] is in part 1, notes[1] and notes[2] are
    // notes 1 and 2 of part 2.
    SongBuilder song;
    song.AddTrack().AddPart(0, 100).AddNote(0, 10);
    song.AddPart(100, 100).AddNote(0, 10);
    song.AddVibrato(1, {{0, 1}}, {{0, 2}});
    song.AddNote(10, 10);
    song.AddVibrato(1, {{0, 1}}, {{0, 2}});
    Sequence s = song.Song();
    test.spoil(s, s.tracks[0]);
    EXPECT_EQ(WriteSong(s).reason, test.reason) << test.what;
  }
}

}  // namespace
}  // namespace quorvane
