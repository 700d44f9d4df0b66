// The lines of a song as sections and keys: headers, key=value lines, and the values' list forms.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint8_t
#include <string>
#include <string_view>

#include "ust/song_decoder.h"

namespace quorvane {

enum class SectionKind : std::uint8_t {
  kVersion,   // [#VERSION]: only its Charset line counts, for the encoding
  kSetting,   // [#SETTING]
  kNote,      // [#0000], [#12]: a note section
  kTrackEnd,  // [#TRACKEND]: the end of what is read
  kSkipped,   // any other name ([#PREV], [#setting], [#]), with all its lines
};

// The section a line that starts with '[' opens, or false when the line is
// no header: exactly [#NAME], NAME holding neither '[' nor ']' as characters
// (in code page 932 those bytes can end another character, so a header that
// is not ASCII is decoded for the look; scratch holds it). *name is NAME's bytes.
bool ReadSectionHeader(std::string_view line, SongDecoder& decoder, std::u16string* scratch,
                       SectionKind* kind, std::string_view* name);

// A key's value, where it stands in the text (its line is counted only for a
// reason); null while the key is absent.
struct KeyValue {
  std::string_view value;
  bool present() const { return value.data() != nullptr; }
};

// A key=value line split at its first '='; false for a line without one. The
// bytes are split as they are: '=' is never part of another character in
// either encoding.
bool SplitKeyLine(std::string_view line, std::string_view* key, std::string_view* value);

// Keeps a key's later line: an empty value makes the key absent, except where
// empty is a value of its own (an empty Lyric is a rest).
void StoreKey(KeyValue* slot, std::string_view value, bool empty_is_value = false);

// The groups of a TimeSignatures value: (numerator/denominator/bar), each of
// ASCII digits, joined by ',' and perhaps closed by one; visit(numerator,
// denominator, bar) for each, in order, until it returns false. False when
// the value is no such list (and then nothing is visited).
template <typename Visit>
bool ForEachSignatureGroup(std::string_view value, Visit visit);

// Whether the value is such a list.
bool IsSignatureList(std::string_view value);

// ---- details

namespace song_sections_detail {
// The digits at *at up to the closing character, stepped over; false when there are none or no closing.
bool ReadField(std::string_view value, std::size_t* at, char closing, std::string_view* field);
}  // namespace song_sections_detail

template <typename Visit>
bool ForEachSignatureGroup(std::string_view value, Visit visit) {
  if (!IsSignatureList(value)) return false;
  std::size_t at = 0;
  std::string_view numerator, denominator, bar;
  while (at < value.size()) {
    ++at;  // '('
    song_sections_detail::ReadField(value, &at, '/', &numerator);
    song_sections_detail::ReadField(value, &at, '/', &denominator);
    song_sections_detail::ReadField(value, &at, ')', &bar);
    if (!visit(numerator, denominator, bar)) break;
    ++at;  // ','
  }
  return true;
}

}  // namespace quorvane
