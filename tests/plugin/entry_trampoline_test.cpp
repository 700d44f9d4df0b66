// The copied prologue and the jumps that reach the real function while the patch stays in place.
#include "plugin/entry_trampoline.h"

#include <gtest/gtest.h>

#include <algorithm>  // std::copy
#include <cstddef>    // std::ptrdiff_t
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

TEST(BuildTrampoline, CopiesAnIndirectJumpAsItIs) {
  // jmp [0x00403000]: the copy reads the same pointer wherever it runs.
  const Bytes entry = Code({0xFF, 0x25, 0x00, 0x30, 0x40, 0x00});
  unsigned char trampoline[kTrampolineSize];
  ASSERT_TRUE(BuildTrampoline(entry.data(), 0x1000, 0x8000, trampoline));
  EXPECT_EQ(Bytes(trampoline, trampoline + 6), (Bytes{0xFF, 0x25, 0x00, 0x30, 0x40, 0x00}));
}

TEST(BuildTrampoline, RefusesAnUnknownStart) {
  const struct {
    const char* name;
    Bytes code;
  } cases[] = {
      {"a call, which comes back", {0xE8, 0x00, 0x10, 0x00, 0x00, 0x90}},
      {"call [m32]", {0xFF, 0x15, 0x00, 0x30, 0x40, 0x00}},
      {"jmp [register]", {0xFF, 0x24, 0x24, 0x90, 0x90, 0x90}},
      {"a short jump", {0xEB, 0x10, 0x90, 0x90, 0x90, 0x90}},
      {"a move from memory", {0x8B, 0x45, 0x08, 0x90, 0x90, 0x90}},
  };
  for (const auto& c : cases) {
    unsigned char trampoline[kTrampolineSize];
    EXPECT_FALSE(BuildTrampoline(Code(c.code).data(), 0x1000, 0x8000, trampoline)) << c.name;
  }
}

TEST(StartsWithJump, OnlyJumpsThatLeadAway) {
  const struct {
    const char* name;
    Bytes code;
    bool jump;
  } cases[] = {
      {"jmp rel32", {0xE9, 0x00, 0x10, 0x00, 0x00}, true},
      {"jmp rel8", {0xEB, 0xF9}, true},
      {"jmp [m32]", {0xFF, 0x25, 0x00, 0x30, 0x40, 0x00}, true},
      {"call rel32", {0xE8, 0x00, 0x10, 0x00, 0x00}, false},
      {"call [m32]", {0xFF, 0x15, 0x00, 0x30, 0x40, 0x00}, false},
      {"a prologue", {0x55, 0x89, 0xE5, 0x53, 0x83}, false},
      {"the hot-patch prologue", {0x8B, 0xFF, 0x55, 0x8B, 0xEC}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(StartsWithJump(Code(c.code).data()), c.jump) << c.name;
}

// Sixteen bytes of code before the entry and sixteen from it.
struct Surroundings {
  Bytes memory = Bytes(32, 0xCC);
  Surroundings(const Bytes& before, const Bytes& from_entry) {
    std::copy(before.begin(), before.end(), memory.begin() + 16 - static_cast<std::ptrdiff_t>(before.size()));
    std::copy(from_entry.begin(), from_entry.end(), memory.begin() + 16);
  }
  const unsigned char* entry() const { return memory.data() + 16; }
};

TEST(FindPatchSite, TheEntryOrTheJumpAShortJumpLeadsTo) {
  const Bytes jump = {0xE9, 0x00, 0x10, 0x00, 0x00};
  const Bytes indirect = {0xFF, 0x25, 0x00, 0x30, 0x40, 0x00};
  const struct {
    const char* name;
    Surroundings code;
    bool found;
    std::ptrdiff_t offset;
  } cases[] = {
      {"a prologue", {{}, {0x55, 0x89, 0xE5, 0x53}}, true, 0},
      {"another's jump", {{}, jump}, true, 0},
      {"another's indirect jump", {{}, indirect}, true, 0},
      {"a call, left to the trampoline to refuse", {{}, {0xE8, 0, 0, 0, 0}}, true, 0},
      {"a hot patch: back to a jump in the padding", {jump, {0xEB, 0xF9, 0x55, 0x8B, 0xEC}}, true, -5},
      {"back to an indirect jump", {indirect, {0xEB, 0xF8, 0x55}}, true, -6},
      {"forward to a jump", {{}, {0xEB, 0x03, 0x55, 0x90, 0x90, 0xE9, 0, 0, 0, 0}}, true, 5},
      {"back to code", {{0x90, 0x90, 0x90, 0x90, 0x90}, {0xEB, 0xF9, 0x55}}, false, 0},
      {"to a short jump", {{0xEB, 0x10, 0x90, 0x90, 0x90}, {0xEB, 0xF9, 0x55}}, false, 0},
      {"into itself", {{}, {0xEB, 0xFE}}, false, 0},
      {"into its own second byte", {{}, {0xEB, 0xFF, 0x25, 0, 0, 0, 0}}, false, 0},
      {"to a jump that would cover it", {{0xE9, 0x00, 0x10}, {0xEB, 0xFB, 0x00, 0x00}}, false, 0},
      {"to an indirect jump that ends in it", {{0xFF, 0x25, 0x00, 0x30, 0x40}, {0xEB, 0xF9}}, false, 0},
  };
  for (const auto& c : cases) {
    std::ptrdiff_t offset = 99;
    EXPECT_EQ(FindPatchSite(c.code.entry(), &offset), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(offset, c.offset) << c.name;
    }
  }
}

}  // namespace
}  // namespace quorvane
