// The entry point of every conversion fuzz target: splits off the settings byte and names the target's files.
#include <cstddef>  // std::size_t
#include <cstdint>
#include <string>

#include "fuzz/conversion_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane::fuzz;
  static const std::string input_path = ProcessTempPath(kTargetStem, kTargetInputSuffix);
  static const std::string output_path = ProcessTempPath(kTargetStem, ".vsq");
  ConversionInput input;
  input.choice = size > 0 ? data[0] : 0;
  input.rest =
      std::string_view(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
  input.settings = SettingsFromChoice(input.choice);
  input.input_path = &input_path;
  input.output_path = &output_path;
  FuzzConversion(input);
  return 0;
}
