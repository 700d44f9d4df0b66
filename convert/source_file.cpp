// The source of one conversion: looks, whole reads and reads at offsets over the platform's file or the
// bytes a pipe carried.
#include "convert/source_file.h"

#include <algorithm>  // std::min
#include <cstring>    // std::memcpy
#include <utility>    // std::move

namespace quorvane {
namespace {

// The fewest bytes a first look reads, so that the claims share one read.
constexpr std::size_t kFirstLook = 4096;

// Each new piece doubles the one before, from 64 KiB to 16 MiB after eight doublings, so short
// streams stay cheap and long ones need few pieces.
constexpr std::size_t kFirstPiece = 64 * 1024;
constexpr std::size_t kLargestPiece = 16 * 1024 * 1024;

}  // namespace

std::string StreamTooLargeReason() {
  return "cannot read the document: it carries more than " + std::to_string(kMaxStreamedSourceSize) +
         " bytes (" + std::to_string(kMaxStreamedSourceSize >> 20) +
         " MiB), the most read from a pipe or a device";
}

// A new piece is begun only when the last is full, so short reads go on filling the same one.
char* StreamPieces::Room(std::size_t* count) {
  if (pieces_.empty() || last_used_ == pieces_.back().size()) {
    const std::size_t next =
        pieces_.empty() ? kFirstPiece : std::min(2 * pieces_.back().size(), kLargestPiece);
    // The extra byte lets Took tell a stream of exactly the limit from a longer one. Once Took has
    // returned false no room is left, so the caller must stop there.
    pieces_.emplace_back(std::min(next, kMaxStreamedSourceSize + 1 - size_), '\0');
    last_used_ = 0;
  }
  *count = pieces_.back().size() - last_used_;
  return &pieces_.back()[last_used_];
}

// The count must not exceed what Room offered, since it moves the fill mark of the last piece.
bool StreamPieces::Took(std::size_t count) {
  last_used_ += count;
  size_ += count;
  return size_ <= kMaxStreamedSourceSize;
}

std::string StreamPieces::Join() {
  if (pieces_.empty()) return std::string();
  // The last piece was allocated whole; its unread tail of zero bytes must not reach the result.
  pieces_.back().resize(last_used_);
  if (pieces_.size() == 1) return std::move(pieces_.back());
  std::string bytes;
  bytes.reserve(size_);
  for (std::string& piece : pieces_) {
    bytes += piece;
    // Swapping gives the piece's memory back at once, where clear() could keep it.
    std::string().swap(piece);
  }
  return bytes;
}

bool SourceFile::Open(std::string* reason) { return OpenPlatformSource(path_, &system_, reason); }

// The view points into memory held here: for a regular file, a later Head or Contents that grows
// head_ can invalidate it, and Close ends it.
std::string_view SourceFile::Head(std::size_t limit) {
  if (system_.streamed) return std::string_view(system_.bytes).substr(0, limit);
  if (system_.file == nullptr) return std::string_view();
  // A limit of 4 on a file of 10000 bytes reads 4096; a file of 100 bytes is read whole.
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(system_.size, std::max(limit, kFirstLook)));
  if (head_.size() < want) {
    const std::size_t had = head_.size();
    head_.resize(want);
    std::string ignored;
    // Only the missing bytes are read; on failure the zero fill is cut off again, so head_ holds
    // nothing but bytes of the file.
    if (!system_.file->ReadRange(had, want - had, &head_[had], &ignored)) head_.resize(had);
  }
  return std::string_view(head_).substr(0, limit);
}

bool SourceFile::Contents(std::size_t limit, std::string_view* bytes, std::string* reason) {
  // Checked before anything is read or allocated; it also keeps the size within std::size_t for
  // the cast below.
  if (size() > limit) {
    *reason = "the source holds " + std::to_string(size()) + " bytes, more than the " +
              std::to_string(limit) + " read";
    return false;
  }
  if (system_.streamed) {
    *bytes = system_.bytes;
    return true;
  }
  if (system_.file == nullptr) {
    *reason = "cannot read the document";
    return false;
  }
  // What a look read already stays; the rest is read as any read is, so a test can fail it.
  const std::size_t size = static_cast<std::size_t>(system_.size);
  // With 4096 of 10000 bytes already looked at, 5904 are read from offset 4096.
  const std::size_t had = std::min(head_.size(), size);
  head_.resize(size);
  if (size > had && !system_.file->Read(had, size - had, &head_[had], reason)) {
    head_.resize(had);
    return false;
  }
  *bytes = head_;
  return true;
}

bool SourceFile::Read(std::uint64_t offset, std::size_t count, void* into, std::string* reason) {
  if (system_.file != nullptr) return system_.file->Read(offset, count, into, reason);
  return Look(offset, count, into, reason);
}

bool SourceFile::Look(std::uint64_t offset, std::size_t count, void* into, std::string* reason) {
  if (system_.file != nullptr) return system_.file->ReadRange(offset, count, into, reason);
  const std::string& bytes = system_.bytes;
  // Testing the offset first keeps the subtraction from wrapping, and no sum can overflow: of 100
  // bytes, offset 90 leaves 10, so a count of 20 fails.
  if (offset > bytes.size() || count > bytes.size() - offset) {
    *reason = "the archive is truncated";
    return false;
  }
  if (count != 0) std::memcpy(into, bytes.data() + offset, count);
  return true;
}

bool SourceFile::EndsWithZipEndRecord() {
  const std::uint64_t size = this->size();
  // A source shorter than the search length is searched whole, so size - length never goes below
  // zero.
  const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(size, kZipEndRecordSearch));
  if (system_.streamed) {
    return HoldsZipEndRecord(reinterpret_cast<const unsigned char*>(system_.bytes.data()) + (size - length),
                             length);
  }
  std::string tail(length, '\0');
  std::string ignored;
  return system_.file != nullptr && system_.file->ReadRange(size - length, length, &tail[0], &ignored) &&
         HoldsZipEndRecord(reinterpret_cast<const unsigned char*>(tail.data()), length);
}

// Views handed out by Head and Contents are invalid afterwards, and size() is 0.
void SourceFile::Close() {
  system_ = PlatformSource();
  std::string().swap(head_);
}

}  // namespace quorvane
