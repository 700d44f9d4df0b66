// The current directory natively: getcwd and chdir, folders split at '/'.
#include <unistd.h>

#include <string>
#include <vector>

#include "convert/current_directory.h"

namespace quorvane {

std::string SaveCurrentDirectory() {
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return std::string();
  return buffer.data();
}

void EnterDocumentFolder(const char* document_path) {
  const std::string path(document_path);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  if (chdir(folder.c_str()) != 0) {
    // Like the platform call it stands for, a failed switch is not examined.
  }
}

void RestoreCurrentDirectory(const std::string& saved) {
  if (!saved.empty() && chdir(saved.c_str()) != 0) {
    // Nothing better to do: the directory we came from is gone.
  }
}

}  // namespace quorvane
