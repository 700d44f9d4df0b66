// Where the plug-in's ini file lies: beside the module, under the module's name.
#pragma once

#include <cstddef>  // std::size_t

namespace quorvane {

// Writes module_path with the extension of its file name replaced by ".ini"
// into out; a name without an extension gets ".ini" appended. A "." in a
// folder name is no extension. False, with out untouched, when the result and
// its NUL do not fit out_size bytes.
bool MakeSettingsPath(const char* module_path, char* out, std::size_t out_size);

}  // namespace quorvane
