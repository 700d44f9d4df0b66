// The name of a temporary sequence file in the host's "audiotemp" folder.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint32_t

namespace quorvane {

// Writes the folder of executable_path, then "\audiotemp\VM", counter as
// eight lower-case hexadecimal digits and ".mid" into out. False, with out
// untouched, when the path holds no backslash or the result and its NUL do
// not fit out_size bytes.
bool FormatTempSequencePath(const char* executable_path, std::uint32_t counter, char* out,
                            std::size_t out_size);

}  // namespace quorvane
