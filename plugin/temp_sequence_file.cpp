// The converted sequence handed to the host: its path, and its deletion on the host's command.
#include "plugin/temp_sequence_file.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "convert/path_name.h"
#include "plugin/temp_sequence_path.h"

namespace quorvane {
namespace {

// Process-wide and not locked; only the patch bytes need the lock.
char g_temp_sequence_path[MAX_PATH] = "";
bool g_temp_sequence_pending = false;

// The folder of path, made when it is missing (a host may never have made
// its "audiotemp"). False when it is not there and cannot be made.
bool MakeFolderOf(const char* path) {
  const std::string_view full(path);
  const std::size_t name_start = FileNameStart(full, std::string_view("\\"));
  if (name_start == 0) return false;
  const std::string folder(full.substr(0, name_start - 1));
  if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
    CreateDirectoryA(folder.c_str(), nullptr);
  // A file of that name is no folder to write into.
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool MakeTempSequencePath() {
  char executable[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, executable, MAX_PATH);
  // A path that filled the buffer may be cut short.
  if (length == 0 || length >= MAX_PATH) {
    g_temp_sequence_path[0] = '\0';
    return false;
  }
  for (bool folder_ready = false;;) {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    if (!FormatTempSequencePath(executable, static_cast<std::uint32_t>(counter.LowPart), g_temp_sequence_path,
                                sizeof g_temp_sequence_path)) {
      g_temp_sequence_path[0] = '\0';
      return false;
    }
    if (!folder_ready && !(folder_ready = MakeFolderOf(g_temp_sequence_path))) {
      g_temp_sequence_path[0] = '\0';
      return false;
    }
    // The sleep makes the next attempt see another counter value.
    Sleep(1);
    if (GetFileAttributesA(g_temp_sequence_path) == INVALID_FILE_ATTRIBUTES) return true;
  }
}

const char* TempSequencePath() { return g_temp_sequence_path; }

void MarkTempSequenceFilePending() { g_temp_sequence_pending = true; }

void DeleteTempSequenceFile() {
  if (g_temp_sequence_pending && g_temp_sequence_path[0] != '\0') DeleteFileA(g_temp_sequence_path);
  g_temp_sequence_pending = false;
}

}  // namespace quorvane
