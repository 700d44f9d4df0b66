// UTF-16 to an 8-bit code page natively, through glibc's iconv.
#include <iconv.h>

#include <algorithm>  // std::lower_bound
#include <iterator>   // std::begin, std::end
#include <map>
#include <memory>  // std::unique_ptr
#include <mutex>
#include <string>

#include "text/text_encoding.h"
#include "text/unicode.h"

namespace quorvane {
namespace {

// glibc names the Windows code pages "CP" and their number; 65001 is UTF-8.
std::string IconvName(int code_page) {
  return code_page == 65001 ? "UTF-8" : "CP" + std::to_string(code_page);
}

// The bytes of one UTF-16 unit in a code page; length is their count plus
// one, 0 while the unit has not been asked for.
struct UnitBytes {
  unsigned char length;
  char bytes[3];
};

// One converter per code page, opened once (iconv_open is far dearer than a
// conversion), and what each unit became, found once (one iconv call per
// character is far dearer than a lookup).
struct CodePageEncoder {
  iconv_t converter = reinterpret_cast<iconv_t>(-1);
  std::unique_ptr<UnitBytes[]> units;  // 65536 of them, made on first use
};

// Closed when the process ends, so leak checkers see every converter returned.
struct EncoderCache {
  std::mutex lock;
  std::map<int, CodePageEncoder> encoders;
  ~EncoderCache() {
    for (const auto& [code_page, encoder] : encoders) {
      if (encoder.converter != reinterpret_cast<iconv_t>(-1)) iconv_close(encoder.converter);
    }
  }
};

EncoderCache& Cache() {
  static EncoderCache cache;
  return cache;
}

// The code page's encoder; the caller holds the cache's lock.
CodePageEncoder& EncoderFor(EncoderCache& cache, int code_page) {
  auto found = cache.encoders.find(code_page);
  if (found != cache.encoders.end()) return found->second;
  CodePageEncoder& encoder = cache.encoders[code_page];
  encoder.converter = iconv_open(IconvName(code_page).c_str(), "UTF-16LE");
  return encoder;
}

struct Override {
  char16_t unit;
  const char* bytes;
};

const Override kCp932Overrides[] =
#include "text/cp932_windows_overrides.inc"
    ;
const Override kCp936Overrides[] =
#include "text/cp936_windows_overrides.inc"
    ;
const Override kCp949Overrides[] =
#include "text/cp949_windows_overrides.inc"
    ;
const Override kCp950Overrides[] =
#include "text/cp950_windows_overrides.inc"
    ;
const Override kCp1252Overrides[] =
#include "text/cp1252_windows_overrides.inc"
    ;

struct CodePageOverrides {
  int code_page;
  const Override* begin;
  const Override* end;
};

// Every code page the conversion accepts writes what Windows writes.
const CodePageOverrides kWindowsOverrides[] = {
    {932, std::begin(kCp932Overrides), std::end(kCp932Overrides)},
    {936, std::begin(kCp936Overrides), std::end(kCp936Overrides)},
    {949, std::begin(kCp949Overrides), std::end(kCp949Overrides)},
    {950, std::begin(kCp950Overrides), std::end(kCp950Overrides)},
    {1252, std::begin(kCp1252Overrides), std::end(kCp1252Overrides)},
};

// The bytes Windows writes for this character in the code page, or null.
const char* WindowsOverride(int code_page, char16_t unit) {
  for (const CodePageOverrides& table : kWindowsOverrides) {
    if (table.code_page != code_page) continue;
    const Override* found = std::lower_bound(
        table.begin, table.end, unit, [](const Override& entry, char16_t key) { return entry.unit < key; });
    return found != table.end && found->unit == unit ? found->bytes : nullptr;
  }
  return nullptr;
}

bool IsAscii(const std::u16string& text) {
  for (const char16_t unit : text) {
    if (unit >= 0x80) return false;
  }
  return true;
}

// Converts one character (one or two units) into out; false when the code page lacks it.
bool ConvertCharacter(iconv_t converter, const char16_t* units, std::size_t count, std::string* out) {
  char input[4];
  for (std::size_t i = 0; i < count; ++i) {
    input[2 * i] = static_cast<char>(units[i] & 0xFF);
    input[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
  char output[16];
  char* in = input;
  std::size_t in_left = 2 * count;
  char* to = output;
  std::size_t out_left = sizeof output;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &in_left, &to, &out_left) == static_cast<std::size_t>(-1)) return false;
  out->append(output, static_cast<std::size_t>(to - output));
  return true;
}

// The bytes of one unit taken alone: what Windows writes where glibc differs,
// else iconv's, else '?'.
std::string UnitToBytes(const CodePageEncoder& encoder, int code_page, char16_t unit) {
  if (const char* bytes = WindowsOverride(code_page, unit)) return bytes;
  std::string bytes;
  if (encoder.converter == reinterpret_cast<iconv_t>(-1) ||
      !ConvertCharacter(encoder.converter, &unit, 1, &bytes)) {
    bytes = "?";
  }
  return bytes;
}

void AppendUnit(CodePageEncoder& encoder, int code_page, char16_t unit, std::string* out) {
  if (!encoder.units) encoder.units.reset(new UnitBytes[0x10000]());
  UnitBytes& entry = encoder.units[unit];
  if (entry.length == 0) {
    const std::string bytes = UnitToBytes(encoder, code_page, unit);
    // A unit that takes more bytes than an entry holds is converted each time.
    if (bytes.size() > sizeof entry.bytes) {
      *out += bytes;
      return;
    }
    bytes.copy(entry.bytes, bytes.size());
    entry.length = static_cast<unsigned char>(bytes.size() + 1);
  }
  out->append(entry.bytes, entry.length - 1u);
}

}  // namespace

std::string EncodeText(const std::u16string& text, int code_page) {
  if (IsAscii(text)) return std::string(text.begin(), text.end());
  if (code_page == kSystemCodePage) code_page = kDefaultCodePage;
  EncoderCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  CodePageEncoder& encoder = EncoderFor(cache, code_page);
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size();) {
    const char16_t unit = text[i];
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
      ++i;
      continue;
    }
    // Like Windows, an 8-bit code page takes surrogates one unit at a time, so
    // a character beyond the BMP becomes "??"; only UTF-8 keeps the pair.
    if (code_page == 65001 && CharacterUnits(text, i) == 2) {
      if (encoder.converter == reinterpret_cast<iconv_t>(-1) ||
          !ConvertCharacter(encoder.converter, &text[i], 2, &out)) {
        out.push_back('?');
      }
      i += 2;
      continue;
    }
    AppendUnit(encoder, code_page, unit, &out);
    ++i;
  }
  return out;
}

}  // namespace quorvane
