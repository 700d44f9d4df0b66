// UTF-8, as the program holds paths and messages, and the UTF-16 of the W functions.
#pragma once

#include <string>

namespace quorvane {

// False when text is not valid UTF-8 (never a silently replaced character).
bool Utf8ToWide(const std::string& text, std::wstring* wide);

// The longest path the W functions take, in UTF-16 units with the terminating zero.
constexpr int kLongestWidePath = 32768;

// Utf8ToWide into a zero-terminated buffer of size units, needing no memory
// (for cleaning up after memory ran out); false when text is not UTF-8, is
// empty or does not fit.
bool Utf8ToWideBuffer(const char* text, wchar_t* wide, int size);

// False when wide holds a lone surrogate, which UTF-8 cannot carry.
bool WideToUtf8(const std::wstring& wide, std::string* text);

// The system's message for a Win32 error code, as UTF-8 without the trailing line end.
std::string SystemMessage(unsigned long error);

}  // namespace quorvane
