// Temporary folders of the tests under one root per process.
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>

namespace quorvane::testing {
namespace {

namespace fs = std::filesystem;

std::mutex root_lock;
fs::path root;  // empty until the first folder

// Removes the root after the last test, whatever the tests' outcome.
class TempRootRemoval : public ::testing::Environment {
 public:
  void TearDown() override {
    const std::lock_guard<std::mutex> hold(root_lock);
    if (root.empty()) return;
    std::error_code error;
    fs::remove_all(root, error);
    if (error) ADD_FAILURE() << "cannot remove the tests' temporary folder " << root << ": " << error.message();
    root.clear();
  }
};

// Registered while the program starts, before RUN_ALL_TESTS; GoogleTest owns it.
[[maybe_unused]] ::testing::Environment* const removal = ::testing::AddGlobalTestEnvironment(new TempRootRemoval);

const fs::path& Root() {
  if (root.empty()) {
    std::random_device seed;
    const fs::path folder = fs::temp_directory_path() / ("quorvane-test-" + std::to_string(seed()));
    fs::create_directories(folder);
    root = folder;
  }
  return root;
}

}  // namespace

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  const std::lock_guard<std::mutex> hold(root_lock);
  const fs::path folder = Root() / std::to_string(counter++);
  fs::create_directories(folder);
  path_ = folder.string();
}

TempFolder::~TempFolder() {
  std::error_code error;  // a folder still in use is left to the root's removal
  fs::remove_all(path_, error);
}

}  // namespace quorvane::testing
