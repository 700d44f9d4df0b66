// The jump over the entry of GetOpenFileNameA that routes the process's Open dialogs through the plug-in.
#include "plugin/open_dialog_patch.h"

#include <cstdint>
#include <cstring>

#include "plugin/entry_trampoline.h"
#include "plugin/hooked_call_entry.h"

namespace quorvane {
namespace {

using OpenFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEA);

// Executable memory that outlives the module: the release stub the hook
// leaves through, and the trampolines, one slot per installation that found
// other entry bytes than the last.
constexpr std::size_t kCodePageSize = 4096;
unsigned char* g_code = nullptr;
std::size_t g_code_used = 0;

// Held only around reads and writes of the state and the entry's bytes, never
// across a dialog: a thread that unloads the module holds the loader lock.
CRITICAL_SECTION g_lock;
unsigned char* g_entry = nullptr;  // GetOpenFileNameA, once found
bool g_installed = false;
// Left in the way of the calls by a removal that found another's jump: the
// hook passes them through, and the module never goes.
bool g_in_chain = false;
unsigned char g_saved_bytes[kJumpSize];
unsigned char g_jump[kJumpSize];
// What the real call runs; written before the jump that leads here.
OpenFileNameFunction volatile g_real = nullptr;
unsigned char g_real_source[kJumpSize];  // the entry bytes g_real stands for

std::uint32_t AddressOf(const void* pointer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// Four bytes in one store, then the fifth.
void WriteEntryBytes(const unsigned char* bytes) {
  std::uint32_t head;
  std::memcpy(&head, bytes, sizeof head);
  *reinterpret_cast<volatile std::uint32_t*>(g_entry) = head;
  g_entry[4] = bytes[4];
  FlushInstructionCache(GetCurrentProcess(), g_entry, kJumpSize);
}

bool PrepareCodePage() {
  if (g_code != nullptr) return true;
  void* page = VirtualAlloc(nullptr, kCodePageSize, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
  if (page == nullptr) return false;
  g_code = static_cast<unsigned char*>(page);
  // Trampolines start on a 16-byte boundary after the stub.
  g_code_used = (WriteReleaseStub(g_code) + kTrampolineSize - 1) / kTrampolineSize * kTrampolineSize;
  return true;
}

// The trampoline for the entry's present bytes; null when they cannot be copied.
OpenFileNameFunction TrampolineForEntry() {
  if (g_real != nullptr && std::memcmp(g_real_source, g_entry, kJumpSize) == 0) return g_real;
  if (g_code_used + kTrampolineSize > kCodePageSize) return nullptr;
  unsigned char* slot = g_code + g_code_used;
  if (!BuildTrampoline(g_entry, AddressOf(g_entry), AddressOf(slot), slot)) return nullptr;
  FlushInstructionCache(GetCurrentProcess(), slot, kTrampolineSize);
  g_code_used += kTrampolineSize;
  std::memcpy(g_real_source, g_entry, kJumpSize);
  return reinterpret_cast<OpenFileNameFunction>(reinterpret_cast<void*>(slot));
}

bool InstallUnderLock(HMODULE comdlg32) {
  if (g_installed) return true;
  FARPROC function = GetProcAddress(comdlg32, "GetOpenFileNameA");
  if (function == nullptr) return false;
  unsigned char* entry = reinterpret_cast<unsigned char*>(function);
  DWORD old_protection = 0;
  // Stays writable for the life of the process: a later installation writes here again.
  if (!VirtualProtect(entry, kJumpSize, PAGE_EXECUTE_READWRITE, &old_protection)) return false;
  if (!PrepareCodePage()) return false;
  if (g_in_chain) {
    // Every call still reaches the hook, through this module's own jump or
    // another copy's: patching again would make the two call each other.
    g_installed = true;
    return true;
  }
  g_entry = entry;
  MakeJump(AddressOf(g_entry), AddressOf(reinterpret_cast<const void*>(&HookedGetOpenFileNameA)), g_jump);
  const OpenFileNameFunction real = TrampolineForEntry();
  if (real == nullptr) return false;
  g_real = real;
  std::memcpy(g_saved_bytes, g_entry, kJumpSize);
  WriteEntryBytes(g_jump);
  g_installed = true;
  return true;
}

void RemoveUnderLock() {
  if (!g_installed) return;
  g_installed = false;
  if (std::memcmp(g_entry, g_jump, kJumpSize) == 0) {
    WriteEntryBytes(g_saved_bytes);
    g_in_chain = false;
    return;
  }
  g_in_chain = true;
  // Another jump holds the entry, and the code behind it leads here: freed,
  // this module would be jumped into all the same.
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCSTR>(&RemoveOpenDialogPatch), &self);
}

}  // namespace

void StartOpenDialogPatch() { InitializeCriticalSection(&g_lock); }

void EndOpenDialogPatch() {
  RemoveOpenDialogPatch();
  DeleteCriticalSection(&g_lock);
}

bool InstallOpenDialogPatch(HMODULE comdlg32) {
  EnterCriticalSection(&g_lock);
  const bool installed = InstallUnderLock(comdlg32);
  LeaveCriticalSection(&g_lock);
  return installed;
}

void RemoveOpenDialogPatch() {
  EnterCriticalSection(&g_lock);
  RemoveUnderLock();
  LeaveCriticalSection(&g_lock);
}

bool IsOpenDialogPatchInstalled() {
  EnterCriticalSection(&g_lock);
  const bool installed = g_installed;
  LeaveCriticalSection(&g_lock);
  return installed;
}

BOOL CallRealGetOpenFileNameA(LPOPENFILENAMEA dialog) {
  // Set before any jump could lead here, and never taken back.
  const OpenFileNameFunction real = g_real;
  return real != nullptr ? real(dialog) : FALSE;
}

}  // namespace quorvane
