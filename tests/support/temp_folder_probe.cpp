// A test program that fails on purpose while its temporary folders are in use:
// temp_folder_test runs it and looks at what it leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>  // std::getenv
#include <fstream>

#include "support/temp_folder.h"

namespace quorvane::testing {
namespace {

TEST(TempFolderProbe, FailsWhileItsFoldersAreInUse) {
  // One folder is never destroyed, another is when the assertion ends the test.
  static const TempFolder* const kept = new TempFolder();
  std::ofstream(kept->File("kept.txt")) << "still here at the end";
  const TempFolder folder;
  std::ofstream(folder.File("open.txt")) << "written before the failure";
  // Says where its folders were, so the test knows the probe ran.
  if (const char* mark = std::getenv("QUORVANE_TEMP_FOLDER_PROBE_MARK")) std::ofstream(mark) << kept->path();
  ASSERT_TRUE(false) << "the probe fails on purpose";
}

}  // namespace
}  // namespace quorvane::testing
