// A voicebank alias reduced to the syllable it sings: the lyric a VOCALOID note carries.
#pragma once

#include <string_view>

namespace quorvane {

// The sung syllable of a UTAU lyric: what follows the first blank (the vowel
// before it in a VCV alias: "a か"), without leading '?' and '!', and without
// a trailing pitch or tone suffix ("かD4", "か↑") after a non-ASCII character.
// Always a part of alias.
std::u16string_view ReduceLyric(std::u16string_view alias);

// Whether a reduced lyric is a rest: empty, "R" or "r".
bool IsRestLyric(std::u16string_view reduced);

}  // namespace quorvane
