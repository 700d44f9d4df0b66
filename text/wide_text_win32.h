// UTF-8, as the program holds paths and messages, and the UTF-16 of the W functions.
#pragma once

#include <string>

namespace quorvane {

// False when text is not valid UTF-8 (never a silently replaced character).
bool Utf8ToWide(const std::string& text, std::wstring* wide);

// False when wide holds a lone surrogate, which UTF-8 cannot carry.
bool WideToUtf8(const std::wstring& wide, std::string* text);

// The system's message for a Win32 error code, as UTF-8 without the trailing line end.
std::string SystemMessage(unsigned long error);

}  // namespace quorvane
