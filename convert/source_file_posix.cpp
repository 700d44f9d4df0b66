// The source file natively: one open, a look at its first bytes, then reads where the archive's directory
// points.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>  // std::memcmp, std::strerror
#include <limits>

#include "convert/source_file.h"
#include "faults/fault_injection.h"

namespace quorvane {
namespace {

constexpr char kZipLocalHeader[4] = {'P', 'K', 3, 4};

class PosixArchiveFile final : public ArchiveFile {
 public:
  ~PosixArchiveFile() override {
    if (fd_ >= 0) close(fd_);
  }

  // Without blocking: a named pipe with no writer would hold the open forever.
  bool Open(const char* path) {
    fd_ = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    return fd_ >= 0;
  }
  int descriptor() const { return fd_; }

  bool Read(std::uint64_t offset, std::size_t count, void* into, std::string* reason) override {
    if (FaultInjected(FaultStep::kFileCall))
      return Failed(std::strerror(EIO), reason);  // as a broken disk would
    return ReadRange(offset, count, into, reason);
  }

  // The read itself, also for the first look, which no test fails (it only routes the file).
  bool ReadRange(std::uint64_t offset, std::size_t count, void* into, std::string* reason) {
    char* bytes = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < count) {
      if (offset + done > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return Failed("the file is too large", reason);
      }
      const ssize_t got = pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        return Failed(std::strerror(errno), reason);
      }
      if (got == 0) return Failed("the file ended early", reason);
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  static bool Failed(const char* why, std::string* reason) {
    *reason = std::string("cannot read the document: ") + why;
    return false;
  }
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<ArchiveFile> OpenArchiveSource(const char* path) {
  // Made before the open, so that no descriptor is left open when memory runs out.
  std::unique_ptr<PosixArchiveFile> file(new PosixArchiveFile());
  if (!file->Open(path)) return nullptr;
  const int fd = file->descriptor();
  struct stat status;
  // Only a regular file is looked at twice: a look into a pipe would take its bytes from the XML loader.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 4) return nullptr;
  file->size = static_cast<std::uint64_t>(status.st_size);
  char head[sizeof kZipLocalHeader];
  std::string ignored;
  if (!file->ReadRange(0, sizeof head, head, &ignored) ||
      std::memcmp(head, kZipLocalHeader, sizeof head) != 0) {
    return nullptr;
  }
  return file;
}

}  // namespace quorvane
