// File-system helpers of the command line natively.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>   // std::rename
#include <cstdlib>  // mkstemp
#include <vector>

#include "cli/file_paths.h"
#include "convert/current_directory.h"

namespace quorvane {

// Builds absolute paths and handles the temporary file that is created beside a target, then
// renamed over it or removed.
const char kPathSeparators[] = "/";

std::string MakeAbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string directory = SaveCurrentDirectory();
  // Without a known current directory the path goes back as it came, still relative.
  if (directory.empty()) return path;
  if (directory.back() != '/') directory += '/';
  return directory + path;
}

std::string TemporaryPathBeside(const std::string& target) {
  std::vector<char> pattern(target.begin(), target.end());
  const char suffix[] = ".partXXXXXX";
  // sizeof counts the terminating null, which mkstemp needs, as it fills in the X characters in
  // place.
  pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) return std::string();
  // mkstemp makes the file private; the result should get the usual permissions.
  const mode_t mask = umask(0);
  // umask can only be read by setting it, so the old value goes straight back. A mask of 022 gives
  // the file 0644.
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  close(descriptor);
  return pattern.data();
}

bool ReplaceFile(const std::string& source, const std::string& target) {
  return std::rename(source.c_str(), target.c_str()) == 0;
}

void RemoveFile(const std::string& path) { std::remove(path.c_str()); }

}  // namespace quorvane
