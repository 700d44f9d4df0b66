// The five functions through which the host drives the plug-in.
#pragma once

#include <cstdint>

extern "C" {

// Installs the Open-dialog patch if it can; always 1.
int __cdecl Initialize(void);

// Removes the patch if installed and deletes the temporary sequence files
// the host did not save into; always 1.
int __cdecl Finalize(void);

// The host's code for this kind of plug-in: 28.
int __cdecl GetPluginType(void);

// The plug-in interface version: 1.
int __cdecl GetPluginVersion(void);

// Deletes the temporary sequence files the host did not save into on WM_COMMAND 0x8012 or 0xE101
// (low word of wparam) while the integer behind host_state is non-zero; always 0.
int __cdecl MainWndProc(const std::int32_t* host_state, std::uint32_t unused, std::uint32_t message,
                        std::uint32_t wparam);
}
