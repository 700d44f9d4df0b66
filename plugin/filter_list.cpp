// The Open dialog's filter list with the vsqx pair added before every "all files" entry.
#include "plugin/filter_list.h"

#include <cstring>

namespace quorvane {

const char kVsqxFilterPair[] = "VOCALOID3 Sequence (*.vsqx)\0*.vsqx";
static_assert(sizeof kVsqxFilterPair == kVsqxFilterPairSize, "the pair with both NULs");

namespace {

constexpr char kAllFilesSuffix[] = "(*.*)";
constexpr std::size_t kAllFilesSuffixLength = sizeof kAllFilesSuffix - 1;

// Appends size bytes at *used; false, with nothing written, when they do not fit.
bool Append(char* buffer, std::size_t buffer_size, std::size_t* used, const char* bytes, std::size_t size) {
  if (size > buffer_size - *used) return false;
  std::memcpy(buffer + *used, bytes, size);
  *used += size;
  return true;
}

bool IsAllFilesDescription(const char* description, std::size_t length) {
  return length > kAllFilesSuffixLength && std::memcmp(description + length - kAllFilesSuffixLength,
                                                       kAllFilesSuffix, kAllFilesSuffixLength) == 0;
}

}  // namespace

bool RebuildFilterList(const char* host_list, char* buffer, std::size_t buffer_size) {
  std::size_t used = 0;
  if (host_list == nullptr || host_list[0] == '\0') return Append(buffer, buffer_size, &used, "", 1);

  const char* at = host_list;
  while (*at != '\0') {
    const char* description = at;
    const std::size_t description_length = std::strlen(description);
    const char* pattern = description + description_length + 1;
    const std::size_t pattern_length = std::strlen(pattern);
    if (IsAllFilesDescription(description, description_length) &&
        !Append(buffer, buffer_size, &used, kVsqxFilterPair, kVsqxFilterPairSize)) {
      return false;
    }
    if (!Append(buffer, buffer_size, &used, description, description_length + 1) ||
        !Append(buffer, buffer_size, &used, pattern, pattern_length + 1)) {
      return false;
    }
    // A description without a pattern ends the list as the dialog reads it;
    // stepping over its double NUL would read past the host's bytes.
    if (pattern_length == 0) break;
    at = pattern + pattern_length + 1;
  }
  return Append(buffer, buffer_size, &used, "", 1);
}

}  // namespace quorvane
