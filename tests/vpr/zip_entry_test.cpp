// The project entry of an archive: which entry it is, how it is stored, and every way an archive is refused.
#include "vpr/zip_entry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/zip_builder.h"

namespace quorvane {
namespace {

using testing::BuildZip;
using testing::ZipArchiveSpec;
using testing::ZipEntrySpec;
using testing::ZipMethod;

// The long run of a's gives deflate something to shrink. Expected messages take their byte counts
// from kJson.size(), so the text can change without editing them.
const std::string kJson = R"({"tracks":[], "title":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})";

// Builds a valid entry under the name the reader looks for. Fields not set here keep the spec's
// defaults, and a test overrides single ones to make the archive contradict its own data.
ZipEntrySpec Project(ZipMethod method = ZipMethod::kDeflated, const std::string& name = "Project/sequence.json") {
  ZipEntrySpec entry;
  entry.name = name;
  entry.data = kJson;
  entry.method = method;
  return entry;
}

std::string Archive(std::vector<ZipEntrySpec> entries) {
  ZipArchiveSpec archive;
  archive.entries = std::move(entries);
  return BuildZip(archive);
}

// An archive with one project entry changed by edit.
std::string Edited(const std::function<void(ZipEntrySpec&)>& edit) {
  // Every edit starts from the same valid deflated entry, so a refusal can be put down to the one
  // change.
  ZipEntrySpec entry = Project();
  edit(entry);
  return Archive({entry});
}

// There is no field for the expected data because each of these archives has to give back exactly
// kJson.
struct ReadCase {
  const char* what;
  std::string archive;
};

TEST(ZipEntry, ReadsTheProjectEntryHoweverItIsStored) {
  ZipEntrySpec audio_folder{"Project/Audio/", "", ZipMethod::kStored};
  ZipEntrySpec wave{"Project\\Audio\\a.wav", std::string(300, 'w')};
  wave.method_id = 12;  // other entries are never read, whatever their method
  // A checksum of 1 makes the wave damaged in a second way, so a reader that verified the
  // project's neighbours would fail this case.
  wave.crc = 1;
  ZipEntrySpec described = Project();
  // With a data descriptor the ZIP format puts the CRC and sizes after the data, so the local
  // header cannot be relied on for them.
  described.data_descriptor = true;
  ZipArchiveSpec commented;
  commented.entries = {Project()};
  // An archive comment follows the end record, so the record is no longer the last 22 bytes. With
  // these 15 characters it starts 37 bytes before the end and has to be searched for.
  commented.comment = "written by hand";
  // The look-alikes differ from the wanted name in case, in a missing folder and in a doubled
  // slash, and none may count as a match. A backslash, however, is equal to a slash.
  const ReadCase cases[] = {
      {"stored", Archive({Project(ZipMethod::kStored)})},
      {"deflate of stored blocks, backslash name", Archive({Project(ZipMethod::kStoredBlocks, "Project\\sequence.json")})},
      {"real deflate", Archive({Project(ZipMethod::kDeflated)})},
      {"after a folder, before a damaged wave", Archive({audio_folder, Project(ZipMethod::kStored), wave})},
      {"with a data descriptor", Archive({described})},
      {"beside look-alike names",
       Archive({Project(ZipMethod::kStored, "project/sequence.json"), Project(ZipMethod::kStored, "sequence.json"),
                Project(ZipMethod::kStored, "Project//sequence.json"), Project()})},
      {"with a comment", BuildZip(commented)},
  };
  for (const ReadCase& test : cases) {
    // Declared inside the loop so that no case can pass on the result of the one before.
    std::string data, reason;
    EXPECT_TRUE(ReadArchiveEntry(test.archive.data(), test.archive.size(), kProjectEntry, &data, &reason))
        << test.what << ": " << reason;
    EXPECT_EQ(data, kJson) << test.what;
  }
}

// Counts what is read: a large audio entry beside the project is never touched.
class CountingArchive final : public ArchiveBytes {
 public:
  // Keeps a reference, not a copy, so the string passed in has to outlive this object. The tests
  // therefore hand it named strings, not temporaries.
  explicit CountingArchive(const std::string& bytes) : bytes_(bytes) {}
  bool Read(std::uint64_t offset, std::size_t count, void* into, std::string* reason) override {
    // The offset is tested first so that the subtraction cannot wrap, and no sum of offset and
    // count is formed that could overflow. With 10 bytes, offset 8 and count 5, 5 is more than the
    // 2 left and the read is refused.
    if (offset > bytes_.size() || count > bytes_.size() - offset) {
      *reason = "read past the end";
      return false;
    }
    // The check above keeps offset within the size, so the cast loses nothing and copy cannot
    // throw. An offset equal to the size copies zero bytes.
    bytes_.copy(static_cast<char*>(into), count, static_cast<std::size_t>(offset));
    // Only successful reads are counted, and a range read twice counts twice.
    read_ += count;
    return true;
  }
  std::size_t read() const { return read_; }

