// The output file on Windows: a Win32 handle behind a small write buffer, since
// a track chunk is written as thousands of writes of a few bytes.
#include <windows.h>

#include <cstring>  // std::memcpy
#include <new>      // std::nothrow

#include "vsq/output_file.h"

namespace quorvane {

namespace {
constexpr std::uint32_t kBufferSize = 64 * 1024;
}  // namespace

struct OutputFile {
  HANDLE handle;
  std::uint32_t buffered;
  unsigned char buffer[kBufferSize];
};

namespace {

bool WriteThrough(HANDLE handle, const void* bytes, std::uint32_t count) {
  DWORD written = 0;
  return WriteFile(handle, bytes, count, &written, nullptr) != 0 && written == count;
}

// Empties the buffer into the file; false when the file stored fewer bytes.
bool Flush(OutputFile* file) {
  const std::uint32_t count = file->buffered;
  file->buffered = 0;
  return count == 0 || WriteThrough(file->handle, file->buffer, count);
}

// SetFilePointer without a high part answers INVALID_SET_FILE_POINTER only on failure.
bool MovePointer(OutputFile* file, LONG distance, DWORD method, std::uint32_t* position) {
  if (!Flush(file)) return false;
  const DWORD at = SetFilePointer(file->handle, distance, nullptr, method);
  if (at == INVALID_SET_FILE_POINTER) return false;
  if (position != nullptr) *position = at;
  return true;
}

}  // namespace

OutputFile* CreateOutputFile(const char* path) {
  const HANDLE handle =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  auto* file = new (std::nothrow) OutputFile;
  if (file == nullptr) {
    CloseHandle(handle);
    return nullptr;
  }
  file->handle = handle;
  file->buffered = 0;
  return file;
}

bool WriteOutput(OutputFile* file, const void* bytes, std::uint32_t count) {
  if (count > kBufferSize - file->buffered && !Flush(file)) return false;
  if (count >= kBufferSize) return WriteThrough(file->handle, bytes, count);
  std::memcpy(file->buffer + file->buffered, bytes, count);
  file->buffered += count;
  return true;
}

bool TellOutput(OutputFile* file, std::uint32_t* position) {
  return MovePointer(file, 0, FILE_CURRENT, position);
}

bool SeekOutputFromStart(OutputFile* file, std::uint32_t position) {
  return MovePointer(file, static_cast<LONG>(position), FILE_BEGIN, nullptr);
}

bool SeekOutputToEnd(OutputFile* file) { return MovePointer(file, 0, FILE_END, nullptr); }

bool CloseOutputFile(OutputFile* file) {
  if (file == nullptr) return true;
  const bool flushed = Flush(file);
  const bool closed = CloseHandle(file->handle) != 0;
  delete file;
  return flushed && closed;
}

bool DeleteOutputFile(const char* path) { return DeleteFileA(path) != 0; }

}  // namespace quorvane
