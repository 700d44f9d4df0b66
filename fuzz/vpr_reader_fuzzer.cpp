// Fuzz target: arbitrary bytes as a .vpr project (the archive, or its sequence.json alone), converted.
//
// Byte 0: bit 0 ImportOPE, bit 1 ImportVEL, bits 2-3 the code page, bit 4 the
// whole file-to-file driver instead of the in-memory read, bit 5 the rest is
// sequence.json, which goes into a valid archive here (so that mutations reach
// the JSON rules instead of dying at the CRC), else the rest is the archive.
// Every success must give a well-formed VSQ file; every failure must have a
// reason and leave no output file behind.
#include <unistd.h>  // getpid

#include <cstdint>
#include <cstdio>
#include <cstdlib>  // std::abort, std::getenv
#include <string>
#include <vector>

#include "convert/conversion.h"
#include "fuzz/vsq_layout.h"
#include "sequence/conversion_abandoned.h"
#include "support/zip_builder.h"
#include "vpr/vpr_reader.h"
#include "vsq/output_file.h"
#include "vsq/sequence_writer.h"

namespace {

using namespace quorvane;

const int kCodePages[4] = {0, 65001, 1252, 936};

std::string TempPath(const char* suffix) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/quorvane-vpr-fuzz-" +
         std::to_string(getpid()) + suffix;
}

const std::string& InputPath() {
  static const std::string path = TempPath(".vpr");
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

// The reader and the writer, with the abandonment caught here as the driver would.
void ConvertInMemory(const Sequence& sequence, const ConversionSettings& settings) {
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

void ConvertThroughDriver(const std::string& archive, const ConversionSettings& settings) {
  std::FILE* input = std::fopen(InputPath().c_str(), "wb");
  if (input == nullptr || std::fwrite(archive.data(), 1, archive.size(), input) != archive.size() ||
      std::fclose(input) != 0) {
    Fail("cannot write " + InputPath());
  }
  std::string reason;
  if (ConvertVsqxFile(InputPath().c_str(), OutputPath().c_str(), settings, &reason)) {
    CheckOutput();
  } else {
    if (reason.empty()) Fail("a failed conversion without a reason");
    if (Exists(OutputPath())) Fail("a failed conversion left its output file: " + reason);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t choice = size > 0 ? data[0] : 0;
  const std::string rest(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
  ConversionSettings settings;
  settings.import_ope = (choice & 1) != 0;
  settings.import_vel = (choice & 2) != 0;
  settings.code_page = kCodePages[(choice >> 2) & 3];
  const bool json = (choice & 32) != 0;
  if ((choice & 16) != 0) {
    ConvertThroughDriver(json ? testing::ProjectZip(rest) : rest, settings);
  } else {
    ConvertInMemory(json ? ReadVprProject(rest) : ReadVprSequence(rest.data(), rest.size()), settings);
  }
  std::remove(OutputPath().c_str());
  return 0;
}
