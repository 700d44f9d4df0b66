// The converted sequence handed to the host: its path, and its deletion on the host's command.
#pragma once

namespace quorvane {

// Puts a fresh path in the host's "audiotemp" folder, naming no existing
// file, into the temporary path; makes the folder when it is missing, creates
// no file. False when no path could be made or the folder is not there and
// cannot be made; the temporary path is then empty, so no earlier path is reused.
bool MakeTempSequencePath();

// The latest temporary path, zero-terminated in the system code page; empty
// until one is made.
const char* TempSequencePath();

// Marks the file at the temporary path as still to be deleted.
void MarkTempSequenceFilePending();

// Deletes the pending file, if any (a failed deletion is ignored), and clears
// the pending mark.
void DeleteTempSequenceFile();

}  // namespace quorvane
