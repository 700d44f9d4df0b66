// The driver: every failure is false with a reason, leaves no file, and restores the directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/conversion.h"
#include "convert/current_directory.h"
#include "support/temp_folder.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;
using testing::FileExists;
using testing::MakeDocument;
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
  EXPECT_FALSE(ConvertVsqxFile(broken.c_str(), output.c_str(), settings, &reason));
  EXPECT_THAT(reason, HasSubstr("not a well-formed XML document")) << reason;
  EXPECT_FALSE(ConvertVsqxFile((folder + "/absent.vsqx").c_str(), output.c_str(), settings, &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(FileExists(output));
}

TEST(ConversionDriver, UncreatableOutputFails) {
  const TempFolder temp;
  const std::string folder = temp.path();
  const std::string input = folder + "/in.vsqx";
  WriteFileBytes(input, MakeDocument({}));
  std::string reason;
  EXPECT_FALSE(ConvertVsqxFile(input.c_str(), (folder + "/no/such/folder/out.vsq").c_str(), {}, &reason));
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
    EXPECT_FALSE(ConvertVsqxFile(input.c_str(), output.c_str(), settings, &reason)) << code_page;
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
  EXPECT_TRUE(ConvertVsqxFile(good.c_str(), output.c_str(), {}));
  EXPECT_EQ(SaveCurrentDirectory(), before);
  EXPECT_FALSE(ConvertVsqxFile(bad.c_str(), (folder + "/bad.vsq").c_str(), {}));
  EXPECT_EQ(SaveCurrentDirectory(), before);
  EXPECT_FALSE(FileExists(folder + "/bad.vsq"));
}

}  // namespace
}  // namespace quorvane
