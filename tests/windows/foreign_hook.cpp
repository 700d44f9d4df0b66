// Another program's hook on GetOpenFileNameA, as a host may hold one beside the plug-in's.
#include "foreign_hook.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <cstdint>
#include <cstring>

namespace harness {
namespace {

using OpenFunction = BOOL(WINAPI*)(LPOPENFILENAMEA);

constexpr std::size_t kJumpSize = 5;
constexpr std::size_t kShortJumpSize = 2;
constexpr std::size_t kIndirectJumpSize = 6;

// The copy of the entry's first instructions that the hook calls, and the
// pointer its indirect jump reads; never freed, since a later hook's copy of
// the jump may still read it.
unsigned char* g_code = nullptr;
OpenFunction g_original = nullptr;
volatile LONG g_calls = 0;
HookStyle g_style = HookStyle::kJump;
unsigned char* g_entry = nullptr;
unsigned char g_saved_entry[kIndirectJumpSize];
unsigned char g_saved_padding[kJumpSize];

BOOL WINAPI ForeignHook(LPOPENFILENAMEA dialog) {
  InterlockedIncrement(&g_calls);
  return g_original(dialog);
}

// The length of the whole instructions at code that cover at least size
// bytes, for the few that prologues start with; 0 for anything else.
std::size_t WholeInstructions(const unsigned char* code, std::size_t size) {
  std::size_t length = 0;
  while (length < size) {
    const unsigned char opcode = code[length];
    const bool registers = (code[length + 1] & 0xC0) == 0xC0;
    if (opcode >= 0x50 && opcode <= 0x57) {
      length += 1;  // push reg
    } else if ((opcode == 0x89 || opcode == 0x8B) && registers) {
      length += 2;  // mov reg, reg ("mov edi,edi" too)
    } else if (opcode == 0x83 && registers) {
      length += 3;  // and/sub reg, imm8
    } else {
      return 0;
    }
  }
  return length;
}

void WriteCode(unsigned char* at, const unsigned char* bytes, std::size_t size) {
  DWORD old_protection = 0;
  VirtualProtect(at, size, PAGE_EXECUTE_READWRITE, &old_protection);
  std::memcpy(at, bytes, size);
  FlushInstructionCache(GetCurrentProcess(), at, size);
}

void MakeJump(const unsigned char* from, const void* to, unsigned char jump[kJumpSize]) {
  const auto displacement = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(to) -
                                                       reinterpret_cast<std::uintptr_t>(from + kJumpSize));
  jump[0] = 0xE9;
  std::memcpy(jump + 1, &displacement, sizeof displacement);
}

std::size_t CoveredBytes(HookStyle style) {
  return style == HookStyle::kHotPatch       ? kShortJumpSize
         : style == HookStyle::kIndirectJump ? kIndirectJumpSize
                                             : kJumpSize;
}

}  // namespace

bool InstallForeignHook(unsigned char* entry, HookStyle style) {
  const std::size_t covered = CoveredBytes(style);
  const std::size_t length = WholeInstructions(entry, covered);
  if (length == 0) return false;
  if (g_code == nullptr) {
    g_code = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
    if (g_code == nullptr) return false;
  }
  // The original: its first instructions, then a jump behind them.
  std::memcpy(g_code, entry, length);
  MakeJump(g_code + length, entry + length, g_code + length);
  FlushInstructionCache(GetCurrentProcess(), g_code, length + kJumpSize);
  g_original = reinterpret_cast<OpenFunction>(reinterpret_cast<void*>(g_code));
  g_calls = 0;
  g_style = style;
  g_entry = entry;
  std::memcpy(g_saved_entry, entry, covered);

  unsigned char jump[kIndirectJumpSize];
  if (style == HookStyle::kJump) {
    MakeJump(entry, reinterpret_cast<const void*>(&ForeignHook), jump);
    WriteCode(entry, jump, kJumpSize);
  } else if (style == HookStyle::kIndirectJump) {
    void** pointer = reinterpret_cast<void**>(g_code + 64);
    *pointer = reinterpret_cast<void*>(&ForeignHook);
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
    jump[0] = 0xFF;
    jump[1] = 0x25;
    std::memcpy(jump + 2, &address, sizeof address);
    WriteCode(entry, jump, kIndirectJumpSize);
  } else {
    // The padding before a function, which nothing runs, takes the long jump.
    unsigned char* padding = entry - kJumpSize;
    std::memcpy(g_saved_padding, padding, kJumpSize);
    MakeJump(padding, reinterpret_cast<const void*>(&ForeignHook), jump);
    WriteCode(padding, jump, kJumpSize);
    const unsigned char back[kShortJumpSize] = {0xEB, static_cast<unsigned char>(-7)};
    WriteCode(entry, back, kShortJumpSize);
  }
  return true;
}

void RemoveForeignHook() {
  if (g_entry == nullptr) return;
  WriteCode(g_entry, g_saved_entry, CoveredBytes(g_style));
  if (g_style == HookStyle::kHotPatch) WriteCode(g_entry - kJumpSize, g_saved_padding, kJumpSize);
  g_entry = nullptr;
}

unsigned char* ForeignHookSite() {
  return g_style == HookStyle::kHotPatch && g_entry != nullptr ? g_entry - kJumpSize : g_entry;
}

int ForeignHookCalls() { return static_cast<int>(g_calls); }

}  // namespace harness
