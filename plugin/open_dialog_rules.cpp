// Which Open dialogs the plug-in takes part in, and which chosen files it converts.
#include "plugin/open_dialog_rules.h"

#include <cstring>

#include "convert/input_formats.h"

namespace quorvane {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool IsSequenceDefaultExtension(const char* default_extension) {
  if (default_extension == nullptr) return false;
  return std::strcmp(default_extension, "vsq") == 0 || std::strcmp(default_extension, "mid") == 0;
}

bool HasDocumentExtension(const char* path) {
  if (path == nullptr) return false;
  const std::size_t length = std::strlen(path);
  // Each pattern is "*" and the extension with its dot, as the dialog offers it.
  for (const InputFormat& format : kInputFormats) {
    for (const char* pattern = format.patterns; *pattern != '\0';) {
      const char* suffix = pattern + 1;
      const std::size_t suffix_length = std::strcspn(suffix, ";");
      pattern = suffix + suffix_length + (suffix[suffix_length] == ';' ? 1 : 0);
      if (length < suffix_length) continue;
      const char* tail = path + length - suffix_length;
      std::size_t i = 0;
      while (i < suffix_length && AsciiLower(tail[i]) == AsciiLower(suffix[i])) ++i;
      if (i == suffix_length) return true;
    }
  }
  return false;
}

bool NamesSeveralFiles(const char* file, std::size_t file_size, std::size_t file_offset) {
  if (file == nullptr || file_offset == 0 || file_offset > file_size) return true;
  const char before_name = file[file_offset - 1];
  return before_name != '\\' && before_name != '/';
}

}  // namespace quorvane
