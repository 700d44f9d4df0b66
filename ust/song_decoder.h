// A song's bytes decoded in its encoding: the validity of the whole text, and the values the model keeps.
#pragma once

#include <cstddef>  // std::size_t
#include <string>
#include <string_view>

#include "ust/song_text.h"

namespace quorvane {

class SongDecoder {
 public:
  explicit SongDecoder(SongEncoding encoding) : encoding_(encoding) {}
  SongEncoding encoding() const { return encoding_; }

  // The offset of the first byte of text that is invalid in the encoding, or
  // std::string_view::npos when there is none.
  std::size_t FindInvalid(std::string_view text);

  // Appends text, valid in the encoding, to *out as UTF-16.
  void Append(std::string_view text, std::u16string* out);

 private:
  SongEncoding encoding_;
  std::u16string scratch_;  // reused from value to value
};

// UTF-16 as UTF-8, for reasons that show the song's text; a lone surrogate as U+FFFD.
std::string Utf8Of(std::u16string_view text);

}  // namespace quorvane
