// The source file on Windows: one open, reads at offsets for a file on disk, or a pipe read to its end.
#include <windows.h>

#include <algorithm>  // std::min
#include <utility>    // std::move

#include "convert/source_file.h"
#include "faults/fault_injection.h"
#include "text/wide_text_win32.h"

namespace quorvane {
namespace {

class Win32File final : public PlatformFile {
 public:
  ~Win32File() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  bool Open(const std::wstring& path) {
    handle_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle_ != INVALID_HANDLE_VALUE;
  }
  HANDLE handle() const { return handle_; }

  bool Read(std::uint64_t offset, std::size_t count, void* into, std::string* reason) override {
    if (FaultInjected(FaultStep::kFileCall)) return Failed(SystemMessage(ERROR_READ_FAULT), reason);
    return ReadRange(offset, count, into, reason);
  }

  bool ReadRange(std::uint64_t offset, std::size_t count, void* into, std::string* reason) override {
    char* bytes = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < count) {
      // The offset travels with each read, so no file position is kept between them.
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>((offset + done) & 0xFFFFFFFFu);
      at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
      DWORD got = 0;
      const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 24));
      if (!ReadFile(handle_, bytes + done, ask, &got, &at)) {
        const DWORD error = GetLastError();
        return Failed(error == ERROR_HANDLE_EOF ? "the file ended early" : SystemMessage(error), reason);
      }
      if (got == 0) return Failed("the file ended early", reason);
      done += got;
    }
    return true;
  }

 private:
  static bool Failed(const std::string& why, std::string* reason) {
    *reason = "cannot read the document: " + why;
    return false;
  }
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// After a read that gave nothing: whether more may come. A device has ended;
// a pipe whose writer sent nothing (a write of no bytes) is still open, but a
// file of the host system's that reads as a pipe (a FIFO under Wine) has
// ended, and it is no pipe that can be peeked at.
bool IsOpen(HANDLE handle, bool pipe) {
  DWORD available = 0;
  return pipe && PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr);
}

// Reads a pipe or a character device to its end into *bytes; a pipe ends when
// its writer closes it, and one closed before it sent anything had no writer.
bool ReadToEnd(HANDLE handle, bool pipe, std::string* bytes, std::string* reason) {
  StreamPieces pieces;
  for (;;) {
    std::size_t room = 0;
    char* const into = pieces.Room(&room);
    DWORD got = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(room, 1u << 24));
    const bool injected = FaultInjected(FaultStep::kFileCall);
    const bool read = !injected && ReadFile(handle, into, ask, &got, nullptr);
    const DWORD error = injected ? ERROR_READ_FAULT : read ? ERROR_SUCCESS : GetLastError();
    if (!pieces.Took(got)) {
      *reason = StreamTooLargeReason();
      return false;
    }
    if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
        (read && got == 0 && !IsOpen(handle, pipe))) {
      if (pieces.size() == 0 && pipe) {
        *reason = "cannot read the document: the pipe has no writer";
        return false;
      }
      *bytes = pieces.Join();
      return true;
    }
    // A message longer than the room left is read on in the next turn.
    if (!read && error != ERROR_MORE_DATA) {
      *reason = "cannot read the document: " + SystemMessage(error);
      return false;
    }
  }
}

}  // namespace

bool OpenPlatformSource(const char* path, PlatformSource* source, std::string* reason) {
  std::wstring wide;
  if (!Utf8ToWide(path, &wide) || wide.empty()) return true;
  // Made before the open, so that no handle is left open when memory runs out.
  std::unique_ptr<Win32File> file(new Win32File());
  if (!file->Open(wide)) return true;
  const HANDLE handle = file->handle();
  const DWORD type = GetFileType(handle);
  // A pipe or a device is read once: a look into it would take the bytes it carries.
  if (type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR) {
    source->streamed = true;
    if (ReadToEnd(handle, type == FILE_TYPE_PIPE, &source->bytes, reason)) return true;
    source->bytes = std::string();
    return false;
  }
  LARGE_INTEGER size;
  if (type != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) return true;
  source->size = static_cast<std::uint64_t>(size.QuadPart);
  source->file = std::move(file);
  return true;
}

}  // namespace quorvane
