// A song's bytes decoded in its encoding by the text kit: the whole text a stretch of lines at a time.
#include "ust/song_decoder.h"

#include <algorithm>  // std::min

#include "text/text_decoding.h"
#include "text/unicode.h"

namespace quorvane {
namespace {

// At least this many bytes are decoded at once, so that checking a whole
// file never holds it twice over as UTF-16.
constexpr std::size_t kStretch = 64 * 1024;

bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::size_t SongDecoder::FindInvalid(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // Up to a line's end: no character of either encoding holds an LF byte,
    // so a stretch of whole lines decodes as it does within the whole.
    const std::size_t line_end = text.find('\n', std::min(text.size(), at + kStretch));
    const std::size_t end = line_end == std::string_view::npos ? text.size() : line_end + 1;
    const std::string_view stretch = text.substr(at, end - at);
    std::size_t invalid = 0;
    const bool valid = encoding_ == SongEncoding::kUtf8 ? DecodeUtf8Text(stretch, &scratch_, &invalid)
                                                        : DecodeCodePage932Text(stretch, &scratch_, &invalid);
    if (!valid) return at + invalid;
    at = end;
  }
  std::u16string().swap(scratch_);
  return std::string_view::npos;
}

void SongDecoder::Append(std::string_view text, std::u16string* out) {
  if (encoding_ == SongEncoding::kUtf8) {
    AppendUtf8AsUtf16(text, out);
  } else if (IsAscii(text)) {
    out->append(text.begin(), text.end());
  } else {
    DecodeCodePage932Text(text, &scratch_);
    out->append(scratch_);
  }
}

std::string Utf8Of(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (CharacterUnits(text, i) == 2) {
      code = CombineSurrogates(code, text[++i]);
    } else if (IsSurrogate(code)) {
      code = 0xFFFD;
    }
    AppendUtf8(code, &out);
  }
  return out;
}

}  // namespace quorvane
