// The output file natively: a buffered C stream, so the many small chunk writes stay cheap.
#include <cstdio>  // std::FILE

#include "vsq/output_file.h"

namespace quorvane {

struct OutputFile {
  std::FILE* stream;
};

OutputFile* CreateOutputFile(const char* path) {
  std::FILE* stream = std::fopen(path, "wb");
  if (stream == nullptr) return nullptr;
  return new OutputFile{stream};
}

bool WriteOutput(OutputFile* file, const void* bytes, std::uint32_t count) {
  return std::fwrite(bytes, 1, count, file->stream) == count;
}

bool TellOutput(OutputFile* file, std::uint32_t* position) {
  const long at = std::ftell(file->stream);
  if (at < 0) return false;
  *position = static_cast<std::uint32_t>(at);
  return true;
}

bool SeekOutputFromStart(OutputFile* file, std::uint32_t position) {
  return std::fseek(file->stream, static_cast<long>(position), SEEK_SET) == 0;
}

bool SeekOutputToEnd(OutputFile* file) { return std::fseek(file->stream, 0, SEEK_END) == 0; }

bool CloseOutputFile(OutputFile* file) {
  if (file == nullptr) return true;
  const bool flushed = std::fflush(file->stream) == 0;
  const bool closed = std::fclose(file->stream) == 0;
  delete file;
  return flushed && closed;
}

bool DeleteOutputFile(const char* path) { return std::remove(path) == 0; }

}  // namespace quorvane
