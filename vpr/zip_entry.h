// One entry of a ZIP archive (the project entry of a .vpr), found through the central directory and
// inflated in memory.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint64_t
#include <cstring>  // std::memcmp
#include <string>

namespace quorvane {

// Whether bytes start with a ZIP local header, the mark of a .vpr project.
inline bool StartsWithZipLocalHeader(const void* bytes, std::size_t size) {
  return size >= 4 && std::memcmp(bytes, "PK\3\4", 4) == 0;
}

// How many bytes at an archive's end can hold its end record: the record and
// the longest comment it can have.
constexpr std::size_t kZipEndRecordSearch = 22 + 0xFFFF;

// Whether the final bytes of a source (tail, size bytes of them, at most
// kZipEndRecordSearch) hold a ZIP end record whole, as the archive reader
// finds it: the last signature, with its record and comment before the end.
bool HoldsZipEndRecord(const unsigned char* tail, std::size_t size);

// An entry an archive is read for.
struct ArchiveEntry {
  const char* name;      // compared with every '\' of the directory's name read as '/'
  const char* called;    // what reasons call it: "the project entry"
  std::size_t max_size;  // the largest read, by its uncompressed size in the directory
};

// The largest project entry read.
constexpr std::size_t kMaxProjectEntrySize = std::size_t{512} * 1024 * 1024;

// The entry of a .vpr archive that holds the project.
constexpr ArchiveEntry kProjectEntry{"Project/sequence.json", "the project entry", kMaxProjectEntrySize};

// An archive's bytes, read where the directory points: its end, its central
// directory and the entry read, never the other entries (audio may be large).
class ArchiveBytes {
 public:
  // Reads count bytes at offset into `into`; false, with *reason, when they cannot be read.
  virtual bool Read(std::uint64_t offset, std::size_t count, void* into, std::string* reason) = 0;

 protected:
  ~ArchiveBytes() = default;
};

// An archive held whole in memory, which must outlive it.
class MemoryArchive final : public ArchiveBytes {
 public:
  MemoryArchive(const void* bytes, std::size_t size);
  bool Read(std::uint64_t offset, std::size_t count, void* into, std::string* reason) override;

 private:
  const unsigned char* bytes_;
  std::size_t size_;
};

// Puts the bytes of the archive's one entry of that name into *data; false
// with *reason saying what is wrong with the archive or the entry. The archive
// (size bytes) is untrusted: every offset and size in it is checked before it
// is used, and the memory taken is the entry's size and a few small buffers.
bool ReadArchiveEntry(ArchiveBytes& archive, std::uint64_t size, const ArchiveEntry& entry, std::string* data,
                      std::string* reason);

// The same for an archive held in memory.
bool ReadArchiveEntry(const void* archive, std::size_t size, const ArchiveEntry& entry, std::string* data,
                      std::string* reason);

// How many entries of the archive's central directory have the name, with
// every '\' read as '/': what tells archives of two formats apart. False, with
// *reason, when the archive or its directory cannot be read (ReadArchiveEntry
// would fail with the same reason).
bool CountArchiveEntries(ArchiveBytes& archive, std::uint64_t size, const char* name, std::size_t* count,
                         std::string* reason);

}  // namespace quorvane
