// How a hooked call keeps this module loaded until it has left the module's
// code, even when the host frees the module from inside its dialog.
#pragma once

#include <cstddef>  // std::size_t

namespace quorvane {

// Writes at code (memory that is executable and never freed) the stub
// through which HookedGetOpenFileNameA returns when it holds a reference to
// the module: it drops the reference with FreeLibrary, which may unload the
// module, and then returns the call's result to the host from outside the
// module. Answers the bytes it took; until it is written, calls take no
// reference.
std::size_t WriteReleaseStub(unsigned char* code);

// True while a hooked call drops its reference, that is, when the module is
// being unloaded by a call that is leaving it: the host may be about to open
// the file that call handed over.
bool IsUnloadingFromHookedCall();

}  // namespace quorvane
