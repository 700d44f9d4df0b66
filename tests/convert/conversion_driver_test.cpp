// The driver: every failure is false with a reason, leaves no file, and restores the directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>  // std::min
#include <filesystem>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "convert/conversion.h"
#include "convert/current_directory.h"
#include "support/temp_folder.h"
#include "support/test_support.h"
#include "support/zip_builder.h"
#include "vsqx/document_access.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;
using namespace std::string_literals;

namespace fs = std::filesystem;
using testing::FileExists;
using testing::MakeDocument;
using testing::MakeNote;
using testing::MakePart;
using testing::MakeTrack;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

TEST(ConversionDriver, LoadFailuresCreateNoFile) {
  const TempFolder temp;
  const std::string folder = temp.path();
  const std::string output = folder + "/out.vsq";
  const std::string broken = folder + "/broken.vsqx";
  WriteFileBytes(broken, "<vsq3><masterTrack>");
  std::string reason;
  ConversionSettings settings;
  EXPECT_FALSE(ConvertSequenceFile(broken.c_str(), output.c_str(), settings, &reason));
  EXPECT_THAT(reason, HasSubstr("not a well-formed XML document")) << reason;
  EXPECT_FALSE(ConvertSequenceFile((folder + "/absent.vsqx").c_str(), output.c_str(), settings, &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(FileExists(output));
}

TEST(ConversionDriver, UncreatableOutputFails) {
  const TempFolder temp;
  const std::string folder = temp.path();
  const std::string input = folder + "/in.vsqx";
  WriteFileBytes(input, MakeDocument({}));
  std::string reason;
  EXPECT_FALSE(ConvertSequenceFile(input.c_str(), (folder + "/no/such/folder/out.vsq").c_str(), {}, &reason));
  EXPECT_EQ(reason.rfind("cannot create the output file: ", 0), 0u) << reason;
}

TEST(ConversionDriver, ACodePageThatIsNotTheEditorsFailsCleanly) {
  const TempFolder temp;
  const std::string folder = temp.path();
  const std::string input = folder + "/in.vsqx";
  const std::string output = folder + "/out.vsq";
  WriteFileBytes(input, MakeDocument({}));
  for (const int code_page : {500, 437, 65001, -1}) {
    ConversionSettings settings;
    settings.code_page = code_page;
    std::string reason;
    EXPECT_FALSE(ConvertSequenceFile(input.c_str(), output.c_str(), settings, &reason)) << code_page;
    EXPECT_THAT(reason, HasSubstr("code page " + std::to_string(code_page) + " is not supported"));
    EXPECT_FALSE(FileExists(output)) << code_page;
  }
}

TEST(ConversionDriver, CurrentDirectoryIsTheSameAfterEveryCall) {
  const TempFolder temp;
  const std::string folder = temp.path();
  const std::string good = folder + "/good.vsqx";
  const std::string bad = folder + "/bad.vsqx";
  WriteFileBytes(good, MakeDocument({}));
  WriteFileBytes(bad, "<vsq3/>");
  const std::string before = SaveCurrentDirectory();
  const std::string output = folder + "/out.vsq";
  EXPECT_TRUE(ConvertSequenceFile(good.c_str(), output.c_str(), {}));
  EXPECT_EQ(SaveCurrentDirectory(), before);
  EXPECT_FALSE(ConvertSequenceFile(bad.c_str(), (folder + "/bad.vsq").c_str(), {}));
  EXPECT_EQ(SaveCurrentDirectory(), before);
  EXPECT_FALSE(FileExists(folder + "/bad.vsq"));
}

// The one place the platforms differ on purpose: the Windows build refuses a
// document larger than its 32-bit process can load, before it reads it;
// natively it converts. The document is a song and then NULs, ignored after
// the root, in a sparse file.
TEST(ConversionDriver, ADocumentTooLargeForWindowsConvertsNatively) {
  const TempFolder temp;
  testing::DocumentParts parts;
  parts.tracks = MakeTrack(MakePart(1920, 1920, MakeNote(0, 480, 60)));
  const std::string song = temp.File("song.vsqx");
  const std::string large = temp.File("large.vsqx");
  WriteFileBytes(song, MakeDocument(parts));
  WriteFileBytes(large, MakeDocument(parts));
  fs::resize_file(large, kMaxPlatformDomDocumentBytes + 1);
  const std::string output = temp.File("large.vsq");
  std::string reason;
  const bool converted = ConvertVsqxFile(large.c_str(), output.c_str(), {}, &reason);
#ifdef _WIN32
  EXPECT_FALSE(converted);
  EXPECT_EQ(reason, "the document is too large to load on Windows (33 MB; at most 32 MB)");
  EXPECT_FALSE(FileExists(output));
#else
  ASSERT_TRUE(converted) << reason;
  ASSERT_TRUE(ConvertVsqxFile(song.c_str(), temp.File("song.vsq").c_str(), {}, &reason)) << reason;
  EXPECT_TRUE(ReadFileBytes(output) == ReadFileBytes(temp.File("song.vsq")));
#endif
}

// A project with one singing part and one note, and a project without a part.
const char kSingingProject[] =
    R"({"masterTrack":{"tempo":{"events":[{"pos":0,"value":12000}]}},"voices":[{"compID":"V1","name":"One"}],)"
    R"("tracks":[{"type":0,"name":"Vox","parts":[{"pos":0,"duration":1920,"voice":{"compID":"V1","langID":0},)"
    R"("notes":[{"pos":0,"duration":480,"number":60,"lyric":"a","phoneme":"a"}]}]}]})";
const char kSilentProject[] = R"({"masterTrack":{},"voices":[],"tracks":[{"type":0}]})";

// An UTAU song of one rest and one note.
const char kSong[] =
    "[#VERSION]\r\nUST Version1.2\r\n[#SETTING]\r\nTempo=120\r\n[#0000]\r\nLength=480\r\n"
    "Lyric=R\r\n[#0001]\r\nLength=480\r\nLyric=a\r\nNoteNum=60\r\n[#TRACKEND]\r\n";

std::string Convert(const std::string& input, const std::string& output, std::string* reason) {
  return ConvertSequenceFile(input.c_str(), output.c_str(), {}, reason) ? ReadFileBytes(output)
                                                                        : std::string();
}

TEST(ConversionDriver, TheContentTellsAProjectADocumentAndASongWhateverTheName) {
  const TempFolder temp;
  const std::string folder = temp.path();
  const std::string project = testing::ProjectZip(kSingingProject);
  testing::DocumentParts parts;
  parts.tracks = MakeTrack(MakePart(1920, 1920, MakeNote(0, 480, 60)));
  const std::string document = MakeDocument(parts);
  std::string reason;
  for (const auto& [bytes, names] :
       {std::pair{project, std::vector<std::string>{"p.vpr", "p.vsqx", "p.ust", "p"}},
        std::pair{document, std::vector<std::string>{"d.vsqx", "d.vpr", "d.ust", "d"}},
        std::pair{std::string(kSong), std::vector<std::string>{"s.ust", "s.vsqx", "s.vpr", "s.UST", "s"}}}) {
    std::string first;
    for (const std::string& name : names) {
      WriteFileBytes(folder + "/" + name, bytes);
      const std::string vsq = Convert(folder + "/" + name, folder + "/out.vsq", &reason);
      ASSERT_FALSE(vsq.empty()) << name << ": " << reason;
      if (first.empty()) first = vsq;
      EXPECT_EQ(vsq, first) << name;
    }
  }
}

// As for a document: a source that cannot be loaded (a broken archive) fails
// before the output is created, a failure inside it after.
TEST(ConversionDriver, ProjectFailuresKeepTheDocumentsOrder) {
  const TempFolder temp;
  const std::string folder = temp.path();
  const std::string uncreatable = folder + "/no/such/folder/out.vsq";
  const struct Case {
    const char* what;
    std::string bytes;
    std::string output;
    std::string reason;  // whole, or its start where it ends in a blank
  } cases[] = {
      {"a broken archive", std::string("PK\3\4", 4) + "junk", uncreatable,
       "the archive is truncated: it has no end record"},
      {"no part that sings", testing::ProjectZip(kSilentProject), folder + "/out.vsq",
       "the project has no part that sings"},
      {"a failure inside, output uncreatable", testing::ProjectZip(kSilentProject), uncreatable,
       "cannot create the output file: "},
      {"not JSON, output uncreatable", testing::ProjectZip("{"), uncreatable,
       "cannot create the output file: "},
  };
  for (const Case& c : cases) {
    const std::string input = folder + "/in.vpr";
    WriteFileBytes(input, c.bytes);
    std::string reason;
    EXPECT_TRUE(Convert(input, c.output, &reason).empty()) << c.what;
    const bool prefix = c.reason.back() == ' ';
    EXPECT_EQ(prefix ? reason.substr(0, c.reason.size()) : reason, c.reason) << c.what;
    EXPECT_FALSE(FileExists(c.output)) << c.what;
  }
}

// A song that cannot be loaded (above the size a song may have) fails before
// the output is created; a song without a twin after, as a document does.
TEST(ConversionDriver, SongFailuresKeepTheDocumentsOrder) {
  const TempFolder temp;
  const std::string folder = temp.path();
  const std::string uncreatable = folder + "/no/such/folder/out.vsq";
  std::string oversized = kSong;
  oversized.resize(64 * 1024 * 1024 + 1, 'x');  // one long line after [#TRACKEND]
  const struct Case {
    const char* what;
    std::string bytes;
    std::string output;
    std::string reason;  // whole, or its start where it ends in a blank
  } cases[] = {
      {"above 64 MiB", oversized, uncreatable,
       "the song is 67108865 bytes; one above 64 MiB (67108864 bytes) is not read"},
      {"no note section", "[#SETTING]\nTempo=120\n", folder + "/out.vsq", "the file has no note section"},
      {"no note section, output uncreatable", "[#SETTING]\nTempo=120\n", uncreatable,
       "cannot create the output file: "},
      {"invalid text, output uncreatable", "[#0000]\nLyric=\x81\n", uncreatable,
       "cannot create the output file: "},
  };
  for (const Case& c : cases) {
    const std::string input = folder + "/in.ust";
    WriteFileBytes(input, c.bytes);
    std::string reason;
    EXPECT_TRUE(Convert(input, c.output, &reason).empty()) << c.what;
    const bool prefix = c.reason.back() == ' ';
    EXPECT_EQ(prefix ? reason.substr(0, c.reason.size()) : reason, c.reason) << c.what;
    EXPECT_FALSE(FileExists(c.output)) << c.what;
  }
}

// A pipe that hands bytes to the first program that opens it for reading,
// then closes: a named pipe in folder natively, one of the pipe namespace on
// Windows. Given a total, it sends that many bytes, bytes over and over.
class PipeWriter {
 public:
  PipeWriter(const std::string& folder, const std::string& bytes) : PipeWriter(folder, bytes, bytes.size()) {}
  PipeWriter(const std::string& folder, const std::string& bytes, std::size_t total) {
    // The next piece to send from at; bytes is sent whole, or cycled through to the total.
    const auto piece = [bytes, total](std::size_t at, std::size_t most) {
      const std::size_t from = bytes.empty() ? 0 : at % bytes.size();
      return std::make_pair(bytes.data() + from, std::min({most, bytes.size() - from, total - at}));
    };
#ifdef _WIN32
    static_cast<void>(folder);  // the pipe namespace has no folders
    static int made = 0;
    path_ = "\\\\.\\pipe\\quorvane-driver-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++made);
    const HANDLE pipe = CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                         4096, 4096, 0, nullptr);
    EXPECT_NE(pipe, INVALID_HANDLE_VALUE);
    writer_ = std::thread([pipe, piece, total] {
      if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
        DWORD sent = 0;
        for (std::size_t at = 0; at < total; at += sent) {
          const auto next = piece(at, std::size_t{1} << 20);
          if (!WriteFile(pipe, next.first, static_cast<DWORD>(next.second), &sent, nullptr)) break;
        }
        FlushFileBuffers(pipe);  // until the reader has taken every byte
      }
      CloseHandle(pipe);
    });
#else
    path_ = folder + "/pipe";
    unlink(path_.c_str());
    EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
    writer_ = std::thread([path = path_, piece, total] {
      const int descriptor = open(path.c_str(), O_WRONLY);  // waits for the reader
      // In small pieces, so that the reader waits for the bytes more than once.
      for (std::size_t at = 0; at < total;) {
        const auto next = piece(at, total > 100000 ? std::size_t{1} << 20 : 1000);
        const ssize_t sent = write(descriptor, next.first, next.second);
        if (sent < 0) break;
        at += static_cast<std::size_t>(sent);
      }
      close(descriptor);
    });
#endif
  }
  ~PipeWriter() { writer_.join(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::thread writer_;
};

// A pipe carries any kind, told by its bytes as a file's are, and
// converts to the file's bytes; what it cannot carry fails as a file would.
TEST(ConversionDriver, APipeCarriesAProjectADocumentOrASong) {
  const TempFolder temp;
  const std::string folder = temp.path();
  testing::DocumentParts parts;
  parts.tracks = MakeTrack(MakePart(1920, 1920, MakeNote(0, 480, 60)));
  const struct Case {
    const char* what;
    std::string bytes;
    std::string reason;  // empty: converts; else whole, or its start where it ends in a blank
  } cases[] = {
      {"a project", testing::ProjectZip(kSingingProject), ""},
      {"a document", MakeDocument(parts), ""},
      {"a song", kSong, ""},
      {"a song without a twin", "[#SETTING]\n", "the file has no note section"},
      {"neither", "PK\3 is not a header", "not a well-formed XML document: "},
      {"a broken archive", std::string("PK\3\4", 4) + "junk",
       "the archive is truncated: it has no end record"},
      {"nothing", "", "cannot read the document: the pipe has no writer"},
  };
  const std::string output = folder + "/out.vsq";
  for (const Case& c : cases) {
    std::string reason;
    std::string expected;
    if (c.reason.empty()) {
      WriteFileBytes(folder + "/in", c.bytes);
      expected = Convert(folder + "/in", output, &reason);
      ASSERT_FALSE(expected.empty()) << c.what << ": " << reason;
      fs::remove(output);
    }
    std::string piped;
    {
      const PipeWriter pipe(folder, c.bytes);
      piped = Convert(pipe.path(), output, &reason);
    }
    if (c.reason.empty()) {
      EXPECT_TRUE(piped == expected) << c.what << ": " << reason;
    } else {
      const bool prefix = c.reason.back() == ' ';
      EXPECT_EQ(prefix ? reason.substr(0, c.reason.size()) : reason, c.reason) << c.what;
      EXPECT_FALSE(FileExists(output)) << c.what;
    }
    fs::remove(output);
  }
}

// An archive with bytes before it (a self-extracting layout) is no project
// this reads; it is said so, file or pipe, rather than given the XML reason.
TEST(ConversionDriver, APrefixedArchiveIsNamedAsOne) {
  const TempFolder temp;
  const std::string folder = temp.path();
  const std::string output = folder + "/out.vsq";
  const std::string archive = testing::ProjectZip(kSingingProject);
  const std::string prefixed = "MZ" + std::string(100, '\x90') + archive;
  const std::string not_a_project =
      "not a project readable here: the source holds a ZIP archive but does not start with a ZIP local "
      "header";
  const struct Case {
    const char* what;
    std::string bytes;
    std::string reason;  // whole, or its start where it ends in a blank
  } cases[] = {
      {"bytes before the archive", prefixed, not_a_project},
      {"a comment after its end record", prefixed.substr(0, prefixed.size() - 2) + "\5\0hello"s,
       not_a_project},
      {"a blank before it", " " + archive, not_a_project},
      {"an end record cut short", prefixed.substr(0, prefixed.size() - 1),
       "not a well-formed XML document: "},
      {"no end record", "MZ" + archive.substr(0, archive.size() - 22), "not a well-formed XML document: "},
  };
  for (const Case& c : cases) {
    const bool prefix = c.reason.back() == ' ';
    std::string reason;
    WriteFileBytes(folder + "/in.vpr", c.bytes);
    EXPECT_TRUE(Convert(folder + "/in.vpr", output, &reason).empty()) << c.what;
    EXPECT_EQ(prefix ? reason.substr(0, c.reason.size()) : reason, c.reason) << c.what;
    {
      const PipeWriter pipe(folder, c.bytes);
      EXPECT_TRUE(Convert(pipe.path(), output, &reason).empty()) << c.what;
    }
    EXPECT_EQ(prefix ? reason.substr(0, c.reason.size()) : reason, c.reason) << c.what << ", piped";
    EXPECT_FALSE(FileExists(output)) << c.what;
  }
}

// A pipe or a device is read up to the largest project the conversion reads,
// never until memory runs out: one byte more fails, naming the limit.
TEST(ConversionDriver, AStreamedSourceIsReadUpToItsLimit) {
  const TempFolder temp;
  const std::string folder = temp.path();
  const std::string output = folder + "/out.vsq";
  const std::string too_large =
      "cannot read the document: it carries more than 536870912 bytes (512 MiB), the most read from a pipe "
      "or a "
      "device";
  std::string reason;
  {
    const PipeWriter pipe(folder, std::string(4096, ' '), std::size_t{512} * 1024 * 1024 + 1);
    EXPECT_TRUE(Convert(pipe.path(), output, &reason).empty());
  }
  EXPECT_EQ(reason, too_large);
  EXPECT_FALSE(FileExists(output));
#ifndef _WIN32
  // A device that never ends.
  reason.clear();
  EXPECT_TRUE(Convert("/dev/zero", output, &reason).empty());
  EXPECT_EQ(reason, too_large);
  EXPECT_FALSE(FileExists(output));
#endif
}

}  // namespace
}  // namespace quorvane
