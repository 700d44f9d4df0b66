// The lyric rules over the compiled tables: one key per lyric, one binary search per sung note.
#include "phonemes/lyric_phonemes.h"

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint64_t

#include "phonemes/phoneme_table_rows.h"

namespace quorvane {

namespace {

// No table key is longer than three UTF-16 units, so a folded lyric of up to
// three packs into one integer, units left-aligned: the integers sort as the
// keys do. 0 stands for a lyric that cannot be a key (empty, longer, or
// holding U+0000, which packing could not tell from the end).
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

template <std::size_t kCount>
struct KeyIndex {
  std::uint64_t keys[kCount] = {};
  std::string_view phonemes[kCount] = {};
};

template <std::size_t kCount>
constexpr KeyIndex<kCount> IndexOf(const PhonemeRow (&rows)[kCount]) {
  KeyIndex<kCount> index;
  for (std::size_t i = 0; i < kCount; ++i) {
    index.keys[i] = KeyOf(rows[i].key);
    index.phonemes[i] = rows[i].phonemes;
  }
  return index;
}

// Whether every key is already folded, packs, and comes after the one before:
// the search below needs it, and a repeated key would hide a row.
template <std::size_t kCount>
constexpr bool InKeyOrder(const PhonemeRow (&rows)[kCount]) {
  for (std::size_t i = 0; i < kCount; ++i) {
    for (const char16_t unit : rows[i].key) {
      if (FoldUnit(unit) != unit) return false;
    }
    if (KeyOf(rows[i].key) == kNoKey || (i > 0 && KeyOf(rows[i - 1].key) >= KeyOf(rows[i].key))) return false;
  }
  return true;
}

static_assert(InKeyOrder(kKanaRows), "the kana rows must be folded keys in increasing order");
static_assert(InKeyOrder(kRomajiRows), "the romaji rows must be folded keys in increasing order");

constexpr auto kKanaIndex = IndexOf(kKanaRows);
constexpr auto kRomajiIndex = IndexOf(kRomajiRows);

// The phonemes of key in index, or empty: a lower bound without branches on
// the comparisons, which a song's varied lyrics would mispredict.
template <std::size_t kCount>
std::string_view Find(const KeyIndex<kCount>& index, std::uint64_t key) {
  std::size_t first = 0;
  std::size_t length = kCount;
  while (length > 1) {
    const std::size_t half = length / 2;
    first = index.keys[first + half - 1] < key ? first + half : first;
    length -= half;
  }
  return index.keys[first] == key ? index.phonemes[first] : std::string_view();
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
  // Kana keys are hiragana and romaji keys ASCII: the first unit picks the table.
  const std::string_view phonemes = lyric[0] < 0x80 ? Find(kRomajiIndex, key) : Find(kKanaIndex, key);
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
