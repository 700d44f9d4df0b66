// Voice table entries made at a singer's first use, programs numbered per bank.
#include "sequence/voice_table.h"

namespace quorvane {

const Voice& VoiceTableBuilder::VoiceFor(const std::string& singer, std::int32_t bank, Sequence& sequence) {
  const auto key = std::make_pair(singer, bank);
  auto known = indices_.find(key);
  if (known == indices_.end()) {
    Voice voice;
    voice.bank = bank;
    voice.program = programs_per_bank_[bank]++;
    sequence.voices.push_back(voice);
    singers_.push_back(singer);
    known = indices_.emplace(key, sequence.voices.size() - 1).first;
  }
  return sequence.voices[known->second];
}

}  // namespace quorvane
