// A voice table from the singers used: one entry per singer and bank, programs numbered per bank.
#include "sequence/voice_table.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(VoiceTableBuilder, NumbersProgramsPerBankInOrderOfFirstUse) {
  Sequence sequence;
  VoiceTableBuilder table;
  const struct Use {
    const char* singer;
    std::int32_t bank;
    std::int32_t program;  // expected
  } uses[] = {{"A", 0, 0}, {"B", 0, 1}, {"A", 1, 0}, {"A", 0, 0}, {"C", 1, 1}, {"B", 0, 1}};
  for (const Use& use : uses) {
    const Voice& voice = table.VoiceFor(use.singer, use.bank, sequence);
    EXPECT_EQ(voice.bank, use.bank) << use.singer;
    EXPECT_EQ(voice.program, use.program) << use.singer << " in bank " << use.bank;
  }
  ASSERT_EQ(sequence.voices.size(), 4u);
  EXPECT_EQ(table.singers(), (std::vector<std::string>{"A", "B", "A", "C"}));
}

}  // namespace
}  // namespace quorvane
