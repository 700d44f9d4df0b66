// Which Open dialogs the plug-in takes part in, and which chosen files it converts.
#include "plugin/open_dialog_rules.h"

#include <cstring>

namespace quorvane {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool IsSequenceDefaultExtension(const char* default_extension) {
  if (default_extension == nullptr) return false;
  return std::strcmp(default_extension, "vsq") == 0 || std::strcmp(default_extension, "mid") == 0;
}

bool HasVsqxExtension(const char* path) {
  static const char kSuffix[] = ".vsqx";
  constexpr std::size_t kSuffixLength = sizeof kSuffix - 1;
  if (path == nullptr) return false;
  const std::size_t length = std::strlen(path);
  if (length < kSuffixLength) return false;
  const char* tail = path + length - kSuffixLength;
  for (std::size_t i = 0; i < kSuffixLength; ++i) {
    if (AsciiLower(tail[i]) != kSuffix[i]) return false;
  }
  return true;
}

bool NamesSeveralFiles(const char* file, std::size_t file_size, std::size_t file_offset) {
  if (file == nullptr || file_offset == 0 || file_offset > file_size) return true;
  const char before_name = file[file_offset - 1];
  return before_name != '\\' && before_name != '/';
}

}  // namespace quorvane
