// The lyric rules: one lyric's sound, the vowel a continuation carries on, the nasal's onset, and runs of
// notes.
#include "phonemes/lyric_phonemes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bmp_text.h"

namespace quorvane {
namespace {

using testing::Utf8Of;

struct LyricCase {
  std::u16string_view lyric;
  LyricKind kind;
  std::string_view phonemes;
};

TEST(LyricPhonemesTest, LookUpLyricFoldsKatakanaAndCapitalsOnly) {
  const LyricCase cases[] = {
      {u"か", LyricKind::kSyllable, "k a"},
      {u"カ", LyricKind::kSyllable, "k a"},
      {u"ヴ", LyricKind::kSyllable, "b M"},  // the last katakana with a row
      {u"きゃ", LyricKind::kSyllable, "k' a"},
      {u"キャ", LyricKind::kSyllable, "k' a"},
      {u"キゃ", LyricKind::kSyllable, "k' a"},  // folded unit by unit
      {u"を", LyricKind::kSyllable, "o"},
      {u"っ", LyricKind::kSyllable, "Sil"},
      {u"ka", LyricKind::kSyllable, "k a"},
      {u"KA", LyricKind::kSyllable, "k a"},
      {u"Ka", LyricKind::kSyllable, "k a"},
      {u"ZA", LyricKind::kSyllable, "dz a"},  // the far end of the capitals
      {u"m", LyricKind::kSyllable, "m"},      // the hum
      {u"M", LyricKind::kSyllable, "m"},
      {u"ni", LyricKind::kSyllable, "J i"},
      {u"wo", LyricKind::kSyllable, "w o"},
      {u"he", LyricKind::kSyllable, "h e"},
      {u"-", LyricKind::kContinuation, ""},
      {u"+", LyricKind::kContinuation, ""},
      {u"ー", LyricKind::kContinuation, ""},
      {u"ん", LyricKind::kMoraicNasal, ""},
      {u"ン", LyricKind::kMoraicNasal, ""},
      {u"n", LyricKind::kMoraicNasal, ""},
      {u"N", LyricKind::kMoraicNasal, ""},
      {u"nn", LyricKind::kMoraicNasal, ""},
      {u"NN", LyricKind::kMoraicNasal, ""},
      {u"nN", LyricKind::kMoraicNasal, ""},
      // Half-width katakana, full-width signs and everything else are unknown: "a".
      {u"ｶ", LyricKind::kUnknown, "a"},
      {u"ﾝ", LyricKind::kUnknown, "a"},
      {u"－", LyricKind::kUnknown, "a"},
      {u"--", LyricKind::kUnknown, "a"},
      {u"nnn", LyricKind::kUnknown, "a"},
      {u"ンン", LyricKind::kUnknown, "a"},
      {u"", LyricKind::kUnknown, "a"},
      {u"xiang", LyricKind::kUnknown, "a"},
      {u"v'e", LyricKind::kUnknown, "a"},
      {u"r'u", LyricKind::kUnknown, "a"},
      {u"か強", LyricKind::kUnknown, "a"},
      {u"は↓", LyricKind::kUnknown, "a"},
      {u"u R", LyricKind::kUnknown, "a"},
      {u"st", LyricKind::kUnknown, "a"},
      {u"k", LyricKind::kUnknown, "a"},
      {u"さくら", LyricKind::kUnknown, "a"},
      {u"love", LyricKind::kUnknown, "a"},
      {u"- か", LyricKind::kUnknown, "a"},  // an alias is the reader's to reduce
      {u"かD4", LyricKind::kUnknown, "a"},
      {u"R", LyricKind::kUnknown, "a"},    // a rest is the reader's to leave out
      {u"ka ", LyricKind::kUnknown, "a"},  // nothing is trimmed
      {std::u16string_view(u"a\0", 2), LyricKind::kUnknown, "a"},
      {std::u16string_view(u"\0", 1), LyricKind::kUnknown, "a"},
      {u"\u3063\u30FC", LyricKind::kUnknown, "a"},  // っー: the long mark alone is a continuation
  };
  for (const LyricCase& c : cases) {
    SCOPED_TRACE(Utf8Of(c.lyric));
    const LyricSound sound = LookUpLyric(c.lyric);
    EXPECT_EQ(sound.kind, c.kind);
    EXPECT_EQ(sound.phonemes, c.phonemes);
  }
}

TEST(LyricPhonemesTest, LastVowelIsTheLastSymbolOfTheVowelsAndNasals) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"k a", "a"},     {"J i", "i"},   {"p\\ M", "M"}, {"s e", "e"}, {"n o", "o"},  {"N\\", "N\\"},
      {"N", "N"},       {"N'", "N'"},   {"n", "n"},     {"m", "m"},   {"m'", "m'"},  {"J", "J"},
      {"a i", "i"},     {"a Sil", "a"}, {"Sil", "a"},   {"", "a"},    {"k'", "a"},   {"p\\'", "a"},
      {"ts", "a"},      {"N\\'", "a"},  {"ii", "a"},    {"ee", "a"},  {"k a ", "a"}, {"i Sil", "i"},
      {"N\\ k", "N\\"}, {" i", "i"},
  };
  for (const auto& [phonemes, vowel] : cases) {
    SCOPED_TRACE(std::string(phonemes));
    EXPECT_EQ(LastVowel(phonemes), vowel);
  }
}

