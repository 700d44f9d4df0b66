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
// Under the lock. A removal asked for while a real call runs (from inside
// that call, on its thread) waits for the call to end.
int g_real_calls = 0;
bool g_removal_pending = false;
// Threads inside or waiting for the lock, plus one while installed; the
// last one out deletes it.
volatile LONG g_lock_users = 0;

// Four bytes in one store, then the fifth.
void WriteEntryBytes(const unsigned char* bytes) {
  std::uint32_t head;
  std::memcpy(&head, bytes, sizeof head);
  *reinterpret_cast<volatile std::uint32_t*>(g_target) = head;
  g_target[4] = bytes[4];
}

void ReleaseLock() {
  LeaveCriticalSection(&g_patch_lock);
  if (InterlockedDecrement(&g_lock_users) == 0) DeleteCriticalSection(&g_patch_lock);
}

// The saved bytes back and the state not installed; under the lock.
void TakePatchOff() {
  WriteEntryBytes(g_saved_bytes);
  g_target = nullptr;
  g_removal_pending = false;
  // The installation's own use of the lock ends here.
  InterlockedDecrement(&g_lock_users);
}

}  // namespace

bool InstallOpenDialogPatch(HMODULE comdlg32) {
  if (g_target != nullptr) {
    // Patching twice would save the jump as the original bytes, and the real
    // call would then land in the hook again. Installing again keeps the patch
    // that a removal inside a dialog was about to take off.
    InterlockedIncrement(&g_lock_users);
    EnterCriticalSection(&g_patch_lock);
    g_removal_pending = false;
    ReleaseLock();
    return true;
  }
  FARPROC function = GetProcAddress(comdlg32, "GetOpenFileNameA");
  if (function == nullptr) return false;
  unsigned char* target = reinterpret_cast<unsigned char*>(function);
  DWORD old_protection = 0;
  // Stays writable for the life of the process: every lift and re-patch writes here.
  if (!VirtualProtect(target, kPatchSize, PAGE_EXECUTE_READWRITE, &old_protection)) return false;

  InitializeCriticalSection(&g_patch_lock);
  g_lock_users = 1;
  g_real_calls = 0;
  g_removal_pending = false;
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
  InterlockedIncrement(&g_lock_users);
  // Another thread's dialog holds the lock until it closes; this thread's own
  // dialog (a hook procedure, a timer) gets in, and leaves the removal to it.
  EnterCriticalSection(&g_patch_lock);
  if (g_target != nullptr) {
    if (g_real_calls > 0) {
      g_removal_pending = true;
    } else {
      TakePatchOff();
    }
  }
  ReleaseLock();
}

BOOL CallRealGetOpenFileNameA(LPOPENFILENAMEA dialog) {
  // Only the hook calls this, and the hook is reached only while installed.
  const OpenFileNameFunction real = reinterpret_cast<OpenFileNameFunction>(g_target);
  if (real == nullptr) return FALSE;
  InterlockedIncrement(&g_lock_users);
  EnterCriticalSection(&g_patch_lock);
  if (g_target == nullptr) {
    // Removed while this thread waited for the lock: the entry is the real one again.
    ReleaseLock();
    return real(dialog);
  }
  WriteEntryBytes(g_saved_bytes);
  ++g_real_calls;
  const BOOL result = real(dialog);
  --g_real_calls;
  if (g_removal_pending && g_real_calls == 0) {
    TakePatchOff();
  } else {
    WriteEntryBytes(g_patch_bytes);
  }
  ReleaseLock();
  return result;
}

}  // namespace quorvane
