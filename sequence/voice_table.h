// A voice table made from the singers a song's parts use, for sources that have no table of their own.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t
#include <map>
#include <string>
#include <utility>  // std::pair
#include <vector>

#include "sequence/sequence.h"

namespace quorvane {

// The entries in order of first use: a singer (any text the source tells its
// singers by) in a bank gets the bank's next program at its first use.
class VoiceTableBuilder {
 public:
  // The voice of singer in bank, added to sequence.voices at its first use.
  const Voice& VoiceFor(const std::string& singer, std::int32_t bank, Sequence& sequence);

  // The singer of each entry of sequence.voices, in table order, so that the
  // reader can name the entries once their names are known.
  const std::vector<std::string>& singers() const { return singers_; }

 private:
  std::map<std::pair<std::string, std::int32_t>, std::size_t> indices_;
  std::map<std::int32_t, std::int32_t> programs_per_bank_;
  std::vector<std::string> singers_;
};

}  // namespace quorvane
