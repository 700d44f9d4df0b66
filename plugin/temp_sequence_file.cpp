// The converted sequences handed to the host: their paths, and their deletion
// once the host is done with them, unless the host saved over them.
#include "plugin/temp_sequence_file.h"

#include <windows.h>

#include <algorithm>  // std::remove_if
#include <cstdint>
#include <string_view>
#include <vector>

#include "convert/path_name.h"
#include "plugin/content_hash.h"
#include "plugin/temp_sequence_path.h"

namespace quorvane {
namespace {

// What the plug-in wrote: a file that differs in any of these is the user's.
struct Fingerprint {
  std::uint64_t size = 0;
  std::uint64_t last_write = 0;
  std::uint64_t hash = 0;

  bool operator==(const Fingerprint& other) const {
    return size == other.size && last_write == other.last_write && hash == other.hash;
  }
};

struct PendingFile {
  std::string path;
  Fingerprint written;
};

// Under g_lock, as are the name choice and the write.
CRITICAL_SECTION g_lock;
std::vector<PendingFile> g_pending;

// The fingerprint of the open file; false when it cannot be read whole.
bool TakeFingerprint(HANDLE file, Fingerprint* fingerprint) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return false;
  fingerprint->size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  fingerprint->last_write = (static_cast<std::uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32) |
                            information.ftLastWriteTime.dwLowDateTime;
  std::uint64_t hash = kContentHashStart;
  std::uint64_t read_total = 0;
  unsigned char buffer[64 * 1024];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) return false;
    if (read == 0) break;
    hash = ContentHash(buffer, read, hash);
    read_total += read;
  }
  fingerprint->hash = hash;
  return read_total == fingerprint->size;
}

// Opened so that nobody can write it, nor open it at all, until it is closed.
HANDLE OpenAlone(const char* path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// True when the pending file is settled: deleted, changed or gone.
bool SettlePendingFile(const PendingFile& pending) {
  HANDLE file = OpenAlone(pending.path.c_str());
  if (file == INVALID_HANDLE_VALUE) {
    // Gone, or the host holds it open: try again next time.
    return GetFileAttributesA(pending.path.c_str()) == INVALID_FILE_ATTRIBUTES;
  }
  Fingerprint now;
  const bool unchanged = TakeFingerprint(file, &now) && now == pending.written;
  // Deleted while this handle keeps writers out, so the check still holds.
  const bool deleted = unchanged && DeleteFileA(pending.path.c_str());
  CloseHandle(file);
  return deleted || !unchanged;
}

void DeleteUnchangedUnderLock() {
  // Applies the test once to each file, and moves without allocating.
  g_pending.erase(std::remove_if(g_pending.begin(), g_pending.end(), SettlePendingFile), g_pending.end());
}

// The folder part of a path, without its last backslash.
std::string FolderOf(const char* path) {
  const std::string_view full(path);
  const std::size_t name_start = FileNameStart(full, std::string_view("\\"));
  return std::string(full.substr(0, name_start > 0 ? name_start - 1 : 0));
}

// Makes the folder when it is missing (a host may never have made its
// "audiotemp"). False, with the system's error, when it is no folder and
// cannot be made one: a file of that name, for one.
bool MakeFolder(const std::string& folder, DWORD* error) {
  const auto is_folder = [&] {
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  };
  if (is_folder() || CreateDirectoryA(folder.c_str(), nullptr)) return true;
  *error = GetLastError();
  return is_folder();  // made meanwhile by another
}

// Makes a fresh, empty file in the host's audiotemp folder, so that no other
// dialog or process takes its name; false when none can be made, with *fault
// set when the folder could not be made or written.
bool MakeTempSequencePath(char* path, std::size_t path_size, FolderFault* fault) {
  char executable[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, executable, MAX_PATH);
  // A path that filled the buffer may be cut short.
  if (length == 0 || length >= MAX_PATH) return false;
  for (bool folder_ready = false;;) {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    if (!FormatTempSequencePath(executable, static_cast<std::uint32_t>(counter.LowPart), path, path_size))
      return false;
    DWORD error = 0;
    if (!folder_ready && !(folder_ready = MakeFolder(FolderOf(path), &error))) {
      fault->folder = FolderOf(path);
      fault->error = error;
      return false;
    }
    // The sleep makes the next attempt see another counter value.
    Sleep(1);
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return true;
    }
    error = GetLastError();
    // Taken, by a file or a folder of that name.
    if (error == ERROR_FILE_EXISTS || GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) continue;
    fault->folder = FolderOf(path);
    fault->error = error;
    return false;
  }
}

// Keeps the file at path as pending; false when it cannot be read back.
bool KeepPending(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  PendingFile pending;
  pending.path = path;
  const bool read = TakeFingerprint(file, &pending.written);
  CloseHandle(file);
  if (!read) return false;
  g_pending.push_back(pending);
  return true;
}

}  // namespace

void StartTempSequenceFiles() { InitializeCriticalSection(&g_lock); }

void EndTempSequenceFiles(bool process_exit, bool keep_newest) {
  if (process_exit) {
    // Threads stopped at exit may hold the lock for good.
    if (!TryEnterCriticalSection(&g_lock)) return;
  } else {
    EnterCriticalSection(&g_lock);
  }
  if (keep_newest && !g_pending.empty()) g_pending.pop_back();
  DeleteUnchangedUnderLock();
  LeaveCriticalSection(&g_lock);
  if (!process_exit) DeleteCriticalSection(&g_lock);
}

bool WriteTempSequenceFile(const std::function<bool(const char* path)>& write, std::string* path,
                           FolderFault* fault) {
  EnterCriticalSection(&g_lock);
  char made[MAX_PATH];
  bool reserved = false;
  bool kept = false;
  try {
    path->clear();
    reserved = MakeTempSequencePath(made, sizeof made, fault);
    if (reserved) {
      *path = made;
      if (write(made)) kept = KeepPending(made);
    }
  } catch (...) {
    // Out of memory: the lock must not stay taken.
    kept = false;
  }
  // Not written, unreadable right after the write, or not tracked for want
  // of memory: not a file to hand over, nor one to leave behind.
  if (reserved && !kept) DeleteFileA(made);
  LeaveCriticalSection(&g_lock);
  return kept;
}

void DeleteUnchangedTempSequenceFiles() {
  EnterCriticalSection(&g_lock);
  DeleteUnchangedUnderLock();
  LeaveCriticalSection(&g_lock);
}

}  // namespace quorvane
