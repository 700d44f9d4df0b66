// File-system helpers of the command line on Windows, in the ANSI code page like the rest of the paths.
#include <windows.h>

#include <cstdio>  // std::snprintf

#include "cli/file_paths.h"

// windows.h makes ReplaceFile a macro for its own function of that name.
#undef ReplaceFile

namespace quorvane {

const char kPathSeparators[] = "\\/";

std::string MakeAbsolutePath(const std::string& path) {
  const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::string absolute(needed, '\0');
  const DWORD length = GetFullPathNameA(path.c_str(), needed, &absolute[0], nullptr);
  if (length == 0 || length >= needed) return path;
  absolute.resize(length);
  return absolute;
}

std::string TemporaryPathBeside(const std::string& target) {
  // CREATE_NEW makes the name ours alone; a taken name just means another try.
  const DWORD seed = (GetCurrentProcessId() << 16) ^ GetTickCount();
  for (DWORD attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".part%08lx", static_cast<unsigned long>(seed + attempt * 7919));
    const std::string candidate = target + suffix;
    const HANDLE handle =
        CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
      return candidate;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return std::string();
}

bool ReplaceFile(const std::string& source, const std::string& target) {
  return MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

}  // namespace quorvane
