// Where the file name and its extension begin in a path: one rule for every caller.
#pragma once

#include <cstddef>  // std::size_t
#include <string_view>

namespace quorvane {

// Just after the last of the separators in path, or 0 when there is none.
template <typename Char>
std::size_t FileNameStart(std::basic_string_view<Char> path, std::basic_string_view<Char> separators) {
  const std::size_t last = path.find_last_of(separators);
  return last == std::basic_string_view<Char>::npos ? 0 : last + 1;
}

// The position of the dot that starts the file name's extension, or path.size()
// when the name has none. A dot that opens the name starts a hidden name, not
// an extension (".vsqx" has no extension).
template <typename Char>
std::size_t ExtensionDot(std::basic_string_view<Char> path, std::basic_string_view<Char> separators) {
  const std::size_t name = FileNameStart(path, separators);
  const std::size_t dot = path.rfind(static_cast<Char>('.'));
  return dot != std::basic_string_view<Char>::npos && dot > name ? dot : path.size();
}

}  // namespace quorvane
