// Interrupt cleanup on Windows: a console control handler, which runs on a
// thread of its own while the conversion goes on, removes the armed paths. The
// conversion's files are opened shared for deletion, so the removal succeeds
// while they are open, and the names go when the process ends.
#include <windows.h>

#include <string>

#include "cli/interrupt_cleanup.h"
#include "text/wide_text_win32.h"

namespace quorvane {
namespace {

// Guards the paths: the handler must not read them while the run changes them.
// Needs no initialising, so the command works without the handler installed.
SRWLOCK g_lock = SRWLOCK_INIT;
std::wstring g_file;
std::wstring g_folder;

BOOL WINAPI RemoveAndEnd(DWORD event) {
  // Every event whose default handling ends the process: the keys, the console
  // window closed, and (for a console process a service started) logoff and shutdown.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT &&
      event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) {
    return FALSE;
  }
  // Held until the process ends: the run cannot arm anything new meanwhile.
  AcquireSRWLockExclusive(&g_lock);
  if (!g_folder.empty()) {
    // A folder goes only once it is empty, and an open file keeps its name
    // until it is closed: moved out of the folder first, it lets the folder go.
    const std::wstring moved = g_folder + L".removed";
    if (!g_file.empty() && MoveFileExW(g_file.c_str(), moved.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      DeleteFileW(moved.c_str());
    } else if (!g_file.empty()) {
      DeleteFileW(g_file.c_str());
    }
    RemoveDirectoryW(g_folder.c_str());
  } else if (!g_file.empty()) {
    DeleteFileW(g_file.c_str());
  }
  return FALSE;  // the next handler, the system's, ends the process
}

// The UTF-16 form of a UTF-8 path, or empty for none.
std::wstring WidePath(const char* path) {
  std::wstring wide;
  if (path != nullptr) Utf8ToWide(path, &wide);
  return wide;
}

}  // namespace

void InstallInterruptCleanup() {
  SetConsoleCtrlHandler(RemoveAndEnd, TRUE);
}

void ArmInterruptCleanup(const char* file, const char* folder) {
  std::wstring wide_file = WidePath(file);
  std::wstring wide_folder = WidePath(folder);
  AcquireSRWLockExclusive(&g_lock);
  g_file.swap(wide_file);
  g_folder.swap(wide_folder);
  ReleaseSRWLockExclusive(&g_lock);
}

void DisarmInterruptCleanup() {
  AcquireSRWLockExclusive(&g_lock);
  g_file.clear();  // keeps the memory: no allocation, no release here
  g_folder.clear();
  ReleaseSRWLockExclusive(&g_lock);
}

}  // namespace quorvane
