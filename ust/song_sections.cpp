// The lines of a song as sections and keys: headers, key=value lines, and the values' list forms.
#include "ust/song_sections.h"

#include <algorithm>  // std::all_of
#include <cstring>    // std::memchr

namespace quorvane {
namespace {

// Raw lines are cut into views of the caller's text, with no copy of names, keys or values.
// ReadSectionHeader uses the decoder only for a header with non-ASCII bytes. IsSignatureList
// checks a whole list through ReadField, which lets ForEachSignatureGroup walk it again without
// testing each field.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

SectionKind KindOfName(std::string_view name) {
  if (name == "VERSION") return SectionKind::kVersion;
  if (name == "SETTING") return SectionKind::kSetting;
  if (name == "TRACKEND") return SectionKind::kTrackEnd;
  // all_of is true for an empty range, so without the first test "[#]" would be a note.
  if (!name.empty() && std::all_of(name.begin(), name.end(), IsDigit)) return SectionKind::kNote;
  return SectionKind::kSkipped;
}

}  // namespace

bool ReadSectionHeader(std::string_view line, SongDecoder& decoder, std::u16string* scratch,
                       SectionKind* kind, std::string_view* name) {
  if (line.size() < 3 || line[0] != '[' || line[1] != '#' || line.back() != ']') return false;
  const std::string_view inside = line.substr(2, line.size() - 3);
  if (IsAscii(inside)) {
    if (inside.find_first_of("[]") != std::string_view::npos) return false;
  } else {
    scratch->clear();
    // The whole line is decoded, because cutting off the last byte could split a character.
    decoder.Append(line, scratch);
    const std::u16string_view units(*scratch);
    // In code page 932 the bytes 83 5D are one character, so a line ending in them passes the byte
    // test for ']' yet has no closing bracket.
    if (units.back() != u']' ||
        units.substr(2, units.size() - 3).find_first_of(u"[]") != std::u16string_view::npos)
      return false;
  }
  *kind = KindOfName(inside);
  *name = inside;
  return true;
}

bool SplitKeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
  const void* equals = std::memchr(line.data(), '=', line.size());
  if (equals == nullptr) return false;
  const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(equals) - line.data());
  *key = line.substr(0, at);
  *value = line.substr(at + 1);
  return true;
}

// An empty value cut from a line has a non-null pointer, so a kept one counts as present;
// otherwise the slot is reset and loses any earlier value.
void StoreKey(KeyValue* slot, std::string_view value, bool empty_is_value) {
  *slot = value.empty() && !empty_is_value ? KeyValue() : KeyValue{value};
}

namespace song_sections_detail {

bool ReadField(std::string_view value, std::size_t* at, char closing, std::string_view* field) {
  const std::size_t from = *at;
  std::size_t end = from;
  while (end < value.size() && IsDigit(value[end])) ++end;
  // On failure *at and *field stay as they were.
  if (end == from || end == value.size() || value[end] != closing) return false;
  *field = value.substr(from, end - from);
  *at = end + 1;
  return true;
}

}  // namespace song_sections_detail

bool IsSignatureList(std::string_view value) {
  using song_sections_detail::ReadField;
  std::size_t at = 0;
  std::string_view field;
  do {
    // The order matters, as each read starts where the last one stopped: in "(4/4/0)" at goes 1,
    // 3, 5, 7. An empty value fails at the first test.
    if (at >= value.size() || value[at++] != '(' || !ReadField(value, &at, '/', &field) ||
        !ReadField(value, &at, '/', &field) || !ReadField(value, &at, ')', &field))
      return false;
    if (at == value.size()) return true;
    if (value[at++] != ',') return false;
  } while (at < value.size());
  return true;  // closed by a ','
}

}  // namespace quorvane
