// The wait before an own console closes returns on a line end, and at once at
// the end of its input or on a handle it cannot read.
#include "cli/windows_console.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace quorvane {
namespace {

TEST(WindowsConsole, WaitEndsAtALineOrTheEndOfInput) {
  for (const std::string& typed :
       {std::string(""), std::string("\r\n"), std::string("abc"), std::string("x\nleft for later")}) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    DWORD written = 0;
    if (!typed.empty())
      WriteFile(write_end, typed.data(), static_cast<DWORD>(typed.size()), &written, nullptr);
    // With a line end the writer stays open, so only the line can end the wait;
    // without one the input ends, and a wait that ignored that would hang here.
    const bool has_line = typed.find('\n') != std::string::npos;
    if (!has_line) CloseHandle(write_end);
    WaitForEnter(read_end);
    if (has_line) CloseHandle(write_end);
    CloseHandle(read_end);
  }
  WaitForEnter(nullptr);
  WaitForEnter(INVALID_HANDLE_VALUE);
  const HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  WaitForEnter(nul);
  CloseHandle(nul);
}

}  // namespace
}  // namespace quorvane
