// The command line's file-system calls on Windows: UTF-8 paths, converted for the W functions.
#include <windows.h>

#include <cerrno>
#include <cstdio>   // std::swprintf
#include <cstring>  // std::strerror
#include <random>
#include <vector>

#include "cli/file_system.h"
#include "convert/path_name.h"
#include "faults/fault_injection.h"
#include "text/wide_text_win32.h"

namespace quorvane {

const char kPathSeparators[] = "\\/";
const char kPathSeparator = '\\';

namespace {

// Sets *reason to what (and the path), then the system's reason for the call that just failed.
void Explain(std::string* reason, const char* what, const std::string& path = std::string()) {
  const DWORD error = GetLastError();  // before anything else can change it
  *reason = what + path + ": " + SystemMessage(error);
}

// Whether a test fails this call; then it fails as a broken disk would.
bool Injected() {
  if (!FaultInjected(FaultStep::kFileCall)) return false;
  SetLastError(ERROR_GEN_FAILURE);
  return true;
}

std::wstring Wide(const std::string& path) {
  std::wstring wide;
  Utf8ToWide(path, &wide);  // invalid UTF-8 gives an empty path, which every call refuses
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  std::string text;
  WideToUtf8(wide, &text);
  return text;
}

// Closes a handle however the scope ends.
struct Handle {
  HANDLE value;
  ~Handle() {
    if (value != INVALID_HANDLE_VALUE) CloseHandle(value);
  }
};

HANDLE OpenFinished(const std::string& source, std::string* reason) {
  // Shared for deletion: an interrupted run removes the file while it is read.
  const HANDLE handle = Injected() ? INVALID_HANDLE_VALUE
                                   : CreateFileW(Wide(source).c_str(), GENERIC_READ,
                                                 FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Explain(reason, "cannot read the converted file");
  return handle;
}

// Reads the next piece; false with a reason on failure, true with *count 0 at the end.
bool ReadPiece(HANDLE handle, std::vector<char>* buffer, DWORD* count, std::string* reason) {
  if (!Injected() && ReadFile(handle, buffer->data(), static_cast<DWORD>(buffer->size()), count, nullptr))
    return true;
  Explain(reason, "cannot read the converted file");
  return false;
}

// Opens what path names, following links, only to look at it: no access asked;
// folders need backup semantics.
HANDLE OpenToLook(const std::string& path) {
  return CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// What an open handle leads to.
FileStatus StatusOfHandle(HANDLE file) {
  FileStatus status;
  if (file == nullptr || file == INVALID_HANDLE_VALUE) return status;
  status.exists = true;
  if (GetFileType(file) != FILE_TYPE_DISK) return status;  // a device such as NUL, a console, or a pipe
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return status;
  status.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.regular = !status.folder;
  status.permissions = info.dwFileAttributes;
  status.read_only = status.regular && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  status.volume = info.dwVolumeSerialNumber;
  status.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return status;
}

}  // namespace

FileStatus StatusOf(const std::string& path) {
  const Handle file{OpenToLook(path)};
  return StatusOfHandle(file.value);
}

FileStatus StandardOutputStatus() { return StatusOfHandle(GetStdHandle(STD_OUTPUT_HANDLE)); }

bool ResolveOutputPath(const std::string& path, std::string* resolved, bool* in_place, std::string* reason) {
  *resolved = path;
  *in_place = false;
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  const Handle file{OpenToLook(path)};
  if (file.value == INVALID_HANDLE_VALUE) {
    *reason = path + " is a symbolic link that leads to no file";
    return false;
  }
  if (GetFileType(file.value) != FILE_TYPE_DISK || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
  const DWORD needed = GetFinalPathNameByHandleW(file.value, nullptr, 0, FILE_NAME_NORMALIZED);
  std::wstring final_path(needed, L'\0');
  const DWORD length =
      needed == 0 ? 0 : GetFinalPathNameByHandleW(file.value, &final_path[0], needed, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= needed) {
    *in_place = true;
    return true;
  }
  final_path.resize(length);
  // "\\?\C:\..." and "\\?\UNC\server\...": the short forms take the path limit as every other path does.
  if (final_path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    final_path = L"\\\\" + final_path.substr(8);
  } else if (final_path.rfind(L"\\\\?\\", 0) == 0 && final_path.size() > 5 && final_path[5] == L':') {
    final_path = final_path.substr(4);
  }
  *resolved = Narrow(final_path);
  return true;
}

bool SameFile(const FileStatus& a, const FileStatus& b) {
  // Only files on disk carry an identity; devices and pipes leave it zero.
  return a.exists && b.exists && (a.regular || a.folder) && (b.regular || b.folder) && a.volume == b.volume &&
         a.index == b.index;
}

bool MakeAbsolutePath(const std::string& path, std::string* absolute, std::string* reason) {
  std::wstring wide;
  if (!Utf8ToWide(path, &wide) || wide.empty()) {
    *reason = "the path is not valid text";
    return false;
  }
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(needed, L'\0');
  const DWORD length = needed == 0 ? 0 : GetFullPathNameW(wide.c_str(), needed, &full[0], nullptr);
  if (length == 0 || length >= needed) {
    Explain(reason, "cannot make the path absolute");
    return false;
  }
  full.resize(length);
  *absolute = Narrow(full);
  return true;
}

bool FitsPathLimit(const std::string& path, std::string* reason) {
  const std::wstring wide = Wide(path);
  if (wide.size() < MAX_PATH || wide.rfind(L"\\\\?\\", 0) == 0) return true;
  *reason = "the path is " + std::to_string(wide.size()) + " characters long, and the system takes at most " +
            std::to_string(MAX_PATH - 1);
  return false;
}

bool TemporaryPathBeside(const std::string& target, std::string* path, std::string* reason) {
  const std::string folder = target.substr(0, FileNameStart<char>(target, kPathSeparators));
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "vsqx2vsq-%08x.part", static_cast<unsigned>(random()));
    const std::string candidate = folder + name;
    if (!Injected() && GetFileAttributesW(Wide(candidate).c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
      *path = candidate;
      return true;
    }
    *reason = "cannot make a temporary file in " + folder + ": " + SystemMessage(error);
    return false;
  }
  *reason = "cannot find a free name for a temporary file in " + folder;
  return false;
}

unsigned LimitNewFilePermissions(const FileStatus&) { return 0; }
void RestoreNewFilePermissions(unsigned) {}

bool MoveIntoPlace(const std::string& temporary, const std::string& target, const FileStatus& existing,
                   std::string* reason) {
  const std::wstring from = Wide(temporary);
  const std::wstring to = Wide(target);
  if (existing.regular) {
    // ReplaceFileW keeps the replaced file's security, and should keep its
    // attributes too; not every implementation does (Wine's), so they are set again.
    if (!Injected() &&
        ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      // Not the archive bit: new content is what it tells backups about.
      constexpr DWORD kKept =
          FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
      const DWORD now = GetFileAttributesW(to.c_str());
      const DWORD wanted = now | (existing.permissions & kKept);
      if (now != INVALID_FILE_ATTRIBUTES && now != wanted) SetFileAttributesW(to.c_str(), wanted);
      return true;
    }
    const DWORD error = GetLastError();
    // Then the old file is gone and the new one still has its temporary name.
    if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
      *reason = "cannot replace " + target + ": " + SystemMessage(error);
      return false;
    }
  }
  if (Injected() || !MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    Explain(reason, "cannot move the converted file to ", target);
    return false;
  }
  return true;
}

// Both convert without memory: they clean up after it ran out, too.
void RemoveFile(const std::string& path) {
  wchar_t wide[kLongestWidePath];
  if (Utf8ToWideBuffer(path.c_str(), wide, kLongestWidePath)) DeleteFileW(wide);
}

bool MakePrivateFolder(std::string* folder, std::string* reason) {
  // The user's own temporary folder; its security already keeps other users out.
  wchar_t base[MAX_PATH + 1];
  const DWORD length = Injected() ? 0 : GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) {
    Explain(reason, "cannot find the temporary folder");
    return false;
  }
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[32];
    std::swprintf(name, 32, L"vsqx2vsq-%08x", static_cast<unsigned>(random()));
    const std::wstring candidate = std::wstring(base, length) + name;
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      try {
        *folder = Narrow(candidate);
      } catch (...) {
        RemoveDirectoryW(candidate.c_str());  // not known to the caller yet
        throw;
      }
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  const DWORD error = GetLastError();
  *reason =
      "cannot make a temporary folder in " + Narrow(std::wstring(base, length)) + ": " + SystemMessage(error);
  return false;
}

void RemoveFolder(const std::string& folder) {
  wchar_t wide[kLongestWidePath];
  if (Utf8ToWideBuffer(folder.c_str(), wide, kLongestWidePath)) RemoveDirectoryW(wide);
}

bool CopyToExisting(const std::string& source, const std::string& target, std::string* reason) {
  const Handle input{OpenFinished(source, reason)};
  if (input.value == INVALID_HANDLE_VALUE) return false;
  // OPEN_EXISTING: the target exists. A device or a pipe is written as it is.
  const DWORD disposition = StatusOf(target).regular ? TRUNCATE_EXISTING : OPEN_EXISTING;
  const Handle output{Injected() ? INVALID_HANDLE_VALUE
                                 : CreateFileW(Wide(target).c_str(), GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                               FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (output.value == INVALID_HANDLE_VALUE) {
    Explain(reason, "cannot open ", target);
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  DWORD count = 0;
  while (ReadPiece(input.value, &buffer, &count, reason)) {
    if (count == 0) return true;
    DWORD written = 0;
    if (Injected() || !WriteFile(output.value, buffer.data(), count, &written, nullptr) || written != count) {
      Explain(reason, "cannot write ", target);
      return false;
    }
  }
  return false;
}

bool CopyToStream(const std::string& source, std::ostream& out, std::string* reason) {
  const Handle input{OpenFinished(source, reason)};
  if (input.value == INVALID_HANDLE_VALUE) return false;
  std::vector<char> buffer(64 * 1024);
  DWORD count = 0;
  for (;;) {
    if (!ReadPiece(input.value, &buffer, &count, reason)) return false;
    if (count == 0) break;
    errno = 0;  // a failing stream leaves the runtime's reason here
    if (!out.write(buffer.data(), count)) break;
  }
  if (out) {
    errno = 0;
    out.flush();
  }
  if (out) return true;
  *reason = "cannot write to standard output";
  if (errno != 0) *reason += std::string(": ") + std::strerror(errno);
  return false;
}

}  // namespace quorvane