TEST(LyricPhonemesTest, NasalBeforeFollowsTheOnsetOfASyllableOnly) {
  const std::pair<std::u16string_view, std::string_view> cases[] = {
      {u"ぱ", "m"},
      {u"に", "J"},
      {u"あ", "N\\"},
      {u"か", "N"},
      {u"き", "N'"},
      {u"ぎゃ", "N'"},
      {u"た", "n"},
      {u"つ", "n"},
      {u"ちゃ", "n"},
      {u"じ", "n"},
      {u"ず", "n"},
      {u"だ", "n"},
      {u"な", "n"},
      {u"び", "m'"},
      {u"ぴ", "m'"},
      {u"み", "m'"},
      {u"ま", "m"},
      {u"ば", "m"},
      {u"ti", "n"},
      {u"di", "n"},
      {u"m", "m"},
      {u"ra", "N\\"},
      {u"ふ", "N\\"},
      {u"っ", "N\\"},
      {u"さ", "N\\"},
      {u"は", "N\\"},
      {u"や", "N\\"},
      {u"わ", "N\\"},
      // No onset: a continuation, a nasal, an unknown lyric.
      {u"ー", "N\\"},
      {u"ん", "N\\"},
      {u"n", "N\\"},
      {u"xiang", "N\\"},
      {u"ｶ", "N\\"},
  };
  for (const auto& [lyric, nasal] : cases) {
    SCOPED_TRACE(Utf8Of(lyric));
    const LyricSound next = LookUpLyric(lyric);
    EXPECT_EQ(NasalBefore(&next), nasal);
  }
  EXPECT_EQ(NasalBefore(nullptr), "N\\");
}

struct RunCase {
  std::vector<std::u16string_view> lyrics;  // the sung notes, rests left out
  std::vector<std::string_view> phonemes;
};

TEST(LyricPhonemesTest, PhonemesOfSungNotesTakesTheNotesAround) {
  const RunCase cases[] = {
      {{u"さ", u"ん", u"か"}, {"s a", "N", "k a"}},
      {{u"ん", u"ぱ"}, {"m", "p a"}},
      {{u"ん", u"に"}, {"J", "J i"}},
      {{u"ん", u"あ"}, {"N\\", "a"}},
      {{u"ん", u"か"}, {"N", "k a"}},  // ん R か: the rest is not in the run
      {{u"か", u"-"}, {"k a", "a"}},
      {{u"ん", u"-"}, {"N\\", "N\\"}},
      {{u"か"}, {"k a"}},  // - か as the first note, reduced by the reader
      {{u"-"}, {"a"}},
      {{u"ー", u"か"}, {"a", "k a"}},
      {{u"っ", u"ー"}, {"Sil", "a"}},
      {{u"KA", u"Ka"}, {"k a", "k a"}},
      {{u"xiang", u"v'e", u"か強"}, {"a", "a", "a"}},
      // A continuation carries on what the note before got, whatever made it.
      {{u"き", u"ー", u"+", u"-"}, {"k' i", "i", "i", "i"}},
      {{u"に", u"ー"}, {"J i", "i"}},
      {{u"m", u"-"}, {"m", "m"}},
      {{u"xiang", u"-"}, {"a", "a"}},
      {{u"ん", u"ぱ", u"ー"}, {"m", "p a", "a"}},
      {{u"さ", u"ん", u"ー", u"か"}, {"s a", "N\\", "N\\", "k a"}},
      // A nasal looks one sung note ahead, at its table phonemes only.
      {{u"ん"}, {"N\\"}},
      {{u"か", u"ん"}, {"k a", "N\\"}},
      {{u"ん", u"ん", u"か"}, {"N\\", "N", "k a"}},
      {{u"ン", u"ガ"}, {"N", "g a"}},
      {{u"N", u"ka"}, {"N", "k a"}},
      {{u"nn", u"PA"}, {"m", "p a"}},
      {{u"n", u"mi"}, {"m'", "m' i"}},
      {{u"ん", u"xiang"}, {"N\\", "a"}},
      {{u"ん", u"ｶ"}, {"N\\", "a"}},
      {{u"ん", u"っ"}, {"N\\", "Sil"}},
  };
  for (const RunCase& c : cases) {
    std::string trace;
    for (const std::u16string_view lyric : c.lyrics) trace += Utf8Of(lyric) + " ";
    SCOPED_TRACE(trace);
    std::vector<std::string_view> phonemes(c.lyrics.size(), "unset");
    PhonemesOfSungNotes(c.lyrics.data(), c.lyrics.size(), phonemes.data());
    EXPECT_EQ(phonemes, c.phonemes);
  }
  PhonemesOfSungNotes(nullptr, 0, nullptr);  // no sung note: nothing to read or write
}

}  // namespace
}  // namespace quorvane
