// A source file's first bytes, which tell a .vpr archive from an XML document: a file read in place where
// it is one, a pipe or a device read once into memory.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint64_t
#include <memory>
#include <string>

#include "vpr/zip_entry.h"

namespace quorvane {

// An open archive file, read at the offsets its directory gives: only its end,
// its directory and the project entry are read, never the audio beside them.
class ArchiveFile : public ArchiveBytes {
 public:
  virtual ~ArchiveFile() = default;
  std::uint64_t size = 0;
};

// The source at path as a first look finds it.
struct Source {
  // A regular file that starts with a ZIP local header, open for reading in place.
  std::unique_ptr<ArchiveFile> archive;
  // Not a regular file (a pipe, a device): it can be read only once, so all
  // it carried is here, a project or a document by its first bytes.
  bool streamed = false;
  std::string bytes;
  // Neither: a regular file that is no archive, or a path that does not open
  // as one of these, is the XML loader's to read and to refuse.
};

// Opens the source at path into *source. False, with *reason, only when a
// streamed source cannot be read to its end (a read fails, a named pipe gets
// no writer within a moment). Throws std::bad_alloc.
bool OpenSource(const char* path, Source* source, std::string* reason);

}  // namespace quorvane
