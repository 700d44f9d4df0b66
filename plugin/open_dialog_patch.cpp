// The jump over the entry of GetOpenFileNameA that routes the process's Open dialogs through the plug-in.
#include "plugin/open_dialog_patch.h"

#include <cstddef>  // std::ptrdiff_t
#include <cstdint>
#include <cstdio>  // std::snprintf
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
// Where the jump goes: GetOpenFileNameA's entry, or the jump a hot patch there leads to.
unsigned char* g_site = nullptr;
bool g_installed = false;
// Left in the way of the calls by a removal that found another's jump: the
// hook passes them through, and the next installation keeps that jump.
bool g_in_chain = false;
unsigned char g_saved_bytes[kJumpSize];
unsigned char g_jump[kJumpSize];
// What the real call runs; written before the jump that leads here.
OpenFileNameFunction volatile g_real = nullptr;
// The site and its bytes that g_real stands for: enough for an indirect jump.
const unsigned char* g_real_site = nullptr;
unsigned char g_real_source[kJumpSize + 1];

std::uint32_t AddressOf(const void* pointer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// Four bytes in one store, then the fifth.
void WriteSiteBytes(const unsigned char* bytes) {
  std::uint32_t head;
  std::memcpy(&head, bytes, sizeof head);
  *reinterpret_cast<volatile std::uint32_t*>(g_site) = head;
  g_site[4] = bytes[4];
  FlushInstructionCache(GetCurrentProcess(), g_site, kJumpSize);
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

// Why the patch is not in place, for the debugger's output.
struct Failure {
  char text[384] = "";
};

bool Fail(Failure* failure, const char* text) {
  std::snprintf(failure->text, sizeof failure->text, "%s", text);
  return false;
}

// The system's words for the last error, after text.
bool FailWithSystemReason(Failure* failure, const char* text) {
  const DWORD error = GetLastError();
  char reason[256] = "";
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                reason, sizeof reason, nullptr);
  while (length > 0 &&
         (reason[length - 1] == '\r' || reason[length - 1] == '\n' || reason[length - 1] == '.'))
    reason[--length] = '\0';
  std::snprintf(failure->text, sizeof failure->text, "%s (%s)", text, length > 0 ? reason : "unknown error");
  return false;
}

// Names the bytes the plug-in found, so that whoever put them there can be found.
bool FailWithBytes(Failure* failure, const char* before, const unsigned char* code, const char* after) {
  std::snprintf(failure->text, sizeof failure->text, "%s %02X %02X %02X %02X %02X %02X, %s", before, code[0],
                code[1], code[2], code[3], code[4], code[5], after);
  return false;
}

// The trampoline for the site's present bytes.
OpenFileNameFunction TrampolineForSite(Failure* failure) {
  if (g_real != nullptr && g_real_site == g_site &&
      std::memcmp(g_real_source, g_site, sizeof g_real_source) == 0)
    return g_real;
  if (g_code_used + kTrampolineSize > kCodePageSize) {
    Fail(failure, "no room is left for another copy of the first instructions of GetOpenFileNameA");
    return nullptr;
  }
  unsigned char* slot = g_code + g_code_used;
  if (!BuildTrampoline(g_site, AddressOf(g_site), AddressOf(slot), slot)) {
    FailWithBytes(failure, "GetOpenFileNameA starts with", g_site, "code the plug-in cannot move aside");
    return nullptr;
  }
  FlushInstructionCache(GetCurrentProcess(), slot, kTrampolineSize);
  g_code_used += kTrampolineSize;
  g_real_site = g_site;
  std::memcpy(g_real_source, g_site, sizeof g_real_source);
  return reinterpret_cast<OpenFileNameFunction>(reinterpret_cast<void*>(slot));
}

bool InstallUnderLock(HMODULE comdlg32, Failure* failure) {
  if (g_installed) return true;
  FARPROC function = GetProcAddress(comdlg32, "GetOpenFileNameA");
  if (function == nullptr) return FailWithSystemReason(failure, "Comdlg32.dll has no GetOpenFileNameA");
  unsigned char* entry = reinterpret_cast<unsigned char*>(function);
  std::ptrdiff_t offset = 0;
  if (!FindPatchSite(entry, &offset)) {
    const unsigned char* destination = entry + 2 + static_cast<signed char>(entry[1]);
    return FailWithBytes(failure, "GetOpenFileNameA starts with a short jump to", destination,
                         "which is no jump the plug-in can take over");
  }
  unsigned char* site = entry + offset;
  if (g_in_chain && site == g_site && StartsWithJump(site)) {
    // Every call still reaches the hook, through this module's jump given
    // back or another copy's that leads to it: patching again would make the
    // two call each other.
    g_installed = true;
    return true;
  }
  // Nothing leads here any more: patched afresh.
  g_in_chain = false;
  DWORD old_protection = 0;
  // Stays writable for the life of the process: a later installation writes here again.
  if (!VirtualProtect(site, kJumpSize, PAGE_EXECUTE_READWRITE, &old_protection))
    return FailWithSystemReason(failure, "the first bytes of GetOpenFileNameA cannot be made writable");
  if (!PrepareCodePage())
    return FailWithSystemReason(failure,
                                "no memory for the copy of the first instructions of GetOpenFileNameA");
  g_site = site;
  MakeJump(AddressOf(g_site), AddressOf(reinterpret_cast<const void*>(&HookedGetOpenFileNameA)), g_jump);
  const OpenFileNameFunction real = TrampolineForSite(failure);
  if (real == nullptr) return false;
  g_real = real;
  std::memcpy(g_saved_bytes, g_site, kJumpSize);
  WriteSiteBytes(g_jump);
  g_installed = true;
  return true;
}

void RemoveUnderLock() {
  if (!g_installed) return;
  g_installed = false;
  if (std::memcmp(g_site, g_jump, kJumpSize) == 0) {
    WriteSiteBytes(g_saved_bytes);
    g_in_chain = false;
    return;
  }
  // Another hook wrote over the jump. Only a jump there may still lead here
  // (a copy of the plug-in's kept by its trampoline); anything else means the
  // jump is gone, and the next installation writes it again.
  g_in_chain = StartsWithJump(g_site);
  // Whatever holds the entry may run a copy of this module's jump: freed, the
  // module would be jumped into all the same.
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
  Failure failure;
  EnterCriticalSection(&g_lock);
  const bool installed = InstallUnderLock(comdlg32, &failure);
  LeaveCriticalSection(&g_lock);
  if (!installed) ReportOpenDialogPatchFailure(failure.text);
  return installed;
}

void ReportOpenDialogPatchFailure(const char* reason) {
  char text[512];
  std::snprintf(text, sizeof text,
                "Quorvane: the plug-in's file types could not be added to the Open dialog: %s.\n", reason);
  OutputDebugStringA(text);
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
