// A 64-bit FNV-1a hash of file contents: tells a temporary file the plug-in
// wrote from one the host saved over it.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint64_t

namespace quorvane {

// The hash of no bytes: the first seed.
constexpr std::uint64_t kContentHashStart = 0xcbf29ce484222325ULL;

// The hash of the bytes hashed into seed so far followed by these size bytes.
std::uint64_t ContentHash(const void* bytes, std::size_t size, std::uint64_t seed);

}  // namespace quorvane
