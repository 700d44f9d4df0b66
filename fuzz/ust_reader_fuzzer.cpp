// Fuzz target: arbitrary bytes as an UTAU song (.ust), read and written.
//
// Byte 0: the settings (see SettingsFromChoice), bit 4 the whole file-to-file
// driver instead of the in-memory read. Every success must give a well-formed
// VSQ file; every failure must have a reason and leave no output file behind.
#include <cstdint>
#include <string_view>

#include "fuzz/conversion_checks.h"
#include "ust/ust_reader.h"

namespace {

using namespace quorvane;

const std::string& InputPath() {
  static const std::string path = fuzz::ProcessTempPath("quorvane-ust-fuzz", ".ust");
  return path;
}

const std::string& OutputPath() {
  static const std::string path = fuzz::ProcessTempPath("quorvane-ust-fuzz", ".vsq");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t choice = size > 0 ? data[0] : 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                              size > 0 ? size - 1 : 0);
  const ConversionSettings settings = fuzz::SettingsFromChoice(choice);
  if ((choice & 16) != 0) {
    fuzz::ConvertFileAndCheck(rest.data(), rest.size(), InputPath(), OutputPath(), settings);
  } else {
    fuzz::WriteAndCheck(ReadUstSequence(rest), settings, OutputPath());
  }
  return 0;
}
