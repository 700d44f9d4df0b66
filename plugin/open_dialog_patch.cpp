// The jump over the entry of GetOpenFileNameA that routes the process's Open dialogs through the plug-in.
#include "plugin/open_dialog_patch.h"

#include <cstdint>
#include <cstring>

namespace quorvane {
namespace {

constexpr std::size_t kPatchSize = 5;
constexpr unsigned char kJumpOpcode = 0xE9;  // jmp rel32

using OpenFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEA);

unsigned char* g_target = nullptr;  // null while not installed
unsigned char g_saved_bytes[kPatchSize];
unsigned char g_patch_bytes[kPatchSize];
CRITICAL_SECTION g_patch_lock;

// Four bytes in one store, then the fifth.
void WriteEntryBytes(const unsigned char* bytes) {
  std::uint32_t head;
  std::memcpy(&head, bytes, sizeof head);
  *reinterpret_cast<volatile std::uint32_t*>(g_target) = head;
  g_target[4] = bytes[4];
}

}  // namespace

bool InstallOpenDialogPatch(HMODULE comdlg32) {
  // Patching twice would save the jump as the original bytes, and the real
  // call would then land in the hook again.
  if (g_target != nullptr) return true;
  FARPROC function = GetProcAddress(comdlg32, "GetOpenFileNameA");
  if (function == nullptr) return false;
  unsigned char* target = reinterpret_cast<unsigned char*>(function);
  DWORD old_protection = 0;
  // Stays writable for the life of the process: every lift and re-patch writes here.
  if (!VirtualProtect(target, kPatchSize, PAGE_EXECUTE_READWRITE, &old_protection)) return false;

  InitializeCriticalSection(&g_patch_lock);
  g_target = target;
  std::memcpy(g_saved_bytes, g_target, kPatchSize);
  const std::uint32_t displacement =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&HookedGetOpenFileNameA)) -
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(g_target + kPatchSize));
  g_patch_bytes[0] = kJumpOpcode;
  std::memcpy(g_patch_bytes + 1, &displacement, sizeof displacement);
  WriteEntryBytes(g_patch_bytes);
  return true;
}

void RemoveOpenDialogPatch() {
  if (g_target == nullptr) return;
  EnterCriticalSection(&g_patch_lock);
  WriteEntryBytes(g_saved_bytes);
  LeaveCriticalSection(&g_patch_lock);
  DeleteCriticalSection(&g_patch_lock);
  g_target = nullptr;
}

BOOL CallRealGetOpenFileNameA(LPOPENFILENAMEA dialog) {
  // Only the hook calls this, and the hook is reached only while installed.
  if (g_target == nullptr) return FALSE;
  EnterCriticalSection(&g_patch_lock);
  WriteEntryBytes(g_saved_bytes);
  const BOOL result = reinterpret_cast<OpenFileNameFunction>(g_target)(dialog);
  WriteEntryBytes(g_patch_bytes);
  LeaveCriticalSection(&g_patch_lock);
  return result;
}

}  // namespace quorvane
