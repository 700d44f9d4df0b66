// The real GetOpenFileNameA reached with the jump left in place: its first
// instructions copied elsewhere, followed by a jump back behind them.
#include "plugin/entry_trampoline.h"

#include <cstring>

namespace quorvane {
namespace {

constexpr unsigned char kJumpOpcode = 0xE9;       // jmp rel32
constexpr unsigned char kShortJumpOpcode = 0xEB;  // jmp rel8
constexpr std::size_t kShortJumpSize = 2;
constexpr std::size_t kIndirectJumpSize = 6;  // FF 25 and an absolute address

bool IsIndirectJump(const unsigned char* code) { return code[0] == 0xFF && code[1] == 0x25; }

bool RegisterOperands(unsigned char modrm) { return (modrm & 0xC0) == 0xC0; }

// The length of one instruction that refers to no address, or 0.
std::size_t RelocatableInstructionLength(const unsigned char* code) {
  const unsigned char opcode = code[0];
  if (opcode >= 0x50 && opcode <= 0x57) return 1;  // push reg
  if (opcode == 0x90) return 1;                    // nop
  if (opcode == 0x6A) return 2;                    // push imm8
  if (opcode == 0x68) return 5;                    // push imm32
  // mov, xor, sub between registers ("mov edi,edi", "mov ebp,esp")
  if ((opcode == 0x89 || opcode == 0x8B || opcode == 0x31 || opcode == 0x33 || opcode == 0x29 ||
       opcode == 0x2B) &&
      RegisterOperands(code[1]))
    return 2;
  if (opcode == 0x83 && RegisterOperands(code[1])) return 3;  // sub/and/add reg, imm8
  if (opcode == 0x81 && RegisterOperands(code[1])) return 6;  // sub/and/add reg, imm32
  return 0;
}

}  // namespace

void MakeJump(std::uint32_t from, std::uint32_t to, unsigned char jump[kJumpSize]) {
  const std::uint32_t displacement = to - (from + static_cast<std::uint32_t>(kJumpSize));
  jump[0] = kJumpOpcode;
  std::memcpy(jump + 1, &displacement, sizeof displacement);
}

std::size_t RelocatablePrologueLength(const unsigned char* code) {
  std::size_t length = 0;
  while (length < kJumpSize) {
    const std::size_t next = RelocatableInstructionLength(code + length);
    if (next == 0) return 0;
    length += next;
  }
  return length;
}

bool StartsWithJump(const unsigned char* code) {
  return code[0] == kJumpOpcode || code[0] == kShortJumpOpcode || IsIndirectJump(code);
}

bool FindPatchSite(const unsigned char* entry, std::ptrdiff_t* offset) {
  if (entry[0] != kShortJumpOpcode) {
    *offset = 0;
    return true;
  }
  // The two bytes stay: whoever wrote them runs the code behind them. The
  // jump they lead to must lie clear of them.
  const std::ptrdiff_t destination =
      static_cast<std::ptrdiff_t>(kShortJumpSize) + static_cast<signed char>(entry[1]);
  const unsigned char* site = entry + destination;
  std::size_t length = 0;
  if (site[0] == kJumpOpcode) length = kJumpSize;
  if (IsIndirectJump(site)) length = kIndirectJumpSize;
  const bool overlaps = destination < static_cast<std::ptrdiff_t>(kShortJumpSize) &&
                        destination + static_cast<std::ptrdiff_t>(length) > 0;
  if (length == 0 || overlaps) return false;
  *offset = destination;
  return true;
}

bool BuildTrampoline(const unsigned char* site, std::uint32_t site_address, std::uint32_t trampoline_address,
                     unsigned char trampoline[kTrampolineSize]) {
  if (site[0] == kJumpOpcode) {
    std::uint32_t displacement;
    std::memcpy(&displacement, site + 1, sizeof displacement);
    const std::uint32_t destination = site_address + static_cast<std::uint32_t>(kJumpSize) + displacement;
    MakeJump(trampoline_address, destination, trampoline);
    return true;
  }
  // Its address is absolute: the copy reads the same pointer, now and whenever its owner changes it.
  if (IsIndirectJump(site)) {
    std::memcpy(trampoline, site, kIndirectJumpSize);
    return true;
  }
  const std::size_t length = RelocatablePrologueLength(site);
  if (length == 0 || length + kJumpSize > kTrampolineSize) return false;
  std::memcpy(trampoline, site, length);
  MakeJump(trampoline_address + static_cast<std::uint32_t>(length),
           site_address + static_cast<std::uint32_t>(length), trampoline + length);
  return true;
}

}  // namespace quorvane