 private:
  const std::string& bytes_;
  std::size_t read_ = 0;
};

TEST(ZipEntry, ReadsOnlyTheEndTheDirectoryAndTheProjectEntry) {
  // The stored wave alone is 4 MiB, about sixty times the limit checked below, so reading it even
  // once fails the test. Entries on both sides of the project show that neither neighbour is read.
  const std::string archive =
      Archive({ZipEntrySpec{"Project\\Audio\\a.wav", std::string(4 << 20, 'w'), ZipMethod::kStored}, Project(),
               ZipEntrySpec{"Project\\Audio\\b.wav", std::string(1 << 20, 'w'), ZipMethod::kDeflated}});
  CountingArchive counted(archive);
  std::string data, reason;
  ASSERT_TRUE(ReadArchiveEntry(counted, archive.size(), kProjectEntry, &data, &reason)) << reason;
  EXPECT_EQ(data, kJson);
  // The end record's window (64 KiB and a little), the directory and the project entry.
  EXPECT_LT(counted.read(), std::size_t{70000});

  // A read that fails is the reason.
  CountingArchive cut(archive);
  // The size claimed is one byte more than the archive has, which makes a read run over the end.
  // The text set by Read has to come back unchanged as the reason.
  EXPECT_FALSE(ReadArchiveEntry(cut, archive.size() + 1, kProjectEntry, &data, &reason));
  EXPECT_EQ(reason, "read past the end");
}

// The reason is compared whole, so a change of wording in the reader has to be made here too.
struct RefusalCase {
  const char* what;
  std::string archive;
  std::string reason;
};

TEST(ZipEntry, RefusesWithTheReason) {
  // The source of both truncated cases. Half of it has no end record, while dropping 5 bytes
  // leaves the record's signature but only 17 of its 22 bytes.
  const std::string whole = Archive({Project()});
  // Used for its length only. The case with cut deflate data declares 4 bytes fewer than this, so
  // the input runs out before the stream ends.
  const std::string deflated = testing::RawDeflate(kJson, 9);
  ZipArchiveSpec zip64;
  zip64.entries = {Project()};
  zip64.zip64_locator = true;
  ZipArchiveSpec split;
  split.entries = {Project()};
  split.disk = 1;
  const std::string size = std::to_string(kJson.size());
  // Most cases change one field of an otherwise valid archive. A size of 0xFFFFFFFF is the ZIP64
  // marker, but 0xFFFFFFFE is an ordinary size, so it reaches the size limit of 536870912 bytes
  // (512 MiB) and gets a different reason.
  const RefusalCase cases[] = {
      {"empty", "", "not a ZIP archive"},
      {"text", "{\"tracks\":[]}", "not a ZIP archive"},
      {"cut in half", whole.substr(0, whole.size() / 2), "the archive is truncated: it has no end record"},
      {"end record cut", whole.substr(0, whole.size() - 5), "the archive is truncated: its end record is cut"},
      {"no project entry", Archive({Project(ZipMethod::kStored, "project/sequence.json")}),
       "the archive holds no Project/sequence.json"},
      {"two project entries", Archive({Project(), Project(ZipMethod::kStored, "Project\\sequence.json")}),
       "the archive holds two Project/sequence.json entries"},
      {"method 12", Edited([](ZipEntrySpec& e) { e.method_id = 12; }),
       "the project entry uses compression method 12, which is not read"},
      {"encrypted", Edited([](ZipEntrySpec& e) { e.flags = 1; }), "the project entry is encrypted"},
      {"strongly encrypted", Edited([](ZipEntrySpec& e) { e.flags = 0x40; }), "the project entry is encrypted"},
      {"ZIP64 locator", BuildZip(zip64), "ZIP64 archives are not read"},
      {"ZIP64 size", Edited([](ZipEntrySpec& e) { e.size = 0xFFFFFFFF; }), "ZIP64 archives are not read"},
      {"several disks", BuildZip(split), "archives split over several disks are not read"},
      {"claims 4 GiB", Edited([](ZipEntrySpec& e) { e.size = 0xFFFFFFFE; }),
       "the project entry claims 4294967294 bytes, more than the 536870912 read"},
      {"bad CRC", Edited([](ZipEntrySpec& e) { e.crc = 0x12345678; }), "the project entry's CRC-32 does not match"},
      {"size too large", Edited([](ZipEntrySpec& e) { e.size = static_cast<std::uint32_t>(kJson.size() + 1); }),
       "the project entry inflates to " + size + " bytes, not the " + std::to_string(kJson.size() + 1) +
           " its directory gives"},
      {"size too small", Edited([](ZipEntrySpec& e) { e.size = static_cast<std::uint32_t>(kJson.size() - 1); }),
       "the project entry inflates to more than its " + std::to_string(kJson.size() - 1) + " bytes"},
      {"stored sizes differ",
       Edited([](ZipEntrySpec& e) {
         e.method = ZipMethod::kStored;
         // Stored data is not compressed, so both directory sizes have to agree. Only the
         // uncompressed one is changed here.
         e.size = 3;
       }),
       "the project entry is stored, but its directory gives two sizes (" + size + " and 3)"},
      {"deflate data cut",
       Edited([&](ZipEntrySpec& e) { e.compressed_size = static_cast<std::uint32_t>(deflated.size() - 4); }),
       "the project entry's deflate data is cut before its stream ends"},
      {"bytes after the stream", Edited([](ZipEntrySpec& e) { e.data_suffix = "xyz"; }),
       "the project entry's deflate stream ends 3 bytes before its data does"},
      {"damaged deflate data",
       Edited([](ZipEntrySpec& e) {
         // Storing puts the bytes into the archive as they are, while method id 8 tells the reader
         // to inflate them.
         e.method = ZipMethod::kStored;
         e.method_id = 8;
         // The first byte, 0xFF, has both block type bits set. Deflate reserves that type, so
         // inflating fails at the first block.
         e.data = "\xFF\xFF\xFF\xFF garbage";
         e.size = 100;
       }),
       "the project entry's deflate data is damaged"},
      {"data past the end", Edited([](ZipEntrySpec& e) { e.compressed_size = 100000; }),
       "the archive is truncated: the project entry's data is cut"},
      {"local header elsewhere", Edited([](ZipEntrySpec& e) { e.local_offset = 2; }),
       "the project entry's local header is missing at byte 2"},
      {"local header past the end", Edited([](ZipEntrySpec& e) { e.local_offset = 100000; }),
       "the archive is truncated: the project entry's local header is cut"},
  };
  for (const RefusalCase& test : cases) {
    // The output starts non-empty, so a refusal is shown not to depend on a cleared string.
    std::string data = "stale", reason;
    EXPECT_FALSE(ReadArchiveEntry(test.archive.data(), test.archive.size(), kProjectEntry, &data, &reason))
        << test.what;
    EXPECT_EQ(reason, test.reason) << test.what;
  }
}

// Counting names tells archives apart: every entry of the name counts, and only a damaged archive fails.
TEST(ZipEntry, CountsTheEntriesOfAName) {
  const std::string archive = Archive(
      {Project(), Project(ZipMethod::kStored, "Project\\sequence.json"), Project(ZipMethod::kStored, "other")});
  // A name that is not found is a success with count 0, not a failure. The project name counts 2
  // because the entry spelled with a backslash is the same name.
  const struct {
    const char* name;
    std::size_t count;
  } cases[] = {{"Project/sequence.json", 2}, {"other", 1}, {"META-INF/container.xml", 0}, {"", 0}};
  for (const auto& c : cases) {
    // No case expects 99, so a count left unwritten by a successful call shows up.
    std::size_t count = 99;
    std::string reason;
    CountingArchive bytes(archive);
    EXPECT_TRUE(CountArchiveEntries(bytes, archive.size(), c.name, &count, &reason)) << c.name << ": " << reason;
    EXPECT_EQ(count, c.count) << c.name;
  }
  std::size_t count = 0;
  std::string reason;
  // Needs a name of its own because CountingArchive only refers to it. A temporary made from the
  // literal would be gone before the read.
  const std::string text = "not an archive";
  CountingArchive bytes(text);
  EXPECT_FALSE(CountArchiveEntries(bytes, text.size(), "other", &count, &reason));
  EXPECT_EQ(reason, "not a ZIP archive");
}

TEST(ZipEntry, RefusesADamagedDirectory) {
  std::string archive = Archive({Project()});
  // These four bytes are the signature of a central directory entry. A local header has PK\3\4
  // instead, so the search passes over it.
  const std::size_t directory = archive.find("PK\1\2");
  // Stops the test if the signature is not found, because npos + 3 would wrap to 2 and the next
  // line would overwrite an unrelated byte.
  ASSERT_NE(directory, std::string::npos);
  // Breaks the last byte of the signature and leaves the end record intact, so the reader finds
  // the directory and fails on its first entry. The message counts entries from 1.
  archive[directory + 3] = 'X';
  std::string data, reason;
  EXPECT_FALSE(ReadArchiveEntry(archive.data(), archive.size(), kProjectEntry, &data, &reason));
  EXPECT_EQ(reason, "the archive's central directory is damaged at entry 1");
}

}  // namespace
}  // namespace quorvane
