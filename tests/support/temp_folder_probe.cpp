// A test program that fails on purpose while its temporary folders are in use:
// temp_folder_test runs it and looks at what it leaves behind.
#include <gtest/gtest.h>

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
  ASSERT_TRUE(false) << "the probe fails on purpose";
}

}  // namespace
}  // namespace quorvane::testing
