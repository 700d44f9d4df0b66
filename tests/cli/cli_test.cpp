// vsqx2vsq: options, exit status, messages, and that a failure never leaves or destroys a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "cli/cli_options.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::FileExists;
using testing::MakeDocument;
using testing::MakeTempFolder;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Runs the command in-process with string streams for its output and messages, then checks the
// exit status, the text and the files left in a temporary folder. Fixture tests start with one
// document that converts and one that is cut short, so a single run can mix success with failure.
// The folder listing then shows whether a run left anything unexpected behind. The path test at
// the end calls its function directly and needs no folder.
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

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    good_ = folder_ + "/song.vsqx";
    bad_ = folder_ + "/broken.vsqx";
    WriteFileBytes(good_, MakeDocument({}));
    // The root element is never closed, so this input fails as malformed XML.
    WriteFileBytes(bad_, "<vsq3>");
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so the names are sorted to compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder_, good_, bad_;
};

TEST_F(CliTest, ConvertsBesideTheInput) {
  const CliRun run = Vsqx2Vsq({good_});
  EXPECT_EQ(run.status, kExitSuccess) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFileBytes(folder_ + "/song.vsq").substr(0, 4), "MThd");
}

TEST_F(CliTest, SeveralInputsReportEachFailureAndATotal) {
  // This is the path broken.vsqx would convert to, so a run that opened its output too early would
  // lose these bytes.
  WriteFileBytes(folder_ + "/broken.vsq", "keep me");
  const CliRun run = Vsqx2Vsq({good_, bad_, folder_ + "/absent.vsqx"});
  EXPECT_EQ(run.status, kExitConversionFailed);
  EXPECT_EQ(run.out, "1 converted, 2 failed\n");
  EXPECT_NE(run.err.find("vsqx2vsq: " + bad_ + ": not a well-formed XML document"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("absent.vsqx: cannot read the document"), std::string::npos) << run.err;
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
  const fs::path before = fs::current_path();
  fs::create_directories(folder_ + "/sub");
  WriteFileBytes(folder_ + "/sub/rel.vsqx", MakeDocument({}));
  fs::current_path(folder_);
  const CliRun run = Vsqx2Vsq({"sub/rel.vsqx", "-o", "rel-out.vsq"});
  // The current directory belongs to the whole process, so it is put back before TearDown deletes
  // the folder and other tests run.
  fs::current_path(before);
  EXPECT_EQ(run.status, kExitSuccess) << run.err;
  EXPECT_TRUE(FileExists(folder_ + "/rel-out.vsq"));
}

TEST_F(CliTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", good_},
      {"-o"},
      {"-o", "x.vsq", good_, bad_},
      {"--codepage", "abc", good_},
      {"--codepage", "99999", good_},
  };
  for (const auto& arguments : cases) {
    const CliRun run = Vsqx2Vsq(arguments);
    // The first case has no arguments, so arguments[0] is read only when the list is not empty.
    EXPECT_EQ(run.status, kExitUsage) << (arguments.empty() ? "" : arguments[0]);
    EXPECT_NE(run.err.find("Try 'vsqx2vsq --help'"), std::string::npos);
  }
  // Four cases name good_, yet no song.vsq appears: a usage error stops the run before it converts
  // anything.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"broken.vsqx", "song.vsqx"}));
}

TEST_F(CliTest, HelpVersionAndSelfOverwrite) {
  const CliRun help = Vsqx2Vsq({"--help"});
  EXPECT_EQ(help.status, kExitSuccess);
  EXPECT_NE(help.out.find("Usage: vsqx2vsq [options] INPUT.vsqx..."), std::string::npos);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // text begins with this prefix.
  EXPECT_EQ(Vsqx2Vsq({"--version"}).out.rfind("vsqx2vsq ", 0), 0u);
  const CliRun self = Vsqx2Vsq({"-o", good_, good_});
  EXPECT_EQ(self.status, kExitConversionFailed);
  EXPECT_NE(self.err.find("the output would replace the input"), std::string::npos);
}

// Only a dot inside the last path component, and not at its start, begins an extension: dir.v/song
// and .hidden therefore gain .vsq, while song.VSQX has its ending replaced.
TEST(DefaultOutputPath, ReplacesOnlyTheFileExtension) {
  EXPECT_EQ(DefaultOutputPath("a/b/song.vsqx"), "a/b/song.vsq");
  EXPECT_EQ(DefaultOutputPath("song.VSQX"), "song.vsq");
  EXPECT_EQ(DefaultOutputPath("dir.v/song"), "dir.v/song.vsq");
  EXPECT_EQ(DefaultOutputPath(".hidden"), ".hidden.vsq");
}

}  // namespace
}  // namespace quorvane
