// The platform file calls over buffers in memory, one per path, for the writer's tests.
#include "support/memory_output_file.h"

#include <map>

#include "vsq/system_file.h"

namespace quorvane {

namespace {

// Every file made, by path; a path made again starts empty, as a real file would.
std::map<std::string, std::string>& Files() {
  static std::map<std::string, std::string> files;
  return files;
}

}  // namespace

struct SystemFile {
  std::string* bytes = nullptr;
  std::uint32_t position = 0;
};

SystemFile* CreateSystemFile(const char* path, int*) {
  std::string& bytes = Files()[path];
  bytes.clear();
  return new SystemFile{&bytes, 0};
}

bool SystemFileWrite(SystemFile* file, const void* bytes, std::uint32_t count, int*) {
  std::string& content = *file->bytes;
  if (content.size() < file->position) content.resize(file->position);
  content.replace(file->position, count, static_cast<const char*>(bytes), count);
  file->position += count;
  return true;
}

bool SystemFileTell(SystemFile* file, std::uint32_t* position, int*) {
  *position = file->position;
  return true;
}

bool SystemFileSeekFromStart(SystemFile* file, std::uint32_t position, int*) {
  file->position = position;
  return true;
}

bool SystemFileSeekToEnd(SystemFile* file, int*) {
  file->position = static_cast<std::uint32_t>(file->bytes->size());
  return true;
}

bool CloseSystemFile(SystemFile* file, int*) {
  delete file;
  return true;
}

bool DeleteSystemFile(const char* path) { return Files().erase(path) != 0; }

std::string SystemErrorText(int error) { return "error " + std::to_string(error); }

namespace testing {

std::string MemoryFileBytes(const std::string& path) {
  const auto found = Files().find(path);
  return found == Files().end() ? std::string() : found->second;
}

}  // namespace testing
}  // namespace quorvane
