// The phoneme benchmark: a run of sung lyrics resolved to phonemes, beside the copy of those phonemes
// into a UTF-16 text pool that every reader makes of them anyway.
//
//   phonemes_bench [--notes=N,N,...] [--runs=N]
//
// Each size (default 10 000, 100 000 and 300 000 notes) is timed, fastest of
// --runs (default 9), the two operations in turn so that the noise of a shared
// machine meets both alike. The lyrics are a fixed pseudo-random mix of kana,
// katakana, romaji in capitals and small letters, continuations, nasals and
// unknown words. Figures are reported, never asserted.
#include <algorithm>  // std::min
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>  // std::atoi
#include <cstring>
#include <iterator>  // std::size
#include <string>
#include <string_view>
#include <vector>

#include "phonemes/lyric_phonemes.h"
#include "phonemes/phoneme_table_rows.h"

namespace {

using namespace quorvane;

// Every table row as written, its katakana or capital twin, and the lyrics the
// rules treat apart, drawn in a fixed order that no predictor learns, one after
// another in one pool as a reader's model holds them.
std::u16string LyricMix(std::size_t count, std::vector<std::u16string_view>* lyrics) {
  std::vector<std::u16string> kinds;
  for (const PhonemeRow& row : kKanaRows) {
    kinds.emplace_back(row.key);
    std::u16string katakana(row.key);
    for (char16_t& unit : katakana) unit = static_cast<char16_t>(unit + 0x60);
    kinds.push_back(katakana);
  }
  for (const PhonemeRow& row : kRomajiRows) {
    kinds.emplace_back(row.key);
    std::u16string capitals(row.key);
    for (char16_t& unit : capitals) unit = static_cast<char16_t>(unit - 0x20);
    kinds.push_back(capitals);
  }
  for (const char16_t* other : {u"ー", u"-", u"ん", u"ン", u"n", u"xiang", u"か強", u"v'e"}) {
    for (int i = 0; i < 20; ++i) kinds.emplace_back(other);
  }
  std::u16string pool;
  std::vector<std::size_t> ends;
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    pool += kinds[(state >> 8) % kinds.size()];
    ends.push_back(pool.size());
  }
  lyrics->clear();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t start = i == 0 ? 0 : ends[i - 1];
    lyrics->emplace_back(pool.data() + start, ends[i] - start);
  }
  return pool;
}

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

struct Timing {
  double resolve = 1e30;  // PhonemesOfSungNotes
  double copy = 1e30;     // the phonemes appended to a UTF-16 pool
};

Timing Measure(const std::vector<std::u16string_view>& lyrics, int runs, std::size_t* pool_units) {
  std::vector<std::string_view> phonemes(lyrics.size());
  std::u16string pool;
  Timing best;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    PhonemesOfSungNotes(lyrics.data(), lyrics.size(), phonemes.data());
    best.resolve = std::min(best.resolve, Seconds(std::chrono::steady_clock::now() - start));

    pool.clear();
    start = std::chrono::steady_clock::now();
    for (const std::string_view text : phonemes) pool.append(text.begin(), text.end());
    best.copy = std::min(best.copy, Seconds(std::chrono::steady_clock::now() - start));
  }
  *pool_units = pool.size();
  return best;
}

std::vector<std::size_t> Sizes(const char* list) {
  std::vector<std::size_t> sizes;
  for (const char* at = list; *at != '\0';) {
    sizes.push_back(static_cast<std::size_t>(std::atoi(at)));
    at = std::strchr(at, ',');
    if (at == nullptr) break;
    ++at;
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes = {10000, 100000, 300000};
  int runs = 9;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--notes=", 8) == 0) {
      sizes = Sizes(argv[i] + 8);
    } else if (std::strncmp(argv[i], "--runs=", 7) == 0) {
      runs = std::max(1, std::atoi(argv[i] + 7));
    } else {
      std::fprintf(stderr, "usage: phonemes_bench [--notes=N,N,...] [--runs=N]\n");
      return 2;
    }
  }
  std::printf("%10s %14s %14s %12s %16s\n", "notes", "resolve ns/note", "copy ns/note", "resolve/copy",
              "per note vs first");
  double first_per_note = 0;
  for (const std::size_t notes : sizes) {
    if (notes == 0) continue;
    std::vector<std::u16string_view> views;
    const std::u16string pool = LyricMix(notes, &views);
    std::size_t pool_units = 0;
    const Timing timing = Measure(views, runs, &pool_units);
    const double resolve = timing.resolve * 1e9 / static_cast<double>(notes);
    const double copy = timing.copy * 1e9 / static_cast<double>(notes);
    if (first_per_note == 0) first_per_note = resolve;
    std::printf("%10zu %15.1f %14.1f %12.2f %16.2f\n", notes, resolve, copy, resolve / copy,
                resolve / first_per_note);
  }
  return 0;
}
