// Object keys a hostile author would write: keys that share one std::hash value, and random keys beside them.
#pragma once

#include <cstddef>  // std::size_t
#include <string>
#include <vector>

namespace quorvane::testing {

// count distinct keys of one length (a multiple of 16), plain ASCII that a
// JSON string holds without escapes, whose std::hash<std::string_view> values
// in libstdc++ are all equal for the build's width of std::size_t (its
// _Hash_bytes: MurmurHash2 with 32 bits, its 64-bit variant with 64). That
// hash has a fixed seed, so its state is known after every 16 bytes of a key,
// and each 16 bytes can be written two ways that leave the same state: the
// last block of the second way is solved for (a block's mix is invertible).
std::vector<std::string> KeysOfOneHash(std::size_t count);

// count distinct random keys of the given length (same alphabet), the same for every run.
std::vector<std::string> RandomKeys(std::size_t count, std::size_t length);

// An object of those keys, each with the value 0: {"k1":0,"k2":0,...}.
std::string ObjectOfKeys(const std::vector<std::string>& keys);

}  // namespace quorvane::testing
