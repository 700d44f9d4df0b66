// File-system helpers of the command line, one implementation per platform.
#pragma once

#include <string>

namespace quorvane {

// The characters that separate folders in a path on this platform.
extern const char kPathSeparators[];

// The path made absolute against the current directory (unchanged if it already is).
std::string MakeAbsolutePath(const std::string& path);

// A new, empty file of a fresh name in the folder of target; empty on failure.
std::string TemporaryPathBeside(const std::string& target);

// Moves source over target, replacing it.
bool ReplaceFile(const std::string& source, const std::string& target);

void RemoveFile(const std::string& path);

}  // namespace quorvane
