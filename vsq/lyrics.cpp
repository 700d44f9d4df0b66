// Lyric handles: lyric, phonemes (with the "-" carry) and one consonant value per phoneme.
#include "vsq/lyrics.h"

#include <iterator>  // std::begin, std::end
#include <string_view>
#include <unordered_set>

#include "text/text_encoding.h"
#include "vsq/piece_builder.h"

namespace quorvane {
namespace {

constexpr std::size_t kCarriedPhonemeUnits = 63;
constexpr int kConsonantValue = 64;

// Listed as the host's phoneme sets give them; the repeats do no harm.
const char* const kConsonants[] = {
    "k",  "k'", "g",  "g'", "N",  "N'", "s", "S",   "z", "Z",   "dz",   "dZ",  "t",   "t'",
    "ts", "tS", "d",  "d'", "n",  "J",  "h", "h\\", "C", "p\\", "p\\'", "b",   "b'",  "p",
    "p'", "m",  "m'", "j",  "4",  "4'", "w", "N\\", "w", "j",   "b",    "d",   "g",   "bh",
    "dh", "gh", "dZ", "v",  "D",  "z",  "Z", "m",   "n", "N",   "r",    "l",   "l0",  "p",
    "t",  "k",  "ph", "th", "kh", "tS", "f", "T",   "s", "S",   "h",    "Sil", "Asp",
};
static_assert(sizeof kConsonants / sizeof kConsonants[0] == 69, "the consonant list has 69 entries");

}  // namespace

bool IsConsonant(const std::string& phoneme) {
  // Asked once per phoneme of every note: a hash lookup instead of a walk over the list.
  static const std::unordered_set<std::string> consonants(std::begin(kConsonants), std::end(kConsonants));
  return consonants.count(phoneme) != 0;
}

void WriteLyricHandle(TrackContext& context, LyricScratch& scratch, const Note& note) {
  const std::u16string& text = context.sequence->text;
  const std::u16string_view lyric = std::u16string_view(text).substr(note.lyric.offset, note.lyric.length);
  std::u16string_view phonemes =
      std::u16string_view(text).substr(note.phonemes.offset, note.phonemes.length);
  std::u16string& carried = scratch.carried;
  if (phonemes == u"-") {
    phonemes = carried;
  } else {
    const std::size_t blank = phonemes.rfind(u' ');
    carried.assign(blank == std::u16string_view::npos ? phonemes : phonemes.substr(blank + 1));
    if (carried.size() > kCarriedPhonemeUnits) carried.resize(kCarriedPhonemeUnits);
  }
  const int code_page = context.settings->code_page;
  std::string& encoded_phonemes = scratch.phonemes;
  EncodeLineTextInto(phonemes, code_page, &encoded_phonemes);
  EncodeLineTextInto(lyric, code_page, &scratch.lyric);
  PieceBuilder piece(context.stream);
  piece << "[h#";
  // Text ends at a NUL, as printf's %s does.
  piece.Decimal(context.next_handle++, 4) << "]\nL0=\"";
  piece.Text(scratch.lyric.c_str()) << "\",\"";
  piece.Text(encoded_phonemes.c_str()) << "\",1.000000";
  std::string& token = scratch.token;
  std::size_t i = 0;
  while (i < encoded_phonemes.size()) {
    if (encoded_phonemes[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t end = encoded_phonemes.find(' ', i);
    token.assign(encoded_phonemes, i, end == std::string::npos ? std::string::npos : end - i);
    piece << ",";
    piece.Decimal(IsConsonant(token) ? kConsonantValue : 0);
    i = end == std::string::npos ? encoded_phonemes.size() : end;
  }
  piece << ",0\n";
  piece.Finish();
}

}  // namespace quorvane
