// The command line's file-system calls natively: stat, rename, mkdtemp and plain descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>  // PATH_MAX
#include <cstdio>   // std::rename, std::snprintf
#include <cstdlib>  // std::getenv
#include <cstring>  // std::strerror
#include <memory>  // std::unique_ptr
#include <random>
#include <vector>

#include "cli/file_system.h"
#include "convert/current_directory.h"
#include "convert/path_name.h"
#include "faults/fault_injection.h"

namespace quorvane {

const char kPathSeparators[] = "/";
const char kPathSeparator = '/';

namespace {

// Sets *reason to what (and the path), then the system's reason for the call that just failed.
void Explain(std::string* reason, const char* what, const std::string& path = std::string()) {
  const int error = errno;  // before anything else can change it
  *reason = what + path + ": " + std::strerror(error);
}

// Whether a test fails this call; then it fails with EIO as a broken disk would.
bool Injected() {
  if (!FaultInjected(FaultStep::kFileCall)) return false;
  errno = EIO;
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t name = FileNameStart<char>(path, kPathSeparators);
  return name == 0 ? std::string(".") : path.substr(0, name == 1 ? 1 : name - 1);
}

// Opens source for reading; -1 with a reason on failure.
int OpenFinished(const std::string& source, std::string* reason) {
  const int descriptor = Injected() ? -1 : open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) Explain(reason, "cannot read the converted file");
  return descriptor;
}

// Reads the next piece of source; a negative count with a reason on failure.
ssize_t ReadPiece(int descriptor, char* buffer, std::size_t size, std::string* reason) {
  ssize_t count;
  do {
    count = Injected() ? -1 : read(descriptor, buffer, size);
  } while (count < 0 && errno == EINTR);
  if (count < 0) Explain(reason, "cannot read the converted file");
  return count;
}

bool WriteAll(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = Injected() ? -1 : write(descriptor, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

FileStatus StatusFromInfo(const struct stat& info) {
  FileStatus status;
  status.exists = true;
  status.regular = S_ISREG(info.st_mode);
  status.folder = S_ISDIR(info.st_mode);
  status.volume = static_cast<std::uint64_t>(info.st_dev);
  status.index = static_cast<std::uint64_t>(info.st_ino);
  status.permissions = static_cast<unsigned>(info.st_mode & 0777);
  return status;
}

}  // namespace

FileStatus StatusOf(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return FileStatus();
  FileStatus status = StatusFromInfo(info);
  // Root may write anything, but a file without any write permission is meant to stay as it is.
  status.read_only =
      status.regular && ((info.st_mode & 0222) == 0 || (access(path.c_str(), W_OK) != 0 && errno == EACCES));
  return status;
}

FileStatus StandardOutputStatus() {
  struct stat info;
  if (fstat(STDOUT_FILENO, &info) != 0) return FileStatus();
  return StatusFromInfo(info);
}

bool ResolveOutputPath(const std::string& path, std::string* resolved, bool* in_place, std::string* reason) {
  *resolved = path;
  *in_place = false;
  struct stat link;
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
  const FileStatus target = StatusOf(path);
  if (!target.exists) {
    *reason = path + " is a symbolic link that leads to no file";
    return false;
  }
  if (!target.regular) return true;  // a device or a pipe: written through the link anyway
  const std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), std::free);
  if (real != nullptr) {
    const std::string file(real.get());
    // A /proc/self/fd link names a deleted file as "... (deleted)": no path leads there.
    if (SameFile(StatusOf(file), target)) {
      *resolved = file;
      return true;
    }
  }
  *in_place = true;
  return true;
}

bool SameFile(const FileStatus& a, const FileStatus& b) {
  return a.exists && b.exists && a.volume == b.volume && a.index == b.index;
}

bool MakeAbsolutePath(const std::string& path, std::string* absolute, std::string* reason) {
  if (!path.empty() && path[0] == '/') {
    *absolute = path;
    return true;
  }
  std::string directory = SaveCurrentDirectory();
  if (directory.empty()) {
    Explain(reason, "cannot read the current directory");
    return false;
  }
  if (directory.back() != '/') directory += '/';
  *absolute = directory + path;
  return true;
}

bool FitsPathLimit(const std::string& path, std::string* reason) {
  if (path.size() < PATH_MAX) return true;
  *reason = "the path is " + std::to_string(path.size()) + " bytes long, and the system takes at most " +
            std::to_string(PATH_MAX - 1);
  return false;
}

