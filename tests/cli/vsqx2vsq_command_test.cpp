// vsqx2vsq: options, exit status, messages, and that no run destroys, replaces
// or half-writes a file it should not touch.
#include "cli/vsqx2vsq_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "convert/current_directory.h"
#include "support/temp_folder.h"
#include "support/test_support.h"
#include "support/zip_builder.h"
#include "faults/fault_injection.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <chrono>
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

// A score of each name converts beside itself to the same bytes; the content decides, so an .xml
// that is no score fails as the document it is.
TEST_F(CliTest, ScoresConvertBesideTheirInput) {
  const std::string score =
      "<?xml version=\"1.0\"?><!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
      "\"http://www.musicxml.org/dtds/partwise.dtd\"><score-partwise><part id=\"P1\"><measure><attributes>"
      "<divisions>1</divisions></attributes><note><pitch><step>A</step><octave>4</octave></pitch><duration>4"
      "</duration><lyric><text>ら</text></lyric></note></measure></part></score-partwise>";
  const std::string container = "<container><rootfiles><rootfile full-path=\"s.xml\"/></rootfiles></container>";
  testing::ZipArchiveSpec archive;
  archive.entries = {{"mimetype", "application/vnd.recordare.musicxml", testing::ZipMethod::kStored},
                     {"META-INF/container.xml", container},
                     {"s.xml", score}};
  WriteFileBytes(folder_ + "/score.musicxml", score);
  WriteFileBytes(folder_ + "/Upper.XML", score);
  WriteFileBytes(folder_ + "/packed.mxl", testing::BuildZip(archive));
  WriteFileBytes(folder_ + "/other.xml", "<opus/>");
  const CliRun run = Vsqx2Vsq({folder_ + "/score.musicxml", folder_ + "/Upper.XML", folder_ + "/packed.mxl",
                               folder_ + "/other.xml"});
  EXPECT_EQ(run.status, kExitConversionFailed);
  EXPECT_EQ(run.out, "3 converted, 1 failed\n");
  EXPECT_TRUE(Contains(run.err, "other.xml: missing root element <vsq3> or <vsq4>")) << run.err;
  const std::string bytes = ReadFileBytes(folder_ + "/score.vsq");
  EXPECT_EQ(bytes.substr(0, 4), "MThd");
  EXPECT_EQ(ReadFileBytes(folder_ + "/Upper.vsq"), bytes);
  EXPECT_EQ(ReadFileBytes(folder_ + "/packed.vsq"), bytes);
}

// A song goes beside itself under the same name, as a document does; a song
// that fails says where, and leaves the output it would have replaced.
TEST_F(CliTest, ConvertsASongBesideItAndSaysWhereOneFails) {
  WriteFileBytes(folder_ + "/tune.ust", "[#0000]\r\nLength=480\r\nLyric=a\r\nNoteNum=60\r\n");
  WriteFileBytes(folder_ + "/bad.ust", "[#0000]\r\nLength=x\r\nLyric=a\r\n");
  WriteFileBytes(folder_ + "/bad.vsq", "keep me");
  const CliRun run = Vsqx2Vsq({folder_ + "/tune.ust", folder_ + "/bad.ust"});
  EXPECT_EQ(run.status, kExitConversionFailed);
  EXPECT_EQ(run.out, "1 converted, 1 failed\n");
  EXPECT_TRUE(Contains(run.err, "vsqx2vsq: " + folder_ +
                                    "/bad.ust: note [#0000] (line 2): Length \"x\" is not a whole number\n"))
      << run.err;
  EXPECT_EQ(ReadFileBytes(folder_ + "/tune.vsq").substr(0, 4), "MThd");
  EXPECT_EQ(ReadFileBytes(folder_ + "/bad.vsq"), "keep me");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"bad.ust", "bad.vsq", "broken.vsqx", "song.vsqx",
                                                       "tune.ust", "tune.vsq"}));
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
      {"--codepage", "437", good_},
      {"--codepage", "20127", good_},
      {"--codepage", "65001", good_},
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
  EXPECT_TRUE(Contains(
      help.out, "Usage: vsqx2vsq [options] INPUT.vsqx|INPUT.vpr|INPUT.ust|INPUT.musicxml|INPUT.xml|INPUT.mxl...\n"));
  EXPECT_TRUE(Contains(help.out, "(.vsqx)")) << help.out;
  EXPECT_TRUE(Contains(help.out, "(.vpr)")) << help.out;
  EXPECT_TRUE(Contains(help.out, "(.ust)")) << help.out;
  EXPECT_TRUE(Contains(help.out, "MusicXML scores (.musicxml, .xml, .mxl)")) << help.out;
  EXPECT_TRUE(Contains(help.out, "Not read yet: a\n.ust's pitch bends and vibrato.")) << help.out;
  EXPECT_TRUE(
      Contains(help.out, "--codepage N    code page of the text in the VSQ file: 932, 936, 949, 950, 1252"));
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

