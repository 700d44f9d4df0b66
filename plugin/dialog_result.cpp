// The Open dialog's answer rewritten to name another file, within the host's buffers.
#include "plugin/dialog_result.h"

#include <algorithm>  // std::min
#include <cstring>
#include <limits>
#include <string_view>

#include "convert/path_name.h"

namespace quorvane {

namespace {

// The bytes the path takes in the file buffer: with its NUL, and the empty
// entry that ends a multi-select answer.
std::size_t FileBytes(std::size_t length, const DialogResult& result) {
  // A multi-select reader stops at an empty entry: without it, bytes left
  // from the dialog's answer would read as a second file.
  return length + (result.double_nul ? 2 : 1);
}

}  // namespace

bool DialogResultFits(const char* path, const DialogResult& result) {
  const std::size_t length = std::string_view(path).size();
  return result.file != nullptr && FileBytes(length, result) <= result.file_size &&
         length <= std::numeric_limits<std::uint16_t>::max();
}

bool WriteDialogResult(const char* path, DialogResult* result) {
  if (!DialogResultFits(path, *result)) return false;
  const std::string_view full(path);
  const std::size_t length = full.size();
  const std::size_t name_offset = FileNameStart(full, std::string_view("\\"));
  const std::size_t dot = ExtensionDot(full, std::string_view("\\"));
  // Without an extension the dialog points at the closing NUL.
  const std::size_t extension_offset = dot == length ? length : dot + 1;

  std::memcpy(result->file, path, length + 1);
  if (result->double_nul) result->file[length + 1] = '\0';
  if (result->file_title != nullptr && result->file_title_size > 0) {
    // Cut to the buffer, as the dialog cuts a title too long for it.
    const std::size_t title_length = std::min(length - name_offset, result->file_title_size - 1);
    std::memcpy(result->file_title, path + name_offset, title_length);
    result->file_title[title_length] = '\0';
  }
  result->file_offset = static_cast<std::uint16_t>(name_offset);
  result->file_extension = static_cast<std::uint16_t>(extension_offset);
  return true;
}

}  // namespace quorvane
