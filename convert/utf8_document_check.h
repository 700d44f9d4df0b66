// What pugixml lets through but the platform DOM refuses: bytes that are not UTF-8, characters XML forbids.
#pragma once

#include <cstddef>  // std::size_t
#include <string>

namespace quorvane {

// True when a document's bytes may be parsed. A UTF-16 or UTF-32 document
// (by byte-order mark or leading zero bytes) and one declared ISO-8859-1 pass
// unchecked; any other must be well-formed UTF-8 without characters XML 1.0
// forbids, and may not declare an encoding other than UTF-8. False with a
// reason naming the byte offset otherwise.
bool CheckDocumentBytes(const unsigned char* bytes, std::size_t size, std::string* reason);

}  // namespace quorvane
