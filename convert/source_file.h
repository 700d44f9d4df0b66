// The source of one conversion as the input formats see it: a regular file read where it lies, or the
// bytes a pipe or a device carried, read once.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint64_t
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vpr/zip_entry.h"

namespace quorvane {

// The most a pipe or a device is read for: as large as the largest project
// entry the conversion inflates (kMaxProjectEntrySize), far more than any
// document needs. A larger or endless stream (/dev/zero, `yes |`) fails
// there instead of taking every byte of memory.
constexpr std::size_t kMaxStreamedSourceSize = kMaxProjectEntrySize;

// The reason a stream past kMaxStreamedSourceSize fails with.
std::string StreamTooLargeReason();

// The bytes a stream carries, gathered in pieces of at most 16 MiB, so that no
// block of the whole size is needed until the end, and none twice the size.
class StreamPieces {
 public:
  // Room for the next read, at least one byte: up to one byte past the limit.
  char* Room(std::size_t* count);
  // count bytes were read into the room; false when the stream now carries more than the limit.
  bool Took(std::size_t count);
  std::size_t size() const { return size_; }
  // The bytes as one string; the pieces are freed on the way.
  std::string Join();

 private:
  std::vector<std::string> pieces_;
  std::size_t last_used_ = 0;  // of pieces_.back()
  std::size_t size_ = 0;
};

// The platform's open file under a source.
class PlatformFile : public ArchiveBytes {
 public:
  virtual ~PlatformFile() = default;
  // Read fails when a test injects a file fault; ReadRange is the read itself,
  // for looks that only route the source and which no test fails.
  virtual bool ReadRange(std::uint64_t offset, std::size_t count, void* into, std::string* reason) = 0;
};

// What the platform found at a path.
struct PlatformSource {
  std::unique_ptr<PlatformFile> file;  // a regular file, open; null for the rest
  std::uint64_t size = 0;              // of the regular file
  bool streamed = false;               // a pipe or a device, read whole into bytes
  std::string bytes;
};

// Opens path (platform code). A path that does not open, or names a folder,
// leaves *source empty: the fallback reader then says why it cannot be read.
// False, with *reason, only when a pipe or a device cannot be read to its end
// (a read fails, a named pipe gets no writer within a moment, it carries more
// than kMaxStreamedSourceSize). Throws std::bad_alloc.
bool OpenPlatformSource(const char* path, PlatformSource* source, std::string* reason);

// One source, open for the length of its read. Its bytes are read at offsets
// (as an archive's are), looked at from the start (for claims), or taken whole.
class SourceFile final : public ArchiveBytes {
 public:
  explicit SourceFile(const char* path) : path_(path) {}

  // Opens the source; false as OpenPlatformSource.
  bool Open(std::string* reason);

  const char* path() const { return path_; }
  // A pipe or a device: read once, its bytes in memory.
  bool streamed() const { return system_.streamed; }
  // Of the regular file or of the streamed bytes; 0 when nothing opened.
  std::uint64_t size() const { return system_.streamed ? system_.bytes.size() : system_.size; }

  // The first bytes, up to limit, for a claim: read once and kept, never failed
  // by a test; fewer (none) when the source is shorter or cannot be read.
  std::string_view Head(std::size_t limit);

  // The whole source, for a reader that parses it in memory, kept until Close.
  // False, with *reason, when it cannot be read or holds more than limit bytes
  // (the reason then names both sizes).
  bool Contents(std::size_t limit, std::string_view* bytes, std::string* reason);

  // Count bytes at offset, for archive readers; false with "cannot read the document: ...".
  bool Read(std::uint64_t offset, std::size_t count, void* into, std::string* reason) override;

  // The same read for a look that only routes the source (which archive it
  // is), never failed by a test, as Head is not.
  bool Look(std::uint64_t offset, std::size_t count, void* into, std::string* reason);

  // Whether the source ends as a ZIP archive does (HoldsZipEndRecord), never
  // failed by a test: an archive, whatever comes before it.
  bool EndsWithZipEndRecord();

  // Closes the file and frees every byte held; a reader calls it as soon as
  // it holds what it needs, before the model grows.
  void Close();

 private:
  const char* path_;
  PlatformSource system_;
  std::string head_;  // of a regular file: the first bytes read so far
};

}  // namespace quorvane
