// Bad input: every required piece missing, every refused value, broken and hostile
// documents and outsized ones; each fails with a reason and leaves no file, or
// converts whole.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quorvane {
namespace {

using testing::ConvertText;
using testing::FixturePath;
using testing::ReadFileBytes;
using testing::TrackMetatexts;

// A document holding every element the conversion requires, each value unique
// where a case must find it: a tempo, a time signature, a voice, a track with
// one part, its singer, an mCtrl and an sCtrl point, and one vibrato note.
const char kComplete[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<vsq3 xmlns="http://example.com/vsq3/">
<vVoiceTable><vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>V0</vVoiceName></vVoice></vVoiceTable>
<masterTrack><preMeasure>1</preMeasure><resolution>480</resolution>
<timeSig><posMes>0</posMes><nume>4</nume><denomi>4</denomi></timeSig>
<tempo><posTick>0</posTick><bpm>12000</bpm></tempo></masterTrack>
<vsTrack><trackName>T</trackName>
<musicalPart><posTick>1920</posTick><playTime>3840</playTime>
<singer><posTick>1</posTick><vBS>0</vBS><vPC>0</vPC></singer>
<mCtrl><posTick>2</posTick><attr id="DYN">64</attr></mCtrl>
<sCtrl><posTick>3</posTick><attr id="POR">60</attr></sCtrl>
<note><posTick>4</posTick><durTick>480</durTick><noteNum>60</noteNum><velocity>90</velocity><lyric>a</lyric><phnms>a</phnms>
<noteStyle><attr id="accent">50</attr><attr id="vibLen">50</attr><attr id="vibType">1</attr>
<seqAttr id="vibDep"><elem><posNrm>0</posNrm><elv>64</elv></elem><elem><posNrm>32768</posNrm><elv>80</elv></elem></seqAttr>
<seqAttr id="vibRate"><elem><posNrm>0</posNrm><elv>50</elv></elem></seqAttr></noteStyle></note>
</musicalPart></vsTrack>
</vsq3>
)";

// The complete document with one piece replaced; the piece must occur once.
std::string Without(const std::string& piece, const std::string& replacement = "") {
  std::string document = kComplete;
  const std::size_t at = document.find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  EXPECT_EQ(document.find(piece, at + 1), std::string::npos) << piece << " is not unique";
  if (at != std::string::npos) document.replace(at, piece.size(), replacement);
  return document;
}

// The complete document with an element's start and end tags renamed.
std::string Renamed(const std::string& start_tag, const std::string& name, const std::string& new_name) {
  std::string document = Without(start_tag, "<" + new_name + ">");
  const std::string end_tag = "</" + name + ">";
  document.replace(document.find(end_tag), end_tag.size(), "</" + new_name + ">");
  return document;
}

struct FailureCase {
  std::string document;
  std::vector<std::string> reason_parts;  // each must appear in the reason
};

void ExpectFailures(const std::vector<FailureCase>& cases, const ConversionSettings& settings = {}) {
  for (const FailureCase& c : cases) {
    std::string vsq;
    std::string reason;
    EXPECT_FALSE(ConvertText(c.document, &vsq, settings, &reason)) << c.reason_parts.front();
    EXPECT_FALSE(reason.empty());
    for (const std::string& part : c.reason_parts) {
      EXPECT_NE(reason.find(part), std::string::npos)
          << "reason \"" << reason << "\" lacks \"" << part << "\"";
    }
  }
}

std::string ConvertOrFail(const std::string& document, const ConversionSettings& settings = {}) {
  std::string vsq;
  std::string reason;
  EXPECT_TRUE(ConvertText(document, &vsq, settings, &reason)) << reason;
  return vsq;
}

TEST(BadInput, CompleteDocumentConverts) { EXPECT_EQ(TrackMetatexts(ConvertOrFail(kComplete)).size(), 1u); }

TEST(BadInput, EveryRequiredElementAndAttributeMissing) {
  ExpectFailures({
      {Renamed("<vsq3 xmlns=\"http://example.com/vsq3/\">", "vsq3", "vsq5"), {"missing root element <vsq3> or <vsq4>"}},
      {Renamed("<masterTrack>", "masterTrack", "master"), {"<masterTrack> in <vsq3>"}},
      {Without("<preMeasure>1</preMeasure>"), {"<preMeasure> in <masterTrack>"}},
      {Without("<resolution>480</resolution>"), {"<resolution> in <masterTrack>"}},
      {Renamed("<vVoiceTable>", "vVoiceTable", "voices"), {"<vVoiceTable> in <vsq3>"}},
      {Without("<tempo><posTick>0</posTick>", "<tempo>"), {"<posTick> in <tempo>", "tempo 1"}},
      {Without("<bpm>12000</bpm>"), {"<bpm> in <tempo>"}},
      {Without("<posMes>0</posMes>"), {"<posMes> in <timeSig>", "timeSig 1"}},
      {Without("<nume>4</nume>"), {"<nume> in <timeSig>"}},
      {Without("<denomi>4</denomi>"), {"<denomi> in <timeSig>"}},
      {Without("<vVoice><vBS>0</vBS>", "<vVoice>"), {"<vBS> in <vVoice>", "vVoice 1"}},
      {Without("<vBS>0</vBS><vPC>0</vPC><vVoiceName>", "<vBS>0</vBS><vVoiceName>"), {"<vPC> in <vVoice>"}},
      {Without("<vVoiceName>V0</vVoiceName>"), {"<vVoiceName> in <vVoice>"}},
      {Without("<trackName>T</trackName>"), {"<trackName> in <vsTrack>", "vsTrack 1"}},
      {Without("<posTick>1920</posTick>"), {"<posTick> in <musicalPart>", "musicalPart 1"}},
      {Without("<playTime>3840</playTime>"), {"<playTime> in <musicalPart>"}},
      {Without("<singer><posTick>1</posTick><vBS>0</vBS><vPC>0</vPC></singer>"),
       {"<singer> in <musicalPart>"}},
      {Without("<posTick>1</posTick>"), {"<posTick> in <singer>"}},
      {Without("<vBS>0</vBS><vPC>0</vPC></singer>", "<vPC>0</vPC></singer>"), {"<vBS> in <singer>"}},
      {Without("<vPC>0</vPC></singer>", "</singer>"), {"<vPC> in <singer>"}},
      {Without("<posTick>2</posTick>"), {"<posTick> in <mCtrl>", "mCtrl 1"}},
      {Without("<attr id=\"DYN\">64</attr>"), {"<attr> in <mCtrl>"}},
      {Without("<attr id=\"DYN\">", "<attr>"), {"<attr> has no attribute", "mCtrl 1"}},
      {Without("<posTick>3</posTick>"), {"<posTick> in <sCtrl>", "sCtrl 1"}},
      {Without("<attr id=\"POR\">60</attr>"), {"<attr> in <sCtrl>"}},
      {Without("<attr id=\"POR\">", "<attr>"), {"<attr> has no attribute", "sCtrl 1"}},
      {Without("<posTick>4</posTick>"), {"<posTick> in <note>", "note 1"}},
      {Without("<durTick>480</durTick>"), {"<durTick> in <note>"}},
      {Without("<noteNum>60</noteNum>"), {"<noteNum> in <note>"}},
      {Without("<attr id=\"accent\">", "<attr>"), {"attribute id of <attr>", "note 1"}},
      {Without("<lyric>a</lyric>"), {"<lyric> in <note>"}},
      {Without("<phnms>a</phnms>"), {"<phnms> in <note>"}},
      {Without("<seqAttr id=\"vibRate\">", "<seqAttr>"), {"attribute id of <seqAttr>"}},
      {Without("<elem><posNrm>32768</posNrm>", "<elem>"), {"<posNrm> in <elem>"}},
      {Without("<elv>64</elv>"), {"<elv> in <elem>"}},
  });
}

TEST(BadInput, VelocityIsRequiredOnlyWithImportVel) {
  const std::string document = Without("<velocity>90</velocity>");
  ConversionSettings import_vel;
  import_vel.import_vel = true;
  ExpectFailures({{document, {"<velocity> in <note>", "note 1 of musicalPart 1 of vsTrack 1"}}}, import_vel);
  ConvertOrFail(document);
}

TEST(BadInput, ValuesTheFileCannotHold) {
  std::string tracks;
  for (int i = 0; i < 255; ++i) tracks += "<vsTrack><trackName>T</trackName></vsTrack>";
  ExpectFailures({
      {Without("<vsTrack>", tracks + "<vsTrack>"), {"256 vsTrack", "254"}},
      {Without("<tempo><posTick>0</posTick>", "<tempo><posTick>-1</posTick>"), {"tick -1", "tempo 1"}},
      {Without("<posMes>0</posMes>", "<posMes>-1</posMes>"), {"tick -1920", "timeSig 1"}},
      {Without("<bpm>12000</bpm>", "<bpm>357</bpm>"), {"bpm of 357"}},  // 16806723 us per quarter
      {Without("<bpm>12000</bpm>", "<bpm>0</bpm>"), {"bpm of 0"}},
      {Without("<bpm>12000</bpm>", "<bpm>-6000</bpm>"), {"bpm of -6000"}},
      {Without("<nume>4</nume>", "<nume>256</nume>"), {"numerator of 256"}},
      {Without("<nume>4</nume>", "<nume>-1</nume>"), {"numerator of -1"}},
      {Without("<denomi>4</denomi>", "<denomi>0</denomi>"), {"denominator of 0"}},
      {Without("<denomi>4</denomi>", "<denomi>-4</denomi>"), {"denominator of -4"}},
      {Without("<vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>V0</vVoiceName></vVoice>"), {"no vVoice"}},
      {Without("<attr id=\"vibType\">1</attr>", "<attr id=\"vibType\">17</attr>"),
       {"vibrato type 17", "note 1"}},
      {Without("<seqAttr id=\"vibDep\"><elem><posNrm>0</posNrm><elv>64</elv></elem>"
               "<elem><posNrm>32768</posNrm><elv>80</elv></elem></seqAttr>"),
       {"no vibDep point"}},
      {Without("<seqAttr id=\"vibRate\"><elem><posNrm>0</posNrm><elv>50</elv></elem></seqAttr>"),
       {"no vibRate point"}},
  });
}

TEST(BadInput, DocumentsThatDoNotLoad) {
  std::mt19937 noise(20240611);
  std::string binary(4096, '\0');
  for (char& c : binary) c = static_cast<char>(noise());
  const std::string entities =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE vsq3 [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]>\n" +
      Without("<lyric>a</lyric>", "<lyric>&c;</lyric>").substr(std::string(kComplete).find("<vsq3"));
  ExpectFailures({
      {"", {"not a well-formed XML document"}},
      {"this is no XML document\n", {"not a well-formed XML document"}},
      {binary, {"not a well-formed XML document"}},
      {std::string(kComplete).substr(0, std::string(kComplete).find("</musicalPart>")),
       {"not a well-formed"}},
      // The platform DOM may refuse the entities while parsing, before it sees a DOCTYPE to refuse.
      {entities, {""}},
      {"<!DOCTYPE vsq3>\n" + std::string(kComplete).substr(std::string(kComplete).find("<vsq3")),
       {"DOCTYPE"}},
  });
}

TEST(BadInput, TruncatedCorpusFile) {
  const std::string whole = ReadFileBytes(testing::CorpusPath("vsqx/vsqx2ccs-0.vsqx"));
  if (whole.empty()) GTEST_SKIP() << "the shared corpus is not there";
  ConvertOrFail(whole);
  ExpectFailures({{whole.substr(0, whole.size() / 2), {"not a well-formed XML document"}},
                  {whole.substr(0, whole.size() - 3), {"not a well-formed XML document"}}});
}

TEST(BadInput, TenMegabyteLyricArrivesWhole) {
  const std::string lyric(10 * 1024 * 1024, 'a');
  const std::vector<std::string> tracks =
      TrackMetatexts(ConvertOrFail(Without("<lyric>a</lyric>", "<lyric>" + lyric + "</lyric>")));
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_NE(tracks[0].find("L0=\"" + lyric + "\",\"a\",1.000000,0,0\n"), std::string::npos);
}

TEST(BadInput, HundredThousandPartsOfOneNote) {
  constexpr int kParts = 100000;
  std::string parts;
  parts.reserve(kParts * 260);
  for (int i = 0; i < kParts; ++i) parts += testing::MakePart(i * 480, 480, testing::MakeNote(0, 480, 60));
  testing::DocumentParts document;
  document.tracks = testing::MakeTrack(parts);
  const std::vector<std::string> tracks = TrackMetatexts(ConvertOrFail(testing::MakeDocument(document)));
  ASSERT_EQ(tracks.size(), 1u);
  // Each part takes a singer event and a note event, each with one handle.
  EXPECT_NE(testing::Section(tracks[0], "[ID#200000]").find("Type=Anote"), std::string::npos);
  EXPECT_NE(testing::Section(tracks[0], "[h#200000]").find("L0=\"a\""), std::string::npos);
  EXPECT_NE(tracks[0].find("\n47999520=ID#199999,ID#200000\n48000000=EOS\n"), std::string::npos);
}

TEST(BadInput, NumbersBeyond32BitsAreClamped) {
  const std::string document = Without("<durTick>480</durTick><noteNum>60</noteNum>",
                                       "<durTick>-99999999999</durTick><noteNum>99999999999</noteNum>");
  const std::vector<std::string> tracks = TrackMetatexts(ConvertOrFail(document));
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_NE(tracks[0].find("Length=-2147483648\nNote#=2147483647\n"), std::string::npos);
}

// Ticks far beyond either end of the 32-bit range wrap, but the file stays well formed and ordered.
TEST(BadInput, NegativeAndHugeTicksKeepTheEventListOrdered) {
  const struct {
    const char* part_tick;
    const char* note_tick;
  } cases[] = {{"-1920", "-5000"}, {"2147483647", "2147483647"}, {"-2147483648", "-2147483648"}};
  for (const auto& c : cases) {
    std::string document =
        Without("<posTick>1920</posTick>", std::string("<posTick>") + c.part_tick + "</posTick>");
    document.replace(document.find("<posTick>4</posTick>"), 20,
                     std::string("<posTick>") + c.note_tick + "</posTick>");
    document.replace(document.find("<posTick>2</posTick>"), 20,
                     std::string("<posTick>") + c.note_tick + "</posTick>");
    const std::vector<std::string> tracks = TrackMetatexts(ConvertOrFail(document));
    ASSERT_EQ(tracks.size(), 1u) << c.part_tick;
    const std::string list = testing::Section(tracks[0], "[EventList]");
    long long previous = -(1LL << 32);
    for (const std::string& line : testing::Lines(list)) {
      if (line.front() == '[') continue;
      const long long tick = std::stoll(line.substr(0, line.find('=')));
      EXPECT_LT(previous, tick) << c.part_tick << ": " << list;
      previous = tick;
    }
  }
}

// UTF-16 with either byte order and UTF-8 with a byte-order mark read like plain UTF-8.
// The fixture's Japanese text also opens a code-page converter, which once
// leaked: a sanitizer run of this test catches that again.
TEST(BadInput, ByteOrderMarksAndUtf16ConvertLikeUtf8) {
  const std::string utf8 = ReadFileBytes(FixturePath("bad/non_ascii_text.vsqx"));
  ASSERT_NE(utf8.find("encoding=\"UTF-8\""), std::string::npos);
  const std::string expected = ConvertOrFail(utf8);
  ASSERT_FALSE(expected.empty());

  std::u16string units;
  for (std::size_t i = 0; i < utf8.size();) {
    // The fixture holds characters of the basic plane only.
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : 2;
    char16_t unit = static_cast<char16_t>(extra == 0 ? c : extra == 1 ? c & 0x1F : c & 0x0F);
    for (int k = 1; k <= extra; ++k) unit = static_cast<char16_t>((unit << 6) | (utf8[i + k] & 0x3F));
    units.push_back(unit);
    i += 1 + extra;
  }
  const std::u16string declared = u"encoding=\"UTF-16\"";
  units.replace(units.find(u"encoding=\"UTF-8\""), 16, declared);
  std::string little = "\xFF\xFE";
  std::string big = "\xFE\xFF";
  for (const char16_t unit : units) {
    little += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    big += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
  }
  EXPECT_EQ(ConvertOrFail(little), expected);
  EXPECT_EQ(ConvertOrFail(big), expected);
  EXPECT_EQ(ConvertOrFail("\xEF\xBB\xBF" + utf8), expected);
}

}  // namespace
}  // namespace quorvane
