// The lyric rules over the compiled tables: one key per lyric, one hash lookup per sung note.
#include "phonemes/lyric_phonemes.h"

#include <cstddef>   // std::size_t
#include <cstdint>   // std::uint16_t, std::uint64_t
#include <iterator>  // std::size

#include "phonemes/phoneme_table_rows.h"

namespace quorvane {

namespace {

// No table key is longer than three UTF-16 units, so a folded lyric of up to
// three packs into one integer. 0 stands for a lyric that cannot be a key
// (empty, longer, or holding U+0000, which packing could not tell from the end).
constexpr std::size_t kLongestKey = 3;
constexpr std::uint64_t kNoKey = 0;

constexpr char16_t FoldUnit(char16_t unit) {
  if (unit >= u'\u30A1' && unit <= u'\u30F6') return static_cast<char16_t>(unit - 0x60);  // katakana
  if (unit >= u'A' && unit <= u'Z') return static_cast<char16_t>(unit + 0x20);
  return unit;
}

constexpr std::uint64_t KeyOf(std::u16string_view lyric) {
  if (lyric.empty() || lyric.size() > kLongestKey) return kNoKey;
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < kLongestKey; ++i) {
    const char16_t unit = i < lyric.size() ? FoldUnit(lyric[i]) : u'\0';
    if (i < lyric.size() && unit == u'\0') return kNoKey;
    key = key << 16 | unit;
  }
  return key;
}

// Both syllable tables in one open-addressing hash that the compiler builds: a
// lookup reads one slot or a few neighbours. A binary search over the rows made
// each note cost twice as much in the 32-bit build.
constexpr std::size_t kKanaCount = std::size(kKanaRows);
constexpr std::size_t kSyllableCount = kKanaCount + std::size(kRomajiRows);
constexpr unsigned kSlotBits = 10;
constexpr std::size_t kSlotCount = std::size_t{1} << kSlotBits;  // about a quarter full
static_assert(kSyllableCount < kSlotCount / 2, "the hash needs room to stay fast");

constexpr std::size_t SlotOf(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits));  // Fibonacci hashing
}

struct SyllableIndex {
  std::uint64_t keys[kSlotCount] = {};  // kNoKey in an empty slot
  std::uint16_t rows[kSlotCount] = {};
  std::string_view phonemes[kSyllableCount] = {};  // kana rows, then romaji rows
  bool keys_valid = true;                          // every key folded, packable and given once
  std::size_t longest_run = 0;                     // of filled slots: what a lookup may read at most
};

constexpr SyllableIndex IndexSyllables() {
  SyllableIndex index;
  for (std::size_t row = 0; row < kSyllableCount; ++row) {
    const PhonemeRow& entry = row < kKanaCount ? kKanaRows[row] : kRomajiRows[row - kKanaCount];
    for (const char16_t unit : entry.key) {
      if (FoldUnit(unit) != unit) index.keys_valid = false;  // a lookup would never meet it
    }
    const std::uint64_t key = KeyOf(entry.key);
    if (key == kNoKey) index.keys_valid = false;
    std::size_t slot = SlotOf(key);
    for (; index.keys[slot] != kNoKey; slot = (slot + 1) % kSlotCount) {
      if (index.keys[slot] == key) index.keys_valid = false;  // the second row would hide
    }
    index.keys[slot] = key;
    index.rows[slot] = static_cast<std::uint16_t>(row);
    index.phonemes[row] = entry.phonemes;
  }
  std::size_t run = 0;
  for (std::size_t i = 0; i < 2 * kSlotCount; ++i) {  // twice round: runs wrap
    run = index.keys[i % kSlotCount] == kNoKey ? 0 : run + 1;
    if (run > index.longest_run) index.longest_run = run;
  }
  return index;
}

constexpr SyllableIndex kSyllables = IndexSyllables();
static_assert(kSyllables.keys_valid,
              "every kana and romaji key must be a folded lyric of up to three units, once");
static_assert(kSyllables.longest_run <= 8,
              "the keys cluster in the hash: change kSlotBits or the multiplier");

// The phonemes of the syllable with this key, or empty.
std::string_view FindSyllable(std::uint64_t key) {
  for (std::size_t slot = SlotOf(key);; slot = (slot + 1) % kSlotCount) {
    if (kSyllables.keys[slot] == key) return kSyllables.phonemes[kSyllables.rows[slot]];
    if (kSyllables.keys[slot] == kNoKey) return {};
  }
}

constexpr std::uint64_t kNasalKeys[] = {KeyOf(u"ん"), KeyOf(u"n"), KeyOf(u"nn")};
constexpr std::string_view kUnknownPhonemes = "a";

// The symbols a continuation carries on, in the order they are preferred.
constexpr std::string_view kVowels[] = {"a", "i", "M", "e", "o", "N\\", "N", "N'", "n", "m", "m'", "J"};

bool IsContinuation(std::u16string_view lyric) {
  return lyric.size() == 1 && (lyric[0] == u'-' || lyric[0] == u'+' || lyric[0] == u'ー');
}

}  // namespace

LyricSound LookUpLyric(std::u16string_view lyric) {
  if (IsContinuation(lyric)) return {LyricKind::kContinuation, {}};
  const std::uint64_t key = KeyOf(lyric);
  if (key == kNoKey) return {LyricKind::kUnknown, kUnknownPhonemes};
  for (const std::uint64_t nasal : kNasalKeys) {
    if (key == nasal) return {LyricKind::kMoraicNasal, {}};
  }
  const std::string_view phonemes = FindSyllable(key);
  if (phonemes.empty()) return {LyricKind::kUnknown, kUnknownPhonemes};
  return {LyricKind::kSyllable, phonemes};
}

std::string_view LastVowel(std::string_view phonemes) {
  std::size_t end = phonemes.size();
  while (end > 0) {
    const std::size_t blank = phonemes.rfind(' ', end - 1);
    const std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
    const std::string_view symbol = phonemes.substr(start, end - start);
    for (const std::string_view vowel : kVowels) {
      if (symbol == vowel) return vowel;
    }
    if (start == 0) break;
    end = start - 1;
  }
  return kVowels[0];
}

std::string_view NasalBefore(const LyricSound* next) {
  if (next == nullptr || next->kind != LyricKind::kSyllable) return kNasalOtherwise;
  const std::string_view onset = next->phonemes.substr(0, next->phonemes.find(' '));
  for (const NasalRow& row : kNasalRows) {
    if (row.next_onset == onset) return row.nasal;
  }
  return kNasalOtherwise;
}

void PhonemesOfSungNotes(const std::u16string_view* lyrics, std::size_t count, std::string_view* phonemes) {
  if (count == 0) return;
  // Each lyric is looked up once, a note ahead, for the nasal before it.
  LyricSound next = LookUpLyric(lyrics[0]);
  for (std::size_t i = 0; i < count; ++i) {
    const LyricSound sound = next;
    const bool last = i + 1 == count;
    if (!last) next = LookUpLyric(lyrics[i + 1]);
    switch (sound.kind) {
      case LyricKind::kSyllable:
      case LyricKind::kUnknown:
        phonemes[i] = sound.phonemes;
        break;
      case LyricKind::kContinuation:
        phonemes[i] = i == 0 ? kVowels[0] : LastVowel(phonemes[i - 1]);
        break;
      case LyricKind::kMoraicNasal:
        phonemes[i] = NasalBefore(last ? nullptr : &next);
        break;
    }
  }
}

}  // namespace quorvane
