// The current directory natively: getcwd and chdir, folders split at '/'.
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "convert/current_directory.h"
#include "convert/path_name.h"
#include "faults/fault_injection.h"

namespace quorvane {

namespace {

// chdir, also for a path longer than the system takes in one call: then one
// piece of whole folder names at a time. Needs no memory, so that a
// conversion that ran out of it still finds its way back.
bool ChangeDirectory(const std::string& path) {
  if (chdir(path.c_str()) == 0) return true;
  if (errno != ENAMETOOLONG) return false;
  constexpr std::size_t kPiece = 1024;  // well within the limit; a folder name is far shorter
  char piece[kPiece + 1];
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.size();
    if (end - start > kPiece) {
      end = path.rfind('/', start + kPiece);
      if (end == std::string::npos || end <= start) return false;
    }
    // The first piece keeps a leading '/'; the others go on from where the last one ended.
    path.copy(piece, end - start, start);
    piece[end - start] = '\0';
    if (chdir(piece) != 0) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string SaveCurrentDirectory() {
  // No fixed size: a working folder may be longer than any buffer chosen ahead.
  if (FaultInjected(FaultStep::kFileCall)) return std::string();  // a test's failing getcwd
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

void EnterDocumentFolder(const char* document_path) {
  const std::string path(document_path);
  const std::size_t name = FileNameStart<char>(path, "/");
  if (name == 0) return;
  const std::string folder = path.substr(0, name == 1 ? 1 : name - 1);
  if (!ChangeDirectory(folder)) {
    // Like the platform call it stands for, a failed switch is not examined.
  }
}

void RestoreCurrentDirectory(const std::string& saved) {
  if (!saved.empty() && !ChangeDirectory(saved)) {
    // Nothing better to do: the directory we came from is gone.
  }
}

}  // namespace quorvane
