// The output file in memory, for the writer's tests: nothing reaches the disk.
//
// Linked into a test program (as an object library), this file's platform
// file calls (vsq/system_file.h) stand in for those of the writer's library,
// which the linker then leaves out, so OutputFile, with its error model and
// fault injection, works unchanged over a buffer. Only a program that never
// writes a real file may link it.
#pragma once

#include <string>

namespace quorvane::testing {

// The bytes of the file last created under path, as far as they were written,
// closed or not; empty when no such file was made or it was deleted.
std::string MemoryFileBytes(const std::string& path);

}  // namespace quorvane::testing
