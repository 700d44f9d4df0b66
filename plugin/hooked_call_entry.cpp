// How a hooked call keeps this module loaded until it has left the module's
// code, even when the host frees the module from inside its dialog.
#include "plugin/hooked_call_entry.h"

#include <cstdint>
#include <cstring>

#include "plugin/open_dialog_patch.h"

extern "C" {

// Where HookedGetOpenFileNameA leaves when it holds a reference; null until written.
void* volatile g_quorvane_release_stub = nullptr;

// A reference to this module for one call, or null when none was taken.
HMODULE __cdecl QuorvaneAcquireModule() {
  if (g_quorvane_release_stub == nullptr) return nullptr;
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCSTR>(&QuorvaneAcquireModule), &self))
    return nullptr;
  return self;
}

BOOL WINAPI QuorvaneHandleOpenDialogCall(LPOPENFILENAMEA dialog) {
  const LPCSTR host_filter = dialog != nullptr ? dialog->lpstrFilter : nullptr;
  try {
    return quorvane::HandleOpenDialogCall(dialog);
  } catch (...) {
    // Out of memory: nothing may unwind through the entry into the host's
    // frames, and a document chosen is not handed over as a sequence.
    if (dialog != nullptr) dialog->lpstrFilter = host_filter;
    return FALSE;
  }
}

}  // extern "C"

// The module's last instructions of a call must not follow the FreeLibrary
// that may unload it: the entry jumps to the stub instead of returning, with
// the result in eax, the reference in ecx and the host's return address and
// argument on the stack as the host pushed them.
asm(R"(
    .text
    .globl _HookedGetOpenFileNameA@4
_HookedGetOpenFileNameA@4:
    call _QuorvaneAcquireModule
    pushl %eax
    pushl 8(%esp)
    call _QuorvaneHandleOpenDialogCall@4
    popl %ecx
    testl %ecx, %ecx
    jz 1f
    jmp *_g_quorvane_release_stub
1:
    ret $4
)");

namespace quorvane {
namespace {

// Raised by the stub around its FreeLibrary; lives beside the stub, so it
// outlives the module.
volatile long* g_releasing = nullptr;

}  // namespace

std::size_t WriteReleaseStub(unsigned char* code) {
  const std::uint32_t free_library = static_cast<std::uint32_t>(
      reinterpret_cast<std::uintptr_t>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "FreeLibrary")));
  constexpr std::size_t kCounterOffset = 32;
  volatile long* counter = reinterpret_cast<volatile long*>(code + kCounterOffset);
  const std::uint32_t counter_address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(counter));
  const unsigned char stub[] = {
      0x50,                                // push eax          the call's result
      0x51,                                // push ecx          the module, FreeLibrary's argument
      0xF0, 0xFF, 0x05, 0, 0, 0, 0,        // lock inc [counter]
      0xB8, 0, 0, 0, 0,                    // mov eax, FreeLibrary
      0xFF, 0xD0,                          // call eax
      0xF0, 0xFF, 0x0D, 0, 0, 0, 0,        // lock dec [counter]
      0x58,                                // pop eax
      0xC2, 0x04, 0x00,                    // ret 4
  };
  static_assert(sizeof stub <= kCounterOffset, "the counter follows the stub");
  std::memcpy(code, stub, sizeof stub);
  std::memcpy(code + 5, &counter_address, sizeof counter_address);
  std::memcpy(code + 10, &free_library, sizeof free_library);
  std::memcpy(code + 19, &counter_address, sizeof counter_address);
  *counter = 0;
  FlushInstructionCache(GetCurrentProcess(), code, sizeof stub);
  if (free_library != 0) {
    g_releasing = counter;
    g_quorvane_release_stub = code;
  }
  return kCounterOffset + sizeof(long);
}

bool IsUnloadingFromHookedCall() { return g_releasing != nullptr && *g_releasing > 0; }

}  // namespace quorvane
