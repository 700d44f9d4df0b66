// vsqx2vsq: options, exit status, messages, and that no run destroys, replaces
// or half-writes a file it should not touch.
#include "cli/vsqx2vsq_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "convert/current_directory.h"
#include "support/temp_folder.h"
#include "support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>  // setenv
#include <thread>
#endif
#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::FileExists;
using testing::MakeDocument;
using testing::TempFolder;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun Vsqx2Vsq(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunVsqx2Vsq(arguments, out, err);
  return {status, out.str(), err.str()};
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.path();
    good_ = folder_ + "/song.vsqx";
    bad_ = folder_ + "/broken.vsqx";
    WriteFileBytes(good_, MakeDocument({}));
    WriteFileBytes(bad_, "<vsq3>");
  }
  void TearDown() override { fs::current_path(start_); }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The bytes of the good document converted the ordinary way.
  std::string ExpectedBytes() {
    const std::string reference = folder_ + "/reference/song.vsq";
    fs::create_directories(folder_ + "/reference");
    EXPECT_EQ(Vsqx2Vsq({"-o", reference, good_}).status, kExitSuccess);
    const std::string bytes = ReadFileBytes(reference);
    fs::remove_all(folder_ + "/reference");
    return bytes;
  }

  const fs::path start_ = fs::current_path();
  const TempFolder temp_;
  std::string folder_, good_, bad_;
};

TEST_F(CliTest, ConvertsBesideTheInput) {
  const CliRun run = Vsqx2Vsq({good_});
  EXPECT_EQ(run.status, kExitSuccess) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFileBytes(folder_ + "/song.vsq").substr(0, 4), "MThd");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"broken.vsqx", "song.vsq", "song.vsqx"}));
}

TEST_F(CliTest, SeveralInputsReportEachFailureAndATotal) {
  WriteFileBytes(folder_ + "/broken.vsq", "keep me");
  const CliRun run = Vsqx2Vsq({good_, bad_, folder_ + "/absent.vsqx"});
  EXPECT_EQ(run.status, kExitConversionFailed);
  EXPECT_EQ(run.out, "1 converted, 2 failed\n");
  EXPECT_TRUE(Contains(run.err, "vsqx2vsq: " + bad_ + ": not a well-formed XML document")) << run.err;
  EXPECT_TRUE(Contains(run.err, "absent.vsqx: cannot read the document")) << run.err;
  // The failed input's earlier output survives and no temporary file is left.
  EXPECT_EQ(ReadFileBytes(folder_ + "/broken.vsq"), "keep me");
  EXPECT_EQ(FolderEntries(),
            (std::vector<std::string>{"broken.vsq", "broken.vsqx", "song.vsq", "song.vsqx"}));
}

TEST_F(CliTest, OutputOptionAndSettings) {
  const std::string output = folder_ + "/other name.vsq";
  EXPECT_EQ(Vsqx2Vsq({"--import-ope", "--import-vel", "--codepage", "932", "-o", output, good_}).status,
            kExitSuccess);
  EXPECT_TRUE(FileExists(output));
  EXPECT_FALSE(FileExists(folder_ + "/song.vsq"));
}

TEST_F(CliTest, RelativePathsSurviveTheDirectorySwitch) {
  fs::create_directories(folder_ + "/sub");
  WriteFileBytes(folder_ + "/sub/rel.vsqx", MakeDocument({}));
  fs::current_path(folder_);
  const CliRun run = Vsqx2Vsq({"sub/rel.vsqx", "-o", "rel-out.vsq"});
  EXPECT_EQ(run.status, kExitSuccess) << run.err;
  EXPECT_TRUE(FileExists(folder_ + "/rel-out.vsq"));
}

TEST_F(CliTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", good_},
      {"-o"},
      {"-o", "", good_},
      {good_, ""},
      {"-o", "a.vsq", "-o", "b.vsq", good_},
      {"-o", "x.vsq", good_, bad_},
      {"-o", "-", good_, bad_},
      {"--codepage", "abc", good_},
      {"--codepage", "99999", good_},
  };
  for (const auto& arguments : cases) {
    const CliRun run = Vsqx2Vsq(arguments);
    std::string shown;
    for (const std::string& argument : arguments) shown += "'" + argument + "' ";
    EXPECT_EQ(run.status, kExitUsage) << shown;
    EXPECT_TRUE(Contains(run.err, "Try 'vsqx2vsq --help'")) << shown;
    EXPECT_EQ(run.out, "") << shown;
  }
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"broken.vsqx", "song.vsqx"}));
}

