// The name of a temporary sequence file in the host's "audiotemp" folder.
#include "plugin/temp_sequence_path.h"

#include <cstdio>  // std::snprintf
#include <cstring>
#include <string_view>

#include "convert/path_name.h"

namespace quorvane {

// Cuts the executable's path in front of its file name and appends a formatted suffix, sizing the
// result before the first write to out. For C:\Host\app.exe and counter 42 the folder is 7
// characters and the suffix 25, so out needs 33 bytes.
bool FormatTempSequencePath(const char* executable_path, std::uint32_t counter, char* out,
                            std::size_t out_size) {
  const std::size_t name_start = FileNameStart(std::string_view(executable_path), std::string_view("\\"));
  if (name_start == 0) return false;
  const std::size_t folder_length = name_start - 1;  // without the backslash

  char suffix[32];
  const int suffix_length =
      std::snprintf(suffix, sizeof suffix, "\\audiotemp\\VM%08x.%s", static_cast<unsigned>(counter), "mid");
  // Tested ahead of both copies, which is what keeps out untouched on failure; the 1 is for the
  // NUL.
  if (suffix_length < 0 || folder_length + static_cast<std::size_t>(suffix_length) + 1 > out_size)
    return false;

  std::memcpy(out, executable_path, folder_length);
  std::memcpy(out + folder_length, suffix, static_cast<std::size_t>(suffix_length) + 1);
  return true;
}

}  // namespace quorvane
