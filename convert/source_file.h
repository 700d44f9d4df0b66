// A source file's first bytes, which tell a .vpr archive from an XML document, and the archive read in place.
#pragma once

#include <cstdint>  // std::uint64_t
#include <memory>

#include "vpr/zip_entry.h"

namespace quorvane {

// An open archive file, read at the offsets its directory gives: only its end,
// its directory and the project entry are read, never the audio beside them.
class ArchiveFile : public ArchiveBytes {
 public:
  virtual ~ArchiveFile() = default;
  std::uint64_t size = 0;
};

// The file at path, opened, when it is a regular file that starts with a ZIP
// local header. Null for anything else (not a regular file, shorter than a
// header, no header, not openable): that is the XML loader's to read and to
// refuse. Throws std::bad_alloc.
std::unique_ptr<ArchiveFile> OpenArchiveSource(const char* path);

}  // namespace quorvane
