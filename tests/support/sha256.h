// SHA-256 of a byte string, for checking outputs against recorded digests.
#pragma once

#include <string>

namespace quorvane::testing {

// The digest in lower-case hexadecimal.
std::string Sha256Hex(const std::string& bytes);

}  // namespace quorvane::testing
