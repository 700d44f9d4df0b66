// The file a converted sequence is written to. Its first failure sticks: every
// later call refuses, and closing reports it, so no failed write goes unnoticed.
#pragma once

#include <cstdint>  // std::uint32_t
#include <string>

namespace quorvane {

// Opaque: the platform's file behind a record of its first failure.
struct OutputFile;

// Paths: UTF-8 on Windows, bytes as given elsewhere.

// Creates the file (an existing one is emptied) for writing; null on failure,
// and then *reason (if not null) says why.
OutputFile* CreateOutputFile(const char* path, std::string* reason = nullptr);

// Writes count bytes at the position; false when they were not all stored.
bool OutputWrite(OutputFile* file, const void* bytes, std::uint32_t count);

// The current position; false on failure.
bool OutputTell(OutputFile* file, std::uint32_t* position);

// Moves to position, counted from the start of the file.
bool OutputSeekFromStart(OutputFile* file, std::uint32_t position);

// Moves to the end of the file.
bool OutputSeekToEnd(OutputFile* file);

// Fails the file for reason (a string that outlives it) unless it failed
// already; answers false, for the caller to pass up.
bool OutputFail(OutputFile* file, const char* reason);

// The first failure of the file in the words CloseOutputFile would give it,
// or "cannot write the output file" when none is known.
std::string OutputFailure(const OutputFile* file);

// Flushes and closes; false when any call on the file failed or buffered
// bytes could not be stored, and then *reason (if not null) says what failed
// first. Null is ignored.
bool CloseOutputFile(OutputFile* file, std::string* reason = nullptr);

// Removes a file by path; false when it could not be removed.
bool DeleteOutputFile(const char* path);

}  // namespace quorvane
