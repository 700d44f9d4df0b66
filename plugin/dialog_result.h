// The Open dialog's answer rewritten to name another file, within the host's buffers.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint16_t

namespace quorvane {

// The result fields of the dialog structure that name the chosen file.
struct DialogResult {
  char* file = nullptr;  // full path; file_size bytes
  std::size_t file_size = 0;
  char* file_title = nullptr;  // name only; may be null, then not written
  std::size_t file_title_size = 0;
  bool double_nul = false;           // end file with an empty entry, as a multi-select answer ends
  std::uint16_t file_offset = 0;     // index of the name in file
  std::uint16_t file_extension = 0;  // index of the extension in file
};

// True when WriteDialogResult can name path in result's file buffer.
bool DialogResultFits(const char* path, const DialogResult& result);

// Makes result describe path as though the user had picked it; a title
// buffer too small for the name gets as much of it as fits, with its NUL.
// False, with nothing written, when the path does not fit the file buffer.
bool WriteDialogResult(const char* path, DialogResult* result);

}  // namespace quorvane
