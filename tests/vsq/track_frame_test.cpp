// The track frame and the singers: section order, event list, numbering, names and voices.
#include "vsq/track_frame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;

using testing::ConvertText;
using testing::DocumentParts;
using testing::Lines;
using testing::MakeDocument;
using testing::MakeNote;
using testing::MakePart;
using testing::MakeTrack;
using testing::Section;
using testing::TrackMetatexts;

// The expectation does not stop the caller, so after a failed conversion the returned list can be
// empty; check its size before indexing.
std::vector<std::string> Convert(const DocumentParts& parts, const ConversionSettings& settings = {}) {
  std::string vsq;
  std::string reason;
  EXPECT_TRUE(ConvertText(MakeDocument(parts), &vsq, settings, &reason)) << reason;
  return TrackMetatexts(vsq);
}

// Handle sections follow the event list directly, beginning with the initial singer's. The bracket
// in the search keeps it from matching an IconHandle=h#0000 line, which comes earlier.
std::string EventList(const std::string& metatext) {
  const std::size_t start = metatext.find("[EventList]\n");
  const std::size_t end = metatext.find("[h#0000]");
  return metatext.substr(start, end - start);
}

// singer_tick counts from the part's start, not from the song's: 480 in a part at 1920 puts the
// singer at 2400.
std::string Part(int pos_tick, int play_time, int singer_tick, int bs, int pc, const std::string& body = "") {
  return "<musicalPart><posTick>" + std::to_string(pos_tick) + "</posTick><playTime>" +
         std::to_string(play_time) + "</playTime><singer><posTick>" + std::to_string(singer_tick) +
         "</posTick><vBS>" + std::to_string(bs) + "</vBS><vPC>" + std::to_string(pc) + "</vPC></singer>" +
         body + "</musicalPart>";
}

TEST(TrackFrame, TrackWithoutPartsIsTheWholeFrame) {
  DocumentParts parts;
  parts.tracks = MakeTrack("", "Lead");
  const auto tracks = Convert(parts);
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0],
            "[Common]\nVersion=DSB301\nName=Lead\nColor=181,162,123\nDynamicsMode=1\nPlayMode=1\n"
            "[Master]\nPreMeasure=1\n"
            "[ID#0000]\nType=Singer\nIconHandle=h#0000\n"
            "[EventList]\n0=ID#0000,EOS\n"
            "[h#0000]\nIconID=$07010000\nIDS=V0\nOriginal=0\nCaption=\nLength=1\nLanguage=0\nProgram=0\n");
}

TEST(TrackFrame, EndMarkerAtTheLatestPartEndWhateverTheOrder) {
  // The late part ends at 1920 + 1920 = 3840, and its singer also stands there, at 1920 + 1920.
  // Numbers follow the document, so with the late part first its singer is ID#0001 although it
  // comes last in time.
  for (const bool later_first : {false, true}) {
    const std::string early = Part(0, 1920, 0, 0, 0);
    const std::string late = Part(1920, 1920, 1920, 0, 0);
    DocumentParts parts;
    parts.tracks = MakeTrack(later_first ? late + early : early + late);
    const auto tracks = Convert(parts);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(EventList(tracks[0]), later_first ? "[EventList]\n0=ID#0000,ID#0002\n3840=ID#0001,EOS\n"
                                                : "[EventList]\n0=ID#0000,ID#0001\n3840=ID#0002,EOS\n");
  }
}

TEST(TrackFrame, EventListOrdersTicksAndKeepsInsertionOrderWithinOne) {
  DocumentParts parts;
  // The part's end, 1920 + 480, is also 2400, so the end marker shares the line with the singer
  // and the first note. Part 2 ends at -480 and does not move the marker; its negative tick sorts
  // before 0.
  parts.tracks = MakeTrack(Part(1920, 480, 480, 0, 0, MakeNote(480, 240, 60) + MakeNote(0, 240, 62)) +
                           Part(-960, 480, 0, 0, 0));
  const auto tracks = Convert(parts);
  ASSERT_EQ(tracks.size(), 1u);
  // Singer of part 1 at 1920+480, its notes at 2400 and 1920; part 2 sings from -960.
  EXPECT_EQ(EventList(tracks[0]),
            "[EventList]\n-960=ID#0004\n0=ID#0000\n1920=ID#0003\n2400=ID#0001,ID#0002,EOS\n");
}

