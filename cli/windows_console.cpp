// The Windows console of vsqx2vsq: WriteConsoleW for text, a line read for the wait.
#include "cli/windows_console.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "cli/console_rules.h"

namespace quorvane {
namespace {

// Collects UTF-8 and shows it at every line end, flush or full buffer. A
// character split between writes waits for its last bytes.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}
  ~ConsoleBuffer() override { Show(true); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_.push_back(traits_type::to_char_type(c));
    if (c == '\n' || pending_.size() >= kShowAt) Show(false);
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    if (pending_.size() >= kShowAt || std::string_view(text, count).find('\n') != std::string_view::npos) {
      Show(false);
    }
    return count;
  }
  int sync() override {
    Show(false);
    return 0;
  }

 private:
  static constexpr std::size_t kShowAt = 4096;

  void Show(bool everything) {
    const std::size_t whole = everything ? pending_.size() : WholeUtf8Length(pending_);
    if (whole == 0) return;
    // Bytes that are not UTF-8 show as replacement characters rather than vanish.
    const int count = static_cast<int>(whole);
    const int length = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), count, nullptr, 0);
    if (length > 0) {
      std::wstring wide(static_cast<std::size_t>(length), L'\0');
      MultiByteToWideChar(CP_UTF8, 0, pending_.data(), count, &wide[0], length);
      DWORD written = 0;
      WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    }
    pending_.erase(0, whole);
  }

  HANDLE console_;
  std::string pending_;
};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

std::unique_ptr<std::streambuf> MakeConsoleBuffer(unsigned long standard_handle) {
  const HANDLE handle = GetStdHandle(standard_handle);
  if (!IsConsole(handle)) return nullptr;
  return std::make_unique<ConsoleBuffer>(handle);
}

unsigned long ConsoleProcessCount() {
  DWORD processes[4];
  return GetConsoleProcessList(processes, 4);  // the whole count, even past the array's room
}

void WaitForEnter(void* input) {
  const HANDLE handle = static_cast<HANDLE>(input);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (IsConsole(handle)) {
    // In line input mode a read returns when Enter is pressed.
    wchar_t line[256];
    DWORD count = 0;
    while (ReadConsoleW(handle, line, 256, &count, nullptr) && count > 0) {
      if (std::wstring_view(line, count).find_first_of(L"\r\n") != std::wstring_view::npos) return;
    }
    return;
  }
  char byte = 0;
  DWORD count = 0;
  while (ReadFile(handle, &byte, 1, &count, nullptr) && count == 1) {
    if (byte == '\n') return;
  }
}

}  // namespace quorvane
