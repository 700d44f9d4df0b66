// A source file's first bytes, which tell a .vpr archive from an XML document, and the archive's bytes.
#pragma once

#include <string>

namespace quorvane {

// When path names a regular file that starts with a ZIP local header, reads
// it whole into *archive and sets *is_archive. Anything else (not a regular
// file, shorter than a header, no header, not openable) leaves *is_archive
// false and is the XML loader's to read and to refuse. False, with *reason,
// when an archive could not be read whole. Throws std::bad_alloc.
bool ReadArchiveSource(const char* path, bool* is_archive, std::string* archive, std::string* reason);

}  // namespace quorvane
