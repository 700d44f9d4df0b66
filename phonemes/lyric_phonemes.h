// Phonemes for the sung lyrics of formats that carry none, by the Japanese kana and romaji tables.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint8_t
#include <string_view>

namespace quorvane {

// What a lyric says about its sound on its own; the sung notes around it settle the rest.
enum class LyricKind : std::uint8_t {
  kSyllable,      // a row of the kana or romaji table
  kContinuation,  // "-", "+" or "ー": the sound before it goes on
  kMoraicNasal,   // "ん" (or "ン"), "n" or "nn" in any case: shaped by the note after it
  kUnknown,       // anything else, which the editors sing as "a"
};

struct LyricSound {
  LyricKind kind = LyricKind::kUnknown;
  std::string_view phonemes;  // the row's for a syllable, "a" for an unknown lyric, empty otherwise
};

// Every phoneme string handed out here is static ASCII (symbols separated by one
// blank), valid for the whole run: callers copy it once into their own text.

// The sound of one lyric as given (no UTAU alias reduction), looked up with
// katakana U+30A1-U+30F6 folded onto hiragana and ASCII capitals onto small
// letters; allocates nothing.
LyricSound LookUpLyric(std::u16string_view lyric);

// The vowel a continuation after these phonemes sings: of their symbols, from the
// last, the first of a i M e o N\ N N' n m m' J; "a" when there is none.
std::string_view LastVowel(std::string_view phonemes);

// The moraic nasal's phonemes before next, the next sung note (null when none
// follows): by the first symbol of its phonemes when it is a syllable, "N\" otherwise.
std::string_view NasalBefore(const LyricSound* next);

// The phonemes of count sung notes in song order, rests left out (they are no
// context): phonemes[i] for lyrics[i]; a constant cost per note, no allocation.
void PhonemesOfSungNotes(const std::u16string_view* lyrics, std::size_t count, std::string_view* phonemes);

}  // namespace quorvane
