// The project entry of a .vpr archive, found through the central directory and inflated in memory.
#pragma once

#include <cstddef>  // std::size_t
#include <string>

namespace quorvane {

// The entry that holds the project, compared with every '\' read as '/'.
constexpr char kProjectEntryName[] = "Project/sequence.json";

// The largest project entry read, by its uncompressed size in the directory.
constexpr std::size_t kMaxProjectEntrySize = std::size_t{512} * 1024 * 1024;

// Puts the bytes of the archive's one project entry into *data; false with
// *reason saying what is wrong with the archive or the entry. The archive is
// untrusted: every offset and size in it is checked before it is used.
bool ReadProjectEntry(const void* archive, std::size_t size, std::string* data, std::string* reason);

}  // namespace quorvane
