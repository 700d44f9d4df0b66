// The jump over the entry of GetOpenFileNameA that routes the process's Open dialogs through the plug-in.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

namespace quorvane {

// Sets up the lock; called once when the module loads.
void StartOpenDialogPatch();

// Takes the patch off if it is still installed and deletes the lock; called
// when the module is unloaded, not at process exit.
void EndOpenDialogPatch();

// Writes a jump to HookedGetOpenFileNameA over the first five bytes of
// GetOpenFileNameA in comdlg32 (over the jump a hot patch's short jump there
// leads to, leaving those two bytes alone), keeping the bytes it replaces and
// a copy of them that the real call runs, so the jump stays in place during
// every dialog; another hook's jump found there is followed. False when the
// function is missing, its code cannot be made writable or starts with
// anything else that cannot be copied (a call, for one); nothing is changed
// then, and the debugger's output says why. True at once when installed.
bool InstallOpenDialogPatch(HMODULE comdlg32);

// Says on the debugger's output (OutputDebugStringA) that the Open dialog
// will not offer the plug-in's file types, and the reason.
void ReportOpenDialogPatchFailure(const char* reason);

// Puts the saved bytes back while the entry still holds this module's jump.
// When it holds another's (a second copy of the plug-in patched over this
// one, and will put this one's jump back), the module stays loaded for good
// and passes every call through, and the next installation keeps that jump;
// when it holds no jump (another hook took this one's away with its own),
// the next installation patches again. Does nothing when not installed.
void RemoveOpenDialogPatch();

// True between InstallOpenDialogPatch and RemoveOpenDialogPatch.
bool IsOpenDialogPatchInstalled();

// Runs the real GetOpenFileNameA, with the jump left in place, and answers its result.
BOOL CallRealGetOpenFileNameA(LPOPENFILENAMEA dialog);

// The plug-in's part of a call that reached the hook: offers and converts
// documents in the host's sequence dialogs, passes every other call through.
BOOL HandleOpenDialogCall(LPOPENFILENAMEA dialog);

}  // namespace quorvane

extern "C" {
// What every call of GetOpenFileNameA reaches while the patch is in place:
// HandleOpenDialogCall with this module held loaded until the call has left it.
BOOL WINAPI HookedGetOpenFileNameA(LPOPENFILENAMEA dialog);
}
