// The converted sequence handed to the host: its path, and its deletion on the host's command.
#include "plugin/temp_sequence_file.h"

#include <windows.h>

#include "plugin/temp_sequence_path.h"

namespace quorvane {
namespace {

// Process-wide and not locked; only the patch bytes need the lock.
char g_temp_sequence_path[MAX_PATH] = "";
bool g_temp_sequence_pending = false;

}  // namespace

bool MakeTempSequencePath() {
  char executable[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, executable, MAX_PATH);
  // A path that filled the buffer may be cut short.
  if (length == 0 || length >= MAX_PATH) {
    g_temp_sequence_path[0] = '\0';
    return false;
  }
  for (;;) {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    if (!FormatTempSequencePath(executable, static_cast<std::uint32_t>(counter.LowPart), g_temp_sequence_path,
                                sizeof g_temp_sequence_path)) {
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