// No output may replace an input of the same run, one still to be read least of all.
TEST_F(CliTest, NeverReplacesAnotherInputOfTheRun) {
  WriteFileBytes(folder_ + "/song.vsq", MakeDocument({}));  // a document under another extension
  const std::string second = ReadFileBytes(folder_ + "/song.vsq");
  const CliRun run = Vsqx2Vsq({good_, folder_ + "/song.vsq"});
  EXPECT_EQ(run.status, kExitConversionFailed);
  EXPECT_EQ(run.out, "0 converted, 2 failed\n");
  EXPECT_TRUE(Contains(run.err, good_ + ": the output " + folder_ + "/song.vsq would replace " + folder_ +
                                    "/song.vsq, an input of this run"))
      << run.err;
  EXPECT_TRUE(Contains(run.err, "song.vsq: the output would replace the input")) << run.err;
  EXPECT_EQ(ReadFileBytes(folder_ + "/song.vsq"), second);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"broken.vsqx", "song.vsq", "song.vsqx"}));
}

// A read-only output is refused on every platform, as cp and editors refuse it, and stays as it was.
TEST_F(CliTest, RefusesToReplaceAReadOnlyOutput) {
  const std::string output = folder_ + "/song.vsq";
  WriteFileBytes(output, "old");
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesA(output.c_str(), FILE_ATTRIBUTE_READONLY));
#else
  chmod(output.c_str(), 0444);
#endif
  const CliRun run = Vsqx2Vsq({good_});
  EXPECT_EQ(run.status, kExitConversionFailed);
  EXPECT_TRUE(Contains(run.err, good_ + ": cannot replace " + folder_ + "/song.vsq: it is read-only")) << run.err;
  EXPECT_EQ(ReadFileBytes(output), "old");
#ifdef _WIN32
  SetFileAttributesA(output.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"broken.vsqx", "song.vsq", "song.vsqx"}));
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

// An output reached through a symbolic link: the file it leads to gets the
// bytes and the link stays a link, wherever the link points from.
TEST_F(CliTest, OutputThroughALinkWritesTheFileItLeadsTo) {
  const std::string expected = ExpectedBytes();
  fs::create_directories(folder_ + "/sub");
  WriteFileBytes(folder_ + "/sub/real.vsq", "old");
  chmod((folder_ + "/sub/real.vsq").c_str(), 0640);
  fs::create_symlink("sub/real.vsq", folder_ + "/relative.vsq");
  fs::create_symlink(folder_ + "/relative.vsq", folder_ + "/chain.vsq");
  for (const char* link : {"relative.vsq", "chain.vsq"}) {
    WriteFileBytes(folder_ + "/sub/real.vsq", "old");
    const CliRun run = Vsqx2Vsq({"-o", folder_ + "/" + link, good_});
    EXPECT_EQ(run.status, kExitSuccess) << link << ": " << run.err;
    EXPECT_TRUE(fs::is_symlink(folder_ + "/" + link)) << link;
    EXPECT_TRUE(ReadFileBytes(folder_ + "/sub/real.vsq") == expected) << link;
    struct stat info;
    ASSERT_EQ(stat((folder_ + "/sub/real.vsq").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << link;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ + "/sub"), fs::directory_iterator()), 1);

  // A link that leads nowhere is refused rather than replaced or followed into a new file.
  fs::create_symlink("missing.vsq", folder_ + "/dangling.vsq");
  const CliRun dangling = Vsqx2Vsq({"-o", folder_ + "/dangling.vsq", good_});
  EXPECT_EQ(dangling.status, kExitConversionFailed);
  EXPECT_TRUE(Contains(dangling.err, folder_ + "/dangling.vsq is a symbolic link that leads to no file"))
      << dangling.err;
  EXPECT_TRUE(fs::is_symlink(folder_ + "/dangling.vsq"));
  EXPECT_FALSE(fs::exists(folder_ + "/missing.vsq"));
}

