// The document's folder becomes current for a conversion and the saved directory comes back.
#include "convert/current_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

TEST(CurrentDirectory, EntersTheDocumentFolderAndRestores) {
  const testing::TempFolder temp;
  const std::string folder = temp.path();
  fs::create_directories(fs::path(folder) / "sub");
  const fs::path sub = fs::path(folder) / "sub";
  const fs::path accented = fs::path(folder) / fs::u8path("caf\xC3\xA9");  // paths are UTF-8 on Windows
  fs::create_directories(accented);
  const std::string saved = SaveCurrentDirectory();
  ASSERT_FALSE(saved.empty());
  const fs::path before = fs::current_path();

  const struct {
    std::string document;
    fs::path expected;
  } cases[] = {
      {folder + "/sub/song.vsqx", sub},
      {"song.vsqx", before},  // no folder in the path: nothing changes
      {folder + "/caf\xC3\xA9/song.vsqx", accented},
#ifdef _WIN32
      {folder + "\\sub\\song.vsqx", sub},
      {folder + "\\sub/song.vsqx", sub},
      // "C:" alone would be the drive's current directory, not its root.
      {folder.substr(0, 2) + "\\song.vsqx", fs::path(folder.substr(0, 3))},
#else
      {"/song.vsqx", fs::path("/")},
#endif
  };
  for (const auto& c : cases) {
    EnterDocumentFolder(c.document.c_str());
    EXPECT_TRUE(fs::equivalent(fs::current_path(), c.expected)) << c.document << " -> " << fs::current_path();
    RestoreCurrentDirectory(saved);
    EXPECT_EQ(SaveCurrentDirectory(), saved) << c.document;
  }
}

#ifndef _WIN32
// A working folder longer than the system takes in one path is still saved
// and restored whole, so the conversion leaves it as it found it.
TEST(CurrentDirectory, WorkingFolderLongerThanAPathComesBack) {
  const fs::path before = fs::current_path();
  const testing::TempFolder temp;
  const std::string folder = temp.path();
  fs::current_path(folder);
  const std::string step(250, 'w');
  int depth = 0;
  for (; SaveCurrentDirectory().size() < 5000; ++depth) {
    fs::create_directory(step);
    fs::current_path(step);
  }
  const std::string saved = SaveCurrentDirectory();
  EXPECT_EQ(saved.rfind(folder + "/" + step + "/", 0), 0u);
  EnterDocumentFolder((folder + "/song.vsqx").c_str());
  EXPECT_TRUE(fs::equivalent(fs::current_path(), folder));
  RestoreCurrentDirectory(saved);
  EXPECT_EQ(SaveCurrentDirectory(), saved);
  for (; depth > 0; --depth) {  // from the bottom up, each with a short relative path
    fs::current_path("..");
    fs::remove(step);
  }
  fs::current_path(before);
}
#endif

}  // namespace
}  // namespace quorvane
