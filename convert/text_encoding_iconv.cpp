// UTF-16 to an 8-bit code page natively, through glibc's iconv.
#include <iconv.h>

#include <algorithm>  // std::lower_bound
#include <cerrno>
#include <iterator>  // std::begin, std::end
#include <map>
#include <mutex>
#include <string>

#include "convert/text_encoding.h"

namespace quorvane {
namespace {

constexpr int kDefaultCodePage = 932;

std::string IconvName(int code_page) {
  switch (code_page) {
    case 932:
      return "CP932";
    case 936:
      return "CP936";
    case 949:
      return "CP949";
    case 950:
      return "CP950";
    case 65001:
      return "UTF-8";
    default:
      return "CP" + std::to_string(code_page);
  }
}

// Closed when the process ends, so leak checkers see every converter returned.
struct ConverterCache {
  std::map<int, iconv_t> converters;
  ~ConverterCache() {
    for (const auto& [code_page, converter] : converters) {
      if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
    }
  }
};

// One converter per code page, opened once: iconv_open is far dearer than a conversion.
iconv_t Converter(int code_page) {
  static std::mutex lock;
  static ConverterCache cache;
  std::lock_guard<std::mutex> guard(lock);
  auto found = cache.converters.find(code_page);
  if (found != cache.converters.end()) return found->second;
  iconv_t converter = iconv_open(IconvName(code_page).c_str(), "UTF-16LE");
  cache.converters.emplace(code_page, converter);
  return converter;
}

struct Override {
  char16_t unit;
  const char* bytes;
};

const Override kCp932WindowsOverrides[] =
#include "convert/cp932_windows_overrides.inc"
    ;

// The bytes Windows writes for this character in code page 932, or null.
const char* Cp932Override(char16_t unit) {
  const auto* end = std::end(kCp932WindowsOverrides);
  const auto* found = std::lower_bound(std::begin(kCp932WindowsOverrides), end, unit,
                                       [](const Override& entry, char16_t key) { return entry.unit < key; });
  return found != end && found->unit == unit ? found->bytes : nullptr;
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

}  // namespace

bool IsSupportedCodePage(int code_page) {
  if (code_page == kSystemCodePage) code_page = kDefaultCodePage;
  return Converter(code_page) != reinterpret_cast<iconv_t>(-1);
}

std::string EncodeText(const std::u16string& text, int code_page) {
  if (IsAscii(text)) return std::string(text.begin(), text.end());
  if (code_page == kSystemCodePage) code_page = kDefaultCodePage;
  iconv_t converter = Converter(code_page);
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size();) {
    const char16_t unit = text[i];
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
      ++i;
      continue;
    }
    if (code_page == kDefaultCodePage) {
      if (const char* bytes = Cp932Override(unit)) {
        out += bytes;
        ++i;
        continue;
      }
    }
    // Like Windows, an 8-bit code page takes surrogates one unit at a time, so
    // a character beyond the BMP becomes "??"; only UTF-8 keeps the pair.
    const bool pair = code_page == 65001 && unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    const std::size_t count = pair ? 2 : 1;
    if (converter == reinterpret_cast<iconv_t>(-1) || !ConvertCharacter(converter, &text[i], count, &out)) {
      out.push_back('?');
    }
    i += count;
  }
  return out;
}

}  // namespace quorvane