TEST_F(CliTest, HelpAndVersion) {
  const CliRun help = Vsqx2Vsq({"--help"});
  EXPECT_EQ(help.status, kExitSuccess);
  EXPECT_TRUE(Contains(help.out, "Usage: vsqx2vsq [options] INPUT.vsqx..."));
  EXPECT_EQ(Vsqx2Vsq({"--version"}).out.rfind("vsqx2vsq ", 0), 0u);
}

// Every other way of naming the input as the output is refused, and the input keeps its bytes.
TEST_F(CliTest, NeverReplacesTheInput) {
  const std::string original = ReadFileBytes(good_);
  const std::string name = fs::path(folder_).filename().string();
  fs::create_hard_link(good_, folder_ + "/hard.vsqx");
  std::vector<std::string> outputs = {good_, "./song.vsqx", "../" + name + "/song.vsqx",
                                      folder_ + "/hard.vsqx"};
#ifdef _WIN32
  outputs.push_back(folder_ + "/SONG.VSQX");  // the file system ignores letter case
  outputs.push_back(folder_ + "\\Song.vsqx");
#else
  fs::create_directory_symlink(folder_, folder_ + "/link");
  outputs.push_back(folder_ + "/link/song.vsqx");
#endif
  fs::current_path(folder_);
  for (const std::string& output : outputs) {
    const CliRun run = Vsqx2Vsq({"-o", output, "song.vsqx"});
    EXPECT_EQ(run.status, kExitConversionFailed) << output;
    EXPECT_TRUE(Contains(run.err, "song.vsqx: the output would replace the input"))
        << output << ": " << run.err;
    EXPECT_EQ(ReadFileBytes(good_), original) << output;
  }
  // An input ending in .vsq would be its own default output.
  fs::copy_file(good_, folder_ + "/plain.vsq");
  EXPECT_EQ(Vsqx2Vsq({"plain.vsq"}).status, kExitConversionFailed);
  EXPECT_EQ(ReadFileBytes(folder_ + "/plain.vsq"), original);
}

TEST_F(CliTest, TwoInputsForOneOutputFailTheSecond) {
  WriteFileBytes(folder_ + "/song.xml", MakeDocument({}));
  const std::string first_output_bytes = ExpectedBytes();
  const CliRun run = Vsqx2Vsq({good_, folder_ + "/song.xml"});
  EXPECT_EQ(run.status, kExitConversionFailed);
  EXPECT_EQ(run.out, "1 converted, 1 failed\n");
  EXPECT_TRUE(Contains(run.err, "song.xml: " + folder_ + "/song.vsq was already written from " + good_))
      << run.err;
  EXPECT_EQ(ReadFileBytes(folder_ + "/song.vsq"), first_output_bytes);
}

TEST_F(CliTest, OutputToAFolderOrAMissingFolderFails) {
  fs::create_directories(folder_ + "/out.vsq");
  const struct {
    std::string output;
    std::string message;
  } cases[] = {
      {folder_ + "/out.vsq", folder_ + "/out.vsq is a folder"},
      {folder_ + "/missing/out.vsq", "the folder " + folder_ + "/missing does not exist"},
  };
  for (const auto& c : cases) {
    const CliRun run = Vsqx2Vsq({"-o", c.output, good_});
    EXPECT_EQ(run.status, kExitConversionFailed) << c.output;
#ifndef _WIN32  // Windows spells the folder with its own separators
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
#endif
  }
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"broken.vsqx", "out.vsq", "song.vsqx"}));
}

