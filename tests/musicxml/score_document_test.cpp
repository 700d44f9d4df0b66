// A score's XML: the DOCTYPE forms a score may carry and the ones refused, entity references, and a
// .vsqx document's DOCTYPE refused as before. The same table runs natively and under Wine, where MSXML
// loads what the check lets through.
#include <gtest/gtest.h>

#include <string>

#include "musicxml/score_reader.h"
#include "support/complete_song.h"
#include "support/temp_folder.h"
#include "support/test_support.h"
#include "vsqx/vsqx_reader.h"

namespace quorvane {
namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// This text is 123 bytes long. The offset 408 expected for the &nbsp; reference is those 123 plus
// the 285 bytes of ScoreBody that stand before the lyric, so a change here moves it.
const char kPublic[] =
    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
    "\"http://www.musicxml.org/dtds/partwise.dtd\">\n";

// A one-note score whose lyric, part element and root are given.
std::string ScoreBody(const std::string& lyric = "a", const std::string& part = "<part id=\"P1\">",
                      const std::string& root = "score-partwise") {
  // The arguments go in unescaped, so a lyric can carry references and the part can lack its id.
  // The lyric starts at byte 285, and the body with the lyric "a" is 342 bytes long; the expected
  // offsets 286, 408 and 342 depend on these lengths.
  return "<" + root +
         " version=\"4.0\"><part-list><score-part "
         "id=\"P1\"><part-name>Voice</part-name></score-part></part-list>" +
         part +
         "<measure number=\"1\"><attributes><divisions>1</divisions></attributes><note><pitch><step>C</step>"
         "<octave>4</octave></pitch><duration>4</duration><lyric><text>" +
         lyric + "</text></lyric></note></measure></part></" + root + ">";
}

// Owns a document for the length of one reading. reason has to be declared before document:
// members are initialized in the order of their declaration, and the load that initializes
// document is already given the address of reason.
struct Loaded {
  Loaded(const std::string& xml, const DoctypeRule& rule)
      : document(LoadSequenceDocumentFromMemory(xml.data(), xml.size(), &reason, rule)) {}
  ~Loaded() { ReleaseSequenceDocument(document); }
  std::string reason;
  SequenceDocument* document;
};

// "read: <track name> <lyric>", or the reason the document or the score is refused with.
std::string Verdict(const std::string& xml, const DoctypeRule& rule = kScoreDoctypeRule) {
  const Loaded loaded(xml, rule);
  if (loaded.document == nullptr) return loaded.reason;
  // The root decides the reader, not the DOCTYPE's name. A document that is no score goes to the
  // .vsqx reader with default settings, so a DOCTYPE wrongly let through on such a root would show
  // as another text than the refusal.
  if (!IsMusicXmlScore(loaded.document)) {
    const Sequence s = ReadVsqxSequence(loaded.document, ConversionSettings());
    return s.stop.reason.empty() ? "read as a .vsqx document" : s.stop.reason;
  }
  const Sequence s = ReadMusicXmlScore(loaded.document);
  if (s.stop.stage != Stage::kComplete) return s.stop.reason;
  const Track& track = s.tracks.at(0);
  const std::u16string name = TextOf(s, track.name);
  // The name is narrowed unit by unit, which is right for the ASCII part name these scores have.
  std::string out = "read: \"" + std::string(name.begin(), name.end()) + "\"";
  // Each unit from 0x80 up becomes a question mark. &#x304B; and &#12363; are one character
  // written in hex and in decimal, so the row on references ends in two question marks and a
  // less-than sign. Its expected text is split in two literals because those three characters in a
  // row are a trigraph before C++17.
  for (const char16_t c : TextOf(s, track.notes.at(0).lyric)) out += c < 0x80 ? std::string(1, char(c)) : "?";
  return out;
}

TEST(ScoreDocument, DoctypeForms) {
  const std::string body = ScoreBody();
  // Offsets count from the first byte of the text. The keyword, the name score-partwise and the
  // spaces after them take 25 bytes, so the bracket of an internal subset is byte 25, or 36 after
  // SYSTEM "x". The refusal of an entity declaration points at that bracket and not at the
  // declaration inside. A closed DOCTYPE of the name alone is 25 bytes too, which is where the
  // second DOCTYPE and the faulty comment begin.
  const struct Case {
    const char* what;
    std::string xml;
    std::string verdict;
  } cases[] = {
      {"no DOCTYPE", kDeclaration + body, "read: \"Voice\"a"},
      {"a name alone", kDeclaration + std::string("<!DOCTYPE score-partwise>") + body, "read: \"Voice\"a"},
      {"a system identifier", "<!DOCTYPE score-partwise SYSTEM 'partwise.dtd' >" + body, "read: \"Voice\"a"},
      {"a public identifier, never fetched", kDeclaration + std::string(kPublic) + body, "read: \"Voice\"a"},
      {"MusicXML 1.0's, over two lines",
       kDeclaration +
           std::string("<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 1.0 Partwise//EN\"\n"
                       "                                \"http://www.musicxml.org/dtds/partwise.dtd\">\n") +
           body,
       "read: \"Voice\"a"},
      {"a '>' inside an identifier", "<!DOCTYPE score-partwise SYSTEM \"a>b.dtd\">" + body,
       "read: \"Voice\"a"},
      {"a name that is not the root's", "<!DOCTYPE opus SYSTEM \"x\"><!-- c --><?pi?>\n" + body,
       "read: \"Voice\"a"},
      {"a timewise score's, which its reader refuses",
       "<!DOCTYPE score-timewise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Timewise//EN\" \"timewise.dtd\">"
       "<score-timewise/>",
       "only score-partwise scores are read, not score-timewise"},
      {"character references are read", std::string(kPublic) + ScoreBody("&#x304B;&#12363;&lt;"),
       "read: \"Voice\"?"
       "?<"},
      // Refused: what a DTD could expand, and DOCTYPEs that are not well-formed.
      {"an empty internal subset", "<!DOCTYPE score-partwise []>" + body,
       "the DOCTYPE has an internal subset at byte offset 25, which is refused"},
      {"an entity declaration", "<!DOCTYPE score-partwise SYSTEM \"x\" [\n<!ENTITY a \"b\">\n]>" + body,
       "the DOCTYPE declares an entity at byte offset 36, which is refused"},
      {"a named entity a DTD would declare", std::string(kPublic) + ScoreBody("&nbsp;"),
       "the entity reference &nbsp; at byte offset 408 is refused: no DTD is read, so only &lt; &gt; &amp; "
       "&apos; and &quot; are known"},
      {"a named entity without a DOCTYPE", ScoreBody("a&copy;"),
       "the entity reference &copy; at byte offset 286 is refused: no DTD is read, so only &lt; &gt; &amp; "
       "&apos; and &quot; are known"},
      {"a public identifier without its system identifier",
       "<!DOCTYPE score-partwise PUBLIC \"-//x//EN\">" + body,
       "not a well-formed XML document: a malformed DOCTYPE at byte offset 0"},
      {"no name, so no score's: refused for it", "<!DOCTYPE >" + body,
       "the document carries a DOCTYPE, which is refused"},
      {"a public identifier with a character it may not hold",
       "<!DOCTYPE score-partwise PUBLIC \"a{b\" \"x\">" + body,
       "not a well-formed XML document: a character a public identifier does not allow at byte offset 34"},
      {"an identifier not closed", "<!DOCTYPE score-partwise SYSTEM \"x>",
       "not a well-formed XML document: the document ends inside markup at byte offset 35"},
      {"an identifier closed by the next quote", "<!DOCTYPE score-partwise SYSTEM \"x>" + body,
       "not a well-formed XML document: a malformed DOCTYPE at byte offset 0"},
      {"two of them", "<!DOCTYPE score-partwise><!DOCTYPE score-partwise>" + body,
       "not a well-formed XML document: a second DOCTYPE at byte offset 25"},
      {"one after the root", body + "<!DOCTYPE score-partwise>",
       "not a well-formed XML document: a DOCTYPE after the root element at byte offset 342"},
      {"a fault after a score's DOCTYPE, before the root", "<!DOCTYPE score-partwise><!-- a -- b -->" + body,
       "not a well-formed XML document: \"--\" inside a comment at byte offset 25"},
  };
  for (const Case& c : cases) EXPECT_EQ(Verdict(c.xml), c.verdict) << c.what;
}

// A .vsqx document keeps its reason for any DOCTYPE, whatever follows it, and so does any document
// that is no score; loaded as a .vsqx is, a score may carry none either.
TEST(ScoreDocument, OtherDocumentsKeepTheirDoctypeReason) {
  // One text serves all these refusals: on a .vsqx root even a malformed DOCTYPE, or a fault
  // behind it, gives this reason and not the well-formedness reason that a score gets.
  const std::string refused = "the document carries a DOCTYPE, which is refused";
  const std::string vsqx = testing::kCompleteSong4;
  // Cutting at the root drops what stands before it, so that a DOCTYPE can be put in front. An XML
  // declaration left behind a DOCTYPE would be a fault of its own.
  const std::string root = vsqx.substr(vsqx.find("<vsq4"));
  const struct Case {
    const char* what;
    std::string xml;
    // The rule is a column for the sake of the last row: it loads a score under the default rule,
    // which refuses the public DOCTYPE that kScoreDoctypeRule lets through.
    DoctypeRule rule;
    std::string verdict;
  } cases[] = {
      {"the .vsqx document read", vsqx, kScoreDoctypeRule, "read as a .vsqx document"},
      {"a name alone", "<!DOCTYPE vsq4>" + root, kScoreDoctypeRule, refused},
      {"a score's public DOCTYPE on a .vsqx root", kPublic + root, kScoreDoctypeRule, refused},
      {"an internal subset with entities", "<!DOCTYPE vsq4 [<!ENTITY a \"b\">]>" + root, kScoreDoctypeRule,
       refused},
      {"a malformed one", "<!DOCTYPE vsq4 PUBLIC \"x\">" + root, kScoreDoctypeRule, refused},
      {"a fault between it and the root", "<!DOCTYPE vsq4><!-- a -- b -->" + root, kScoreDoctypeRule,
       refused},
      {"one after the root", root + "<!DOCTYPE vsq4>", kScoreDoctypeRule, refused},
      {"a document of another root", "<!DOCTYPE r><r/>", kScoreDoctypeRule, refused},
      {"an undefined entity in a .vsqx document", "<vsq4>&nbsp;</vsq4>", kScoreDoctypeRule,
       "not a well-formed XML document: a reference to an undefined entity at byte offset 6"},
      {"a score where no DOCTYPE is allowed", kPublic + ScoreBody(), DoctypeRule(), refused},
  };
  for (const Case& c : cases) EXPECT_EQ(Verdict(c.xml, c.rule), c.verdict) << c.what;
}

// The identifiers are never opened: a DTD beside the score that would give the part its id, and one named
// by a file URL, change nothing, and a score naming a DTD that does not exist reads all the same.
TEST(ScoreDocument, NothingOfADtdIsApplied) {
  const testing::TempFolder folder;
  // The DTD gives part a default id of P1, the id under which the part list has the name Voice.
  // The part written below has no id, so applying the DTD would turn its empty track name into
  // "Voice".
  testing::WriteFileBytes(folder.File("partwise.dtd"),
                          "<!ATTLIST part id CDATA \"P1\">\n<!ENTITY nbsp \"&#160;\">\n");
  const std::string body = ScoreBody("a", "<part>");
  // A relative name, a file URL and an absolute path. The first two lead to the DTD just written,
  // the third to no file.
  for (const std::string& identifier :
       {std::string("partwise.dtd"), "file://" + folder.File("partwise.dtd"), folder.File("missing.dtd")}) {
    // The score has to lie in the DTD's folder, since a relative system identifier is resolved
    // against the place of the document. Loaded from memory the score would have no such place,
    // and the first case would prove nothing.
    const std::string path = folder.File("score.musicxml");
    testing::WriteFileBytes(
        path, kDeclaration + ("<!DOCTYPE score-partwise SYSTEM \"" + identifier + "\">") + body);
    std::string reason;
    SequenceDocument* document = LoadSequenceDocument(path.c_str(), &reason, kScoreDoctypeRule);
    // Ends the test before a null document can reach the reader.
    ASSERT_NE(document, nullptr) << identifier << ": " << reason;
    const Sequence s = ReadMusicXmlScore(document);
    // The track name is looked up after this release, so a Sequence has to hold its text itself
    // and must not point into the document.
    ReleaseSequenceDocument(document);
    ASSERT_EQ(s.stop.stage, Stage::kComplete) << s.stop.reason;
    EXPECT_EQ(TextOf(s, s.tracks.at(0).name), u"") << identifier << ": the part got an id from the DTD";
  }
}

}  // namespace
}  // namespace quorvane
