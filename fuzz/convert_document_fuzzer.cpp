// Fuzz target: arbitrary bytes as a .vsqx document, converted with settings taken from the first byte.
//
// Byte 0: bit 0 ImportOPE, bit 1 ImportVEL, bits 2-3 the code page, bit 4 the
// whole file-to-file driver instead of the in-memory load. The rest is the
// document. Every success must give a well-formed VSQ file; every failure must
// leave no output file behind.
#include <unistd.h>  // getpid

#include <cstdint>
#include <cstdio>
#include <cstdlib>  // std::abort
#include <string>
#include <vector>

#include "convert/conversion.h"
#include "vsqx/document_access.h"
#include "vsq/sequence_writer.h"
#include "vsqx/vsqx_reader.h"
#include "fuzz/vsq_layout.h"
#include "vsq/output_file.h"

namespace {

using namespace quorvane;

const int kCodePages[4] = {0, 949, 1252, 936};

std::string TempPath(const char* suffix) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/quorvane-fuzz-" +
         std::to_string(getpid()) + suffix;
}

const std::string& InputPath() {
  static const std::string path = TempPath(".vsqx");
  return path;
}

const std::string& OutputPath() {
  static const std::string path = TempPath(".vsq");
  return path;
}

bool Exists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::vector<unsigned char> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  unsigned char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return bytes;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::abort();
}

void CheckOutput() {
  const std::vector<unsigned char> vsq = ReadAll(OutputPath());
  const std::string fault = fuzz::CheckVsqLayout(vsq.data(), vsq.size());
  if (!fault.empty()) Fail("converted output is malformed: " + fault);
}

// The in-memory load, with the abandonment caught here as the driver would.
void ConvertInMemory(const std::uint8_t* bytes, std::size_t size, const ConversionSettings& settings) {
  std::string reason;
  SequenceDocument* document = LoadSequenceDocumentFromMemory(bytes, size, &reason);
  if (document == nullptr) {
    if (reason.empty()) Fail("a refused document without a reason");
    return;
  }
  const Sequence sequence = ReadVsqxSequence(document, settings);
  ReleaseSequenceDocument(document);
  OutputFile* file = CreateOutputFile(OutputPath().c_str());
  if (file == nullptr) Fail("cannot create " + OutputPath());
  bool written = false;
  try {
    written = WriteVsqSequence(sequence, file, settings);
  } catch (const ConversionAbandoned& failure) {
    if (std::string(failure.what()).empty()) Fail("an abandonment without a reason");
  }
  if (!CloseOutputFile(file)) written = false;
  if (written) CheckOutput();
}

void ConvertThroughDriver(const std::uint8_t* bytes, std::size_t size, const ConversionSettings& settings) {
  std::FILE* input = std::fopen(InputPath().c_str(), "wb");
  if (input == nullptr || std::fwrite(bytes, 1, size, input) != size || std::fclose(input) != 0) {
    Fail("cannot write " + InputPath());
  }
  std::string reason;
  const bool converted = ConvertVsqxFile(InputPath().c_str(), OutputPath().c_str(), settings, &reason);
  if (converted) {
    CheckOutput();
  } else {
    if (reason.empty()) Fail("a failed conversion without a reason");
    if (Exists(OutputPath())) Fail("a failed conversion left its output file: " + reason);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t choice = size > 0 ? data[0] : 0;
  const std::uint8_t* document = size > 0 ? data + 1 : data;
  const std::size_t document_size = size > 0 ? size - 1 : 0;
  ConversionSettings settings;
  settings.import_ope = (choice & 1) != 0;
  settings.import_vel = (choice & 2) != 0;
  settings.code_page = kCodePages[(choice >> 2) & 3];
  if ((choice & 16) != 0) {
    ConvertThroughDriver(document, document_size, settings);
  } else {
    ConvertInMemory(document, document_size, settings);
  }
  std::remove(OutputPath().c_str());
  return 0;
}
