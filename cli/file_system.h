// The file-system calls of the command line, one implementation per platform.
// Paths are UTF-8 on Windows and bytes as given natively.
#pragma once

#include <cstdint>  // std::uint64_t
#include <ostream>
#include <string>

namespace quorvane {

// The characters that separate folders in a path on this platform, and the one written.
extern const char kPathSeparators[];
extern const char kPathSeparator;

// What the command needs to know of whatever a path names now.
struct FileStatus {
  bool exists = false;
  bool regular = false;  // a plain file: not a device, pipe, socket or folder
  bool folder = false;
  std::uint64_t volume = 0;  // volume and index name the file itself, whatever path leads to it
  std::uint64_t index = 0;
  unsigned permissions = 0;  // natively the mode's permission bits; on Windows the file attributes
  bool read_only = false;    // a regular file nobody may write to (natively: or not this user)
};

// Follows symbolic links, as opening the path would.
FileStatus StatusOf(const std::string& path);

// What the process's standard output leads to now (natively descriptor 1, on
// Windows the standard output handle): a file redirected there is named by
// its identity, as StatusOf names it.
FileStatus StandardOutputStatus();

// Where output meant for path goes. A symbolic link to a regular file gives
// the path of the file itself, so that replacing it leaves the link a link;
// *in_place is set when that file cannot be reached by any other path (a
// /proc/self/fd link to a deleted file) and must be written where it is.
// False, with a reason, for a link that leads nowhere.
bool ResolveOutputPath(const std::string& path, std::string* resolved, bool* in_place, std::string* reason);

// Whether both name one existing file (hard links, symbolic links, other spellings).
bool SameFile(const FileStatus& a, const FileStatus& b);

// The path made absolute against the current directory; false, with a
// reason, when the current directory cannot be read.
bool MakeAbsolutePath(const std::string& path, std::string* absolute, std::string* reason);

// Whether the system takes a path this long; a reason naming the limit when not.
bool FitsPathLimit(const std::string& path, std::string* reason);

// A short, free, random name in the folder of target; the file is not created,
// so that nothing exists before the conversion has loaded its document. False,
// with the system's reason, when the folder cannot be searched or no name is free.
bool TemporaryPathBeside(const std::string& target, std::string* path, std::string* reason);

// Files created until RestoreNewFilePermissions get no permission that
// existing lacks (natively through the umask), so a temporary file never
// shows its content to anyone the finished file would not. Nothing on Windows,
// where a replaced file keeps its security. Answers what to restore.
unsigned LimitNewFilePermissions(const FileStatus& existing);
void RestoreNewFilePermissions(unsigned saved);

// Moves the finished temporary file over target. An existing regular target
// keeps its permissions (on Windows its attributes and security).
bool MoveIntoPlace(const std::string& temporary, const std::string& target, const FileStatus& existing,
                   std::string* reason);

void RemoveFile(const std::string& path);

// A fresh folder in the system's temporary folder that only this user can
// reach, for output that must be finished before it is copied anywhere.
bool MakePrivateFolder(std::string* folder, std::string* reason);
void RemoveFolder(const std::string& folder);

// Copies a finished file into an existing target written in place (a device,
// a pipe, a file reached only through a link): opened for writing without
// creating it; only a regular file is truncated.
bool CopyToExisting(const std::string& source, const std::string& target, std::string* reason);

// Copies a finished file into out and flushes it.
bool CopyToStream(const std::string& source, std::ostream& out, std::string* reason);

}  // namespace quorvane
