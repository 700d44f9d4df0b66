// Fuzz target: arbitrary bytes as an UTAU song (.ust), read and written.
//
// Byte 0: the settings (see SettingsFromChoice), bit 4 the whole file-to-file
// driver instead of the in-memory read. Every success must give a well-formed
// VSQ file; every failure must have a reason and leave no output file behind.
#include "fuzz/conversion_checks.h"
#include "ust/ust_reader.h"

namespace quorvane::fuzz {

const char* const kTargetStem = "quorvane-ust-fuzz";
const char* const kTargetInputSuffix = ".ust";

void FuzzConversion(const ConversionInput& input) {
  if ((input.choice & 16) != 0) {
    ConvertFileAndCheck(input.rest.data(), input.rest.size(), *input.input_path, *input.output_path,
                        input.settings);
  } else {
    WriteAndCheck(ReadUstSequence(input.rest), input.settings, *input.output_path);
  }
}

}  // namespace quorvane::fuzz
