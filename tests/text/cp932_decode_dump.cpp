// Prints how the decoder reads every byte and every two bytes of code page 932, one line each
// ("82A0 3042", "8540 invalid 0"), for cp932_check.py to hold against Python's codec.
#include <cstdio>
#include <string>

#include "text/text_decoding.h"

namespace {

void Print(const std::string& bytes) {
  for (const char byte : bytes) std::printf("%02X", static_cast<unsigned char>(byte));
  std::u16string text;
  std::size_t invalid_at = 0;
  if (!quorvane::DecodeCodePage932Text(bytes, &text, &invalid_at)) {
    std::printf(" invalid %zu\n", invalid_at);
    return;
  }
  for (const char16_t unit : text) std::printf(" %04X", static_cast<unsigned>(unit));
  std::printf("\n");
}

}  // namespace

int main() {
  for (int first = 0; first < 256; ++first) {
    Print(std::string(1, static_cast<char>(first)));
    for (int second = 0; second < 256; ++second) {
      Print(std::string{static_cast<char>(first), static_cast<char>(second)});
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
