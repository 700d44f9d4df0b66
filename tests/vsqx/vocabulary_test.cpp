// VOCALOID4 documents: the same conversion under the other names, and the one-letter controller ids.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/complete_song.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using testing::ConvertText;
using ::testing::HasSubstr;
using testing::kCompleteSong3;
using testing::kCompleteSong4;
using testing::TrackMetatexts;

// The document with one piece replaced; the piece must occur once.
std::string Replaced(const std::string& document, const std::string& piece,
                     const std::string& replacement = "") {
  const std::size_t at = document.find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  // When the piece is missing, at + 1 wraps round to 0 and this second search finds nothing
  // either, so only the expectation above fails.
  EXPECT_EQ(document.find(piece, at + 1), std::string::npos) << piece << " is not unique";
  std::string result = document;
  // std::string::replace throws for a position past the end, so a missing piece returns the
  // document unchanged and the test can go on.
  if (at != std::string::npos) result.replace(at, piece.size(), replacement);
  return result;
}

// A failed conversion is recorded here without ending the caller, which is why a caller that
// depends on the output checks it for emptiness itself.
std::string Convert(const std::string& document, const ConversionSettings& settings = {}) {
  std::string vsq;
  std::string reason;
  EXPECT_TRUE(ConvertText(document, &vsq, settings, &reason)) << reason;
  return vsq;
}

TEST(Vocabulary, TheRenamedSongConvertsToTheSameBytes) {
  ConversionSettings both;
  both.import_ope = true;
  both.import_vel = true;
  // Both import settings are tried off and then on, since they make the converter read further
  // parts of the document.
  for (const ConversionSettings& settings : {ConversionSettings{}, both}) {
    const std::string vsq3 = Convert(kCompleteSong3, settings);
    ASSERT_FALSE(vsq3.empty());
    // Compared inside EXPECT_TRUE, so a mismatch does not print two whole sequences; the number
    // printed tells which settings were in use.
    EXPECT_TRUE(Convert(kCompleteSong4, settings) == vsq3) << settings.import_ope;
  }
}

TEST(Vocabulary, EveryRequiredElementMissingIsNamedInTheDocumentsOwnWords) {
  struct Case {
    std::string piece;
    std::string replacement;
    // Parts that must all occur in the reason: the missing element with its parent, and in some
    // rows also the position of the item that lacks it.
    std::vector<std::string> reason_parts;
    std::string end_piece = "";  // a renamed element's end tag
    std::string end_replacement = "";
  };
  // A piece carries as much of its surroundings as it takes to occur once in the song.
  // "<pc>0</pc></singer>", for example, reaches the singer's <pc> and not the one in <vVoice>.
  // Renaming an element instead of deleting it takes two replacements, start tag and end tag, so
  // that the document stays well-formed and the failure comes from the converter.
  const Case cases[] = {
      {"<vsq4 xmlns=\"http://example.com/vsq4/\">",
       "<vsq5>",
       {"missing root element <vsq3> or <vsq4>"},
       "</vsq4>",
       "</vsq5>"},
      {"<masterTrack>", "<master>", {"<masterTrack> in <vsq4>"}, "</masterTrack>", "</master>"},
      {"<preMeasure>1</preMeasure>", "", {"<preMeasure> in <masterTrack>"}},
      {"<resolution>480</resolution>", "", {"<resolution> in <masterTrack>"}},
      {"<vVoiceTable>", "<voices>", {"<vVoiceTable> in <vsq4>"}, "</vVoiceTable>", "</voices>"},
      {"<t>0</t>", "", {"<t> in <tempo>", "tempo 1"}},
      {"<v>12000</v>", "", {"<v> in <tempo>"}},
      {"<m>0</m>", "", {"<m> in <timeSig>", "timeSig 1"}},
      {"<nu>4</nu>", "", {"<nu> in <timeSig>"}},
      {"<de>4</de>", "", {"<de> in <timeSig>"}},
      {"<vVoice><bs>0</bs>", "<vVoice>", {"<bs> in <vVoice>", "vVoice 1"}},
      {"<bs>0</bs><pc>0</pc><id>", "<bs>0</bs><id>", {"<pc> in <vVoice>"}},
      {"<name>V0</name>", "", {"<name> in <vVoice>"}},
      {"<name>T</name>", "", {"<name> in <vsTrack>", "vsTrack 1"}},
      {"<t>1920</t>", "", {"<t> in <vsPart>", "vsPart 1"}},
      {"<playTime>3840</playTime>", "", {"<playTime> in <vsPart>"}},
      {"<singer><t>1</t><bs>0</bs><pc>0</pc></singer>", "", {"<singer> in <vsPart>"}},
      {"<t>1</t>", "", {"<t> in <singer>"}},
      {"<bs>0</bs><pc>0</pc></singer>", "<pc>0</pc></singer>", {"<bs> in <singer>"}},
      {"<pc>0</pc></singer>", "</singer>", {"<pc> in <singer>"}},
      {"<t>2</t>", "", {"<t> in <cc>", "cc 1 of vsPart 1"}},
      {"<v id=\"D\">64</v>", "", {"<v> in <cc>"}},
      {"<v id=\"T\">", "<v>", {"<v> has no attribute", "cc 2"}},
      {"<t>4</t>", "", {"<t> in <note>", "note 1"}},
      {"<dur>480</dur>", "", {"<dur> in <note>", "note 1 of vsPart 1 of vsTrack 1"}},
      {"<n>60</n>", "", {"<n> in <note>"}},
      {"<v id=\"accent\">", "<v>", {"attribute id of <v>", "note 1"}},
      {"<y>a</y>", "", {"<y> in <note>"}},
      {"<p>a</p>", "", {"<p> in <note>"}},
      {"<seq id=\"vibRate\">", "<seq>", {"attribute id of <seq>"}},
      {"<cc><p>32768</p>", "<cc>", {"<p> in <cc>"}},
      {"<v>64</v>", "", {"<v> in <cc>"}},
  };
  for (const Case& c : cases) {
    std::string vsq;
    std::string reason;
    std::string document = Replaced(kCompleteSong4, c.piece, c.replacement);
    if (!c.end_piece.empty()) document = Replaced(document, c.end_piece, c.end_replacement);
    EXPECT_FALSE(ConvertText(document, &vsq, {}, &reason)) << c.piece;
    for (const std::string& part : c.reason_parts) EXPECT_THAT(reason, HasSubstr(part)) << c.piece;
  }
  // A note's velocity is required only when it is imported, so this row cannot stand in the table
  // above, which converts with default settings.
  ConversionSettings import_vel;
  import_vel.import_vel = true;
  std::string vsq;
  std::string reason;
  EXPECT_FALSE(ConvertText(Replaced(kCompleteSong4, "<v>90</v>"), &vsq, import_vel, &reason));
  EXPECT_THAT(reason, HasSubstr("<v> in <note>"));
}