TEST(TrackFrame, NumbersOfTenThousandAndAboveKeepAllDigits) {
  std::string notes;
  // Two singers come before the notes, so note i has number i + 2 and the last, at tick 9999, has
  // 10001 in both numberings.
  for (int i = 0; i < 10000; ++i) notes += MakeNote(i, 1, 60);
  DocumentParts parts;
  parts.tracks = MakeTrack(Part(0, 10000, 0, 0, 0, notes));
  const auto tracks = Convert(parts);
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_THAT(tracks[0], HasSubstr("[ID#10001]\nType=Anote\n"));
  EXPECT_THAT(tracks[0], HasSubstr("LyricHandle=h#10001\n[EventList]"));
  EXPECT_THAT(tracks[0], HasSubstr("9999=ID#10001\n10000=EOS\n"));
  EXPECT_THAT(tracks[0], HasSubstr("[h#10001]\nL0=\"a\",\"a\",1.000000,0,0\n"));
}

TEST(TrackFrame, TrackNameIsCutAt31BytesBetweenCharacters) {
  std::string kana;
  std::string kana_cut;
  for (int i = 0; i < 16; ++i) kana += "\u3042";  // two bytes each in CP932
  // Fifteen kana fill 30 bytes; a sixteenth would end at 32, one past the limit. After a leading
  // one-byte "a" the same fifteen end at exactly 31.
  for (int i = 0; i < 15; ++i) kana_cut += "\x82\xA0";
  // A lone lead byte before the line end would swallow the line end, so the
  // cut falls before the sixteenth kana, not inside it.
  const std::pair<std::string, std::string> cases[] = {
      {"0123456789012345678901234567890123", "0123456789012345678901234567890"},
      {"0123456789012345678901234567890", "0123456789012345678901234567890"},
      {kana, kana_cut},
      {"a" + kana, "a" + kana_cut},
      {"012345678901234567890123456789\u3042", "012345678901234567890123456789"},
      {"01234567890123456789012345678\u3042", "01234567890123456789012345678\x82\xA0"},
  };
  for (const auto& [name, written] : cases) {
    DocumentParts parts;
    parts.tracks = MakeTrack("", name);
    std::string vsq;
    ASSERT_TRUE(ConvertText(MakeDocument(parts), &vsq));
    EXPECT_THAT(TrackMetatexts(vsq)[0], HasSubstr("Name=" + written + "\nColor=")) << name;
    // The track name event carries the same bytes.
    const std::size_t chunk = 14 + 28;
    EXPECT_EQ(static_cast<unsigned char>(vsq[chunk + 11]), written.size());
    EXPECT_EQ(vsq.substr(chunk + 12, written.size()), written);
  }
}

TEST(Singers, EventsAndHandlesPerPart) {
  DocumentParts parts;
  parts.voices =
      "<vVoice><vBS>0</vBS><vPC>7</vPC><vVoiceName>Seven</vVoiceName></vVoice>"
      "<vVoice><vBS>1</vBS><vPC>3</vPC><vVoiceName>Bs1</vVoiceName></vVoice>"
      "<vVoice><vBS>0</vBS><vPC>2</vPC><vVoiceName>Low</vVoiceName></vVoice>";
  // The eight fillers take places 3 to 10 of the table, so the next voice has place 11, which must
  // come out in IconID as hexadecimal 0b.
  for (int i = 0; i < 8; ++i) {
    parts.voices +=
        "<vVoice><vBS>2</vBS><vPC>" + std::to_string(i) + "</vPC><vVoiceName>X</vVoiceName></vVoice>";
  }
  parts.voices += "<vVoice><vBS>3</vBS><vPC>0</vPC><vVoiceName>Tenth</vVoiceName></vVoice>";
  // Parts name a voice by vBS and vPC: 1/3 is place 1, 0/2 place 2, 3/0 place 11. The second track
  // asks for 9/9, which the table lacks.
  parts.tracks = MakeTrack(Part(1920, 960, 480, 1, 3) + Part(3840, 960, 0, 0, 2) + Part(4800, 10, 0, 3, 0)) +
                 MakeTrack(Part(0, 10, 0, 9, 9));
  const auto tracks = Convert(parts);
  ASSERT_EQ(tracks.size(), 2u);
  const std::string& t = tracks[0];
  EXPECT_THAT(
      t, HasSubstr("[ID#0000]\nType=Singer\nIconHandle=h#0000\n[ID#0001]\nType=Singer\nIconHandle=h#0001\n"
                   "[ID#0002]\nType=Singer\nIconHandle=h#0002\n[ID#0003]\nType=Singer\nIconHandle=h#0003\n"
                   "[EventList]\n0=ID#0000\n2400=ID#0001\n3840=ID#0002\n4800=ID#0003\n4810=EOS\n"))
      << t;
  // The initial handle names the lowest key (0/2, index 2) but keeps IconID $07010000.
  const std::string initial =
      "[h#0000]\nIconID=$07010000\nIDS=Low\nOriginal=0\nCaption=\nLength=1\nLanguage=0\nProgram=2\n";
  EXPECT_EQ(Section(t, "[h#0000]"), initial);
  EXPECT_EQ(Section(t, "[h#0001]"),
            "[h#0001]\nIconID=$07010001\nIDS=Bs1\nOriginal=0\nCaption=\nLength=1\nLanguage=1\nProgram=3\n");
  // The same voice as in the initial handle, but here IconID carries its place in the table, 2.
  EXPECT_EQ(Section(t, "[h#0002]"),
            "[h#0002]\nIconID=$07010002\nIDS=Low\nOriginal=0\nCaption=\nLength=1\nLanguage=0\nProgram=2\n");
  EXPECT_EQ(Section(t, "[h#0003]"),
            "[h#0003]\nIconID=$0701000b\nIDS=Tenth\nOriginal=0\nCaption=\nLength=1\nLanguage=3\nProgram=0\n");
  // Every track starts with the same voice; an unknown voice sings as voice 0 without a name.
  EXPECT_EQ(Section(tracks[1], "[h#0000]"), initial);
  // Language and Program keep the requested 9 and 9 even though no voice matches.
  EXPECT_EQ(Section(tracks[1], "[h#0001]"),
            "[h#0001]\nIconID=$07010000\nIDS=\nOriginal=0\nCaption=\nLength=1\nLanguage=9\nProgram=9\n");
}

