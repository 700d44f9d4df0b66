// The converted sequences handed to the host: their paths, and their deletion
// once the host is done with them, unless the host saved over them.
#pragma once

#include <functional>
#include <string>

namespace quorvane {

// Sets up the lock; called once when the module loads.
void StartTempSequenceFiles();

// Deletes the unchanged pending files and, but at process exit, deletes the
// lock; called once when the module goes. At process exit a lock held by a
// thread that is gone is skipped with the deletion. keep_newest leaves the
// latest file alone: the module goes as a dialog call leaves it, and the host
// is about to open what that call handed over.
void EndTempSequenceFiles(bool process_exit, bool keep_newest);

// Why the "audiotemp" folder could not take a file: the folder and the system's error code.
struct FolderFault {
  std::string folder;
  unsigned long error = 0;  // 0 when the folder was not what failed
};

// Makes a fresh path in the host's "audiotemp" folder (made when missing),
// has write(path) write the file there, and keeps the file as pending with its
// size, last-write time and content hash. One call at a time in the process,
// so that two dialogs never take one name or convert at once. False when no
// path could be made (*fault says why when the folder could not be made or
// written), write answered false, or the written file could not be read back
// (it is then deleted); *path holds the path made, if any.
bool WriteTempSequenceFile(const std::function<bool(const char* path)>& write, std::string* path,
                           FolderFault* fault);

// Deletes every pending file that is as the plug-in wrote it and forgets it;
// one that changed (the host saved the user's edits into it) or is gone is
// forgotten and left alone, one that cannot be deleted now stays pending.
void DeleteUnchangedTempSequenceFiles();

}  // namespace quorvane
