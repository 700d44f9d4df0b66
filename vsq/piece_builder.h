// Metatext lines built from literals and numbers on the stack, then appended to the stream in one write.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int64_t, std::uint32_t
#include <cstring>  // std::memcpy, std::strlen

#include "vsq/metatext_stream.h"
#include "vsq/piece_format.h"

namespace quorvane {

// Collects the bytes of a few lines and hands them to the stream when full
// and when Finish (or the destructor) runs. The bytes and their order are
// exactly what the same StreamPrintf calls append; a failed append fails the
// stream as theirs would.
class PieceBuilder {
 public:
  explicit PieceBuilder(MetatextStream* stream) : stream_(stream) {}
  ~PieceBuilder() { Finish(); }
  PieceBuilder(const PieceBuilder&) = delete;
  PieceBuilder& operator=(const PieceBuilder&) = delete;

  // A literal, its length known at compile time.
  template <std::size_t Size>
  PieceBuilder& operator<<(const char (&text)[Size]) {
    return Bytes(text, Size - 1);
  }

  // Text of any length (as %s).
  PieceBuilder& Text(const char* text) { return Bytes(text, std::strlen(text)); }

  PieceBuilder& Bytes(const char* bytes, std::size_t count) {
    if (count > kCapacity - size_) {
      Finish();
      if (count > kCapacity) {
        Write(bytes, count);
        return *this;
      }
    }
    std::memcpy(buffer_ + size_, bytes, count);
    size_ += count;
    return *this;
  }

  // A decimal number, zero-padded to width with the sign counted in it (as %0Nd).
  PieceBuilder& Decimal(std::int64_t value, int width = 0) {
    Reserve(kNumberRoom);
    const std::uint64_t magnitude =
        value < 0 ? 0ull - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    PutUnsigned<10>(buffer_, kCapacity, &size_, magnitude, width, value < 0);
    return *this;
  }

  // A lower-case hexadecimal number, zero-padded to width (as %0Nx).
  PieceBuilder& Hex(std::uint32_t value, int width) {
    Reserve(kNumberRoom);
    PutUnsigned<16>(buffer_, kCapacity, &size_, value, width, false);
    return *this;
  }

  // A number with six decimals, as %.6f gives it.
  PieceBuilder& SixDecimals(double value) {
    Reserve(kNumberRoom);
    if (!PutSixDecimals(buffer_, kCapacity, &size_, value)) {
      Finish();
      StreamPrintf(stream_, "%.6f", value);
    }
    return *this;
  }

  // Appends what was collected.
  void Finish() {
    if (size_ != 0) Write(buffer_, size_);
    size_ = 0;
  }

 private:
  static constexpr std::size_t kCapacity = 1024;
  static constexpr std::size_t kNumberRoom = 48;  // the widest number with any width the writer asks for

  void Reserve(std::size_t count) {
    if (count > kCapacity - size_) Finish();
  }
  void Write(const char* bytes, std::size_t count) {
    // Beyond the limit the stream refuses the piece without reading it, for the reason the limit gives.
    StreamWrite(stream_, bytes, count > kMaxMetatextSize ? kMaxMetatextSize + 1u : static_cast<std::uint32_t>(count));
  }

  MetatextStream* stream_;
  char buffer_[kCapacity];
  std::size_t size_ = 0;
};

}  // namespace quorvane
