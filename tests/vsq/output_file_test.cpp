// The output file: its first failure sticks and is reported at close, with the system's reason; paths are
// UTF-8 on Windows.
#include "vsq/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"
#include "support/test_support.h"
#include "faults/fault_injection.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::FileExists;
using testing::ReadFileBytes;
using testing::TempFolder;

int calls_until_failure = 0;
bool FailNthCall(FaultStep step) { return step == FaultStep::kFileCall && --calls_until_failure == 0; }

TEST(OutputFile, TheFirstFailureSticksAndIsReportedAtClose) {
  const TempFolder folder;
  const std::string path = folder.File("out.vsq");
  OutputFile* file = CreateOutputFile(path.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(OutputWrite(file, "MThd", 4));
  calls_until_failure = 1;
  SetFaultHook(FailNthCall);
  EXPECT_FALSE(OutputWrite(file, "lost", 4));
  SetFaultHook(nullptr);
  // Later calls that would succeed are refused: the file never gets a hole.
  EXPECT_FALSE(OutputWrite(file, "MTrk", 4));
  std::uint32_t position = 0;
  EXPECT_FALSE(OutputTell(file, &position));
  EXPECT_FALSE(OutputFail(file, "a later reason"));
  std::string reason;
  EXPECT_FALSE(CloseOutputFile(file, &reason));
  EXPECT_EQ(reason, "cannot write the output file");
  EXPECT_EQ(ReadFileBytes(path), "MThd");
}

TEST(OutputFile, AFullDiskIsNamedAtClose) {
  // The C library buffers, so the refusal of /dev/full shows when the file is flushed.
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  OutputFile* file = CreateOutputFile("/dev/full");
  ASSERT_NE(file, nullptr);
  OutputWrite(file, "MThd", 4);
  std::string reason;
  EXPECT_FALSE(CloseOutputFile(file, &reason));
  EXPECT_EQ(reason, "cannot write the output file: No space left on device");
}

TEST(OutputFile, CreationFailsWithAReason) {
  // A directory cannot be opened for writing: creation fails rather than pretending.
  const TempFolder folder;
  std::string reason;
  EXPECT_EQ(CreateOutputFile(folder.path().c_str(), &reason), nullptr);
  EXPECT_EQ(reason.rfind("cannot create the output file: ", 0), 0u) << reason;
}

TEST(OutputFile, PathsAreUtf8) {
  const TempFolder temp;
  const std::string folder = temp.path();
  const std::string path = folder + "/\xE6\xAD\x8C \xC3\xA9t\xC3\xA9.vsq";  // "歌 été.vsq"
  OutputFile* file = CreateOutputFile(path.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(OutputWrite(file, "MThd", 4));
  EXPECT_TRUE(CloseOutputFile(file));
  const fs::path named = fs::u8path(path);
  EXPECT_TRUE(fs::exists(named));
  EXPECT_EQ(fs::file_size(named), 4u);
  EXPECT_TRUE(DeleteOutputFile(path.c_str()));
  EXPECT_FALSE(fs::exists(named));
  EXPECT_FALSE(DeleteOutputFile(path.c_str()));

  // Bytes that are not UTF-8: a name like any other natively, refused on Windows.
  const std::string invalid = folder + "/\xFF\xFE.vsq";
  std::string reason;
  OutputFile* odd = CreateOutputFile(invalid.c_str(), &reason);
#ifdef _WIN32
  EXPECT_EQ(odd, nullptr);
  EXPECT_EQ(reason, "cannot create the output file: the path is not valid UTF-8");
  EXPECT_FALSE(DeleteOutputFile(invalid.c_str()));
#else
  ASSERT_NE(odd, nullptr) << reason;
  EXPECT_TRUE(CloseOutputFile(odd));
  EXPECT_TRUE(DeleteOutputFile(invalid.c_str()));
#endif
}

}  // namespace
}  // namespace quorvane
