// A song's bytes decoded in its encoding by the text kit.
#include "ust/song_decoder.h"

#include "text/text_decoding.h"
#include "text/unicode.h"

namespace quorvane {

std::size_t SongDecoder::FindInvalid(std::string_view text) {
  // ASCII is valid in both encodings: only the lines with other bytes are
  // decoded, each whole (no character of either encoding holds an LF byte, so
  // a line decodes as it does within the whole), in file order.
  for (std::size_t at = FindNonAscii(text); at != std::string_view::npos; at = FindNonAscii(text, at)) {
    const std::size_t previous_end = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    const std::size_t start = previous_end == std::string_view::npos ? 0 : previous_end + 1;
    const std::size_t line_end = text.find('\n', at);
    const std::size_t end = line_end == std::string_view::npos ? text.size() : line_end + 1;
    const std::string_view line = text.substr(start, end - start);
    std::size_t invalid = 0;
    const bool valid = encoding_ == SongEncoding::kUtf8 ? DecodeUtf8Text(line, &scratch_, &invalid)
                                                        : DecodeCodePage932Text(line, &scratch_, &invalid);
    if (!valid) return start + invalid;
    at = end;
  }
  return std::string_view::npos;
}

void SongDecoder::Append(std::string_view text, std::u16string* out) {
  if (encoding_ == SongEncoding::kUtf8) {
    AppendUtf8AsUtf16(text, out);
  } else if (FindNonAscii(text) == std::string_view::npos) {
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
