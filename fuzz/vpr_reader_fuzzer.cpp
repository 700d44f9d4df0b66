// Fuzz target: arbitrary bytes as a .vpr project (the archive, or its sequence.json alone), converted.
//
// Byte 0: the settings (see SettingsFromChoice), bit 4 the whole file-to-file
// driver instead of the in-memory read, bit 5 the rest is sequence.json, which
// goes into a valid archive here (so that mutations reach the JSON rules
// instead of dying at the CRC), else the rest is the archive. Every success
// must give a well-formed VSQ file; every failure must have a reason and leave
// no output file behind.
#include <cstdint>
#include <string>

#include "fuzz/conversion_checks.h"
#include "support/zip_builder.h"
#include "vpr/vpr_reader.h"

namespace {

using namespace quorvane;

const std::string& InputPath() {
  static const std::string path = fuzz::ProcessTempPath("quorvane-vpr-fuzz", ".vpr");
  return path;
}

const std::string& OutputPath() {
  static const std::string path = fuzz::ProcessTempPath("quorvane-vpr-fuzz", ".vsq");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t choice = size > 0 ? data[0] : 0;
  const std::string rest(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
  const ConversionSettings settings = fuzz::SettingsFromChoice(choice);
  const bool json = (choice & 32) != 0;
  if ((choice & 16) != 0) {
    const std::string archive = json ? testing::ProjectZip(rest) : rest;
    fuzz::ConvertFileAndCheck(archive.data(), archive.size(), InputPath(), OutputPath(), settings);
  } else {
    fuzz::WriteAndCheck(json ? ReadVprProject(rest) : ReadVprSequence(rest.data(), rest.size()), settings,
                        OutputPath());
  }
  return 0;
}
