// What every conversion fuzz target requires of an outcome.
#include "fuzz/conversion_checks.h"

#include <unistd.h>  // getpid

#include <cstdio>
#include <cstdlib>  // std::abort, std::getenv
#include <vector>

#include "convert/conversion.h"
#include "fuzz/vsq_layout.h"
#include "sequence/conversion_abandoned.h"
#include "vsq/output_file.h"
#include "vsq/sequence_writer.h"

namespace quorvane::fuzz {
namespace {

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

void CheckOutput(const std::string& output) {
  const std::vector<unsigned char> vsq = ReadAll(output);
  const std::string fault = CheckVsqLayout(vsq.data(), vsq.size());
  if (!fault.empty()) Fail("converted output is malformed: " + fault);
}

}  // namespace

void Fail(const std::string& what) {
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::abort();
}

ConversionSettings SettingsFromChoice(std::uint8_t choice) {
  static const int kCodePages[4] = {0, 949, 1252, 936};
  ConversionSettings settings;
  settings.import_ope = (choice & 1) != 0;
  settings.import_vel = (choice & 2) != 0;
  settings.code_page = kCodePages[(choice >> 2) & 3];
  return settings;
}

std::string ProcessTempPath(const char* stem, const char* suffix) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/" + stem + "-" +
         std::to_string(getpid()) + suffix;
}

void WriteAndCheck(const Sequence& sequence, const ConversionSettings& settings, const std::string& output) {
  OutputFile* file = CreateOutputFile(output.c_str());
  if (file == nullptr) Fail("cannot create " + output);
  bool written = true;
  try {
    WriteVsqSequence(sequence, file, settings);
  } catch (const ConversionAbandoned& failure) {
    written = false;
    if (std::string(failure.what()).empty()) Fail("an abandonment without a reason");
  }
  if (!CloseOutputFile(file)) written = false;
  if (written) CheckOutput(output);
  std::remove(output.c_str());
}

void ConvertFileAndCheck(const void* bytes, std::size_t size, const std::string& input,
                         const std::string& output, const ConversionSettings& settings) {
  std::FILE* file = std::fopen(input.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes, 1, size, file) != size || std::fclose(file) != 0) {
    Fail("cannot write " + input);
  }
  std::string reason;
  if (ConvertSequenceFile(input.c_str(), output.c_str(), settings, &reason)) {
    CheckOutput(output);
  } else {
    if (reason.empty()) Fail("a failed conversion without a reason");
    if (Exists(output)) Fail("a failed conversion left its output file: " + reason);
  }
  std::remove(output.c_str());
}

}  // namespace quorvane::fuzz