// Has to match the song's text exactly, line break included, because Replaced looks it up as one
// piece.
const char kPoints4[] = "<cc><t>2</t><v id=\"D\">64</v></cc>\n<cc><t>3</t><v id=\"T\">60</v></cc>";
const char kPoints3[] =
    "<mCtrl><posTick>2</posTick><attr id=\"DYN\">64</attr></mCtrl>\n"
    "<sCtrl><posTick>3</posTick><attr id=\"POR\">60</attr></sCtrl>";

// The song with other controller points in its part.
std::string WithPoints4(const std::string& points) { return Replaced(kCompleteSong4, kPoints4, points); }
std::string WithPoints3(const std::string& points) { return Replaced(kCompleteSong3, kPoints3, points); }

// One vsq4 point; its tick counts from the start of the part.
std::string Cc(int tick, const char* id, int value) {
  return "<cc><t>" + std::to_string(tick) + "</t><v id=\"" + id + "\">" + std::to_string(value) + "</v></cc>";
}

// Everything from the first BP list section on.
std::string Curves(const std::string& vsq) {
  const std::vector<std::string> tracks = TrackMetatexts(vsq);
  if (tracks.empty()) return std::string();
  const std::size_t at = tracks[0].find("BPList]\n");
  // Goes back from the first "BPList]" to the "[" that opens its line, then returns the rest of
  // the first track's text. Comparing that whole rest also shows that no further section follows.
  // An empty result means that the track has no such section.
  return at == std::string::npos ? std::string() : tracks[0].substr(tracks[0].rfind("\n[", at) + 1);
}

TEST(Vocabulary, OneLetterControllerIdsTakeTheirSections) {
  struct Case {
    const char* id;
    const char* section;  // null: no section
  };
  const Case cases[] = {
      {"D", "DynamicsBPList"},
      {"P", "PitchBendBPList"},
      {"S", "PitchBendSensBPList"},
      {"B", "EpRResidualBPList"},
      {"R", "EpRESlopeBPList"},
      {"C", "EpRESlopeDepthBPList"},
      {"G", "GenderFactorBPList"},
      {"T", "PortamentoTimingBPList"},
      {"X", nullptr},
      {"W", nullptr},
      {"Q", nullptr},
      {"d", nullptr},
      {"DYN", "DynamicsBPList"},  // a vsq3 id in a vsq4 file stays as written
  };
  for (const Case& c : cases) {
    // The song's part starts at 1920, so a point at tick 7 is written at 1927.
    const std::string curves = Curves(Convert(WithPoints4(Cc(7, c.id, 33))));
    if (c.section == nullptr) {
      // X, W and Q name no curve here, and the lower-case d shows that the letters are matched by
      // case.
      EXPECT_EQ(curves, "") << c.id;
    } else {
      EXPECT_EQ(curves, "[" + std::string(c.section) + "]\n1927=33\n") << c.id;
    }
  }
  // The letters mean nothing in a vsq3 document.
  const std::string vsq3_point = "<mCtrl><posTick>7</posTick><attr id=\"D\">33</attr></mCtrl>";
  EXPECT_EQ(Curves(Convert(WithPoints3(vsq3_point))), "");
}

TEST(Vocabulary, PointsAreReadInDocumentOrderAndTheLastAtATickStands) {
  // D and DYN are one curve; the later point at a tick wins, whatever its letter.
  const std::string points = Cc(9, "P", 5) + Cc(8, "D", 1) + Cc(8, "DYN", 2) + Cc(3, "D", 7) + Cc(9, "X", 4) +
                             Cc(9, "W", 6) + Cc(8, "P", 3);
  EXPECT_EQ(Curves(Convert(WithPoints4(points))),
            "[DynamicsBPList]\n1923=7\n1928=2\n[PitchBendBPList]\n1928=3\n1929=5\n");
}

}  // namespace
}  // namespace quorvane
