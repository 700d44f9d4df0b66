// The Open dialog's filter list with the plug-in's pairs added before every "all files" entry.
#include "plugin/filter_list.h"

#include <cstdint>  // UINT32_MAX
#include <cstring>

#include "convert/input_formats.h"

namespace quorvane {
namespace {

constexpr std::size_t kOfferedPairCount = kInputFormatCount;

// Whether a description ends in "(" + the format's patterns + ")", as the
// format's own description does: then the list offers the format already.
bool OffersFormat(const char* description, std::size_t length, const InputFormat& format) {
  const std::size_t patterns = std::strlen(format.patterns);
  return length >= patterns + 2 && description[length - 1] == ')' &&
         description[length - patterns - 2] == '(' &&
         std::memcmp(description + length - patterns - 1, format.patterns, patterns) == 0;
}

bool EndsWith(const char* text, std::size_t length, const char* suffix) {
  const std::size_t suffix_length = std::strlen(suffix);
  return length >= suffix_length && std::memcmp(text + length - suffix_length, suffix, suffix_length) == 0;
}

bool IsAllFilesDescription(const char* description, std::size_t length) {
  static const char kAllFilesSuffix[] = "(*.*)";
  return length > sizeof kAllFilesSuffix - 1 && EndsWith(description, length, kAllFilesSuffix);
}

// Appends size bytes at *used; false, with nothing written, when they do not fit.
bool Append(char* buffer, std::size_t buffer_size, std::size_t* used, const char* bytes, std::size_t size) {
  if (size > buffer_size - *used) return false;
  std::memcpy(buffer + *used, bytes, size);
  *used += size;
  return true;
}

// Calls visit(description, its length, pattern, its length) for each of the
// host's pairs, in order, as the dialog reads the list.
template <typename Visit>
void ForEachHostPair(const char* host_list, Visit visit) {
  if (host_list == nullptr) return;
  const char* at = host_list;
  while (*at != '\0') {
    const std::size_t description_length = std::strlen(at);
    const char* pattern = at + description_length + 1;
    const std::size_t pattern_length = std::strlen(pattern);
    visit(at, description_length, pattern, pattern_length);
    // A description without a pattern ends the list as the dialog reads it;
    // stepping over its double NUL would read past the host's bytes.
    if (pattern_length == 0) break;
    at = pattern + pattern_length + 1;
  }
}

// Which formats' pairs go before each "(*.*)" entry: those the list lacks.
struct Insertion {
  bool pairs[kOfferedPairCount] = {};
  std::uint32_t Count() const {
    std::uint32_t count = 0;
    for (const bool inserted : pairs) count += inserted ? 1 : 0;
    return count;
  }
};

Insertion PairsToInsert(const char* host_list) {
  Insertion insertion;
  for (bool& inserted : insertion.pairs) inserted = true;
  ForEachHostPair(host_list,
                  [&](const char* description, std::size_t description_length, const char*, std::size_t) {
                    for (std::size_t i = 0; i < kOfferedPairCount; ++i) {
                      if (OffersFormat(description, description_length, kInputFormats[i]))
                        insertion.pairs[i] = false;
                    }
                  });
  return insertion;
}

}  // namespace

bool RebuildFilterList(const char* host_list, char* buffer, std::size_t buffer_size) {
  const Insertion insertion = PairsToInsert(host_list);
  std::size_t used = 0;
  bool fits = true;
  ForEachHostPair(host_list, [&](const char* description, std::size_t description_length, const char* pattern,
                                 std::size_t pattern_length) {
    if (!fits) return;
    if (IsAllFilesDescription(description, description_length)) {
      for (std::size_t i = 0; fits && i < kOfferedPairCount; ++i) {
        const InputFormat& format = kInputFormats[i];
        if (insertion.pairs[i]) {
          fits =
              Append(buffer, buffer_size, &used, format.description, std::strlen(format.description) + 1) &&
              Append(buffer, buffer_size, &used, format.patterns, std::strlen(format.patterns) + 1);
        }
      }
    }
    fits = fits && Append(buffer, buffer_size, &used, description, description_length + 1) &&
           Append(buffer, buffer_size, &used, pattern, pattern_length + 1);
  });
  return fits && Append(buffer, buffer_size, &used, "", 1);
}

std::uint32_t FilterIndexToDialog(const char* host_list, std::uint32_t host_index) {
  if (host_index == 0) return 0;
  const std::uint32_t per_entry = PairsToInsert(host_list).Count();
  std::uint32_t pair = 0;
  std::uint32_t inserted = 0;
  bool found = false;
  ForEachHostPair(host_list,
                  [&](const char* description, std::size_t description_length, const char*, std::size_t) {
                    if (found) return;
                    ++pair;
                    if (IsAllFilesDescription(description, description_length)) inserted += per_entry;
                    found = pair == host_index;
                  });
  // Past the end it moves by every pair inserted, and stays past the end.
  return host_index > UINT32_MAX - inserted ? UINT32_MAX : host_index + inserted;
}

std::uint32_t FilterIndexToHost(const char* host_list, std::uint32_t dialog_index) {
  if (dialog_index == 0) return 0;
  const std::uint32_t per_entry = PairsToInsert(host_list).Count();
  std::uint32_t pair = 0;
  std::uint32_t entry = 0;
  std::uint32_t host_index = 0;
  ForEachHostPair(host_list,
                  [&](const char* description, std::size_t description_length, const char*, std::size_t) {
                    if (host_index != 0) return;
                    ++pair;
                    // The inserted entries stand for the host's "(*.*)" entry right after them.
                    if (IsAllFilesDescription(description, description_length)) {
                      if (dialog_index > entry && dialog_index <= entry + per_entry) host_index = pair;
                      entry += per_entry;
                    }
                    if (++entry == dialog_index) host_index = pair;
                  });
  if (host_index != 0) return host_index;
  // Past the end of the dialog's list: past the end of the host's.
  return dialog_index - (entry - pair);
}

}  // namespace quorvane
