// Keys of one hash value, built from libstdc++'s _Hash_bytes by hand, and random keys of the same shape.
#include "support/key_flood.h"

#include <array>
#include <cstdint>  // std::uint32_t, std::uint64_t
#include <cstring>  // std::memcpy
#include <set>
#include <type_traits>  // std::conditional_t
#include <utility>      // std::move

namespace quorvane::testing {
namespace {

constexpr std::size_t kUnit = 16;  // the bytes of one choice: two 64-bit blocks or four 32-bit ones

// The bytes a key may hold: printable ASCII but the quote and the backslash.
bool Plain(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

std::uint64_t NextRandom(std::uint64_t* state) {  // splitmix64
  std::uint64_t z = (*state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

template <typename Word>
Word Inverse(Word odd) {  // modulo 2^bits, by Newton's iteration
  Word x = odd;
  for (int i = 0; i < 6; ++i) x *= static_cast<Word>(2 - odd * x);
  return x;
}

std::string RandomPlain(std::uint64_t* state, std::size_t length) {
  std::string text;
  while (text.size() < length) {
    const unsigned char c = static_cast<unsigned char>(NextRandom(state));
    if (Plain(c)) text += static_cast<char>(c);
  }
  return text;
}

bool AllPlain(const std::string& text) {
  for (const char c : text) {
    if (!Plain(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// _Hash_bytes over whole blocks, for the build's std::size_t: the state
// before the blocks, one block taken in, and the inverse of a block's mix.
struct Hash64 {
  using Word = std::uint64_t;
  static constexpr Word kMul = 0xC6A4A7935BD1E995u;
  static Word Start(std::size_t length) { return 0xC70F6907u ^ (length * kMul); }
  static Word Mix(Word k) {
    k *= kMul;
    return (k ^ (k >> 47)) * kMul;
  }
  static Word Unmix(Word y) {
    y *= Inverse(kMul);
    return (y ^ (y >> 47)) * Inverse(kMul);
  }
  static Word Take(Word hash, Word block) { return (hash ^ Mix(block)) * kMul; }
  // The mix of a last block that gives from `other` the state that `mixed` gives from `hash`.
  static Word MixToMeet(Word hash, Word other, Word mixed) { return mixed ^ hash ^ other; }
};

struct Hash32 {
  using Word = std::uint32_t;
  static constexpr Word kMul = 0x5BD1E995u;
  static Word Start(std::size_t length) { return 0xC70F6907u ^ static_cast<Word>(length); }
  static Word Mix(Word k) {
    k *= kMul;
    return (k ^ (k >> 24)) * kMul;
  }
  static Word Unmix(Word y) {
    y *= Inverse(kMul);
    return (y ^ (y >> 24)) * Inverse(kMul);
  }
  static Word Take(Word hash, Word block) { return (hash * kMul) ^ Mix(block); }
  static Word MixToMeet(Word hash, Word other, Word mixed) { return mixed ^ (hash * kMul) ^ (other * kMul); }
};

using Hash = std::conditional_t<sizeof(std::size_t) == 8, Hash64, Hash32>;
using Word = Hash::Word;

Word Load(const std::string& text, std::size_t at) {  // as _Hash_bytes loads: the machine's byte order
  Word word;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

// Two ways to write one unit of a key that leave the hash state the same
// from `hash`: random plain blocks, then a last block that makes the states
// meet, drawn until its twin is plain too.
void TwinUnits(Word* hash, std::uint64_t* random, std::string unit[2]) {
  constexpr std::size_t kBlocks = kUnit / sizeof(Word);
  for (;;) {
    Word state[2] = {*hash, *hash};
    for (int way = 0; way < 2; ++way) {
      unit[way] = RandomPlain(random, kUnit - sizeof(Word));
      for (std::size_t block = 0; block + 1 < kBlocks; ++block) {
        state[way] = Hash::Take(state[way], Load(unit[way], block * sizeof(Word)));
      }
    }
    for (int attempt = 0; attempt < 100000; ++attempt) {
      const std::string last = RandomPlain(random, sizeof(Word));
      const Word block = Load(last, 0);
      const Word twin = Hash::Unmix(Hash::MixToMeet(state[0], state[1], Hash::Mix(block)));
      const std::string twin_text(reinterpret_cast<const char*>(&twin), sizeof twin);
      if (!AllPlain(twin_text)) continue;
      unit[0] += last;
      unit[1] += twin_text;
      *hash = Hash::Take(state[0], block);
      return;
    }
  }
}

}  // namespace

std::vector<std::string> KeysOfOneHash(std::size_t count) {
  std::size_t bits = 1;
  while ((std::size_t{1} << bits) < count) ++bits;
  // Every key shares the state after each unit, whichever way each unit is written.
  Word hash = Hash::Start(bits * kUnit);
  std::uint64_t random = 23;
  std::vector<std::array<std::string, 2>> units(bits);
  for (std::array<std::string, 2>& unit : units) TwinUnits(&hash, &random, unit.data());
  std::vector<std::string> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string key;
    for (std::size_t bit = 0; bit < bits; ++bit) key += units[bit][(i >> bit) & 1];
    keys.push_back(std::move(key));
  }
  return keys;
}

std::vector<std::string> RandomKeys(std::size_t count, std::size_t length) {
  std::uint64_t state = 42;
  std::set<std::string> seen;
  std::vector<std::string> keys;
  keys.reserve(count);
  while (keys.size() < count) {
    std::string key = RandomPlain(&state, length);
    if (seen.insert(key).second) keys.push_back(std::move(key));
  }
  return keys;
}

std::string ObjectOfKeys(const std::vector<std::string>& keys) {
  std::string out = "{";
  for (const std::string& key : keys) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += key;
    out += "\":0";
  }
  out += '}';
  return out;
}

}  // namespace quorvane::testing
