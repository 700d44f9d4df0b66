// The copied prologue and the jumps that reach the real function while the patch stays in place.
#include "plugin/entry_trampoline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quorvane {
namespace {

using Bytes = std::vector<unsigned char>;

// Padded so that the decoder may look past the end of a short prologue.
Bytes Code(Bytes bytes) {
  bytes.resize(16, 0xCC);
  return bytes;
}

TEST(RelocatablePrologueLength, CoversTheJumpWithWholeKnownInstructions) {
  struct PrologueCase {
    const char* name;
    Bytes code;
    std::size_t expected;
  };
  const PrologueCase cases[] = {
      {"hot-patch prologue", {0x8B, 0xFF, 0x55, 0x8B, 0xEC}, 5},
      {"frame, push, aligned stack", {0x55, 0x89, 0xE5, 0x53, 0x83, 0xE4, 0xF0}, 7},
      {"frame, large stack", {0x55, 0x8B, 0xEC, 0x81, 0xEC, 0x00, 0x01, 0x00, 0x00}, 9},
      {"pushes of immediates", {0x6A, 0x10, 0x68, 0x11, 0x22, 0x33, 0x44}, 7},
      {"register clears", {0x31, 0xC0, 0x33, 0xDB, 0x90}, 5},
      {"a call, which is relative", {0x55, 0xE8, 0x00, 0x00, 0x00, 0x00}, 0},
      {"a short jump", {0xEB, 0x05, 0x90, 0x90, 0x90}, 0},
      {"a move from memory", {0x55, 0x8B, 0x45, 0x08, 0x90, 0x90}, 0},
      {"a jump at the start", {0xE9, 0x00, 0x00, 0x00, 0x00}, 0},
  };
  for (const PrologueCase& c : cases) {
    EXPECT_EQ(RelocatablePrologueLength(Code(c.code).data()), c.expected) << c.name;
  }
}

TEST(MakeJump, MeasuresFromTheEndOfTheJump) {
  unsigned char jump[kJumpSize];
  MakeJump(0x1000, 0x2000, jump);
  EXPECT_EQ(Bytes(jump, jump + kJumpSize), (Bytes{0xE9, 0xFB, 0x0F, 0x00, 0x00}));
  MakeJump(0x2000, 0x1000, jump);
  EXPECT_EQ(Bytes(jump, jump + kJumpSize), (Bytes{0xE9, 0xFB, 0xEF, 0xFF, 0xFF}));
  // Across the top of the address space, in 32-bit arithmetic.
  MakeJump(0xFFFFFFF0, 0x00000010, jump);
  EXPECT_EQ(Bytes(jump, jump + kJumpSize), (Bytes{0xE9, 0x1B, 0x00, 0x00, 0x00}));
}

TEST(BuildTrampoline, RunsThePrologueThenJumpsBehindIt) {
  const Bytes entry = Code({0x55, 0x89, 0xE5, 0x53, 0x83, 0xE4, 0xF0, 0x81});
  unsigned char trampoline[kTrampolineSize];
  ASSERT_TRUE(BuildTrampoline(entry.data(), 0x69040000, 0x00500000, trampoline));
  // Seven bytes copied, then a jump from 0x00500007 to 0x69040007.
  const Bytes expected = {0x55, 0x89, 0xE5, 0x53, 0x83, 0xE4, 0xF0, 0xE9, 0xFB, 0xFF, 0xB3, 0x68};
  EXPECT_EQ(Bytes(trampoline, trampoline + expected.size()), expected);
}

TEST(BuildTrampoline, FollowsAnotherPatchToItsDestination) {
  // Another copy's jump at 0x1000 leads to 0x5000.
  const Bytes entry = Code({0xE9, 0xFB, 0x3F, 0x00, 0x00});
  unsigned char trampoline[kTrampolineSize];
  ASSERT_TRUE(BuildTrampoline(entry.data(), 0x1000, 0x8000, trampoline));
  EXPECT_EQ(Bytes(trampoline, trampoline + kJumpSize), (Bytes{0xE9, 0xFB, 0xCF, 0xFF, 0xFF}));
}

TEST(BuildTrampoline, RefusesAnUnknownStart) {
  const Bytes entry = Code({0xFF, 0x25, 0x00, 0x10, 0x00, 0x00});  // jmp [import]
  unsigned char trampoline[kTrampolineSize];
  EXPECT_FALSE(BuildTrampoline(entry.data(), 0x1000, 0x8000, trampoline));
}

}  // namespace
}  // namespace quorvane
