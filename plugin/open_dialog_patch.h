// The jump over the entry of GetOpenFileNameA that routes the process's Open dialogs through the plug-in.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

namespace quorvane {

// Writes a jump to HookedGetOpenFileNameA over the first five bytes of
// GetOpenFileNameA in comdlg32, keeping the bytes it replaces. False when the
// function is missing or its code cannot be made writable; nothing is changed
// then. True at once when already installed.
bool InstallOpenDialogPatch(HMODULE comdlg32);

// Puts the saved bytes back and deletes the lock; does nothing when not
// installed. Asked from inside a real call on the same thread, it only marks
// the patch for removal: the call in progress then ends with the saved bytes
// in place and the lock deleted once nobody holds it.
void RemoveOpenDialogPatch();

// Runs the real GetOpenFileNameA with the patch lifted for the whole call,
// under the lock, and answers its result. Puts the patch back afterwards
// unless a removal was asked for meanwhile.
BOOL CallRealGetOpenFileNameA(LPOPENFILENAMEA dialog);

// What every call of GetOpenFileNameA reaches while the patch is in place:
// offers and converts .vsqx files in the host's sequence dialogs, passes
// every other call through.
BOOL WINAPI HookedGetOpenFileNameA(LPOPENFILENAMEA dialog);

}  // namespace quorvane
