// The source file natively: one open, a look at its first bytes, the whole file only when it is an archive.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>  // std::memcmp, std::strerror
#include <limits>

#include "convert/source_file.h"

namespace quorvane {
namespace {

constexpr char kZipLocalHeader[4] = {'P', 'K', 3, 4};

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Reads count bytes at offset; false on a read error or an early end.
bool ReadAt(int fd, char* into, std::size_t count, off_t offset, std::string* why) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd, into + done, count - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      *why = std::strerror(errno);
      return false;
    }
    if (got == 0) {
      *why = "the file ended early";
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool ReadArchiveSource(const char* path, bool* is_archive, std::string* archive, std::string* reason) {
  *is_archive = false;
  const Descriptor file{open(path, O_RDONLY | O_CLOEXEC)};
  struct stat status;
  if (file.fd < 0 || fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) return true;
  // Only a regular file is looked at twice: a look into a pipe would take its bytes from the XML loader.
  char head[sizeof kZipLocalHeader];
  std::string why;
  if (status.st_size < static_cast<off_t>(sizeof head) || !ReadAt(file.fd, head, sizeof head, 0, &why) ||
      std::memcmp(head, kZipLocalHeader, sizeof head) != 0) {
    return true;
  }
  *is_archive = true;
  if (static_cast<unsigned long long>(status.st_size) > std::numeric_limits<std::size_t>::max() / 2) {
    *reason = "cannot read the document: the file is too large";
    return false;
  }
  archive->resize(static_cast<std::size_t>(status.st_size));
  if (!ReadAt(file.fd, &(*archive)[0], archive->size(), 0, &why)) {
    archive->clear();
    *reason = "cannot read the document: " + why;
    return false;
  }
  return true;
}

}  // namespace quorvane
