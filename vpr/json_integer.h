// The integer rule of a project's numbers, decided from the number's text as the document writes it.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t

namespace quorvane {

enum class IntegerVerdict {
  kInteger,     // whole and within the signed 32-bit range
  kFraction,    // not a whole number
  kOutOfRange,  // whole, but outside the signed 32-bit range
};

// Reads a JSON number's text (RFC 8259 grammar, already checked by the
// parser) exactly, without rounding: 64, 64.0, 6.4e1 and -0.0 are integers.
// *value is set only for kInteger.
IntegerVerdict ReadJsonInteger(const char* text, std::size_t length, std::int32_t* value);

}  // namespace quorvane