TEST(Singers, LaterVoiceWithTheSameKeyReplacesTheEarlier) {
  DocumentParts parts;
  parts.voices =
      "<vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>First</vVoiceName></vVoice>"
      "<vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>Second</vVoiceName></vVoice>";
  parts.tracks = MakeTrack(Part(0, 10, 0, 0, 0));
  const auto tracks = Convert(parts);
  // The replaced entry still counts: Second has place 1, so IconID ends in 1.
  EXPECT_THAT(tracks[0], HasSubstr("[h#0001]\nIconID=$07010001\nIDS=Second\n"));
  EXPECT_THAT(tracks[0], HasSubstr("[h#0000]\nIconID=$07010000\nIDS=Second\n"));
}

TEST(Singers, EmptyVoiceTableFailsOnlyWhenATrackNeedsIt) {
  DocumentParts parts;
  parts.voices = "";
  std::string vsq;
  std::string reason;
  // Without tracks nothing looks up a voice. One track is enough to fail, even with no part, since
  // its initial singer comes from the table.
  EXPECT_TRUE(ConvertText(MakeDocument(parts), &vsq));
  parts.tracks = MakeTrack("");
  EXPECT_FALSE(ConvertText(MakeDocument(parts), &vsq, {}, &reason));
  EXPECT_EQ(reason, "<vVoiceTable> holds no vVoice, so the track has no initial singer of vsTrack 1");
}

// Line breaks in the document's text must not end a metatext line: a name,
// a voice, a lyric or phonemes that hold CR or LF would add sections and keys.
TEST(TrackFrame, LineBreaksInDocumentTextBecomeBlanks) {
  DocumentParts parts;
  // The carriage return is a character reference because an XML reader turns a literal CR LF into
  // one LF. So this name keeps two characters and gets two blanks, while the track name's literal
  // pair gives one.
  parts.voices = "<vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>V&#13;\n[Voice]</vVoiceName></vVoice>";
  parts.tracks =
      MakeTrack(MakePart(0, 480, MakeNote(0, 480, 60, "a\n[Injected]\nDynamicsMode=0", "a\tk\rs")),
                "T\r\n[Track]");
  std::string vsq;
  std::string reason;
  ASSERT_TRUE(ConvertText(MakeDocument(parts), &vsq, {}, &reason)) << reason;
  const std::string metatext = TrackMetatexts(vsq)[0];
  EXPECT_THAT(metatext, HasSubstr("Name=T [Track]\nColor="));
  EXPECT_THAT(metatext, HasSubstr("IDS=V  [Voice]\n"));
  // The tab in the phonemes stays as it is; it does not end a line.
  EXPECT_THAT(metatext, HasSubstr("L0=\"a [Injected] DynamicsMode=0\",\"a\tk s\",1.000000,0,64,0\n"));
  for (const std::string& line : Lines(metatext)) {
    // rfind with position 0 tests whether the line starts with the text; the words may still occur
    // further on in a line.
    EXPECT_NE(line.rfind("[Injected]", 0), 0u) << line;
    EXPECT_NE(line.rfind("[Track]", 0), 0u) << line;
    EXPECT_NE(line.rfind("[Voice]", 0), 0u) << line;
  }
}

}  // namespace
}  // namespace quorvane
