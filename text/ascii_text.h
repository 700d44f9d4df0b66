// Comparing document text with the conversion's own ASCII names and ids.
#pragma once

#include <cstddef>  // std::size_t
#include <string>

namespace quorvane {

// Whether the units, in whatever width the DOM holds them (UTF-16, or UTF-8
// where every ASCII byte stands for itself), equal the constant one for one:
// case matters and nothing is trimmed.
template <typename Unit>
bool SameAscii(const Unit* units, std::size_t count, const char* constant) {
  std::size_t i = 0;
  for (; constant[i] != '\0'; ++i) {
    if (i >= count || units[i] != static_cast<Unit>(static_cast<unsigned char>(constant[i]))) return false;
  }
  return i == count;
}

// The index of the first constant the units equal, or -1.
template <typename Unit>
int MatchAscii(const Unit* units, std::size_t count, const char* const* constants,
               std::size_t constant_count) {
  for (std::size_t i = 0; i < constant_count; ++i) {
    if (SameAscii(units, count, constants[i])) return static_cast<int>(i);
  }
  return -1;
}

// MatchAscii for NUL-terminated UTF-8, which needs no length first.
inline int MatchAsciiZ(const char* value, const char* const* constants, std::size_t constant_count) {
  for (std::size_t i = 0; i < constant_count; ++i) {
    const char* constant = constants[i];
    if (constant[0] != value[0]) continue;  // most differ at once
    std::size_t at = 0;
    while (constant[at] != '\0' && constant[at] == value[at]) ++at;
    if (constant[at] == value[at]) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace quorvane
