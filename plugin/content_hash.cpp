// A 64-bit FNV-1a hash of file contents: tells a temporary file the plug-in
// wrote from one the host saved over it.
#include "plugin/content_hash.h"

namespace quorvane {

std::uint64_t ContentHash(const void* bytes, std::size_t size, std::uint64_t seed) {
  constexpr std::uint64_t kPrime = 0x100000001b3ULL;
  const unsigned char* at = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) seed = (seed ^ at[i]) * kPrime;
  return seed;
}

}  // namespace quorvane
