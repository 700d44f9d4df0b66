// The source file natively: one open, reads at offsets for a regular file, or a pipe read to its end.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>  // std::strerror
#include <limits>
#include <utility>  // std::move

#include "convert/source_file.h"
#include "faults/fault_injection.h"

namespace quorvane {
namespace {

class PosixFile final : public PlatformFile {
 public:
  ~PosixFile() override {
    if (fd_ >= 0) close(fd_);
  }

  // Without blocking: a named pipe with no writer would hold the open forever.
  // A terminal does not become the process's own by being read.
  bool Open(const char* path) {
    fd_ = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    return fd_ >= 0;
  }
  int descriptor() const { return fd_; }

  bool Read(std::uint64_t offset, std::size_t count, void* into, std::string* reason) override {
    if (FaultInjected(FaultStep::kFileCall))
      return Failed(std::strerror(EIO), reason);  // as a broken disk would
    return ReadRange(offset, count, into, reason);
  }

  bool ReadRange(std::uint64_t offset, std::size_t count, void* into, std::string* reason) override {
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

// Whether a test fails this read; then it fails with EIO as a broken disk would.
bool ReadInjected() {
  if (!FaultInjected(FaultStep::kFileCall)) return false;
  errno = EIO;
  return true;
}

// How long a named pipe that nobody has opened for writing yet is given to get
// a writer: a writer started beside the conversion needs a moment to open it.
constexpr int kPipeWriterWaitMilliseconds = 2000;

// Reads the descriptor (opened without blocking) to its end into *bytes. A
// pipe is waited on while a writer holds it open, and a named one without a
// writer for a moment, but never forever.
bool ReadToEnd(int descriptor, bool named_pipe, std::string* bytes, std::string* reason) {
  bool waited_for_writer = !named_pipe;
  StreamPieces pieces;
  for (;;) {
    std::size_t room = 0;
    char* const into = pieces.Room(&room);
    const ssize_t count = ReadInjected() ? -1 : read(descriptor, into, room);
    if (count > 0) {
      if (!pieces.Took(static_cast<std::size_t>(count))) {
        *reason = StreamTooLargeReason();
        return false;
      }
    } else if (count == 0 && pieces.size() == 0 && !waited_for_writer) {
      // No writer yet: the end comes at once. Wait for one to open the pipe and send.
      waited_for_writer = true;
      struct pollfd ready = {descriptor, POLLIN, 0};
      if (poll(&ready, 1, kPipeWriterWaitMilliseconds) < 0 && errno != EINTR) break;
    } else if (count == 0) {
      // A pipe that nobody writes to gives nothing, instead of waiting for a writer forever.
      if (pieces.size() == 0 && named_pipe) {
        *reason = "cannot read the document: the pipe has no writer";
        return false;
      }
      *bytes = pieces.Join();
      return true;
    } else if (errno == EAGAIN) {
      // One that has a writer is waited on until it sends.
      struct pollfd ready = {descriptor, POLLIN, 0};
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) break;
    } else if (errno != EINTR) {
      break;
    }
  }
  *reason = std::string("cannot read the document: ") + std::strerror(errno);
  return false;
}

}  // namespace

bool OpenPlatformSource(const char* path, PlatformSource* source, std::string* reason) {
  // Made before the open, so that no descriptor is left open when memory runs out.
  std::unique_ptr<PosixFile> file(new PosixFile());
  if (!file->Open(path)) return true;
  const int fd = file->descriptor();
  struct stat status;
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) return true;
  // A pipe or a device is read once: a look into it would take the bytes it carries.
  if (!S_ISREG(status.st_mode)) {
    source->streamed = true;
    if (ReadToEnd(fd, S_ISFIFO(status.st_mode), &source->bytes, reason)) return true;
    source->bytes = std::string();
    return false;
  }
  source->size = static_cast<std::uint64_t>(status.st_size);
  source->file = std::move(file);
  return true;
}

}  // namespace quorvane
