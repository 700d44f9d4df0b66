// Fuzz target: arbitrary bytes as a .vpr project (the archive, or its sequence.json alone), converted.
//
// Byte 0: the settings (see SettingsFromChoice), bit 4 the whole file-to-file
// driver instead of the in-memory read, bit 5 the rest is sequence.json, which
// goes into a valid archive here (so that mutations reach the JSON rules
// instead of dying at the CRC), else the rest is the archive. Every success
// must give a well-formed VSQ file; every failure must have a reason and leave
// no output file behind.
#include <string>

#include "fuzz/conversion_checks.h"
#include "support/zip_builder.h"
#include "vpr/vpr_reader.h"

namespace quorvane::fuzz {

const char* const kTargetStem = "quorvane-vpr-fuzz";
const char* const kTargetInputSuffix = ".vpr";

void FuzzConversion(const ConversionInput& input) {
  const std::string rest(input.rest);
  const bool json = (input.choice & 32) != 0;
  if ((input.choice & 16) != 0) {
    const std::string archive = json ? testing::ProjectZip(rest) : rest;
    ConvertFileAndCheck(archive.data(), archive.size(), *input.input_path, *input.output_path,
                        input.settings);
  } else {
    WriteAndCheck(json ? ReadVprProject(rest) : ReadVprSequence(rest.data(), rest.size()), input.settings,
                  *input.output_path);
  }
}

}  // namespace quorvane::fuzz
