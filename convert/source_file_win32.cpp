// The source file on Windows: one open, a look at its first bytes, then reads where the archive's directory
// points.
#include <windows.h>

#include <algorithm>  // std::min
#include <cstring>    // std::memcmp

#include "convert/source_file.h"
#include "faults/fault_injection.h"
#include "text/wide_text_win32.h"

namespace quorvane {
namespace {

constexpr char kZipLocalHeader[4] = {'P', 'K', 3, 4};

class Win32ArchiveFile final : public ArchiveFile {
 public:
  ~Win32ArchiveFile() override {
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

  // The read itself, also for the first look, which no test fails (it only routes the file).
  bool ReadRange(std::uint64_t offset, std::size_t count, void* into, std::string* reason) {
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

}  // namespace

std::unique_ptr<ArchiveFile> OpenArchiveSource(const char* path) {
  std::wstring wide;
  if (!Utf8ToWide(path, &wide) || wide.empty()) return nullptr;
  // Made before the open, so that no handle is left open when memory runs out.
  std::unique_ptr<Win32ArchiveFile> file(new Win32ArchiveFile());
  if (!file->Open(wide)) return nullptr;
  const HANDLE handle = file->handle();
  // Only a file on disk is looked at twice: a look into a pipe would take its bytes from the XML loader.
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) || size.QuadPart < 4)
    return nullptr;
  file->size = static_cast<std::uint64_t>(size.QuadPart);
  char head[sizeof kZipLocalHeader];
  std::string ignored;
  if (!file->ReadRange(0, sizeof head, head, &ignored) ||
      std::memcmp(head, kZipLocalHeader, sizeof head) != 0) {
    return nullptr;
  }
  return file;
}

}  // namespace quorvane
