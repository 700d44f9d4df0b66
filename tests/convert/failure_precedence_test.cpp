// Documents with two faults: the one the conversion meets first is the reason, whichever pass reads it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace quorvane {
namespace {

// Two tracks; the first has two parts of two notes each, the first note with
// a vibrato. Every value is unique where a fault must find it.
const char kSong3[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<vsq3>
<vVoiceTable><vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>V0</vVoiceName></vVoice></vVoiceTable>
<masterTrack><preMeasure>1</preMeasure><resolution>480</resolution>
<timeSig><posMes>0</posMes><nume>4</nume><denomi>4</denomi></timeSig>
<timeSig><posMes>2</posMes><nume>3</nume><denomi>4</denomi></timeSig>
<tempo><posTick>0</posTick><bpm>12000</bpm></tempo>
<tempo><posTick>960</posTick><bpm>13000</bpm></tempo></masterTrack>
<vsTrack><trackName>T1</trackName>
<musicalPart><posTick>1920</posTick><playTime>1000</playTime>
<singer><posTick>11</posTick><vBS>0</vBS><vPC>0</vPC></singer>
<mCtrl><posTick>12</posTick><attr id="DYN">64</attr></mCtrl>
<note><posTick>13</posTick><durTick>480</durTick><noteNum>60</noteNum><velocity>90</velocity><lyric>a1</lyric><phnms>p1</phnms>
<noteStyle><attr id="accent">50</attr><attr id="vibLen">50</attr><attr id="vibType">1</attr>
<seqAttr id="vibDep"><elem><posNrm>100</posNrm><elv>64</elv></elem><elem><posNrm>32768</posNrm><elv>80</elv></elem></seqAttr>
<seqAttr id="vibRate"><elem><posNrm>200</posNrm><elv>50</elv></elem></seqAttr></noteStyle></note>
<note><posTick>14</posTick><durTick>481</durTick><noteNum>61</noteNum><velocity>91</velocity><lyric>a2</lyric><phnms>p2</phnms></note>
</musicalPart>
<musicalPart><posTick>3840</posTick><playTime>2000</playTime>
<singer><posTick>21</posTick><vBS>0</vBS><vPC>0</vPC></singer>
<sCtrl><posTick>22</posTick><attr id="POR">60</attr></sCtrl>
<note><posTick>23</posTick><durTick>482</durTick><noteNum>62</noteNum><velocity>92</velocity><lyric>a3</lyric><phnms>p3</phnms>
<noteStyle><attr id="decay">40</attr></noteStyle></note>
<note><posTick>24</posTick><durTick>483</durTick><noteNum>63</noteNum><velocity>93</velocity><lyric>a4</lyric><phnms>p4</phnms></note>
</musicalPart></vsTrack>
<vsTrack><trackName>T2</trackName>
<musicalPart><posTick>0</posTick><playTime>3000</playTime>
<singer><posTick>31</posTick><vBS>0</vBS><vPC>0</vPC></singer>
<note><posTick>33</posTick><durTick>484</durTick><noteNum>64</noteNum><velocity>94</velocity><lyric>a5</lyric><phnms>p5</phnms></note>
</musicalPart></vsTrack>
</vsq3>
)";

// The same song in the other revision's words.
const char kSong4[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<vsq4>
<vVoiceTable><vVoice><bs>0</bs><pc>0</pc><name>V0</name></vVoice></vVoiceTable>
<masterTrack><preMeasure>1</preMeasure><resolution>480</resolution>
<timeSig><m>0</m><nu>4</nu><de>4</de></timeSig>
<tempo><t>0</t><v>12000</v></tempo></masterTrack>
<vsTrack><name>T1</name>
<vsPart><t>1920</t><playTime>1000</playTime>
<singer><t>11</t><bs>0</bs><pc>0</pc></singer>
<cc><t>12</t><v id="D">64</v></cc>
<note><t>13</t><dur>480</dur><n>60</n><v>90</v><y>a1</y><p>p1</p>
<nStyle><v id="vibLen">50</v><v id="vibType">1</v>
<seq id="vibDep"><cc><p>100</p><v>64</v></cc><cc><p>32768</p><v>80</v></cc></seq>
<seq id="vibRate"><cc><p>200</p><v>50</v></cc></seq></nStyle></note>
</vsPart>
<vsPart><t>3840</t><playTime>2000</playTime>
<singer><t>21</t><bs>0</bs><pc>0</pc></singer>
<note><t>23</t><dur>482</dur><n>62</n><v>92</v><y>a3</y><p>p3</p></note>
</vsPart></vsTrack>
</vsq4>
)";

using Edit = std::pair<std::string, std::string>;  // a piece of the song and what replaces it

// One row holds two edits to a song and the reason that must come out when both are in place. The
// rows are filled by position, so the order of the fields is part of the table: a row that needs
// first_end has to spell out import_vel before it, as the missing master track row does with its
// false, and a field put in between would shift the values of the rows after it.
struct FaultPair {
  // Goes into the message of each check, Apply's included, so it is what tells the failing row
  // from the others.
  const char* what;
  // Points at one of the constant songs above. Each run copies it into a string before editing, so
  // no row sees the edits of another.
  const char* song;
  // Its piece is looked up in the untouched song, because this edit goes in before the others.
  Edit first;  // the fault that wins
  // Its piece must occur once in the untouched song and still once after the first edit, since it
  // is applied in both situations. Alone it must lead to another reason or to none.
  Edit second;
  // Compared as a whole, place included. The place runs from the inside out and counts from 1: "of
  // note 2 of musicalPart 1 of vsTrack 1" is the note with lyric a2.
  std::string reason;
  // Decides whether a note without a velocity is a fault. Two rows remove the same
  // <velocity>93</velocity>: with true its absence is the reason, with false the singer's missing
  // bank is.
  bool import_vel = false;
  // Empty in rows that rename nothing. Renaming <masterTrack> to <master> needs </masterTrack>
  // changed as well, or the tags would no longer match and the document would fail as XML before
  // its elements were looked at.
  Edit first_end = {};  // the end tag of an element the first fault renames
};

// The song with an edit; the piece must occur once.
void Apply(std::string& document, const Edit& edit, const char* what) {
  // A piece may span a line break. The text <vBS>0</vBS><vPC>0</vPC></singer> stands three times
  // in kSong3, and only the following newline and <mCtrl> single out the singer of the first part.
  const std::size_t at = document.find(edit.first);
  // Has to come before the replacement, which would throw on npos. A failed ASSERT leaves only
  // this function, which must return void for it, so the caller goes on with the document unedited
  // and its own checks may fail as well.
  ASSERT_NE(at, std::string::npos) << what << ": " << edit.first;
  // Searching again from the next character finds any further occurrence, even an overlapping one.
  // <posTick>0</posTick> would be refused here, since both the first tempo and the part of T2
  // contain it, and the fault could land in the wrong place.
  ASSERT_EQ(document.find(edit.first, at + 1), std::string::npos) << what << ": " << edit.first;
  // An empty replacement deletes the piece, which is how the missing elements and attributes are
  // made. Text behind it moves, so each edit searches afresh instead of keeping positions.
  document.replace(at, edit.first.size(), edit.second);
}

// Builds tracks that have a name but no parts, to push a song over the track limit: 254 of them
// and the two of kSong3 make the 256 named in the reason. A count of zero gives an empty string.
std::string ManyTracks(int count) {
  std::string tracks;
  // The name T differs from T1 and T2, so pieces that contain those names still occur once after
  // these tracks are inserted.
  for (int i = 0; i < count; ++i) tracks += "<vsTrack><trackName>T</trackName></vsTrack>";
  return tracks;
}

// Each row takes three conversions: the second fault alone must give a different reason, then the
// first alone and both together must give the expected one. Only the three together show that
// order decided, and not that one of the edits had no effect.
TEST(FailurePrecedence, TheFaultMetFirstIsTheReason) {
  // The rows interlock, as the winner of one is often the loser of another. Together they pin this
  // order: missing master track, track count, pre-measure, voice table entries, tempos, time
  // signatures, then the tracks one after the other. Within a track, a first-pass fault such as a
  // missing noteNum comes before the empty voice table, and that before a singer fault. A change
  // in reading order therefore tends to break several rows at once.
  const FaultPair cases[] = {
      {"a second-pass singer fault in part 1 against a first-pass fault in part 2",
       kSong3,
       {"<playTime>2000</playTime>", ""},
       {"<posTick>11</posTick><vBS>0</vBS>", "<posTick>11</posTick>"},
       "missing element <playTime> in <musicalPart> of musicalPart 2 of vsTrack 1"},
      {"a second-pass lyric fault in part 1 against a controller point in part 2",
       kSong3,
       {"<attr id=\"POR\">", "<attr>"},
       {"<lyric>a1</lyric>", ""},
       "<attr> has no attribute of sCtrl 1 of musicalPart 2 of vsTrack 1"},
      {"a second-pass phoneme fault in part 1 against a style entry in part 2",
       kSong3,
       {"<attr id=\"decay\">", "<attr>"},
       {"<phnms>p2</phnms>", ""},
       "missing attribute id of <attr> of attr 1 of note 1 of musicalPart 2 of vsTrack 1"},
      {"a second-pass fault in track 1 against a first-pass fault in track 2",
       kSong3,
       {"<lyric>a2</lyric>", ""},
       {"<trackName>T2</trackName>", ""},
       "missing element <lyric> in <note> of note 2 of musicalPart 1 of vsTrack 1"},
      {"a vibrato curve fault in note 1 against a lyric fault in note 2",
       kSong3,
       {"<elem><posNrm>32768</posNrm>", "<elem>"},
       {"<lyric>a2</lyric>", ""},
       "missing element <posNrm> in <elem> of elem 2 of seqAttr 1 of note 1 of musicalPart 1 of vsTrack 1"},
      {"a note's lyric against its own vibrato type",
       kSong3,
       {"<lyric>a1</lyric>", ""},
       {"<attr id=\"vibType\">1</attr>", "<attr id=\"vibType\">17</attr>"},
       "missing element <lyric> in <note> of note 1 of musicalPart 1 of vsTrack 1"},
      {"a vibrato type against a missing vibrato point",
       kSong3,
       {"<attr id=\"vibType\">1</attr>", "<attr id=\"vibType\">17</attr>"},
       {"<elv>80</elv>", ""},
       "vibrato type 17 is not one of the 16 vibrato types of note 1 of musicalPart 1 of vsTrack 1"},
      {"a vibrato curve without an id against a curve without points",
       kSong3,
       {"<seqAttr id=\"vibDep\">", "<seqAttr>"},
       {"<elem><posNrm>200</posNrm><elv>50</elv></elem>", ""},
       "missing attribute id of <seqAttr> of seqAttr 1 of note 1 of musicalPart 1 of vsTrack 1"},
      {"a vibrato point fault against a curve without points",
       kSong3,
       {"<elv>64</elv>", ""},
       {"<elem><posNrm>200</posNrm><elv>50</elv></elem>", ""},
       "missing element <elv> in <elem> of elem 1 of seqAttr 1 of note 1 of musicalPart 1 of vsTrack 1"},
      {"a singer's tick against its own bank",
       kSong3,
       {"<posTick>11</posTick>", ""},
       {"<vBS>0</vBS><vPC>0</vPC></singer>\n<mCtrl>", "<vPC>0</vPC></singer>\n<mCtrl>"},
       "missing element <posTick> in <singer> of musicalPart 1 of vsTrack 1"},
      {"a singer's bank against a lyric of the same part",
       kSong3,
       {"<vBS>0</vBS><vPC>0</vPC></singer>\n<mCtrl>", "<vPC>0</vPC></singer>\n<mCtrl>"},
       {"<lyric>a1</lyric>", ""},
       "missing element <vBS> in <singer> of musicalPart 1 of vsTrack 1"},
      {"a missing velocity with velocities imported against a singer fault before it",
       kSong3,
       {"<velocity>93</velocity>", ""},
       {"<vBS>0</vBS><vPC>0</vPC></singer>\n<mCtrl>", "<vPC>0</vPC></singer>\n<mCtrl>"},
       "missing element <velocity> in <note> of note 2 of musicalPart 2 of vsTrack 1",
       true},
      {"a missing velocity without velocities imported is no fault",
       kSong3,
       {"<vBS>0</vBS><vPC>0</vPC></singer>\n<mCtrl>", "<vPC>0</vPC></singer>\n<mCtrl>"},
       {"<velocity>93</velocity>", ""},
       "missing element <vBS> in <singer> of musicalPart 1 of vsTrack 1"},
      {"a tempo value against a later tempo's missing tick",
       kSong3,
       {"<bpm>12000</bpm>", "<bpm>-6000</bpm>"},
       {"<posTick>960</posTick>", ""},
       "a bpm of -6000 is no tempo of tempo 1 of <masterTrack>"},
      {"a tempo's missing tick against a time signature value read before it",
       kSong3,
       {"<posTick>960</posTick>", ""},
       {"<nume>4</nume>", "<nume>300</nume>"},
       "missing element <posTick> in <tempo> of tempo 2 of <masterTrack>"},
      {"a time signature value against a later one's missing element",
       kSong3,
       {"<denomi>4</denomi></timeSig>\n<timeSig>", "<denomi>0</denomi></timeSig>\n<timeSig>"},
       {"<nume>3</nume>", ""},
       "a denominator of 0 is no time signature of timeSig 1 of <masterTrack>"},
      {"a time signature before the start against a track fault",
       kSong3,
       {"<posMes>0</posMes>", "<posMes>-1</posMes>"},
       {"<trackName>T1</trackName>", ""},
       "the time signature falls at tick -1920, before the start of timeSig 1 of <masterTrack>"},
      {"a voice-table fault against a master fault",
       kSong3,
       {"<vVoiceName>V0</vVoiceName>", ""},
       {"<bpm>12000</bpm>", ""},
       "missing element <vVoiceName> in <vVoice> of vVoice 1"},
      {"a missing voice table against a tempo value",
       kSong3,
       {"<vVoiceTable><vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>V0</vVoiceName></vVoice></vVoiceTable>",
        ""},
       {"<bpm>12000</bpm>", "<bpm>0</bpm>"},
       "missing element <vVoiceTable> in <vsq3>"},
      {"a missing pre-measure against a voice-table fault",
       kSong3,
       {"<preMeasure>1</preMeasure>", ""},
       {"<vVoiceName>V0</vVoiceName>", ""},
       "missing element <preMeasure> in <masterTrack>"},
      {"the track count against a missing pre-measure",
       kSong3,
       {"<vsTrack><trackName>T1</trackName>", ManyTracks(254) + "<vsTrack><trackName>T1</trackName>"},
       {"<preMeasure>1</preMeasure>", ""},
       "the document has 256 vsTrack elements; a VSQ file holds at most 254"},
      {"a missing master track against the track count",
       kSong3,
       {"<masterTrack>", "<master>"},
       {"<vsTrack><trackName>T1</trackName>", ManyTracks(254) + "<vsTrack><trackName>T1</trackName>"},
       "missing element <masterTrack> in <vsq3>",
       false,
       {"</masterTrack>", "</master>"}},
      {"a tempo value against an empty voice table",
       kSong3,
       {"<bpm>13000</bpm>", "<bpm>-1</bpm>"},
       {"<vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>V0</vVoiceName></vVoice>", ""},
       "a bpm of -1 is no tempo of tempo 2 of <masterTrack>"},
      {"a first-pass fault against an empty voice table",
       kSong3,
       {"<noteNum>63</noteNum>", ""},
       {"<vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>V0</vVoiceName></vVoice>", ""},
       "missing element <noteNum> in <note> of note 2 of musicalPart 2 of vsTrack 1"},
      {"an empty voice table against a singer fault",
       kSong3,
       {"<vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>V0</vVoiceName></vVoice>", ""},
       {"<vBS>0</vBS><vPC>0</vPC></singer>\n<mCtrl>", "<vPC>0</vPC></singer>\n<mCtrl>"},
       "<vVoiceTable> holds no vVoice, so the track has no initial singer of vsTrack 1"},
      {"vsq4: a second-pass singer fault in part 1 against a first-pass fault in part 2",
       kSong4,
       {"<t>3840</t>", ""},
       {"<t>11</t><bs>0</bs>", "<t>11</t>"},
       "missing element <t> in <vsPart> of vsPart 2 of vsTrack 1"},
      {"vsq4: a vibrato type against a missing vibrato point",
       kSong4,
       {"<v id=\"vibType\">1</v>", "<v id=\"vibType\">17</v>"},
       {"<v>80</v>", ""},
       "vibrato type 17 is not one of the 16 vibrato types of note 1 of vsPart 1 of vsTrack 1"},
      {"vsq4: a vibrato point fault against a lyric in a later part",
       kSong4,
       {"<cc><p>32768</p>", "<cc>"},
       {"<y>a3</y>", ""},
       "missing element <p> in <cc> of cc 2 of seq 1 of note 1 of vsPart 1 of vsTrack 1"},
      {"vsq4: a tempo value against a voice's missing bank",
       kSong4,
       {"<bs>0</bs><pc>0</pc><name>", "<pc>0</pc><name>"},
       {"<v>12000</v>", "<v>0</v>"},
       "missing element <bs> in <vVoice> of vVoice 1"},
  };
  // The checks in this body are EXPECTs, so a failing row does not keep the later ones from
  // running.
  for (const FaultPair& c : cases) {
    ConversionSettings settings;
    settings.import_vel = c.import_vel;
    std::string vsq;
    std::string reason;
    // The second fault alone has a reason of its own (or none), else the pair would prove nothing.
    std::string second_only = c.song;
    // Works on a copy of its own, so this edit cannot leak into the documents built below.
    Apply(second_only, c.second, c.what);
    // The result is left unchecked because the second edit may be no fault at all, as with the
    // velocity removed while import_vel is false.
    testing::ConvertText(second_only, &vsq, settings, &reason);
    EXPECT_NE(reason, c.reason) << c.what;
    // The first fault runs alone before the pair, which separates an edit that no longer gives its
    // reason from a second fault that has moved ahead of it.
    for (const bool both : {false, true}) {
      std::string document = c.song;
      Apply(document, c.first, c.what);
      // The test for an empty piece is needed: an empty string is found at position 0 and again at
      // 1, so Apply would reject it as occurring twice.
      if (!c.first_end.first.empty()) Apply(document, c.first_end, c.what);
      if (both) Apply(document, c.second, c.what);
      EXPECT_FALSE(testing::ConvertText(document, &vsq, settings, &reason)) << c.what;
      // The suffix tells which of the two runs failed, since they share the row's description.
      EXPECT_EQ(reason, c.reason) << c.what << (both ? " (both faults)" : " (the first alone)");
    }
  }
}

}  // namespace
}  // namespace quorvane
