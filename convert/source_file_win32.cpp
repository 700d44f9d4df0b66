// The source file on Windows: one open, a look at its first bytes, the whole file only when it is an archive.
#include <windows.h>

#include <algorithm>  // std::min
#include <cstring>    // std::memcmp
#include <limits>

#include "convert/source_file.h"
#include "text/wide_text_win32.h"

namespace quorvane {
namespace {

constexpr char kZipLocalHeader[4] = {'P', 'K', 3, 4};

struct Handle {
  HANDLE handle;
  ~Handle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

// Reads count bytes from the file's position on; false on a read error or an early end.
bool ReadAll(HANDLE handle, char* into, std::size_t count, std::string* why) {
  std::size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 24));
    if (!ReadFile(handle, into + done, ask, &got, nullptr)) {
      *why = SystemMessage(GetLastError());
      return false;
    }
    if (got == 0) {
      *why = "the file ended early";
      return false;
    }
    done += got;
  }
  return true;
}

}  // namespace

bool ReadArchiveSource(const char* path, bool* is_archive, std::string* archive, std::string* reason) {
  *is_archive = false;
  std::wstring wide;
  if (!Utf8ToWide(path, &wide) || wide.empty()) return true;
  const Handle file{CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  // Only a file on disk is looked at twice: a look into a pipe would take its bytes from the XML loader.
  if (file.handle == INVALID_HANDLE_VALUE || GetFileType(file.handle) != FILE_TYPE_DISK) return true;
  LARGE_INTEGER size;
  char head[sizeof kZipLocalHeader];
  std::string why;
  if (!GetFileSizeEx(file.handle, &size) || size.QuadPart < static_cast<LONGLONG>(sizeof head) ||
      !ReadAll(file.handle, head, sizeof head, &why) ||
      std::memcmp(head, kZipLocalHeader, sizeof head) != 0) {
    return true;
  }
  *is_archive = true;
  if (static_cast<unsigned long long>(size.QuadPart) > std::numeric_limits<std::size_t>::max() / 2) {
    *reason = "cannot read the document: the file is too large";
    return false;
  }
  archive->resize(static_cast<std::size_t>(size.QuadPart));
  std::memcpy(&(*archive)[0], head, sizeof head);
  if (!ReadAll(file.handle, &(*archive)[sizeof head], archive->size() - sizeof head, &why)) {
    archive->clear();
    *reason = "cannot read the document: " + why;
    return false;
  }
  return true;
}

}  // namespace quorvane
