// Reads one entry of a ZIP archive where the directory points: the central directory names it, zlib inflates
// it.
#include "vpr/zip_entry.h"

#include <zlib.h>

#include <algorithm>  // std::min
#include <cstdint>    // std::uint16_t, std::uint32_t, std::uint64_t
#include <cstring>    // std::memcpy
#include <new>        // std::bad_alloc
#include <vector>

namespace quorvane {

namespace {

// Extracts one named entry from a ZIP archive, fetching byte ranges through an ArchiveBytes
// source. FindEntry locates the end record and walks the central directory into an EntryRecord,
// CheckEntryRecord refuses what cannot be read, and then ReadArchiveEntry finds the data behind
// the local header, copies or inflates it and compares its CRC-32. The order matters: later steps
// rely on sizes and offsets that earlier ones have bounded. CountArchiveEntries uses the same walk
// but stops after it. Failures in the archive come back as false with a sentence in *reason, while
// zlib running out of memory throws std::bad_alloc.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kDirectoryHeaderSize = 46;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kEndRecordSearch = kZipEndRecordSearch;
static_assert(kZipEndRecordSearch == kEndRecordSize + 0xFFFF, "the record and its longest comment");

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

// ZIP numbers are little-endian. Putting them together byte by byte works at any alignment and on
// any host: bytes 34 12 (hex) give 0x1234.
std::uint16_t Read16(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

std::uint32_t Read32(const unsigned char* at) {
  // The casts come before the shifts because a plain byte promotes to signed int, where a top byte
  // of 0x80 or more shifted by 24 would not fit.
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// Reads four bytes, so the caller must have them in hand. The last two tell the records apart: 1,2
// is a directory header, 3,4 a local header, 5,6 the end record and 6,7 the ZIP64 locator.
bool HasSignature(const unsigned char* at, char third, char fourth) {
  return at[0] == 'P' && at[1] == 'K' && at[2] == third && at[3] == fourth;
}

// The constant false lets a caller set the reason and leave in one statement: return Fail(...).
bool Fail(std::string* reason, std::string text) {
  *reason = std::move(text);
  return false;
}

// The caller must have matched the lengths first, since wanted is indexed up to name.size(). Case
// counts, and only the archive's own name has its backslashes turned.
bool IsEntryName(const std::string& name, const char* wanted) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i] == '\\' ? '/' : name[i];
    if (c != wanted[i]) return false;
  }
  return true;
}

// What the central directory says of the entry read.
struct EntryRecord {
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t size = 0;
  std::uint16_t disk = 0;
  // Counted from the start of the archive, where the entry's local header stands, not its data.
  std::uint32_t local_offset = 0;
};

// Finds the end record and walks the directory; *entry is the one entry of the wanted name.
// With count given, entries of the name are only counted, any number of them.
bool FindEntry(ArchiveBytes* archive, std::uint64_t size, const ArchiveEntry& wanted, EntryRecord* entry,
               std::string* reason, std::size_t* count = nullptr) {
  unsigned char head[4];
  if (size < 4) return Fail(reason, "not a ZIP archive");
  if (!archive->Read(0, sizeof head, head, reason)) return false;
  // The archive must begin with a local header, so one with other data in front, or an empty one
  // that starts with its end record, is refused here.
  if (!StartsWithZipLocalHeader(head, sizeof head)) return Fail(reason, "not a ZIP archive");
  // The end record is the last signature in the final bytes; the window also
  // holds the place of a ZIP64 locator before the earliest one.
  const std::uint64_t lowest = size > kEndRecordSearch ? size - kEndRecordSearch : 0;
  const std::uint64_t window_start = lowest > kZip64LocatorSize ? lowest - kZip64LocatorSize : 0;
  // At most 65,577 bytes however large the archive is: 65,557 for the record and its longest
  // comment, and 20 for the locator.
  std::vector<unsigned char> window(static_cast<std::size_t>(size - window_start));
  if (!archive->Read(window_start, window.size(), window.data(), reason)) return false;
  const auto bytes_at = [&](std::uint64_t offset) { return window.data() + (offset - window_start); };
  // Starts at the last place where four signature bytes fit, not where a whole record fits, so
  // that a record cut short is found and reported as cut.
  std::uint64_t end = size - 4;
  while (end > lowest && !HasSignature(bytes_at(end), 5, 6)) --end;
  if (!HasSignature(bytes_at(end), 5, 6))
    return Fail(reason, "the archive is truncated: it has no end record");
  // Past this check the 22 fixed bytes can be read from the window, and the subtraction in the
  // comment check below cannot wrap.
  if (size - end < kEndRecordSize) return Fail(reason, "the archive is truncated: its end record is cut");
  const unsigned char* record = bytes_at(end);
  const std::uint16_t this_disk = Read16(record + 4);
  const std::uint16_t directory_disk = Read16(record + 6);
  const std::uint16_t disk_entries = Read16(record + 8);
  const std::uint16_t entries = Read16(record + 10);
  const std::uint32_t directory_size = Read32(record + 12);
  const std::uint32_t directory_offset = Read32(record + 16);
  const std::uint16_t comment_length = Read16(record + 20);
  // The locator stands directly before the end record. The first test keeps the subtraction from
  // wrapping in a tiny archive.
  const bool has_locator = end >= kZip64LocatorSize && HasSignature(bytes_at(end - kZip64LocatorSize), 6, 7);
  // A field filled with ones means that the real value is in a ZIP64 record, so it must not be
  // used as a count, size or offset.
  if (has_locator || this_disk == 0xFFFF || directory_disk == 0xFFFF || disk_entries == 0xFFFF ||
      entries == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) {
    return Fail(reason, "ZIP64 archives are not read");
  }
  if (this_disk != 0 || directory_disk != 0 || disk_entries != entries) {
    return Fail(reason, "archives split over several disks are not read");
  }
  if (size - end - kEndRecordSize < comment_length) {
    return Fail(reason, "the archive is truncated: its comment is cut");
  }
  // The sum is made in 64 bits, because two 32-bit values near 4 GiB would wrap and pass.
  if (std::uint64_t{directory_offset} + directory_size > end) {
    return Fail(reason, "the archive is truncated: its central directory does not fit before its end record");
  }

  // Record by record: only the fixed part, and the name where it can be the project's.
  std::uint64_t at = directory_offset;
  // Bytes of the directory not yet walked. Each record must fit in them, which keeps the walk
  // before the end record whatever lengths the headers claim.
  std::uint64_t left = directory_size;
  std::size_t found = 0;
  unsigned char header[kDirectoryHeaderSize];
  // Sized to the wanted name, so only entries with a name of that very length have it read at all.
  std::string name(std::strlen(wanted.name), '\0');
  for (std::size_t index = 1; index <= entries; ++index) {
    const auto damaged = [&] {
      return Fail(reason, "the archive's central directory is damaged at entry " + std::to_string(index));
    };
    if (left < kDirectoryHeaderSize) return damaged();
    if (!archive->Read(at, sizeof header, header, reason)) return false;
    if (!HasSignature(header, 1, 2)) return damaged();
    const std::size_t name_length = Read16(header + 28);
    // The variable part is name, extra field and comment. A 21-byte name with neither of the
    // others makes a record of 46 + 21 = 67 bytes.
    const std::size_t record_size =
        kDirectoryHeaderSize + name_length + Read16(header + 30) + Read16(header + 32);
    if (left < record_size) return damaged();
    if (name_length == name.size()) {
      if (!archive->Read(at + kDirectoryHeaderSize, name.size(), &name[0], reason)) return false;
      if (IsEntryName(name, wanted.name)) {
        // The walk goes on after a first match so that a second is noticed: two entries of one
        // name leave it unclear which is meant. When counting, a later match just overwrites
        // *entry.
        if (++found == 2 && count == nullptr)
          return Fail(reason, std::string("the archive holds two ") + wanted.name + " entries");
        entry->flags = Read16(header + 8);
        entry->method = Read16(header + 10);
        entry->crc = Read32(header + 16);
        entry->compressed_size = Read32(header + 20);
        entry->size = Read32(header + 24);
        entry->disk = Read16(header + 34);
        entry->local_offset = Read32(header + 42);
      }
    }
    at += record_size;
    left -= record_size;
  }
  // Set only once the whole directory has been walked; a failure on the way leaves the caller's
  // value alone.
  if (count != nullptr) *count = found;
  if (found == 0 && count == nullptr) return Fail(reason, std::string("the archive holds no ") + wanted.name);
  return true;
}

// The checks of the directory's record that need no byte of the entry's data.
bool CheckEntryRecord(const EntryRecord& entry, const ArchiveEntry& wanted, std::string* reason) {
  const std::string called = wanted.called;
  // Besides refusing ZIP64, this keeps entry.size below 0xFFFFFFFF, so the size plus one that
  // Inflate gives zlib still fits 32 bits.
  if (entry.compressed_size == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.local_offset == 0xFFFFFFFF ||
      entry.disk == 0xFFFF) {
    return Fail(reason, "ZIP64 archives are not read");
  }
  if (entry.disk != 0) return Fail(reason, "archives split over several disks are not read");
  if ((entry.flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0) {
    return Fail(reason, called + " is encrypted");
  }
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) {
    return Fail(reason,
                called + " uses compression method " + std::to_string(entry.method) + ", which is not read");
  }
  // Must come before any buffer is made, as the claimed size decides how much memory is taken.
  if (entry.size > wanted.max_size) {
    return Fail(reason, called + " claims " + std::to_string(entry.size) + " bytes, more than the " +
                            std::to_string(wanted.max_size) + " read");
  }
  // ReadArchiveEntry checks the archive's bounds with compressed_size but reads entry.size bytes
  // of stored data, so the two must agree.
  if (entry.method == kMethodStored && entry.compressed_size != entry.size) {
    return Fail(reason, called + " is stored, but its directory gives two sizes (" +
                            std::to_string(entry.compressed_size) + " and " + std::to_string(entry.size) +
                            ")");
  }
  return true;
}

// Inflates in_size bytes of raw deflate at offset, fed in pieces, into out_size bytes of *data.
bool Inflate(ArchiveBytes* archive, std::uint64_t offset, std::size_t in_size, std::size_t out_size,
             const std::string& called, std::string* data, std::string* reason) {
  constexpr std::size_t kPiece = 64 * 1024;
  std::vector<unsigned char> piece(std::min(kPiece, in_size));
  // One byte more than claimed, so that a stream that inflates to more shows it.
  data->assign(out_size + 1, '\0');
  z_stream stream{};
  // Negative window bits select raw deflate: ZIP data has no zlib header or checksum, which is why
  // the CRC is checked separately.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  struct End {
    z_stream* stream;
    // Runs on each way out once the stream is set up, the failed read and the throw below
    // included.
    ~End() { inflateEnd(stream); }
  } end{&stream};
  stream.next_out = reinterpret_cast<Bytef*>(&(*data)[0]);
  stream.avail_out = static_cast<uInt>(out_size + 1);
  std::size_t fed = 0;
  int status = Z_OK;
  for (;;) {
    if (stream.avail_in == 0 && fed < in_size) {
      // With 100,000 bytes of input the pieces are 65,536 and then 34,464.
      const std::size_t count = std::min(piece.size(), in_size - fed);
      if (!archive->Read(offset + fed, count, piece.data(), reason)) return false;
      stream.next_in = piece.data();
      stream.avail_in = static_cast<uInt>(count);
      fed += count;
    }
    status = inflate(&stream, Z_NO_FLUSH);
    // No progress only because this piece is used up: the next one follows.
    if (status == Z_OK || (status == Z_BUF_ERROR && stream.avail_in == 0 && fed < in_size)) continue;
    break;
  }
  const std::size_t inflated = stream.total_out;
  // What zlib left in the current piece plus what was never fed to it.
  const std::size_t unused = stream.avail_in + (in_size - fed);
  if (status == Z_MEM_ERROR) throw std::bad_alloc();
  // Tested before the status: a stream that is too long fills the spare byte and stops with
  // Z_BUF_ERROR, which would otherwise be reported as cut data.
  if (inflated > out_size) {
    return Fail(reason, called + " inflates to more than its " + std::to_string(out_size) + " bytes");
  }
  if (status == Z_DATA_ERROR || status == Z_NEED_DICT) {
    return Fail(reason, called + "'s deflate data is damaged");
  }
  if (status != Z_STREAM_END) return Fail(reason, called + "'s deflate data is cut before its stream ends");
  if (inflated != out_size) {
    return Fail(reason, called + " inflates to " + std::to_string(inflated) + " bytes, not the " +
                            std::to_string(out_size) + " its directory gives");
  }
  if (unused != 0) {
    return Fail(reason,
                called + "'s deflate stream ends " + std::to_string(unused) + " bytes before its data does");
  }
  // Drops the spare byte.
  data->resize(out_size);
  return true;
}

}  // namespace

