// Another program's hook on GetOpenFileNameA, as a host may hold one beside
// the plug-in's: set before the plug-in's, and taken off by writing back the
// bytes it replaced, whatever is there by then.
#pragma once

namespace harness {

enum class HookStyle {
  kJump,          // jmp rel32 over the entry
  kIndirectJump,  // jmp [pointer] over the entry
  kHotPatch,      // a short jump at the entry back to a jmp rel32 in the padding before it
};

// One hook at a time. False, with nothing changed, when the entry's first
// instructions are not ones it knows how to move aside.
bool InstallForeignHook(unsigned char* entry, HookStyle style);

// Writes back what InstallForeignHook replaced.
void RemoveForeignHook();

// Where the hook's own jump is: the entry, or the padding before it for a hot patch.
unsigned char* ForeignHookSite();

// The calls that went through the hook since it was installed.
int ForeignHookCalls();

}  // namespace harness
