// Fuzz target: arbitrary bytes as a .vsqx document, converted with settings taken from the first byte.
//
// Byte 0: the settings (see SettingsFromChoice), and bit 4 the whole
// file-to-file driver instead of the in-memory load. The rest is the document.
// Every success must give a well-formed VSQ file; every failure must leave no
// output file behind.
#include <string>

#include "fuzz/conversion_checks.h"
#include "vsqx/document_access.h"
#include "vsqx/vsqx_reader.h"

namespace quorvane::fuzz {

const char* const kTargetStem = "quorvane-fuzz";
const char* const kTargetInputSuffix = ".vsqx";

namespace {

// The in-memory load; a refused document must say why.
void ConvertInMemory(const ConversionInput& input) {
  std::string reason;
  SequenceDocument* document = LoadSequenceDocumentFromMemory(input.rest.data(), input.rest.size(), &reason);
  if (document == nullptr) {
    if (reason.empty()) Fail("a refused document without a reason");
    return;
  }
  const Sequence sequence = ReadVsqxSequence(document, input.settings);
  ReleaseSequenceDocument(document);
  WriteAndCheck(sequence, input.settings, *input.output_path);
}

}  // namespace

void FuzzConversion(const ConversionInput& input) {
  if ((input.choice & 16) != 0) {
    ConvertFileAndCheck(input.rest.data(), input.rest.size(), *input.input_path, *input.output_path,
                        input.settings);
  } else {
    ConvertInMemory(input);
  }
}

}  // namespace quorvane::fuzz