#ifdef __linux__
// /dev/stdout names whatever standard output was redirected to: that file gets
// the bytes, and the link stays a link. The link is one of the test's own, made
// as /dev/stdout is, so that a fault replaces it rather than the system's.
TEST_F(CliTest, StandardOutputByNameWritesTheRedirectedFile) {
  const std::string expected = ExpectedBytes();
  const std::string capture = folder_ + "/cap.vsq";
  const std::string link = folder_ + "/stdout";
  fs::create_symlink("/proc/self/fd/1", link);
  const pid_t child = fork();
  if (child == 0) {
    const int file = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || dup2(file, STDOUT_FILENO) < 0) _exit(3);
    _exit(Vsqx2Vsq({"-o", link, good_}).status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitSuccess) << status;
  EXPECT_TRUE(ReadFileBytes(capture) == expected) << "cap.vsq holds " << ReadFileBytes(capture).size() << " bytes";
  EXPECT_TRUE(fs::is_symlink(link));
}

// Runs the command in a child whose standard output is file opened with flags,
// as a shell redirection leaves it; its messages come back through a pipe.
CliRun RunWithStandardOutput(const std::string& file, int flags, const std::vector<std::string>& arguments) {
  int message[2];
  if (pipe(message) != 0) return {-1, "", "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(message[0]);
    const int descriptor = open(file.c_str(), flags | O_CLOEXEC, 0644);
    if (descriptor < 0 || dup2(descriptor, STDOUT_FILENO) < 0) _exit(3);
    std::ostringstream err;
    const int status = RunVsqx2Vsq(arguments, std::cout, err);
    std::cout.flush();
    const std::string text = err.str();
    if (write(message[1], text.data(), text.size()) < 0) _exit(4);
    _exit(status);
  }
  close(message[1]);
  CliRun run{-1, "", ""};
  char piece[256];
  for (ssize_t count; (count = read(message[0], piece, sizeof piece)) > 0;) run.err.append(piece, count);
  close(message[0]);
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// Standard output redirected into the input ("-o - song.vsqx >> song.vsqx",
// "1<>song.vsqx", through a hard link) is refused as every other spelling of
// the input is, before a byte is written; redirected into another file it gets the bytes.
TEST_F(CliTest, StandardOutputOntoTheInputIsRefused) {
  const std::string expected = ExpectedBytes();
  const std::string original = ReadFileBytes(good_);
  fs::create_hard_link(good_, folder_ + "/hard.vsqx");
  const std::string link = folder_ + "/stdout";
  fs::create_symlink("/proc/self/fd/1", link);
  const struct {
    const char* name;
    std::string file;
    int flags;
    std::string output;
  } cases[] = {
      {">> the input", good_, O_WRONLY | O_APPEND, "-"},
      {"1<> the input", good_, O_RDWR, "-"},
      {">> a hard link of the input", folder_ + "/hard.vsqx", O_WRONLY | O_APPEND, "-"},
      {">> the input, output named as a link to it", good_, O_WRONLY | O_APPEND, link},
  };
  for (const auto& c : cases) {
    const CliRun run = RunWithStandardOutput(c.file, c.flags, {"-o", c.output, good_});
    EXPECT_EQ(run.status, kExitConversionFailed) << c.name;
    EXPECT_EQ(run.err, "vsqx2vsq: " + good_ + ": the output would replace the input\n") << c.name;
    EXPECT_TRUE(ReadFileBytes(good_) == original) << c.name << ": the input changed";
  }
  const std::string capture = folder_ + "/cap.vsq";
  WriteFileBytes(capture, "");
  const CliRun other = RunWithStandardOutput(capture, O_WRONLY | O_APPEND, {"-o", "-", good_});
  EXPECT_EQ(other.status, kExitSuccess) << other.err;
  EXPECT_TRUE(ReadFileBytes(capture) == expected)
      << "cap.vsq holds " << ReadFileBytes(capture).size() << " bytes";
}

// A /proc/self/fd link to a file no path reaches any more is written where it is, from its start.
TEST_F(CliTest, LinkToADeletedFileIsWrittenInPlace) {
  const std::string expected = ExpectedBytes();
  const std::string file = folder_ + "/gone.vsq";
  const int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(write(descriptor, std::string(expected.size() + 100, 'x').data(), expected.size() + 100),
            static_cast<ssize_t>(expected.size() + 100));
  unlink(file.c_str());
  const std::string link = folder_ + "/fd.vsq";
  fs::create_symlink("/proc/self/fd/" + std::to_string(descriptor), link);
  const CliRun run = Vsqx2Vsq({"-o", link, good_});
  EXPECT_EQ(run.status, kExitSuccess) << run.err;
  std::string written(expected.size() + 200, '\0');
  written.resize(static_cast<std::size_t>(pread(descriptor, &written[0], written.size(), 0)));
  close(descriptor);
  EXPECT_TRUE(written == expected) << "the file holds " << written.size() << " bytes";
  EXPECT_TRUE(fs::is_symlink(link));
}
#endif

// What cannot be read as a document says why in the system's words; a pipe is
// read as the bytes it carries, and one without a writer is refused at once.
TEST_F(CliTest, InputsThatAreNotFilesSayWhy) {
  fs::create_directories(folder_ + "/folder.vsqx");
  const std::string fifo = folder_ + "/pipe.vsqx";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string input;
    std::string message;
  } cases[] = {
      {folder_ + "/absent.vsqx", "cannot read the document: No such file or directory"},
      {folder_ + "/folder.vsqx", "cannot read the document: Is a directory"},
      {fifo, "cannot read the document: the pipe has no writer"},
  };
  for (const auto& c : cases) {
    const CliRun run = Vsqx2Vsq({"-o", folder_ + "/out.vsq", c.input});
    EXPECT_EQ(run.status, kExitConversionFailed) << c.input;
    EXPECT_EQ(run.err, "vsqx2vsq: " + c.input + ": " + c.message + "\n");
  }
  EXPECT_FALSE(FileExists(folder_ + "/out.vsq"));

  const std::string document = ReadFileBytes(good_);
  std::thread writer([&] {
    const int descriptor = open(fifo.c_str(), O_WRONLY);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reader waits for the bytes
    for (std::size_t at = 0; at < document.size(); at += 7) {
      if (write(descriptor, document.data() + at, std::min<std::size_t>(7, document.size() - at)) < 0) break;
    }
    close(descriptor);
  });
  const CliRun piped = Vsqx2Vsq({"-o", folder_ + "/out.vsq", fifo});
  writer.join();
  EXPECT_EQ(piped.status, kExitSuccess) << piped.err;
  EXPECT_TRUE(ReadFileBytes(folder_ + "/out.vsq") == ExpectedBytes());
}

