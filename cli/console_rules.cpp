// The console decisions of vsqx2vsq, free of Windows calls.
#include "cli/console_rules.h"

namespace quorvane {

namespace {
constexpr unsigned kJapaneseCodePage = 932;
}  // namespace

bool OwnsConsole(unsigned long console_processes) { return console_processes == 1; }

const char* ClosePrompt(unsigned code_page) {
  return code_page == kJapaneseCodePage ? "Enter キーを押すと閉じます" : "Press Enter to close";
}

std::size_t WholeUtf8Length(std::string_view text) {
  // A character is at most four bytes: look back that far for the lead byte of the last one.
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t needed = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return needed > back ? text.size() - back : text.size();
  }
  return text.size();  // not UTF-8 at its end: hand it on as it is
}

}  // namespace quorvane
