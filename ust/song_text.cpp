// A song's bytes as text: its lines, the encoding they are in, and what tells a song from other files.
#include "ust/song_text.h"

#include <algorithm>  // std::count
#include <cstring>    // std::memchr

#include "ust/song_decoder.h"

namespace quorvane {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringAsciiCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (AsciiLower(text[i]) != lower[i]) return false;
  }
  return true;
}

bool IsSongSectionLine(std::string_view line) {
  if (line == "[#VERSION]" || line == "[#SETTING]" || line == "[#TRACKEND]") return true;
  if (line.size() < 4 || line.substr(0, 2) != "[#" || line.back() != ']') return false;
  const std::string_view name = line.substr(2, line.size() - 3);
  return std::all_of(name.begin(), name.end(), IsDigit);
}

// A Charset=UTF-8 line where it counts. Section headers and this line are
// ASCII, and no byte of another character is '[' at a line's start or an
// ASCII letter standing alone, so the bytes are looked at as they are.
bool DeclaresUtf8(std::string_view text) {
  SongLines lines(text);
  std::string_view line;
  bool in_declaring_section = false;
  while (lines.Next(&line)) {
    if (!line.empty() && line[0] == '[') {
      if (line == "[#TRACKEND]") return false;
      in_declaring_section = line == "[#VERSION]" || line == "[#SETTING]";
    } else if (in_declaring_section && SameIgnoringAsciiCase(line, "charset=utf-8")) {
      return true;
    }
  }
  return false;
}

bool HasNonAsciiByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

const char* EncodingName(SongEncoding encoding) {
  return encoding == SongEncoding::kUtf8 ? "UTF-8" : "code page 932";
}

SongText TextOfSong(std::string_view bytes) {
  SongText song;
  song.byte_order_mark = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  song.text = song.byte_order_mark ? bytes.substr(kByteOrderMark.size()) : bytes;
  return song;
}

bool HasSongSectionLine(std::string_view bytes) {
  const std::string_view text = TextOfSong(bytes).text;
  SongLines lines(text);
  std::string_view line;
  while (lines.Next(&line)) {
    if (!line.empty() && line[0] == '[' && IsSongSectionLine(line)) return true;
  }
  return false;
}

SongEncoding DecideEncoding(const SongText& song) {
  if (song.byte_order_mark || DeclaresUtf8(song.text)) return SongEncoding::kUtf8;
  if (HasNonAsciiByte(song.text) &&
      SongDecoder(SongEncoding::kUtf8).FindInvalid(song.text) == std::string_view::npos)
    return SongEncoding::kUtf8;
  return SongEncoding::kCodePage932;
}

std::size_t LineOfOffset(std::string_view text, std::size_t offset) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

bool SongLines::Next(std::string_view* line) {
  if (at_ >= text_.size()) return false;
  const char* start = text_.data() + at_;
  const std::size_t left = text_.size() - at_;
  const void* found = std::memchr(start, '\n', left);
  const std::size_t length =
      found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - start) : left;
  at_ += found != nullptr ? length + 1 : length;
  *line = std::string_view(start, length);
  if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
  ++number_;
  return true;
}

}  // namespace quorvane
