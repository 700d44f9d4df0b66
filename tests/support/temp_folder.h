// Temporary folders of the tests: each removes itself, and all of them live
// under one folder per test process that is removed when the tests end,
// whatever their outcome. The root is made in the system's temporary folder,
// or under QUORVANE_TEST_TEMP_BASE when that is set.
#pragma once

#include <string>

namespace quorvane::testing {

// A fresh empty folder, removed with everything in it when the object goes,
// also when an assertion ends the test early.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, without a separator at the end.
  const std::string& path() const { return path_; }
  // A name inside the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace quorvane::testing
