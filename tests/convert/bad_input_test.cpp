// Bad input: every required piece missing, every refused value, broken and hostile
// documents and outsized ones; each fails with a reason and leaves no file, or
// converts whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/complete_song.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

namespace quorvane {
namespace {

using testing::ConvertText;
using testing::DocumentParts;
using testing::FixturePath;
using ::testing::HasSubstr;
using testing::MakeDocument;
using testing::MakeNote;
using testing::MakePart;
using testing::MakeTrack;
using testing::ReadFileBytes;
using testing::TrackMetatexts;

// Builds song documents in memory, mostly by editing one known-good text, runs them through
// ConvertText and checks either the reason for the refusal or the metatext of the converted
// tracks. Without and Renamed edit this shared constant, while Replaced edits whatever text it is
// given. The edited documents go to ExpectFailures for substrings of the reason, to ExpectReasons
// for its exact wording, or to ConvertOrFail when the conversion must succeed. The constant itself
// is never changed, so the tests share no mutable state and can run in any order.
const char* const kComplete = testing::kCompleteSong3;

// The complete document with one piece replaced; the piece must occur once.
std::string Without(const std::string& piece, const std::string& replacement = "") {
  // Works on a fresh copy, so one caller's edit cannot reach another. With the default replacement
  // the piece is simply cut out.
  std::string document = kComplete;
  const std::size_t at = document.find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  // The search resumes one character after the first hit, so an overlapping repeat is found too.
  // If the piece was absent, npos + 1 wraps to 0 and this check passes, leaving only the failure
  // above to report.
  EXPECT_EQ(document.find(piece, at + 1), std::string::npos) << piece << " is not unique";
  // The expectations above do not stop the function, so this guard keeps replace from throwing on
  // npos. The caller then gets the unedited document, next to a failure that names the piece.
  if (at != std::string::npos) document.replace(at, piece.size(), replacement);
  return document;
}

// The complete document with an element's start and end tags renamed.
std::string Renamed(const std::string& start_tag, const std::string& name, const std::string& new_name) {
  // The whole start tag is swapped for a bare one, so attributes given in start_tag would be lost.
  // Without also checks that the start tag is unique.
  std::string document = Without(start_tag, "<" + new_name + ">");
  const std::string end_tag = "</" + name + ">";
  // Takes the first end tag of that name in the document, so use this only for an element whose
  // name closes once. An absent end tag makes replace throw std::out_of_range.
  document.replace(document.find(end_tag), end_tag.size(), "</" + new_name + ">");
  return document;
}

// A document that must be refused, for cases where only fragments of the reason are fixed. Give at
// least one fragment, because the failure message prints the front one.
struct FailureCase {
  std::string document;
  std::vector<std::string> reason_parts;  // each must appear in the reason
};

// Runs each document with the same settings and looks for every fragment by substring, so wording
// around the fragments may change without breaking a test. All checks are non-fatal, so one bad
// case does not hide the rest.
void ExpectFailures(const std::vector<FailureCase>& cases, const ConversionSettings& settings = {}) {
  for (const FailureCase& c : cases) {
    std::string vsq;
    std::string reason;
    EXPECT_FALSE(ConvertText(c.document, &vsq, settings, &reason)) << c.reason_parts.front();
    EXPECT_FALSE(reason.empty());
    for (const std::string& part : c.reason_parts) {
      EXPECT_THAT(reason, HasSubstr(part));
    }
  }
}

// Like FailureCase, but the reason is the complete text, compared for equality.
struct ExactFailure {
  std::string document;
  std::string reason;
};

// Pins the whole reason under default settings, including the trailing place such as "of note 1 of
// musicalPart 1 of vsTrack 1". Changing any wording or counting in the converter's messages shows
// up here.
void ExpectReasons(const std::vector<ExactFailure>& cases) {
  for (const ExactFailure& c : cases) {
    std::string vsq;
    std::string reason;
    EXPECT_FALSE(ConvertText(c.document, &vsq, {}, &reason)) << c.reason;
    EXPECT_EQ(reason, c.reason);
  }
}

// Uses EXPECT because googletest's ASSERT macros need a function that returns void. After a
// failure the caller still gets whatever is in vsq, which is why the tests check the track count
// before they index the tracks.
std::string ConvertOrFail(const std::string& document, const ConversionSettings& settings = {}) {
  std::string vsq;
  std::string reason;
  EXPECT_TRUE(ConvertText(document, &vsq, settings, &reason)) << reason;
  return vsq;
}

// The control for the edited documents: if the unedited text did not convert, a refusal of an
// edited one would say nothing about the edit.
TEST(BadInput, CompleteDocumentConverts) { EXPECT_EQ(TrackMetatexts(ConvertOrFail(kComplete)).size(), 1u); }

// Unlike Without, this edits any text and accepts repeats, changing only the first occurrence. A
// song of two similar parts needs that: removing the first playTime of 480 must be reported for
// musicalPart 1.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Exact reasons, in a song of two parts: where the missing piece was, counted.
TEST(BadInput, MissingElementsAreNamedWithTheirPlace) {
  // Two parts of 480 ticks, at 0 and at 480, each with one note. The differing start ticks let a
  // case single out the second part: "<musicalPart><posTick>480</posTick>" matches only there, so
  // its reason must say musicalPart 2.
  DocumentParts parts;
  parts.tracks = MakeTrack(MakePart(0, 480, MakeNote(0, 480, 60)) + MakePart(480, 480, MakeNote(0, 480, 60)));
  const std::string good = MakeDocument(parts);
  // Places are written from the inside out and count from 1 within the parent. Renaming the root
  // or masterTrack takes two nested calls, one per tag, so the text stays well-formed and the
  // refusal is about the missing element.
  const struct {
    std::string document;
    const char* reason;
  } cases[] = {
      {Replaced(Replaced(good, "<vsq3>", "<vsq5>"), "</vsq3>", "</vsq5>"),
       "missing root element <vsq3> or <vsq4>"},
      {Replaced(Replaced(good, "<masterTrack>", "<master>"), "</masterTrack>", "</master>"),
       "missing element <masterTrack> in <vsq3>"},
      {Replaced(good, "<preMeasure>1</preMeasure>", ""), "missing element <preMeasure> in <masterTrack>"},
      {Replaced(good, "<resolution>480</resolution>", ""), "missing element <resolution> in <masterTrack>"},
      {Replaced(good, "<vVoiceName>V0</vVoiceName>", ""),
       "missing element <vVoiceName> in <vVoice> of vVoice 1"},
      {Replaced(good, "<trackName><![CDATA[T]]></trackName>", ""),
       "missing element <trackName> in <vsTrack> of vsTrack 1"},
      {Replaced(good, "<playTime>480</playTime>", ""),
       "missing element <playTime> in <musicalPart> of musicalPart 1 of vsTrack 1"},
      {Replaced(good, "<musicalPart><posTick>480</posTick>", "<musicalPart>"),
       "missing element <posTick> in <musicalPart> of musicalPart 2 of vsTrack 1"},
      {Replaced(good, "<singer><posTick>0</posTick>", "<singer>"),
       "missing element <posTick> in <singer> of musicalPart 1 of vsTrack 1"},
      {Replaced(good, "<vBS>0</vBS><vPC>0</vPC></singer>", "</singer>"),
       "missing element <vBS> in <singer> of musicalPart 1 of vsTrack 1"},
      {Replaced(good, "<noteNum>60</noteNum>", ""),
       "missing element <noteNum> in <note> of note 1 of musicalPart 1 of vsTrack 1"},
  };
  // The index is not printed, so the expected reason doubles as the label of a failing case.
  for (const auto& c : cases) {
    std::string vsq;
    std::string reason;
    EXPECT_FALSE(testing::ConvertText(c.document, &vsq, {}, &reason)) << c.reason;
    EXPECT_EQ(reason, c.reason);
  }
}

TEST(BadInput, EveryRequiredElementAndAttributeMissing) {
  // Several pieces carry neighbouring tags only to be unique: vBS and vPC occur in both vVoice and
  // singer, so the text up to "</singer>" or from "<vVoice>" tells them apart. An attr without its
  // id gives one message inside mCtrl and sCtrl and another inside a note, and both wordings are
  // pinned.
  ExpectReasons({
      {Renamed("<vVoiceTable>", "vVoiceTable", "voices"), "missing element <vVoiceTable> in <vsq3>"},
      {Without("<tempo><posTick>0</posTick>", "<tempo>"),
       "missing element <posTick> in <tempo> of tempo 1 of <masterTrack>"},
      {Without("<bpm>12000</bpm>"), "missing element <bpm> in <tempo> of tempo 1 of <masterTrack>"},
      {Without("<posMes>0</posMes>"), "missing element <posMes> in <timeSig> of timeSig 1 of <masterTrack>"},
      {Without("<nume>4</nume>"), "missing element <nume> in <timeSig> of timeSig 1 of <masterTrack>"},
      {Without("<denomi>4</denomi>"), "missing element <denomi> in <timeSig> of timeSig 1 of <masterTrack>"},
      {Without("<vVoice><vBS>0</vBS>", "<vVoice>"), "missing element <vBS> in <vVoice> of vVoice 1"},
      {Without("<vBS>0</vBS><vPC>0</vPC><vVoiceName>", "<vBS>0</vBS><vVoiceName>"),
       "missing element <vPC> in <vVoice> of vVoice 1"},
      {Without("<vVoiceName>V0</vVoiceName>"), "missing element <vVoiceName> in <vVoice> of vVoice 1"},
      {Without("<trackName>T</trackName>"), "missing element <trackName> in <vsTrack> of vsTrack 1"},
      {Without("<posTick>1920</posTick>"),
       "missing element <posTick> in <musicalPart> of musicalPart 1 of vsTrack 1"},
      {Without("<playTime>3840</playTime>"),
       "missing element <playTime> in <musicalPart> of musicalPart 1 of vsTrack 1"},
      {Without("<singer><posTick>1</posTick><vBS>0</vBS><vPC>0</vPC></singer>"),
       "missing element <singer> in <musicalPart> of musicalPart 1 of vsTrack 1"},
      {Without("<posTick>1</posTick>"),
       "missing element <posTick> in <singer> of musicalPart 1 of vsTrack 1"},
      {Without("<vBS>0</vBS><vPC>0</vPC></singer>", "<vPC>0</vPC></singer>"),
       "missing element <vBS> in <singer> of musicalPart 1 of vsTrack 1"},
      {Without("<vPC>0</vPC></singer>", "</singer>"),
       "missing element <vPC> in <singer> of musicalPart 1 of vsTrack 1"},
      {Without("<posTick>2</posTick>"),
       "missing element <posTick> in <mCtrl> of mCtrl 1 of musicalPart 1 of vsTrack 1"},
      {Without("<attr id=\"DYN\">64</attr>"),
       "missing element <attr> in <mCtrl> of mCtrl 1 of musicalPart 1 of vsTrack 1"},
      {Without("<attr id=\"DYN\">", "<attr>"),
       "<attr> has no attribute of mCtrl 1 of musicalPart 1 of vsTrack 1"},
      {Without("<posTick>3</posTick>"),
       "missing element <posTick> in <sCtrl> of sCtrl 1 of musicalPart 1 of vsTrack 1"},
      {Without("<attr id=\"POR\">60</attr>"),
       "missing element <attr> in <sCtrl> of sCtrl 1 of musicalPart 1 of vsTrack 1"},
      {Without("<attr id=\"POR\">", "<attr>"),
       "<attr> has no attribute of sCtrl 1 of musicalPart 1 of vsTrack 1"},
      {Without("<posTick>4</posTick>"),
       "missing element <posTick> in <note> of note 1 of musicalPart 1 of vsTrack 1"},
      {Without("<durTick>480</durTick>"),
       "missing element <durTick> in <note> of note 1 of musicalPart 1 of vsTrack 1"},
      {Without("<attr id=\"accent\">", "<attr>"),
       "missing attribute id of <attr> of attr 1 of note 1 of musicalPart 1 of vsTrack 1"},
      {Without("<lyric>a</lyric>"),
       "missing element <lyric> in <note> of note 1 of musicalPart 1 of vsTrack 1"},
      {Without("<phnms>a</phnms>"),
       "missing element <phnms> in <note> of note 1 of musicalPart 1 of vsTrack 1"},
      {Without("<seqAttr id=\"vibRate\">", "<seqAttr>"),
       "missing attribute id of <seqAttr> of seqAttr 2 of note 1 of musicalPart 1 of vsTrack 1"},
      {Without("<elem><posNrm>32768</posNrm>", "<elem>"),
       "missing element <posNrm> in <elem> of elem 2 of seqAttr 1 of note 1 of musicalPart 1 of vsTrack 1"},
      {Without("<elv>64</elv>"),
       "missing element <elv> in <elem> of elem 1 of seqAttr 1 of note 1 of musicalPart 1 of vsTrack 1"},
  });
}

TEST(BadInput, ValuesTheFileCannotHold) {
  std::string tracks;
  // These 255 tracks go in front of the document's own one, which gives the 256 in the expected
  // reason. Each holds nothing but a name, so the reason must be about the count rather than about
  // the contents of a track.
  for (int i = 0; i < 255; ++i) tracks += "<vsTrack><trackName>T</trackName></vsTrack>";
  // Here the elements are present and their numbers parse, but the values have no meaning in the
  // output. The last case removes the only vVoice while keeping its table, which is a different
  // refusal from a missing vVoiceTable.
  ExpectReasons({
      {Without("<vsTrack>", tracks + "<vsTrack>"),
       "the document has 256 vsTrack elements; a VSQ file holds at most 254"},
      {Without("<bpm>12000</bpm>", "<bpm>-6000</bpm>"),
       "a bpm of -6000 is no tempo of tempo 1 of <masterTrack>"},
      {Without("<denomi>4</denomi>", "<denomi>-4</denomi>"),
       "a denominator of -4 is no time signature of timeSig 1 of <masterTrack>"},
      {Without("<vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>V0</vVoiceName></vVoice>"),
       "<vVoiceTable> holds no vVoice, so the track has no initial singer of vsTrack 1"},
  });
}

TEST(BadInput, DocumentsThatDoNotLoad) {
  // The standard fixes the output of mt19937 for a given seed, so the 4096 noise bytes are the
  // same on every platform and a failure can be repeated.
  std::mt19937 noise(20240611);
  std::string binary(4096, '\0');
  for (char& c : binary) c = static_cast<char>(noise());
  // The entities nest: c is six b, b is six a, and a is ten letters, so the lyric would expand to
  // 6 * 6 * 10 = 360 characters. The text before "<vsq3" is cut off because this prologue brings
  // its own declaration. The offset taken from kComplete still fits the edited text, since the
  // lyric comes after the root's start tag.
  const std::string entities =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE vsq3 [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]>\n" +
      Without("<lyric>a</lyric>", "<lyric>&c;</lyric>").substr(std::string(kComplete).find("<vsq3"));
  // The truncated case stops just before "</musicalPart>", leaving that element and its ancestors
  // open. The last case has a bare DOCTYPE without entities, so there the refusal must name the
  // DOCTYPE itself.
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

// kComplete in UTF-16, little-endian with a byte-order mark, declared as
// such; `lyric` replaces the lyric "a".
std::string Utf16Complete(const std::u16string& lyric) {
  // The text is built as 16-bit units first and turned into bytes last, so a lyric may hold units
  // that no valid text contains, such as a lone surrogate.
  std::u16string units;
  // The lyric is swapped for a one-character placeholder that is easy to find again among the
  // units. The cast to unsigned char keeps bytes above 0x7F from being sign-extended. Widening
  // byte by byte is right only for ASCII text.
  for (const char c : Without("<lyric>a</lyric>", "<lyric>@</lyric>"))
    units.push_back(static_cast<unsigned char>(c));
  // Changes the first "UTF-8", which is the one in the declaration, so that the declared encoding
  // agrees with the bytes.
  units.replace(units.find(u"UTF-8"), 5, u"UTF-16");
  units.replace(units.find(u'@'), 1, lyric);
  std::string bytes = "\xFF\xFE";
  // Low byte first, matching the mark FF FE: the letter "a", 0x0061, becomes 61 00.
  for (const char16_t unit : units) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  return bytes;
}

// None of these is well-formed XML, and each would convert but for that one
// fault: both platforms refuse every one.
TEST(BadInput, DocumentsThatAreNotWellFormed) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const std::string lyric = "<lyric>a</lyric>";
  // The text goes in raw, without escaping, so markup characters and references reach the parser
  // exactly as written in the case.
  const auto with_lyric = [&](const std::string& text) {
    return Without(lyric, "<lyric>" + text + "</lyric>");
  };
  // Needs the declaration above to match the one in kComplete character for character. Otherwise
  // Without reports it as not found.
  const auto with_declaration = [&](const std::string& text) { return Without(declaration, text); };
  // The little-endian UTF-32 mark is FF FE 00 00. The two zero bytes are appended one at a time
  // because a string built from a literal ends at the first NUL.
  std::string utf32 = "\xFF\xFE";
  utf32 += '\0';
  utf32 += '\0';
  // Each ASCII character becomes four bytes, lowest first, so "<" turns into 3C 00 00 00.
  for (const char c : Without(declaration, "<?xml version=\"1.0\" encoding=\"UTF-32\"?>"))
    utf32 += {c, '\0', '\0', '\0'};
  // The label is printed on failure because many of these documents differ by only one or two
  // characters.
  const struct {
    const char* what;
    std::string document;
  } cases[] = {
      {"a stray &", with_lyric("a & b")},
      {"]]> in text", with_lyric("a ]]> b")},
      {"an undefined entity", with_lyric("&nbsp;")},
      {"a reference to NUL", with_lyric("&#0;")},
      {"a reference to U+0001", with_lyric("&#1;")},
      {"a reference to a surrogate", with_lyric("&#xD800;")},
      {"a reference to U+FFFE", with_lyric("&#xFFFE;")},
      {"a reference beyond Unicode", with_lyric("&#x110000;")},
      {"a reference with a capital X", with_lyric("&#X61;")},
      {"-- inside a comment", Without("<vVoiceTable>", "<!-- a -- b --><vVoiceTable>")},
      {"a comment ending in --->", Without("<vVoiceTable>", "<!-- a ---><vVoiceTable>")},
      {"the declaration after a blank", " " + std::string(kComplete)},
      {"the declaration after a comment", "<!-- c -->" + std::string(kComplete)},
      {"a declaration inside the root", Without("<vVoiceTable>", declaration + "<vVoiceTable>")},
      {"a declaration without a version", with_declaration("<?xml encoding=\"UTF-8\"?>")},
      {"a declaration of version 2.0", with_declaration("<?xml version=\"2.0\" encoding=\"UTF-8\"?>")},
      {"a declaration with the encoding first",
       with_declaration("<?xml encoding=\"UTF-8\" version=\"1.0\"?>")},
      {"standalone=\"maybe\"", with_declaration("<?xml version=\"1.0\" standalone=\"maybe\"?>")},
      {"standalone=\"YES\"", with_declaration("<?xml version=\"1.0\" standalone=\"YES\"?>")},
      {"an unknown pseudo-attribute", with_declaration("<?xml version=\"1.0\" other=\"1\"?>")},
      {"a processing instruction named XML", Without("<vVoiceTable>", "<?XML x?><vVoiceTable>")},
      {"an encoding named latin1", with_declaration("<?xml version=\"1.0\" encoding=\"latin1\"?>")},
      {"a byte ISO-8859-7 leaves undefined",
       Without(lyric, "<lyric>\xA4</lyric>")
           .replace(0, declaration.size(), "<?xml version=\"1.0\" encoding=\"ISO-8859-7\"?>")},
      {"UTF-16 declared over 8-bit bytes", with_declaration("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")},
      {"a duplicate attribute", Without("<attr id=\"DYN\">", "<attr id=\"DYN\" id=\"DYN\">")},
      {"two attributes of one name in one namespace",
       Without("<vVoiceTable>", "<vVoiceTable xmlns:p=\"urn:a\" xmlns:q=\"urn:a\" p:x=\"1\" q:x=\"2\">")},
      {"< inside an attribute value", Without("<attr id=\"DYN\">", "<attr id=\"DYN\" v=\"a<b\">")},
      {"a blank before />", Without("<vVoiceTable>", "<vVoiceTable><x/ >")},
      {"text after the root", std::string(kComplete) + "tail\n"},
      {"a second element after the root", std::string(kComplete) + "<vsq3/>\n"},
      {"CDATA after the root", std::string(kComplete) + "<![CDATA[x]]>\n"},
      {"UTF-16 holding U+0001", Utf16Complete(u"\u0001")},
      {"UTF-16 holding U+FFFE", Utf16Complete(u"\uFFFE")},
      {"UTF-16 holding a lone high surrogate", Utf16Complete(std::u16string(1, char16_t{0xD800}))},
      {"UTF-16 holding a lone low surrogate", Utf16Complete(std::u16string(1, char16_t{0xDC00}) + u"a")},
      {"UTF-32", utf32},
  };
  // Control for the UTF-16 cases: the same helper with a plain "a" must convert, so their refusals
  // come from the inserted unit and not from the encoding. ASSERT stops here, as the cases would
  // prove little without it.
  ASSERT_EQ(TrackMetatexts(ConvertOrFail(Utf16Complete(u"a"))).size(), 1u);
  for (const auto& c : cases) {
    std::string vsq;
    std::string reason;
    EXPECT_FALSE(ConvertText(c.document, &vsq, {}, &reason)) << c.what;
    EXPECT_THAT(reason, HasSubstr("not a well-formed XML document")) << c.what;
  }
}

// Documents the platform DOM reads in its own way; each converts on both
// platforms with the text the platform DOM gives. The code page is 932.
TEST(BadInput, DocumentsReadAsThePlatformReadsThem) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const std::string lyric = "<lyric>a</lyric>";
  // Overwrites the first declaration.size() bytes, so the document must begin with that
  // declaration. Editing the lyric first is harmless, because it lies further on and the start of
  // the text does not move. The lyric is given as raw bytes in the declared encoding.
  const auto declared = [&](const std::string& text, const std::string& lyric_bytes) {
    return Without(lyric, "<lyric>" + lyric_bytes + "</lyric>").replace(0, declaration.size(), text);
  };
  // Expected lyrics are bytes of code page 932: the ISO-8859-1 byte D7, the multiplication sign,
  // must come out as 81 7E. In the control lists the tick is the part's start plus the control's
  // own position, so DYN at 2 in the part at 1920 gives "1922=64", and POR at 3 gives "1923=60".
  const struct {
    const char* what;
    std::string document;
    std::string expected;  // in the track's metatext
  } cases[] = {
      // 0x93 and 0x94 are curly quotes in windows-1252, 0xD7 and 0xF7 the
      // multiplication and division signs in ISO-8859-1.
      {"windows-1252", declared("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\x93x\x94"),
       "L0=\"\x81\x67x\x81\x68\",\"a\""},
      // 0xC0 is the Cyrillic capital A in windows-1251 and 0xB0 in ISO-8859-5.
      {"windows-1251", declared("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", "\xC0"),
       "L0=\"\x84\x40\",\"a\""},
      {"ISO-8859-5", declared("<?xml version=\"1.0\" encoding=\"iso-8859-5\"?>", "\xB0"),
       "L0=\"\x84\x40\",\"a\""},
      {"US-ASCII", declared("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", "ka"), "L0=\"ka\",\"a\""},
      {"ISO-8859-1 declared far into a long declaration",
       declared("<?xml version=\"1.0\"" + std::string(300, ' ') + "encoding=\"ISO-8859-1\"?>", "\xD7\xF7"),
       "L0=\"\x81\x7E\x81\x80\",\"a\""},
      // The declaration wins over the mark: the two bytes read as two characters.
      {"a UTF-8 byte-order mark before ISO-8859-1",
       "\xEF\xBB\xBF" + declared("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\xD7\xB1"),
       "L0=\"\x81\x7E\x81\x7D\",\"a\""},
      {"a processing instruction naming an encoding before the root",
       declared("<?xml-stylesheet type=\"text/xsl\" encoding=\"bogus\" href=\"a.xsl\"?>", "a"),
       "L0=\"a\",\"a\""},
      {"version 1.1", declared("<?xml version=\"1.1\"?>", "a"), "L0=\"a\",\"a\""},
      {"a NUL after the root, then anything", std::string(kComplete) + std::string(1, '\0') + "<<&&",
       "L0=\"a\""},
      {"xml:space=\"preserve\" on the element", Without(lyric, "<lyric xml:space=\"preserve\"> a </lyric>"),
       "L0=\" a \",\"a\""},
      {"xml:space=\"preserve\" on an ancestor",
       Without("<vsTrack><trackName>T</trackName>",
               "<vsTrack xml:space=\"preserve\"><trackName> T </trackName>"),
       "Name= T \n"},
      {"xml:space=\"preserve\" keeps a blank run beside a comment",
       Without(lyric, "<lyric xml:space=\"preserve\"> <!-- c --> b </lyric>"), "L0=\"  b \",\"a\""},
      {"xml:space=\"default\" inside preserve",
       Without("<vsTrack><trackName>T</trackName>",
               "<vsTrack xml:space=\"preserve\"><trackName xml:space=\"default\"> T </trackName>"),
       "Name=T\n"},
      {"a blank run between comments in text", Without(lyric, "<lyric>a<!-- c --> <!-- d -->b</lyric>"),
       "L0=\"a b\",\"a\""},
      {"xml:space with another value", Without(lyric, "<lyric xml:space=\"keep\"> a </lyric>"),
       "L0=\"a\",\"a\""},
      // Blank runs between child elements of a text element: each stretch of
      // them is one blank between the pieces on either side, at any depth.
      {"a blank run between child elements", Without(lyric, "<lyric><x>a</x> <y>b</y></lyric>"),
       "L0=\"a b\",\"a\""},
      {"blank runs at the end of a child element",
       Without(lyric, "<lyric><j>\n<k>1</k>\n</j><l>x</l></lyric>"), "L0=\"1 x\",\"a\""},
      {"blank runs on two levels", Without(lyric, "<lyric><j><k>1</k> </j> <l>x</l></lyric>"),
       "L0=\"1 x\",\"a\""},
      {"a blank run beside text that ends in a blank",
       Without(lyric, "<lyric> <j> 1 </j> <!--c--> x </lyric>"), "L0=\"1   x\",\"a\""},
      // The platform DOM drops a prefix that no declaration binds.
      {"an element with an undeclared prefix", Without(lyric, "<p:lyric>b</p:lyric>"), "L0=\"b\",\"a\""},
      {"an attribute with an undeclared prefix", Without("<attr id=\"DYN\">", "<attr p:id=\"DYN\">"),
       "[DynamicsBPList]\n1922=64\n"},
      {"attributes of one local name in two namespaces",
       Without("<vVoiceTable>", "<vVoiceTable xmlns:p=\"urn:a\" xmlns:q=\"urn:b\" p:x=\"1\" q:x=\"2\">"),
       "L0=\"a\",\"a\""},
      {"a prefixed namespace declared before the id",
       Without("<attr id=\"DYN\">", "<attr xmlns:q=\"http://example.com/q/\" id=\"DYN\">"),
       "[DynamicsBPList]\n1922=64\n"},
      {"a default namespace declared before the id",
       Without("<attr id=\"POR\">", "<attr xmlns=\"http://example.com/d/\" id=\"POR\">"),
       "[PortamentoTimingBPList]\n1923=60\n"},
  };
  for (const auto& c : cases) {
    std::string vsq;
    std::string reason;
    // A refused document is recorded and skipped, so the remaining cases still run.
    if (!ConvertText(c.document, &vsq, {}, &reason)) {
      ADD_FAILURE() << c.what << ": " << reason;
      continue;
    }
    const std::vector<std::string> tracks = TrackMetatexts(vsq);
    // Fatal, because the next line indexes the first track.
    ASSERT_EQ(tracks.size(), 1u) << c.what;
    EXPECT_THAT(tracks[0], HasSubstr(c.expected)) << c.what;
  }
  // The platform DOM cannot read a default namespace declaration as the first attribute.
  std::string vsq;
  // The replacement drops the id as well, leaving the namespace declaration as the only attribute.
  // This contrasts with the last case above, where an id follows the declaration and the document
  // converts.
  EXPECT_FALSE(ConvertText(Without("<attr id=\"POR\">", "<attr xmlns=\"http://example.com/d/\">"), &vsq));
}

TEST(BadInput, TruncatedCorpusFile) {
  std::string path;
  ASSERT_TRUE(testing::CorpusFile("vsqx/vsqx2ccs-0.vsqx", &path));
  const std::string whole = ReadFileBytes(path);
  // The uncut file must convert, so that the refusals below are due to the cuts alone.
  ConvertOrFail(whole);
  // Losing three bytes at the very end must be refused just like losing half the file: nearly all
  // the music is still readable then, yet no partial song may come out.
  ExpectFailures({{whole.substr(0, whole.size() / 2), {"not a well-formed XML document"}},
                  {whole.substr(0, whole.size() - 3), {"not a well-formed XML document"}}});
}

TEST(BadInput, TenMegabyteLyricArrivesWhole) {
  // 10 * 1024 * 1024 is 10,485,760 letters.
  const std::string lyric(10 * 1024 * 1024, 'a');
  const std::vector<std::string> tracks =
      TrackMetatexts(ConvertOrFail(Without("<lyric>a</lyric>", "<lyric>" + lyric + "</lyric>")));
  ASSERT_EQ(tracks.size(), 1u);
  // The search includes both quotes and the fields after the lyric, so text cut short or altered
  // at any point would not match.
  EXPECT_NE(tracks[0].find("L0=\"" + lyric + "\",\"a\",1.000000,0,0\n"),
            std::string::npos);  // a failure would print all 10 MB
}

TEST(BadInput, HundredThousandPartsOfOneNote) {
  constexpr int kParts = 100000;
  std::string parts;
  // Reserves about 26 MB at once so the string need not keep growing. The 260 bytes per part are
  // only a capacity estimate, and a wrong one costs time, not correctness.
  parts.reserve(kParts * 260);
  // The parts lie end to end. The largest start, 99,999 * 480 = 47,999,520, fits an int with room
  // to spare.
  for (int i = 0; i < kParts; ++i) parts += testing::MakePart(i * 480, 480, testing::MakeNote(0, 480, 60));
  testing::DocumentParts document;
  document.tracks = testing::MakeTrack(parts);
  const std::vector<std::string> tracks = TrackMetatexts(ConvertOrFail(testing::MakeDocument(document)));
  ASSERT_EQ(tracks.size(), 1u);
  // Each part takes a singer event and a note event, each with one handle.
  EXPECT_THAT(testing::Section(tracks[0], "[ID#200000]"), HasSubstr("Type=Anote"));
  // Handles are numbered in step with the events, so the last handle carries the last note's
  // lyric.
  EXPECT_THAT(testing::Section(tracks[0], "[h#200000]"), HasSubstr("L0=\"a\""));
  // Searched, not matched: a failure would print the whole track.
  EXPECT_NE(tracks[0].find("\n47999520=ID#199999,ID#200000\n48000000=EOS\n"), std::string::npos);
}

TEST(BadInput, NumbersBeyond32BitsAreClamped) {
  // Both numbers are replaced in one call because the two elements are adjacent. One falls below
  // and one above the 32-bit range, so both limits are exercised.
  const std::string document = Without("<durTick>480</durTick><noteNum>60</noteNum>",
                                       "<durTick>-99999999999</durTick><noteNum>99999999999</noteNum>");
  const std::vector<std::string> tracks = TrackMetatexts(ConvertOrFail(document));
  ASSERT_EQ(tracks.size(), 1u);
  // In these documents an oversized number is clamped to the nearest limit and conversion goes on.
  // In a project, as the next test shows, such a velocity is refused.
  EXPECT_THAT(tracks[0], HasSubstr("Length=-2147483648\nNote#=2147483647\n"));
}

// A project's numbers, of any size JSON allows, through the whole conversion:
// under a key never read they change nothing, under one that is read the
// integer rule decides from the text, as for a number a double could hold.
TEST(BadInput, ProjectNumbersOfAnySize) {
  // The first argument lands in three places whose value must not matter: samplingRate, busNo and
  // the note's langID. The second is the velocity, which is read. Both are pasted in as text, so
  // the spelling of a number reaches the parser untouched.
  const auto project = [](const std::string& unread, const std::string& velocity) {
    return testing::ProjectZip(
        R"({"masterTrack":{"samplingRate":)" + unread +
        R"(},"voices":[{"compID":"V1","name":"One"}],)"
        R"("tracks":[{"type":0,"busNo":)" +
        unread +
        R"(,"parts":[{"pos":0,"duration":1920,)"
        R"("voice":{"compID":"V1","langID":0},"notes":[{"pos":0,"duration":480,"number":60,"velocity":)" +
        velocity + R"(,"lyric":"a","phoneme":"a","langID":)" + unread + "}]}]}]}");
  };
  const std::string zeros(400, '0');
  const std::string ordinary = ConvertOrFail(project("0", "64"));
  // These spellings strain a double in different ways: 1e309 and a 1 with 309 zeros exceed its
  // range, 1e-400 is too small for it, and 0e400 is zero despite its exponent. A 6 with 400 zeros
  // and e-400 is simply 6.
  const std::string unread_numbers[] = {
      "1e309", "-1E+400", "0e400", "1" + std::string(309, '0'), "6" + zeros + "e-400", "1e-400"};
  for (const std::string& number : unread_numbers) {
    // Compares whole output files, so an ignored number may not leave a trace anywhere.
    EXPECT_EQ(ConvertOrFail(project(number, "64")), ordinary) << number;
  }
  // The same values written short and long convert to the same bytes.
  EXPECT_EQ(ConvertOrFail(project("0", "0e400")), ConvertOrFail(project("0", "0")));
  EXPECT_EQ(ConvertOrFail(project("0", "6" + zeros + "e-400")), ConvertOrFail(project("0", "6")));
  // After the point come 399 zeros and then 64, which is 64 * 10^-401. Multiplied by 10^401 it is
  // exactly 64, the velocity of the ordinary project.
  EXPECT_EQ(ConvertOrFail(project("0", "0." + zeros.substr(1) + "64e401")), ordinary);
  const std::string place = "\"velocity\" in note 1 of part 1 of track 1 is ";
  // Long numbers are quoted up to 40 characters and then "...": "-1" or "64" plus 38 zeros. The
  // last value is 640 plus 10^-400. A double would round it to 640, so only a decision made on the
  // text can find that it is not whole.
  ExpectReasons({
      {project("0", "1e309"), place + "1e309, outside the signed 32-bit range"},
      {project("0", "-1" + zeros),
       place + "-1" + zeros.substr(0, 38) + "..., outside the signed 32-bit range"},
      {project("0", "64" + zeros + "1e-400"), place + "64" + zeros.substr(0, 38) + "..., not a whole number"},
  });
}

// Ticks far beyond either end of the 32-bit range wrap, but the file stays well formed and ordered.
TEST(BadInput, NegativeAndHugeTicksKeepTheEventListOrdered) {
  // The part's tick and the positions inside it add up, so the second pair gives 4,294,967,294 and
  // the third -4,294,967,296, neither of which fits 32 bits.
  const struct {
    const char* part_tick;
    const char* note_tick;
  } cases[] = {{"-1920", "-5000"}, {"2147483647", "2147483647"}, {"-2147483648", "-2147483648"}};
  for (const auto& c : cases) {
    std::string document =
        Without("<posTick>1920</posTick>", std::string("<posTick>") + c.part_tick + "</posTick>");
    // The 20 is the length of "<posTick>4</posTick>": 9 for the start tag, 1 digit and 10 for the
    // end tag. The same holds for the control's position below, so the note and the control move
    // to the same extreme tick.
    document.replace(document.find("<posTick>4</posTick>"), 20,
                     std::string("<posTick>") + c.note_tick + "</posTick>");
    document.replace(document.find("<posTick>2</posTick>"), 20,
                     std::string("<posTick>") + c.note_tick + "</posTick>");
    const std::vector<std::string> tracks = TrackMetatexts(ConvertOrFail(document));
    ASSERT_EQ(tracks.size(), 1u) << c.part_tick;
    const std::string list = testing::Section(tracks[0], "[EventList]");
    // Starts below every signed 32-bit tick, so the first entry passes whatever its value. 64-bit
    // arithmetic leaves room for that.
    long long previous = -(1LL << 32);
    for (const std::string& line : testing::Lines(list)) {
      // Skips the section's own header line, which has no tick.
      if (line.front() == '[') continue;
      const long long tick = std::stoll(line.substr(0, line.find('=')));
      // Strictly increasing, not merely sorted: events at one tick must share a single line. The
      // end-of-song entry has the same form, so it is checked too.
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
  // The replacement further down relies on this exact spelling of the declaration, so its absence
  // stops the test at once.
  ASSERT_NE(utf8.find("encoding=\"UTF-8\""), std::string::npos);
  const std::string expected = ConvertOrFail(utf8);
  // A failed conversion can leave an empty result, and comparing empty results with each other
  // would prove nothing.
  ASSERT_FALSE(expected.empty());

  std::u16string units;
  for (std::size_t i = 0; i < utf8.size();) {
    // The fixture holds characters of the basic plane only.
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many bytes follow: none below 0x80, one below 0xE0, otherwise two.
    // Four-byte sequences would be misread here, hence the limit on the fixture.
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : 2;
    // Keeps only the payload bits of the lead byte, and each following byte then adds six more.
    // For example E3 81 82 gives 3, then 0xC1, then 0x3042.
    char16_t unit = static_cast<char16_t>(extra == 0 ? c : extra == 1 ? c & 0x1F : c & 0x0F);
    for (int k = 1; k <= extra; ++k) unit = static_cast<char16_t>((unit << 6) | (utf8[i + k] & 0x3F));
    units.push_back(unit);
    i += 1 + extra;
  }
  const std::u16string declared = u"encoding=\"UTF-16\"";
  // The 16 is the length of the UTF-8 spelling, and the new text is one unit longer. The
  // declaration names UTF-16 without a byte order, so one unit sequence serves both files and the
  // mark alone tells them apart.
  units.replace(units.find(u"encoding=\"UTF-8\""), 16, declared);
  std::string little = "\xFF\xFE";
  std::string big = "\xFE\xFF";
  for (const char16_t unit : units) {
    // The same units are written in both byte orders, so the two files differ in nothing else.
    little += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    big += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
  }
  EXPECT_EQ(ConvertOrFail(little), expected);
  EXPECT_EQ(ConvertOrFail(big), expected);
  // Here the declaration still says UTF-8 and agrees with the mark, so the mark must not show up
  // in the output.
  EXPECT_EQ(ConvertOrFail("\xEF\xBB\xBF" + utf8), expected);
}

}  // namespace
}  // namespace quorvane
