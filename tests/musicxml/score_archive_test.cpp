// A MusicXML archive: which archives are scores', the container entry and the score entry it names, and
// every refusal with the entry it names, in the order they are met.
#include "musicxml/score_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/zip_builder.h"

namespace quorvane {
namespace {

using testing::BuildZip;
using testing::ZipArchiveSpec;
using testing::ZipEntrySpec;
using testing::ZipMethod;

// One part, one measure and one note: at divisions 1 a duration of 4 fills the 4/4 measure, so the
// score reads to its end and Verdict reports "1 note". Its public DOCTYPE has to be let through on
// each of these readings as well.
const char kScore[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
    "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
    "<score-partwise version=\"4.0\"><part-list><score-part "
    "id=\"P1\"><part-name>Voice</part-name></score-part>"
    "</part-list><part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions></attributes>"
    "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><lyric><text>ら</text></"
    "lyric>"
    "</note></measure></part></score-partwise>";

// An empty argument leaves an empty rootfiles element, which the refusals use for a container that
// names no rootfile.
std::string Container(const std::string& rootfiles) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container version=\"1.0\"><rootfiles>" + rootfiles +
         "</rootfiles></container>";
}

// The path goes into the attribute as it is, so it must hold no quote, ampersand or less-than
// sign. An empty path is written too and reaches the refusal of an empty full-path.
std::string Rootfile(const std::string& path) {
  return "<rootfile full-path=\"" + path + "\" media-type=\"application/vnd.recordare.musicxml+xml\"/>";
}

ZipEntrySpec Mimetype() {
  return ZipEntrySpec{"mimetype", "application/vnd.recordare.musicxml", ZipMethod::kStored};
}

// The archive notation programs write: the mimetype, the container, the score.
std::vector<ZipEntrySpec> Usual(const std::string& path = "score.xml") {
  // The tests take entries out of this list by index: [1] is the container and [2] the score, so
  // another order here changes what they build. The path is written both into the container and as
  // the entry's name, which keeps the two in agreement.
  return {Mimetype(), ZipEntrySpec{"META-INF/container.xml", Container(Rootfile(path))},
          ZipEntrySpec{path, kScore}};
}

std::string Zip(std::vector<ZipEntrySpec> entries) {
  ZipArchiveSpec archive;
  archive.entries = std::move(entries);
  return BuildZip(archive);
}

// The score's first lyric, or the reason the archive or the score is refused with.
std::string Verdict(const std::string& archive, std::uint64_t size = 0) {
  // A size of 0 stands for the real length of the string. Any other value is told to
  // ReadScoreEntry in its place, which lets the size limit be reached without building an archive
  // of 64 MiB.
  MemoryArchive bytes(archive.data(), archive.size());
  std::string score, path, reason;
  // The steps fail in different ways: the archive and the document return false and fill in
  // reason, while a score that loads but cannot be read returns true and leaves its reason in
  // stop.
  if (!ReadScoreEntry(bytes, size != 0 ? size : archive.size(), &score, &path, &reason)) return reason;
  Sequence sequence;
  if (!ReadScoreEntryDocument(std::move(score), path, &sequence, &reason)) return reason;
  if (sequence.stop.stage != Stage::kComplete) return sequence.stop.reason;
  return "read " + path + ": " + std::to_string(sequence.tracks.at(0).notes.size()) + " note";
}

TEST(ScoreArchive, WhichArchivesAreScores) {
  std::vector<ZipEntrySpec> both = Usual();
  // With a container and a project entry side by side the archive counts as a project, so the
  // container alone does not decide. The name's backslash shows that a project entry is found with
  // either separator.
  both.push_back(ZipEntrySpec{"Project\\sequence.json", "{}"});
  std::string damaged = Zip(Usual());
  // The first PK\1\2 is the signature of the first central directory record. Changing its last
  // byte breaks the directory while the local entries stay as they were.
  damaged[damaged.find("PK\1\2") + 3] = 'X';
  const struct {
    const char* what;
    std::string archive;
    bool score;
  } cases[] = {
      {"the usual archive", Zip(Usual()), true},
      {"a container named with a backslash", Zip({ZipEntrySpec{"META-INF\\container.xml", Container("")}}),
       true},
      {"two containers: a score's archive, refused as one", Zip({Usual()[1], Usual()[1]}), true},
      {"a project beside it: a project", Zip(both), false},
      {"neither: a project, which fails as one", Zip({ZipEntrySpec{"score.xml", kScore}}), false},
      {"a look-alike name", Zip({ZipEntrySpec{"meta-inf/container.xml", Container("")}}), false},
      {"a damaged directory: a project, with its reason", damaged, false},
      {"no archive", std::string(kScore), false},
  };
  for (const auto& c : cases) {
    MemoryArchive bytes(c.archive.data(), c.archive.size());
    EXPECT_EQ(IsMusicXmlArchive(bytes, c.archive.size()), c.score) << c.what;
  }
}

TEST(ScoreArchive, ReadsTheScoreTheContainerNames) {
  ZipEntrySpec odd_mimetype = Mimetype();
  odd_mimetype.method_id = 12;  // never read, whatever its method or damage
  odd_mimetype.crc = 1;
  // The entry is named with a backslash while its container says scores/song.xml, so the lookup
  // has to treat the two separators as one. The verdict gives the path as the container writes it.
  // With a data descriptor the sizes and the CRC follow the entry's data.
  ZipEntrySpec described{"scores\\song.xml", kScore};
  described.data_descriptor = true;
  const struct {
    const char* what;
    std::string archive;
    const char* verdict;
  } cases[] = {
      {"the usual archive", Zip(Usual()), "read score.xml: 1 note"},
      {"a damaged mimetype and a PDF beside it",
       Zip({odd_mimetype,
            ZipEntrySpec{"META-INF\\container.xml", Container(Rootfile("a.xml") + Rootfile("a.pdf")),
                         ZipMethod::kStored},
            ZipEntrySpec{"a.pdf", "%PDF"}, ZipEntrySpec{"a.xml", kScore, ZipMethod::kStoredBlocks}}),
       "read a.xml: 1 note"},
      {"a path in a folder, a backslash in the entry's name, a data descriptor",
       Zip({ZipEntrySpec{"META-INF/container.xml", Container(Rootfile("scores/song.xml"))}, described}),
       "read scores/song.xml: 1 note"},
      {"the first rootfiles counts",
       Zip({ZipEntrySpec{"META-INF/container.xml", "<container><rootfiles>" + Rootfile("b.xml") +
                                                       "</rootfiles><rootfiles>" + Rootfile("a.xml") +
                                                       "</rootfiles></container>"},
            ZipEntrySpec{"b.xml", kScore}}),
       "read b.xml: 1 note"},
      {"a container with a DOCTYPE",
       Zip({ZipEntrySpec{"META-INF/container.xml",
                         "<!DOCTYPE container SYSTEM \"container.dtd\"><container>"
                         "<rootfiles>" +
                             Rootfile("a.xml") + "</rootfiles></container>"},
            ZipEntrySpec{"a.xml", kScore}}),
       "read a.xml: 1 note"},
  };
  for (const auto& c : cases) EXPECT_EQ(Verdict(c.archive), c.verdict) << c.what;
}

TEST(ScoreArchive, RefusesNamingTheEntry) {
  // Puts a readable score beside the given container, so that a refusal comes from the container
  // alone.
  const auto with_container = [](const std::string& container) {
    return Zip({ZipEntrySpec{"META-INF/container.xml", container}, ZipEntrySpec{"score.xml", kScore}});
  };
  // The reverse: the container is right and the score entry is at fault. The entry has to be named
  // score.xml, or the lookup would refuse the archive before the entry's fault is met.
  const auto with_score = [](ZipEntrySpec score) {
    return Zip({ZipEntrySpec{"META-INF/container.xml", Container(Rootfile("score.xml"))}, std::move(score)});
  };
  // Bit 0 of a ZIP entry's flags marks encryption. The row that uses this entry puts "broken" in
  // the score, and still the container's reason is expected, so the container is judged first.
  ZipEntrySpec encrypted{"META-INF/container.xml", Container(Rootfile("score.xml"))};
  encrypted.flags = 1;
  // One byte more than 64 * 1024 * 1024 = 67108864. The claimed size is raised and the data stays
  // short, so the refusal rests on the claim.
  ZipEntrySpec huge{"META-INF/container.xml", Container(Rootfile("score.xml"))};
  huge.size = 67108865;
  ZipEntrySpec method{"score.xml", kScore};
  method.method_id = 12;
  ZipEntrySpec wrong_crc{"score.xml", kScore};
  wrong_crc.crc = 7;
  // The end record closes a ZIP archive, so the first half of the bytes cannot hold it.
  const std::string whole = Zip(Usual());
  // The byte offsets count from the start of the entry's own text, not of the archive. The
  // unclosed container and score-partwise tags are 11 and 16 bytes long, and the text ends there;
  // in the container's DOCTYPE the opening bracket is byte 20. Rewording one of these XML strings
  // moves its offset.
  const struct {
    const char* what;
    std::string archive;
    std::string verdict;
  } cases[] = {
      {"not a ZIP archive", kScore, "not a ZIP archive"},
      {"cut", whole.substr(0, whole.size() / 2), "the archive is truncated: it has no end record"},
      {"two containers",
       Zip({Usual()[1], ZipEntrySpec{"META-INF\\container.xml", Container(Rootfile("x.xml"))}}),
       "the archive holds two META-INF/container.xml entries"},
      {"an encrypted container", Zip({encrypted, ZipEntrySpec{"score.xml", "broken"}}),
       "the container entry META-INF/container.xml is encrypted"},
      {"a container over 64 MiB by the directory", Zip({huge}),
       "the container entry META-INF/container.xml claims 67108865 bytes, more than the 67108864 read"},
      {"a container that is no XML", with_container("<container>"),
       "META-INF/container.xml: not a well-formed XML document: the root element is not closed at byte "
       "offset 11"},
      {"a container with an internal subset", with_container("<!DOCTYPE container []><container/>"),
       "META-INF/container.xml: the DOCTYPE has an internal subset at byte offset 20, which is refused"},
      {"another root", with_container("<package/>"),
       "META-INF/container.xml is no container: its root is not container"},
      {"no rootfiles", with_container("<container/>"), "META-INF/container.xml names no rootfile"},
      {"no rootfile", with_container(Container("")), "META-INF/container.xml names no rootfile"},
      {"no full-path", with_container(Container("<rootfile media-type=\"x\"/>")),
       "the first rootfile of META-INF/container.xml has no full-path"},
      {"an empty full-path", with_container(Container(Rootfile(""))),
       "the first rootfile of META-INF/container.xml has an empty full-path"},
      {"a path that names nothing, compared exactly", with_container(Container(Rootfile("./score.xml"))),
       "the archive holds no ./score.xml"},
      {"two score entries", Zip({Usual()[1], Usual()[2], ZipEntrySpec{"score.xml", kScore}}),
       "the archive holds two score.xml entries"},
      {"a score entry's method", with_score(method),
       "the score entry score.xml uses compression method 12, which is not read"},
      {"a score entry's CRC", with_score(wrong_crc), "the score entry score.xml's CRC-32 does not match"},
      {"a score entry that is no XML", with_score(ZipEntrySpec{"score.xml", "<score-partwise>"}),
       "score.xml: not a well-formed XML document: the root element is not closed at byte offset 16"},
      {"a score entry of another root", with_score(ZipEntrySpec{"score.xml", "<!DOCTYPE opus><opus/>"}),
       "the document is no MusicXML score: its root is not score-partwise"},
      {"the archive's size before anything in it", with_container("<container>"),
       "the score is 67108865 bytes; a score file of more than 67108864 bytes is not read"},
  };
  for (const auto& c : cases) {
    // The row is picked by the words "size before" in its label, so a new label would run it at
    // its real size. Its container is not well-formed either; that the size is the reason given
    // shows that the limit is checked first.
    const bool oversized = std::string(c.what).find("size before") != std::string::npos;
    EXPECT_EQ(Verdict(c.archive, oversized ? 67108865 : 0), c.verdict) << c.what;
  }
}

}  // namespace
}  // namespace quorvane
