// The Open dialog's answer rewritten to name another file, within the host's buffers.
#include "plugin/dialog_result.h"

#include <cstring>
#include <limits>

namespace quorvane {

bool WriteDialogResult(const char* path, DialogResult* result) {
  const std::size_t length = std::strlen(path);
  const char* separator = std::strrchr(path, '\\');
  const std::size_t name_offset = separator == nullptr ? 0 : static_cast<std::size_t>(separator - path) + 1;
  const char* name = path + name_offset;
  const char* dot = std::strrchr(name, '.');
  // Without an extension the dialog points at the closing NUL.
  const std::size_t extension_offset = dot == nullptr ? length : static_cast<std::size_t>(dot - path) + 1;
  const std::size_t name_size = length - name_offset + 1;

  if (result->file == nullptr || length + 1 > result->file_size) return false;
  if (result->file_title != nullptr && name_size > result->file_title_size) return false;
  if (length > std::numeric_limits<std::uint16_t>::max()) return false;

  std::memcpy(result->file, path, length + 1);
  if (result->file_title != nullptr) std::memcpy(result->file_title, name, name_size);
  result->file_offset = static_cast<std::uint16_t>(name_offset);
  result->file_extension = static_cast<std::uint16_t>(extension_offset);
  return true;
}

}  // namespace quorvane