// A folder this user cannot search fails with the system's reason, not a made-up one.
TEST_F(CliTest, UnsearchableFolderGivesThePermissionError) {
  const std::string locked = folder_ + "/locked";
  fs::create_directories(locked);
  chmod(locked.c_str(), 0666);
  chmod(folder_.c_str(), 0755);
  chmod(good_.c_str(), 0644);
  int message[2];
  ASSERT_EQ(pipe(message), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Root searches any folder: the run is made as nobody.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const CliRun run = Vsqx2Vsq({"-o", locked + "/out.vsq", good_});
    if (write(message[1], run.err.data(), run.err.size()) < 0) _exit(4);
    _exit(run.status);
  }
  close(message[1]);
  std::string err;
  char piece[256];
  for (ssize_t count; (count = read(message[0], piece, sizeof piece)) > 0;) err.append(piece, count);
  close(message[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(locked.c_str(), 0755);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitConversionFailed) << status;
  EXPECT_EQ(err, "vsqx2vsq: " + good_ + ": cannot make a temporary file in " + locked + ": Permission denied\n");
  EXPECT_TRUE(fs::is_empty(locked));
}

// The temporary file is never more open than the output it replaces: seen
// while the conversion writes it, through the fault hook that every file call asks.
TEST_F(CliTest, TemporaryFileHasTheOutputsPermissions) {
  static std::string watched;
  static unsigned seen;
  watched = folder_;
  const auto look = [](FaultStep) {
    for (const auto& entry : fs::directory_iterator(watched)) {
      if (entry.path().extension() != ".part") continue;
      struct stat info;
      if (stat(entry.path().c_str(), &info) == 0) seen = info.st_mode & 0777;
    }
    return false;
  };
  const std::string output = folder_ + "/song.vsq";
  const mode_t mask = umask(022);
  for (const unsigned mode : {0600u, 0640u, 0604u}) {
    WriteFileBytes(output, "old");
    chmod(output.c_str(), mode);
    seen = 0;
    SetFaultHook(look);
    const CliRun run = Vsqx2Vsq({good_});
    SetFaultHook(nullptr);
    EXPECT_EQ(run.status, kExitSuccess) << run.err;
    EXPECT_EQ(seen, mode) << std::oct << mode;
  }
  fs::remove(output);
  seen = 0;
  SetFaultHook(look);
  EXPECT_EQ(Vsqx2Vsq({good_}).status, kExitSuccess);
  SetFaultHook(nullptr);
  EXPECT_EQ(seen, 0644u) << "a new output takes the umask's mode";
  umask(mask);
}

// A relative TMPDIR still names the same folder once the conversion has entered the document's folder.
TEST_F(CliTest, RelativeTemporaryFolder) {
  fs::create_directories(folder_ + "/sub");
  fs::create_directories(folder_ + "/private");
  fs::copy_file(good_, folder_ + "/sub/song.vsqx");
  fs::current_path(folder_);
  const char* saved = std::getenv("TMPDIR");
  const std::string saved_tmpdir = saved != nullptr ? saved : "";
  setenv("TMPDIR", "private", 1);
  const CliRun run = Vsqx2Vsq({"-o", "-", "sub/song.vsqx"});
  if (saved != nullptr)
    setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_EQ(run.status, kExitSuccess) << run.err;
  EXPECT_TRUE(run.out == ExpectedBytes());
  EXPECT_TRUE(fs::is_empty(folder_ + "/private"));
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
      {"a/b/song.vsqx", "a/b/song.vsq"},  {"song.VSQX", "song.vsq"}, {"a/song.vpr", "a/song.vsq"},
      {"a/song.ust", "a/song.vsq"},       {"song.UST", "song.vsq"},  {"dir.v/song", "dir.v/song.vsq"},
      {".hidden", ".hidden.vsq"},
      {"a/score.musicxml", "a/score.vsq"}, {"score.XML", "score.vsq"}, {"score.mxl", "score.vsq"},
#ifdef _WIN32
      {"dir.v\\song", "dir.v\\song.vsq"},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultOutputPath(c.input), c.output) << c.input;
}

}  // namespace
}  // namespace quorvane
