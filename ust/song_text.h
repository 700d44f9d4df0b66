// A song's bytes as text: its lines, the encoding they are in, and what tells a song from other files.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint8_t
#include <string>
#include <string_view>

namespace quorvane {

enum class SongEncoding : std::uint8_t { kUtf8, kCodePage932 };

// The name of the encoding in reasons: "UTF-8", "code page 932".
const char* EncodingName(SongEncoding encoding);

// The text of a song file: after the UTF-8 byte order mark when it has one.
struct SongText {
  std::string_view text;
  bool byte_order_mark = false;
};
SongText TextOfSong(std::string_view bytes);

// Whether a line of the bytes (a byte order mark before the first line not
// counted) is exactly [#VERSION], [#SETTING], [#TRACKEND] or [# digits ]:
// decided on the bytes alone, so that a song with bytes invalid in any
// encoding is still a song.
bool HasSongSectionLine(std::string_view bytes);

// The encoding of a song's text, decided on the bytes: UTF-8 after a byte
// order mark or with a Charset=UTF-8 line (any ASCII case) in a [#VERSION] or
// [#SETTING] section before [#TRACKEND], or when all of it is valid UTF-8 and
// some of it is not ASCII; else code page 932. *checked (when given) says
// whether deciding it found the whole text valid in it already.
SongEncoding DecideEncoding(const SongText& song, bool* checked = nullptr);

// The line, counted from 1, that holds the byte at offset (for a reason:
// the walks keep offsets, and count lines only for what fails).
std::size_t LineOfOffset(std::string_view text, std::size_t offset);

// The offset of the first byte of 0x80 or above at or after from, or
// std::string_view::npos: the stretches between are ASCII in both encodings.
std::size_t FindNonAscii(std::string_view text, std::size_t from = 0);

// The lines of a text in order, each without its line end: a line ends at
// LF, and a CR right before the LF, or at the end of the text, belongs to the
// end. The last line may lack its LF.
class SongLines {
 public:
  explicit SongLines(std::string_view text) : text_(text) {}
  bool Next(std::string_view* line);
  // Makes the next line the next one that starts with '[' (a section header,
  // or a line that fails as one), passing over every line before it.
  void SkipToBracketLine();

 private:
  std::string_view text_;
  std::size_t at_ = 0;  // where the next line starts
};

}  // namespace quorvane
