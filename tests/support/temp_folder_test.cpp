// The tests' temporary folders: each goes with its object, and a failing test program leaves none behind.
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quorvane::testing {
namespace {

namespace fs = std::filesystem;

TEST(TempFolder, GoesWithItsObjectAndEverythingInIt) {
  std::string path;
  {
    const TempFolder a;
    const TempFolder b;
    path = a.path();
    EXPECT_NE(a.path(), b.path());
    EXPECT_TRUE(fs::is_empty(a.path()));
    fs::create_directories(a.File("inner/deeper"));
    std::ofstream(a.File("inner/deeper/file.txt")) << "bytes";
  }
  EXPECT_FALSE(fs::exists(path));
}

// Sets an environment variable of this process, which a child inherits.
void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

// The probe's path as the shell of this platform names it (under Wine, Z: is the Unix root).
std::string ProbeCommand() {
  std::string path = QUORVANE_TEMP_FOLDER_PROBE;
#ifdef _WIN32
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) c = c == '/' ? '\\' : c;
  return "\"\"" + path + "\" > NUL 2>&1\"";  // cmd /c strips the outer quotes
#else
  return "'" + path + "' > /dev/null 2>&1";
#endif
}

TEST(TempFolder, AFailingTestProgramLeavesNothingBehind) {
  const TempFolder base;
  const TempFolder marks;
  const std::string mark = marks.File("probe-ran.txt");
  SetVariable("QUORVANE_TEST_TEMP_BASE", base.path());
  SetVariable("QUORVANE_TEMP_FOLDER_PROBE_MARK", mark);
  const int status = std::system(ProbeCommand().c_str());
  SetVariable("QUORVANE_TEST_TEMP_BASE", "");
  SetVariable("QUORVANE_TEMP_FOLDER_PROBE_MARK", "");
  EXPECT_NE(status, 0) << "the probe should have failed";
  std::string kept;
  std::getline(std::ifstream(mark), kept);
  ASSERT_FALSE(kept.empty()) << "the probe did not run";
  EXPECT_EQ(fs::u8path(kept).parent_path().parent_path(), fs::u8path(base.path())) << kept;
  EXPECT_FALSE(fs::exists(fs::u8path(kept)));
  EXPECT_TRUE(fs::is_empty(base.path())) << "the probe left " << fs::directory_iterator(base.path())->path();
}

}  // namespace
}  // namespace quorvane::testing
