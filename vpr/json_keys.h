// The keys one kind of object reads, named by the kind's own enum: found by name, seen, required.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint32_t
#include <string_view>

#include "vpr/json_cursor.h"  // SameKey

namespace quorvane {

// One key of a kind. id is the kind's enumerator for it, and a kind lists its
// keys in that order, which KeysInOrder checks at compile time: what a reader
// does by key then never hangs on a row's position.
struct JsonKeyName {
  int id;
  std::string_view name;
  bool required = false;
};

constexpr bool kRequiredKey = true;

// Whether the keys are listed by their ids, and few enough for JsonKeys' bits;
// a kind checks its list with it in a static_assert.
template <std::size_t N>
constexpr bool KeysInOrder(const JsonKeyName (&keys)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (keys[i].id != static_cast<int>(i)) return false;
  }
  return N <= 32;
}

// The keys of one object as they come.
template <std::size_t N>
class JsonKeys {
 public:
  constexpr explicit JsonKeys(const JsonKeyName (&keys)[N]) : keys_(keys) {
    for (std::size_t i = 0; i < N; ++i) {
      if (keys[i].required) required_ |= std::uint32_t{1} << i;
    }
  }

  // The id of the key, -1 for one the kind does not read. The search starts
  // after the key found last: the objects of one array mostly list their
  // keys in one order, so the first guess is mostly right.
  int Find(std::string_view name) {
    for (std::size_t tried = 0; tried < N; ++tried) {
      std::size_t i = after_ + tried;
      if (i >= N) i -= N;
      const std::string_view key = keys_[i].name;
      if (key.size() == name.size() && SameKey(key.data(), name.data(), name.size())) {
        seen_ |= std::uint32_t{1} << i;
        after_ = i + 1;
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  // Whether the object had the key, whatever its value.
  bool Seen(int id) const { return (seen_ >> id & 1u) != 0; }

  // The first required key the object lacks, null when it has them all.
  const JsonKeyName* Missing() const {
    const std::uint32_t missing = required_ & ~seen_;
    if (missing == 0) return nullptr;
    std::size_t first = 0;
    while ((missing >> first & 1u) == 0) ++first;
    return &keys_[first];
  }

 private:
  const JsonKeyName (&keys_)[N];
  std::uint32_t required_ = 0;
  std::uint32_t seen_ = 0;
  std::size_t after_ = 0;
};

}  // namespace quorvane
