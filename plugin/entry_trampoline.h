// The real GetOpenFileNameA reached with the jump left in place: its first
// instructions copied elsewhere, followed by a jump back behind them.
#pragma once

#include <cstddef>  // std::size_t, std::ptrdiff_t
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

// Whether code starts with a jump that another hook may have left: jmp rel32
// (E9), jmp rel8 (EB) or jmp [m32] (FF 25). A call is none: it comes back.
bool StartsWithJump(const unsigned char* code);

// Where the jump over entry goes, as an offset from entry: 0, unless entry
// starts with a short jump (what a hot patch leaves: two bytes, behind which
// the code it leads to goes on), then the jump of five bytes or more it leads
// to. False when a short jump leads anywhere else. Reads at most 6 bytes at
// entry and where a short jump leads.
bool FindPatchSite(const unsigned char* entry, std::ptrdiff_t* offset);

// Writes into trampoline (kTrampolineSize bytes, to run at trampoline_address)
// code that does what calling site (at site_address) does: site's prologue
// and a jump back behind it, or, when site starts with a jump of five bytes or
// more (another hook's), a jump to where that one leads. False when site
// starts with anything else (a call, a short jump, an instruction that refers
// to its own address).
bool BuildTrampoline(const unsigned char* site, std::uint32_t site_address, std::uint32_t trampoline_address,
                     unsigned char trampoline[kTrampolineSize]);

}  // namespace quorvane