bool TemporaryPathBeside(const std::string& target, std::string* path, std::string* reason) {
  const std::string folder = FolderOf(target);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "vsqx2vsq-%08x.part", static_cast<unsigned>(random()));
    const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
    struct stat info;
    if (!Injected() && lstat(candidate.c_str(), &info) == 0) continue;  // taken
    // A name too long to look up is the caller's to refuse, with the limit as its reason.
    if (errno == ENOENT || errno == ENAMETOOLONG) {
      *path = candidate;
      return true;
    }
    Explain(reason, "cannot make a temporary file in ", folder);  // a folder that cannot be searched
    return false;
  }
  *reason = "cannot find a free name for a temporary file in " + folder;
  return false;
}

unsigned LimitNewFilePermissions(const FileStatus& existing) {
  const mode_t current = umask(0);
  umask(existing.regular ? current | (~existing.permissions & 0777) : current);
  return current;
}

void RestoreNewFilePermissions(unsigned saved) { umask(static_cast<mode_t>(saved)); }

bool MoveIntoPlace(const std::string& temporary, const std::string& target, const FileStatus& existing,
                   std::string* reason) {
  if (existing.regular && (Injected() || chmod(temporary.c_str(), existing.permissions) != 0)) {
    Explain(reason, "cannot give the new file the permissions of ", target);
    return false;
  }
  if (Injected() || std::rename(temporary.c_str(), target.c_str()) != 0) {
    Explain(reason, "cannot move the converted file to ", target);
    return false;
  }
  return true;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

bool MakePrivateFolder(std::string* folder, std::string* reason) {
  const char* variable = std::getenv("TMPDIR");
  std::string base = variable != nullptr && variable[0] != '\0' ? variable : "/tmp";
  // Absolute: the conversion switches to the document's folder before it writes there.
  if (!MakeAbsolutePath(base, &base, reason)) return false;
  const std::string pattern = base + (base.back() == '/' ? "" : "/") + "vsqx2vsq-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (Injected() || mkdtemp(buffer.data()) == nullptr) {  // mkdtemp makes it 0700
    const int error = errno;
    *reason = "cannot make a temporary folder in " + base + ": " + std::strerror(error);
    return false;
  }
  try {
    *folder = buffer.data();
  } catch (...) {
    rmdir(buffer.data());  // not known to the caller yet
    throw;
  }
  return true;
}

void RemoveFolder(const std::string& folder) { rmdir(folder.c_str()); }

namespace {

// Reads the finished file piece by piece and hands each piece to write, which
// answers false (with the reason set) when it could not take it. False when
// reading or writing failed.
template <typename Write>
bool CopyPieces(int input, std::string* reason, Write write) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t count = ReadPiece(input, buffer.data(), buffer.size(), reason);
    if (count < 0) return false;
    if (count == 0) return true;
    if (!write(buffer.data(), static_cast<std::size_t>(count))) return false;
  }
}

}  // namespace

bool CopyToExisting(const std::string& source, const std::string& target, std::string* reason) {
  const int input = OpenFinished(source, reason);
  if (input < 0) return false;
  // No O_CREAT: the target exists. A device or a pipe is written as it is.
  const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (StatusOf(target).regular ? O_TRUNC : 0);
  const int output = Injected() ? -1 : open(target.c_str(), flags);
  if (output < 0) {
    Explain(reason, "cannot open ", target);
    close(input);
    return false;
  }
  bool copied = CopyPieces(input, reason, [&](const char* bytes, std::size_t count) {
    if (WriteAll(output, bytes, count)) return true;
    Explain(reason, "cannot write ", target);
    return false;
  });
  close(input);
  if ((close(output) != 0 || Injected()) && copied) {
    Explain(reason, "cannot write ", target);
    copied = false;
  }
  return copied;
}

bool CopyToStream(const std::string& source, std::ostream& out, std::string* reason) {
  const int input = OpenFinished(source, reason);
  if (input < 0) return false;
  // A failing stream leaves the system's reason in errno, cleared before each try.
  const auto stream_failed = [&] {
    const int error = errno;
    *reason = "cannot write to standard output";
    if (error != 0) *reason += std::string(": ") + std::strerror(error);
    return false;
  };
  bool copied = CopyPieces(input, reason, [&](const char* bytes, std::size_t count) {
    errno = 0;
    return out.write(bytes, static_cast<std::streamsize>(count)) ? true : stream_failed();
  });
  close(input);
  if (copied) {
    errno = 0;
    if (!out.flush()) copied = stream_failed();
  }
  return copied;
}

}  // namespace quorvane
