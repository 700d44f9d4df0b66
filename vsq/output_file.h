// The file a converted sequence is written to, behind the platform's own file calls.
#pragma once

#include <cstdint>  // std::uint32_t

namespace quorvane {

// Opaque: a POSIX stream natively, a Win32 handle on Windows.
struct OutputFile;

// Creates the file (an existing one is emptied) for writing; null on failure.
OutputFile* CreateOutputFile(const char* path);

// Writes count bytes at the position; false when fewer were stored.
bool WriteOutput(OutputFile* file, const void* bytes, std::uint32_t count);

// The current position; false on failure.
bool TellOutput(OutputFile* file, std::uint32_t* position);

// Moves to position, counted from the start of the file.
bool SeekOutputFromStart(OutputFile* file, std::uint32_t position);

// Moves to the end of the file.
bool SeekOutputToEnd(OutputFile* file);

// Flushes and closes; false when buffered bytes could not be stored. Null is ignored.
bool CloseOutputFile(OutputFile* file);

// Removes a file by path; false when it could not be removed.
bool DeleteOutputFile(const char* path);

}  // namespace quorvane
