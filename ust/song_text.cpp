// A song's bytes as text: its lines, the encoding they are in, and what tells a song from other files.
#include "ust/song_text.h"

#include <algorithm>  // std::count
#include <cstdint>    // std::uint64_t
#include <cstring>    // std::memchr, std::memcpy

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
    if (!in_declaring_section) lines.SkipToBracketLine();
  }
  return false;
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
  lines.SkipToBracketLine();
  while (lines.Next(&line)) {
    if (IsSongSectionLine(line)) return true;
    lines.SkipToBracketLine();
  }
  return false;
}

SongEncoding DecideEncoding(const SongText& song, bool* checked) {
  if (checked != nullptr) *checked = false;
  if (song.byte_order_mark || DeclaresUtf8(song.text)) return SongEncoding::kUtf8;
  if (FindNonAscii(song.text) != std::string_view::npos &&
      SongDecoder(SongEncoding::kUtf8).FindInvalid(song.text) == std::string_view::npos) {
    if (checked != nullptr) *checked = true;
    return SongEncoding::kUtf8;
  }
  return SongEncoding::kCodePage932;
}

std::size_t LineOfOffset(std::string_view text, std::size_t offset) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

std::size_t FindNonAscii(std::string_view text, std::size_t from) {
  std::size_t at = from;
  // Eight bytes at a time: keys and numbers, most of a song, are ASCII.
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    if ((word & kHighBits) != 0) break;
  }
  for (; at < text.size(); ++at) {
    if (static_cast<unsigned char>(text[at]) >= 0x80) return at;
  }
  return std::string_view::npos;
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
  return true;
}

void SongLines::SkipToBracketLine() {
  // A '[' right after an LF starts a line: any other is inside one.
  for (std::size_t at = at_; at < text_.size(); ++at) {
    const void* found = std::memchr(text_.data() + at, '[', text_.size() - at);
    if (found == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
    if (at == 0 || text_[at - 1] == '\n') {
      at_ = at;
      return;
    }
  }
  at_ = text_.size();
}

}  // namespace quorvane
