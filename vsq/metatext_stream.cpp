// Formatting of metatext pieces, shared by every stream backend.
#include "vsq/metatext_stream.h"

#include <cstdarg>  // va_list
#include <cstdio>   // std::vsnprintf
#include <memory>

namespace quorvane {

std::uint32_t StreamPrintf(MetatextStream* stream, const char* format, ...) {
  // Nearly every piece fits the stack buffer; a long lyric or voice name is
  // formatted a second time into one sized for it, so it is appended whole.
  char buffer[4096];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::uint32_t stored = 0;
  if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
    stored = StreamWrite(stream, buffer, static_cast<std::uint32_t>(length));
  } else if (length > 0) {
    std::unique_ptr<char[]> large(new char[static_cast<std::size_t>(length) + 1]);
    std::vsnprintf(large.get(), static_cast<std::size_t>(length) + 1, format, again);
    stored = StreamWrite(stream, large.get(), static_cast<std::uint32_t>(length));
  }
  va_end(again);
  return stored;
}

}  // namespace quorvane
