// Fuzz target: arbitrary bytes as a .vsqx document, converted with settings taken from the first byte.
//
// Byte 0: the settings (see SettingsFromChoice), and bit 4 the whole
// file-to-file driver instead of the in-memory load. The rest is the document.
// Every success must give a well-formed VSQ file; every failure must leave no
// output file behind.
#include <cstdint>
#include <string>

#include "fuzz/conversion_checks.h"
#include "vsqx/document_access.h"
#include "vsqx/vsqx_reader.h"

namespace {

using namespace quorvane;

const std::string& InputPath() {
  static const std::string path = fuzz::ProcessTempPath("quorvane-fuzz", ".vsqx");
  return path;
}

const std::string& OutputPath() {
  static const std::string path = fuzz::ProcessTempPath("quorvane-fuzz", ".vsq");
  return path;
}

// The in-memory load; a refused document must say why.
void ConvertInMemory(const std::uint8_t* bytes, std::size_t size, const ConversionSettings& settings) {
  std::string reason;
  SequenceDocument* document = LoadSequenceDocumentFromMemory(bytes, size, &reason);
  if (document == nullptr) {
    if (reason.empty()) fuzz::Fail("a refused document without a reason");
    return;
  }
  const Sequence sequence = ReadVsqxSequence(document, settings);
  ReleaseSequenceDocument(document);
  fuzz::WriteAndCheck(sequence, settings, OutputPath());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t choice = size > 0 ? data[0] : 0;
  const std::uint8_t* document = size > 0 ? data + 1 : data;
  const std::size_t document_size = size > 0 ? size - 1 : 0;
  const ConversionSettings settings = fuzz::SettingsFromChoice(choice);
  if ((choice & 16) != 0) {
    fuzz::ConvertFileAndCheck(document, document_size, InputPath(), OutputPath(), settings);
  } else {
    ConvertInMemory(document, document_size, settings);
  }
  return 0;
}
