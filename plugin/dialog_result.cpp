// The Open dialog's answer rewritten to name another file, within the host's buffers.
#include "plugin/dialog_result.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "convert/path_name.h"

namespace quorvane {

bool WriteDialogResult(const char* path, DialogResult* result) {
  const std::string_view full(path);
  const std::size_t length = full.size();
  const std::size_t name_offset = FileNameStart(full, std::string_view("\\"));
  const std::size_t dot = ExtensionDot(full, std::string_view("\\"));
  // Without an extension the dialog points at the closing NUL.
  const std::size_t extension_offset = dot == length ? length : dot + 1;
  const std::size_t name_size = length - name_offset + 1;
  // A multi-select reader stops at an empty entry: without it, bytes left
  // from the dialog's answer would read as a second file.
  const std::size_t file_bytes = length + (result->double_nul ? 2 : 1);

  if (result->file == nullptr || file_bytes > result->file_size) return false;
  if (result->file_title != nullptr && name_size > result->file_title_size) return false;
  if (length > std::numeric_limits<std::uint16_t>::max()) return false;

  std::memcpy(result->file, path, length + 1);
  if (result->double_nul) result->file[length + 1] = '\0';
  if (result->file_title != nullptr) std::memcpy(result->file_title, path + name_offset, name_size);
  result->file_offset = static_cast<std::uint16_t>(name_offset);
  result->file_extension = static_cast<std::uint16_t>(extension_offset);
  return true;
}

}  // namespace quorvane
