// A voicebank alias reduced to the syllable it sings: the lyric a VOCALOID note carries.
#include "ust/lyric_reduction.h"

namespace quorvane {
namespace {

// The characters of a multi-pitch bank's suffix: note names, octaves, tone arrows.
bool IsSuffixCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'#' ||
         c == u'_' || (c >= 0x2190 && c <= 0x2193);
}

}  // namespace

std::u16string_view ReduceLyric(std::u16string_view alias) {
  std::u16string_view lyric = alias;
  const std::size_t blank = lyric.find(u' ');
  if (blank != std::u16string_view::npos) lyric.remove_prefix(blank + 1);
  while (!lyric.empty() && (lyric.front() == u'?' || lyric.front() == u'!')) lyric.remove_prefix(1);
  std::size_t run = lyric.size();
  while (run > 0 && IsSuffixCharacter(lyric[run - 1])) --run;
  // Only after a syllable of the bank's script: "ka4" is a lyric, not a suffix.
  // A surrogate pair counts by its second unit, which is not ASCII either.
  if (run > 0 && run < lyric.size() && lyric[run - 1] >= 0x80) lyric.remove_suffix(lyric.size() - run);
  return lyric;
}

bool IsRestLyric(std::u16string_view reduced) {
  return reduced.empty() || reduced == u"R" || reduced == u"r";
}

}  // namespace quorvane
