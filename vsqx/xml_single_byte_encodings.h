// The single-byte encodings the platform DOM reads, byte by byte as it reads them.
#pragma once

#include <cstdint>  // std::uint32_t
#include <string>

namespace quorvane {

// The characters of the bytes 0x80 to 0xFF in the encoding of that name
// (compared without case), 0 where the platform DOM refuses the byte; bytes
// below 0x80 are ASCII in all of them. False when the platform DOM does not
// know the encoding as a single-byte one.
bool SingleByteEncoding(const std::string& name, std::uint32_t (&high)[128]);

}  // namespace quorvane