TEST_F(CliTest, StandardOutputGetsTheFinishedBytesOrNothing) {
  const std::string expected = ExpectedBytes();
#ifndef _WIN32
  // The conversion is finished in a private folder, which goes afterwards.
  const std::string private_base = folder_ + "/tmp";
  fs::create_directories(private_base);
  const char* saved = std::getenv("TMPDIR");
  const std::string saved_tmpdir = saved != nullptr ? saved : "";
  setenv("TMPDIR", private_base.c_str(), 1);
#endif
  const CliRun good = Vsqx2Vsq({"-o", "-", good_});
  const CliRun bad = Vsqx2Vsq({"-o", "-", bad_});
#ifndef _WIN32
  if (saved != nullptr)
    setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_TRUE(fs::is_empty(private_base));
  fs::remove(private_base);
#endif
  EXPECT_EQ(good.status, kExitSuccess) << good.err;
  EXPECT_TRUE(good.out == expected) << "standard output differs from the file conversion";
  EXPECT_EQ(bad.status, kExitConversionFailed);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"broken.vsqx", "song.vsqx"}));
}

// A replaced output keeps what the system keeps for it: permissions natively, attributes on Windows.
TEST_F(CliTest, KeepsTheOutputsPermissions) {
  const std::string output = folder_ + "/song.vsq";
  WriteFileBytes(output, "old");
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesA(output.c_str(), FILE_ATTRIBUTE_HIDDEN));
#else
  chmod(output.c_str(), 0640);
#endif
  EXPECT_EQ(Vsqx2Vsq({good_}).status, kExitSuccess);
  EXPECT_TRUE(ReadFileBytes(output) == ExpectedBytes()) << "the output was not replaced";
#ifdef _WIN32
  EXPECT_NE(GetFileAttributesA(output.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
#else
  struct stat info;
  ASSERT_EQ(stat(output.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
}

#ifdef _WIN32
TEST_F(CliTest, DevicesAreWrittenNotReplaced) {
  EXPECT_EQ(Vsqx2Vsq({"-o", "NUL", good_}).status, kExitSuccess);
  EXPECT_EQ(Vsqx2Vsq({"-o", "NUL", bad_}).status, kExitConversionFailed);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"broken.vsqx", "song.vsqx"}));
}