MemoryArchive::MemoryArchive(const void* bytes, std::size_t size)
    : bytes_(static_cast<const unsigned char*>(bytes)), size_(size) {}

bool MemoryArchive::Read(std::uint64_t offset, std::size_t count, void* into, std::string* reason) {
  // The offset is tested first so that the subtraction cannot wrap. At offset 90 of 100 bytes, a
  // count of 20 fails against the 10 left.
  if (offset > size_ || count > size_ - offset) return Fail(reason, "the archive is truncated");
  // memcpy must not be given null pointers even for no bytes, and an empty read may come with
  // them.
  if (count != 0) std::memcpy(into, bytes_ + offset, count);
  return true;
}

bool HoldsZipEndRecord(const unsigned char* tail, std::size_t size) {
  if (size < kEndRecordSize) return false;
  // Like FindEntry, settles on the last signature even when its record is cut; an earlier whole
  // record does not count then. The size check above keeps the subtraction from wrapping.
  std::size_t end = size - 4;
  while (end > 0 && !HasSignature(tail + end, 5, 6)) --end;
  return HasSignature(tail + end, 5, 6) && size - end >= kEndRecordSize &&
         size - end - kEndRecordSize >= Read16(tail + end + 20);
}

bool ReadArchiveEntry(ArchiveBytes& source, std::uint64_t size, const ArchiveEntry& wanted, std::string* data,
                      std::string* reason) {
  ArchiveBytes* archive = &source;
  EntryRecord entry;
  if (!FindEntry(archive, size, wanted, &entry, reason) || !CheckEntryRecord(entry, wanted, reason))
    return false;
  const std::string called = wanted.called;

  // The local header only says where the data starts; the directory's sizes count.
  const std::uint64_t local = entry.local_offset;
  if (local + kLocalHeaderSize > size) {
    return Fail(reason, "the archive is truncated: " + called + "'s local header is cut");
  }
  unsigned char header[kLocalHeaderSize];
  if (!archive->Read(local, sizeof header, header, reason)) return false;
  if (!HasSignature(header, 3, 4)) {
    return Fail(reason, called + "'s local header is missing at byte " + std::to_string(local));
  }
  // The name and extra lengths are taken from the local header, as its extra field can differ from
  // the directory's. A header at 0 with a 21-byte name and no extra field puts the data at 0 + 30
  // + 21 = 51.
  const std::uint64_t start = local + kLocalHeaderSize + Read16(header + 26) + Read16(header + 28);
  if (start + entry.compressed_size > size) {
    return Fail(reason, "the archive is truncated: " + called + "'s data is cut");
  }
  if (entry.method == kMethodStored) {
    data->assign(entry.size, '\0');
    if (entry.size != 0 && !archive->Read(start, entry.size, &(*data)[0], reason)) {
      // From here on a failure empties *data, so the caller never gets part of an entry or bytes
      // that failed their check.
      data->clear();
      return false;
    }
  } else if (!Inflate(archive, start, entry.compressed_size, entry.size, called, data, reason)) {
    data->clear();
    return false;
  }
  // The checksum covers the uncompressed bytes, so one test serves both methods. The inner call
  // gives zlib's starting value.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data->data()),
                          static_cast<uInt>(data->size()));
  if (crc != entry.crc) {
    data->clear();
    return Fail(reason, called + "'s CRC-32 does not match");
  }
  return true;
}

bool ReadArchiveEntry(const void* archive, std::size_t size, const ArchiveEntry& entry, std::string* data,
                      std::string* reason) {
  MemoryArchive bytes(archive, size);
  return ReadArchiveEntry(bytes, size, entry, data, reason);
}

bool CountArchiveEntries(ArchiveBytes& archive, std::uint64_t size, const char* name, std::size_t* count,
                         std::string* reason) {
  EntryRecord entry;
  // The limit of 0 has no effect, because only CheckEntryRecord looks at it and counting does not
  // call that. For the same reason encrypted entries or those with an unread method are counted
  // too.
  return FindEntry(&archive, size, ArchiveEntry{name, name, 0}, &entry, reason, count);
}

}  // namespace quorvane
