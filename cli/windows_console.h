// The Windows console of vsqx2vsq: UTF-8 messages shown as UTF-16, and the
// wait before a console of its own closes.
#pragma once

#include <memory>
#include <streambuf>

namespace quorvane {

// A stream buffer that shows UTF-8 text on the console behind the standard
// handle (STD_OUTPUT_HANDLE or STD_ERROR_HANDLE) with WriteConsoleW; null when
// that handle is not a console, which then takes the bytes as they are.
std::unique_ptr<std::streambuf> MakeConsoleBuffer(unsigned long standard_handle);

// How many processes share this process's console; 0 when it has none.
unsigned long ConsoleProcessCount();

// Waits until a line end can be read from input (a console or any readable
// handle); returns at once at its end, on a closed or failing handle, or for null.
void WaitForEnter(void* input);

}  // namespace quorvane
