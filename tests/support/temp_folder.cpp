// Temporary folders of the tests under one root per process.
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>  // std::getenv
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>  // _getpid
#else
#include <unistd.h>  // getpid
#endif

namespace quorvane::testing {
namespace {

namespace fs = std::filesystem;

long ProcessId() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(getpid());
#endif
}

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

// The process's root, made on first use under a name no other process holds:
// create_directory answers false for a folder that was already there.
const fs::path& Root() {
  if (root.empty()) {
    std::random_device seed;
    const char* chosen = std::getenv("QUORVANE_TEST_TEMP_BASE");  // a test of the removal picks its own
    const fs::path base = chosen != nullptr && *chosen != '\0' ? fs::u8path(chosen) : fs::temp_directory_path();
    for (int attempt = 0; attempt < 100 && root.empty(); ++attempt) {
      const fs::path folder =
          base / ("quorvane-test-" + std::to_string(ProcessId()) + "-" + std::to_string(seed()));
      if (fs::create_directory(folder)) root = folder;
    }
    if (root.empty()) throw std::runtime_error("no fresh temporary folder under " + base.string());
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
