// The document's folder becomes current for a conversion and the saved directory comes back.
#include "convert/current_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

TEST(CurrentDirectory, EntersTheDocumentFolderAndRestores) {
  const std::string folder = testing::MakeTempFolder();
  fs::create_directories(fs::path(folder) / "sub");
  const fs::path sub = fs::path(folder) / "sub";
  const std::string saved = SaveCurrentDirectory();
  ASSERT_FALSE(saved.empty());
  const fs::path before = fs::current_path();

  const struct {
    std::string document;
    fs::path expected;
  } cases[] = {
      {folder + "/sub/song.vsqx", sub},
      {"song.vsqx", before},  // no folder in the path: nothing changes
#ifdef _WIN32
      {folder + "\\sub\\song.vsqx", sub},
      {folder + "\\sub/song.vsqx", sub},
      // "C:" alone would be the drive's current directory, not its root.
      {folder.substr(0, 2) + "\\song.vsqx", fs::path(folder.substr(0, 3))},
#endif
  };
  for (const auto& c : cases) {
    EnterDocumentFolder(c.document.c_str());
    EXPECT_TRUE(fs::equivalent(fs::current_path(), c.expected)) << c.document << " -> " << fs::current_path();
    RestoreCurrentDirectory(saved);
    EXPECT_EQ(SaveCurrentDirectory(), saved) << c.document;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quorvane