// Arguments arrive as UTF-8 and every path is taken as a path: no best-fit
// neighbour and no URL decoding may pick another file.
TEST_F(CliTest, NamesReachTheFilesTheySpell) {
  const struct {
    std::string name;   // the file asked for, UTF-8
    std::string decoy;  // the file a wrong reading of the name would reach
  } cases[] = {{"caf\xC3\xA9", "cafe"}, {"a%20b", "a b"}};
  for (const auto& c : cases) {
    const std::string asked = folder_ + "/" + c.name + ".vsqx";
    fs::copy_file(good_, fs::u8path(asked));
    WriteFileBytes(folder_ + "/" + c.decoy + ".vsqx", "<vsq3>");  // fails if read
    const CliRun run = Vsqx2Vsq({asked});
    EXPECT_EQ(run.status, kExitSuccess) << c.name << ": " << run.err;
    EXPECT_TRUE(fs::exists(fs::u8path(folder_ + "/" + c.name + ".vsq"))) << c.name;
    EXPECT_FALSE(FileExists(folder_ + "/" + c.decoy + ".vsq")) << c.name;
  }
}
#else
// Devices and pipes are written through, never replaced by a regular file,
// and a failed conversion writes nothing to them.
TEST_F(CliTest, DevicesAndPipesAreWrittenNotReplaced) {
  fs::create_symlink("/dev/null", folder_ + "/null.vsq");
  fs::create_symlink("/dev/full", folder_ + "/full.vsq");
  EXPECT_EQ(Vsqx2Vsq({"-o", folder_ + "/null.vsq", good_}).status, kExitSuccess);
  const CliRun full = Vsqx2Vsq({"-o", folder_ + "/full.vsq", good_});
  EXPECT_EQ(full.status, kExitConversionFailed);
  EXPECT_TRUE(Contains(full.err, "cannot write " + folder_ + "/full.vsq: No space left on device"))
      << full.err;
  EXPECT_TRUE(fs::is_symlink(folder_ + "/null.vsq"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  const std::string fifo = folder_ + "/pipe.vsq";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string expected = ExpectedBytes();
  std::string received;
  std::thread reader([&] { received = ReadFileBytes(fifo); });
  EXPECT_EQ(Vsqx2Vsq({"-o", fifo, good_}).status, kExitSuccess);
  reader.join();
  EXPECT_TRUE(received == expected) << "the pipe got " << received.size() << " bytes";

  // A reader that never blocks sees end of file only if no writer ever opened the pipe.
  const int descriptor = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(descriptor, 0);
  EXPECT_EQ(Vsqx2Vsq({"-o", fifo, bad_}).status, kExitConversionFailed);
  char byte;
  EXPECT_EQ(read(descriptor, &byte, 1), 0);
  close(descriptor);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// The temporary name is short whatever the output's name; where even that
// cannot fit, the run fails saying so.
TEST_F(CliTest, LongNamesAndTheTemporaryFile) {
  const std::string longest_name = std::string(251, 'n') + ".vsq";  // NAME_MAX bytes
  EXPECT_EQ(Vsqx2Vsq({"-o", folder_ + "/" + longest_name, good_}).status, kExitSuccess);
  EXPECT_TRUE(FileExists(folder_ + "/" + longest_name));

  std::string deep = folder_;
  while (deep.size() < 4075) deep += "/" + std::string(std::min<std::size_t>(200, 4075 - deep.size()), 'd');
  fs::create_directories(deep);
  const CliRun run = Vsqx2Vsq({"-o", deep + "/a.vsq", good_});  // fits; the temporary file would not
  EXPECT_EQ(run.status, kExitConversionFailed);
  EXPECT_TRUE(Contains(run.err, "a temporary file beside " + deep + "/a.vsq would need too long a path"))
      << run.err.substr(0, 60) << "..." << run.err.substr(run.err.size() - 150);
  EXPECT_TRUE(fs::is_empty(deep));
}

// A working folder longer than the system takes in a path: relative names
// fail with that reason instead of reaching other files, and the count is right.
TEST_F(CliTest, WorkingFolderLongerThanAPath) {
  fs::current_path(folder_);
  const std::string step(200, 'w');
  int depth = 0;
  for (; SaveCurrentDirectory().size() < 4300; ++depth) {
    fs::create_directory(step);
    fs::current_path(step);
  }
  const std::string deep = SaveCurrentDirectory();
  ASSERT_GT(deep.size(), 4300u);
  fs::create_directory("sub");
  WriteFileBytes("sub/song.vsqx", MakeDocument({}));
  const CliRun run = Vsqx2Vsq({"-o", "out.vsq", "sub/song.vsqx"});
  const CliRun both = Vsqx2Vsq({"sub/song.vsqx", good_});
  EXPECT_EQ(run.status, kExitConversionFailed);
  EXPECT_TRUE(Contains(run.err, "bytes long, and the system takes at most 4095")) << run.err.substr(0, 100);
  EXPECT_EQ(both.out, "1 converted, 1 failed\n");
  EXPECT_EQ(SaveCurrentDirectory(), deep);
  EXPECT_FALSE(FileExists("out.vsq"));
  EXPECT_EQ(std::distance(fs::directory_iterator("sub"), fs::directory_iterator()), 1);
  for (; depth > 0; --depth) {
    fs::current_path("..");
    fs::remove_all(step);
  }
}
#endif

#ifdef __linux__
// The temporary file is created only once the document has loaded: a document
// that fails to load creates nothing at all, not even for a moment.
TEST_F(CliTest, NothingIsCreatedBeforeTheDocumentLoads) {
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, folder_.c_str(), IN_CREATE), 0);
  EXPECT_EQ(Vsqx2Vsq({bad_}).status, kExitConversionFailed);
  EXPECT_EQ(Vsqx2Vsq({"-o", folder_ + "/out.vsq", bad_}).status, kExitConversionFailed);
  alignas(inotify_event) char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "a file was created in the folder";
  close(watch);
}
#endif

TEST(DefaultOutputPath, ReplacesOnlyTheFileExtension) {
  const struct {
    const char* input;
    const char* output;
  } cases[] = {
      {"a/b/song.vsqx", "a/b/song.vsq"},  {"song.VSQX", "song.vsq"},
      {"dir.v/song", "dir.v/song.vsq"},   {".hidden", ".hidden.vsq"},
#ifdef _WIN32
      {"dir.v\\song", "dir.v\\song.vsq"},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultOutputPath(c.input), c.output) << c.input;
}

}  // namespace
}  // namespace quorvane
