// How vsqx2vsq behaves in a console window of its own (files dropped onto it in
// Explorer): the decisions, kept apart from the Windows calls so they build and are tested everywhere.
#pragma once

#include <cstddef>  // std::size_t
#include <string_view>

namespace quorvane {

// Whether the program owns its console, given how many processes share it
// (GetConsoleProcessList; 0 when there is none). Started from a shell, the shell is there too.
bool OwnsConsole(unsigned long console_processes);

// The last line shown before waiting, in the language of the system's code page.
const char* ClosePrompt(unsigned code_page);

// The length of the longest start of text that ends on a whole UTF-8
// character, so that a character split between two writes is converted whole.
std::size_t WholeUtf8Length(std::string_view text);

}  // namespace quorvane
