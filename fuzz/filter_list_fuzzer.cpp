// Fuzz target: the filter-list rebuild with an arbitrary host list and buffer size.
//
// Bytes 0-1: the buffer size (little-endian, below 1024). The rest: the host's
// list, closed with two NULs as a host's list always is. The buffer is exactly
// that size on the heap, so any write past it is caught; the result must equal
// the list rebuilt here pair by pair, and false must mean it would not fit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>  // std::abort
#include <cstring>
#include <memory>
#include <string>

#include "plugin/filter_list.h"

namespace {

bool EndsWithAllFiles(const std::string& description) {
  return description.size() > 5 && description.compare(description.size() - 5, 5, "(*.*)") == 0;
}

// The rebuilt list as the dialog should receive it.
std::string ExpectedList(const char* list) {
  const std::string pair(quorvane::kVsqxFilterPair, quorvane::kVsqxFilterPairSize);
  std::string out;
  const char* at = list;
  while (*at != '\0') {
    const std::string description(at);
    const std::string pattern(at + description.size() + 1);
    if (EndsWithAllFiles(description)) out += pair;
    out += description + '\0' + pattern + '\0';
    if (pattern.empty()) break;
    at += description.size() + 1 + pattern.size() + 1;
  }
  return out + '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t buffer_size = (data[0] | (data[1] << 8)) % 1024;
  std::string host(reinterpret_cast<const char*>(data + 2), size - 2);
  host.append(2, '\0');
  std::unique_ptr<char[]> buffer(new char[buffer_size]);
  const bool fitted = quorvane::RebuildFilterList(host.data(), buffer.get(), buffer_size);
  const std::string expected = ExpectedList(host.data());
  if (fitted != (expected.size() <= buffer_size)) {
    std::fprintf(stderr, "finding: rebuild answered %d for %zu bytes into %zu\n", fitted, expected.size(),
                 buffer_size);
    std::abort();
  }
  if (fitted && std::memcmp(buffer.get(), expected.data(), expected.size()) != 0) {
    std::fprintf(stderr, "finding: the rebuilt list differs\n");
    std::abort();
  }
  return 0;
}
