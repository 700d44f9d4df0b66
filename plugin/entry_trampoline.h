// The real GetOpenFileNameA reached with the jump left in place: its first
// instructions copied elsewhere, followed by a jump back behind them.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint32_t

namespace quorvane {

// The jump written over an entry: 0xE9 and a 32-bit displacement.
constexpr std::size_t kJumpSize = 5;

// Room for the longest prologue copied (ten bytes) and the jump back.
constexpr std::size_t kTrampolineSize = 16;

// The 5-byte jump at address from to address to.
void MakeJump(std::uint32_t from, std::uint32_t to, unsigned char jump[kJumpSize]);

// The length of the whole instructions at the start of code that cover at
// least kJumpSize bytes, when each is one that runs the same at any address
// (register pushes and moves, stack adjustments, the hot-patch "mov edi,edi");
// 0 when code starts otherwise. Reads at most 11 bytes.
std::size_t RelocatablePrologueLength(const unsigned char* code);

// Writes into trampoline (kTrampolineSize bytes, to run at trampoline_address)
// code that does what calling entry (at entry_address) does: entry's prologue
// and a jump back behind it, or, when entry starts with a jump (another
// plug-in's patch), a jump to where that one leads. False when entry starts
// with nothing known.
bool BuildTrampoline(const unsigned char* entry, std::uint32_t entry_address,
                     std::uint32_t trampoline_address, unsigned char trampoline[kTrampolineSize]);

}  // namespace quorvane
