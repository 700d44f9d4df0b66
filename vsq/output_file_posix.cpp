// The output file natively: a buffered C stream, so the many small chunk writes stay cheap.
#include <cerrno>   // errno
#include <cstddef>  // std::size_t
#include <cstdio>   // std::FILE
#include <cstring>  // std::strerror
#include <new>      // std::nothrow

#include "vsq/system_file.h"

namespace quorvane {

// The stream's buffer is the file's own and larger than the C library's
// default, so that a track's text reaches the system in few calls.
constexpr std::size_t kBufferSize = 64 * 1024;

struct SystemFile {
  std::FILE* stream = nullptr;
  char buffer[kBufferSize];
};

namespace {

// errno, or EIO when the C library failed without saying why.
int LastError() { return errno != 0 ? errno : EIO; }

}  // namespace

SystemFile* CreateSystemFile(const char* path, int* error) {
  // The record first: no file is made when there is no memory for it.
  auto* file = new (std::nothrow) SystemFile;  // the buffer needs no clearing
  if (file == nullptr) {
    *error = ENOMEM;
    return nullptr;
  }
  errno = 0;
  file->stream = std::fopen(path, "wb");
  if (file->stream == nullptr) {
    *error = LastError();
    delete file;
    return nullptr;
  }
  // Before any write; without it the stream keeps its default buffer, which only costs speed.
  std::setvbuf(file->stream, file->buffer, _IOFBF, sizeof file->buffer);
  return file;
}

bool SystemFileWrite(SystemFile* file, const void* bytes, std::uint32_t count, int* error) {
  errno = 0;
  if (std::fwrite(bytes, 1, count, file->stream) == count) return true;
  *error = LastError();
  return false;
}

bool SystemFileTell(SystemFile* file, std::uint32_t* position, int* error) {
  errno = 0;
  const long at = std::ftell(file->stream);
  if (at < 0) {
    *error = LastError();
    return false;
  }
  *position = static_cast<std::uint32_t>(at);
  return true;
}

bool SystemFileSeekFromStart(SystemFile* file, std::uint32_t position, int* error) {
  errno = 0;
  if (std::fseek(file->stream, static_cast<long>(position), SEEK_SET) == 0) return true;
  *error = LastError();
  return false;
}

bool SystemFileSeekToEnd(SystemFile* file, int* error) {
  errno = 0;
  if (std::fseek(file->stream, 0, SEEK_END) == 0) return true;
  *error = LastError();
  return false;
}

bool CloseSystemFile(SystemFile* file, int* error) {
  errno = 0;
  bool stored = std::fflush(file->stream) == 0;
  if (!stored) *error = LastError();
  if (std::fclose(file->stream) != 0 && stored) {
    stored = false;
    *error = LastError();
  }
  delete file;
  return stored;
}

bool DeleteSystemFile(const char* path) { return std::remove(path) == 0; }

std::string SystemErrorText(int error) { return std::strerror(error); }

}  // namespace quorvane
