// The output file on Windows: a Win32 handle behind a small write buffer, since
// a track chunk is written as thousands of writes of a few bytes. Paths arrive
// in UTF-8 and are opened by their UTF-16 names.
#include <windows.h>

#include <cstring>  // std::memcpy
#include <new>      // std::nothrow, std::bad_alloc
#include <string>

#include "vsq/system_file.h"
#include "text/wide_text_win32.h"

namespace quorvane {

namespace {
constexpr std::uint32_t kBufferSize = 64 * 1024;
}  // namespace

struct SystemFile {
  HANDLE handle;
  std::uint32_t buffered;
  unsigned char buffer[kBufferSize];
};

namespace {

// The UTF-16 form of a UTF-8 path; false, with the reason in *error, when
// the bytes are not UTF-8 or there is no memory.
bool WidePath(const char* path, std::wstring* wide, int* error) {
  try {
    if (Utf8ToWide(path, wide) && !wide->empty()) return true;
    *error = ERROR_NO_UNICODE_TRANSLATION;
  } catch (const std::bad_alloc&) {
    *error = ERROR_NOT_ENOUGH_MEMORY;  // reported as a failed file call, with its reason
  }
  return false;
}

bool WriteThrough(HANDLE handle, const void* bytes, std::uint32_t count, int* error) {
  DWORD written = 0;
  if (WriteFile(handle, bytes, count, &written, nullptr) == 0) {
    *error = static_cast<int>(GetLastError());
    return false;
  }
  if (written != count) {
    *error = ERROR_DISK_FULL;  // a short write without an error: the volume is full
    return false;
  }
  return true;
}

// Empties the buffer into the file; false when the file stored fewer bytes.
bool Flush(SystemFile* file, int* error) {
  const std::uint32_t count = file->buffered;
  file->buffered = 0;
  return count == 0 || WriteThrough(file->handle, file->buffer, count, error);
}

// SetFilePointer without a high part answers INVALID_SET_FILE_POINTER only on failure.
bool MovePointer(SystemFile* file, LONG distance, DWORD method, std::uint32_t* position, int* error) {
  if (!Flush(file, error)) return false;
  const DWORD at = SetFilePointer(file->handle, distance, nullptr, method);
  if (at == INVALID_SET_FILE_POINTER) {
    *error = static_cast<int>(GetLastError());
    return false;
  }
  if (position != nullptr) *position = at;
  return true;
}

}  // namespace

SystemFile* CreateSystemFile(const char* path, int* error) {
  std::wstring wide;
  if (!WidePath(path, &wide, error)) return nullptr;
  // The record first: no file is made when there is no memory for it.
  auto* file = new (std::nothrow) SystemFile;
  if (file == nullptr) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  // Shared for deletion only: an interrupted command line removes its unfinished file.
  file->handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file->handle == INVALID_HANDLE_VALUE) {
    *error = static_cast<int>(GetLastError());
    delete file;
    return nullptr;
  }
  file->buffered = 0;
  return file;
}

bool SystemFileWrite(SystemFile* file, const void* bytes, std::uint32_t count, int* error) {
  if (count > kBufferSize - file->buffered && !Flush(file, error)) return false;
  if (count >= kBufferSize) return WriteThrough(file->handle, bytes, count, error);
  std::memcpy(file->buffer + file->buffered, bytes, count);
  file->buffered += count;
  return true;
}

bool SystemFileTell(SystemFile* file, std::uint32_t* position, int* error) {
  return MovePointer(file, 0, FILE_CURRENT, position, error);
}

bool SystemFileSeekFromStart(SystemFile* file, std::uint32_t position, int* error) {
  return MovePointer(file, static_cast<LONG>(position), FILE_BEGIN, nullptr, error);
}

bool SystemFileSeekToEnd(SystemFile* file, int* error) {
  return MovePointer(file, 0, FILE_END, nullptr, error);
}

bool CloseSystemFile(SystemFile* file, int* error) {
  bool stored = Flush(file, error);
  if (CloseHandle(file->handle) == 0 && stored) {
    stored = false;
    *error = static_cast<int>(GetLastError());
  }
  delete file;
  return stored;
}

bool DeleteSystemFile(const char* path) {
  // Converted without memory: a partial file goes even when memory ran out.
  wchar_t wide[kLongestWidePath];
  return Utf8ToWideBuffer(path, wide, kLongestWidePath) && DeleteFileW(wide) != 0;
}

std::string SystemErrorText(int error) {
  if (error == ERROR_NO_UNICODE_TRANSLATION) return "the path is not valid UTF-8";
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                                sizeof text, nullptr);
  // The system's texts end with a full stop and a line break.
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ' ||
                        text[length - 1] == '.')) {
    --length;
  }
  if (length == 0) return "system error " + std::to_string(error);
  return std::string(text, length);
}

}  // namespace quorvane
