// What every conversion fuzz target requires of an outcome, and the files it uses.
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>
#include <string>
#include <string_view>

#include "sequence/conversion_settings.h"
#include "sequence/sequence.h"

namespace quorvane::fuzz {

// Reports a finding and ends the run, so that libFuzzer keeps the input.
[[noreturn]] void Fail(const std::string& what);

// The settings a target takes from its first byte: bit 0 ImportOPE, bit 1
// ImportVEL, bits 2-3 the code page (the default, 949, 1252, 936).
ConversionSettings SettingsFromChoice(std::uint8_t choice);

// A file of this process in $TMPDIR (else /tmp): "<stem>-<pid><suffix>".
std::string ProcessTempPath(const char* stem, const char* suffix);

// Writes sequence to output as the driver would, the abandonment caught; a
// written file must be a well-formed VSQ file. The output is removed again.
void WriteAndCheck(const Sequence& sequence, const ConversionSettings& settings, const std::string& output);

// Puts bytes into input and converts it through the file driver into output:
// a success must give a well-formed VSQ file, a failure a reason and no
// output file. The output is removed again.
void ConvertFileAndCheck(const void* bytes, std::size_t size, const std::string& input,
                         const std::string& output, const ConversionSettings& settings);

// A conversion target's input as the shared entry point (conversion_fuzz_main.cpp)
// hands it over: byte 0 and the rest, the settings byte 0 picks, and the files
// of this process the target converts through.
struct ConversionInput {
  std::uint8_t choice = 0;
  std::string_view rest;
  ConversionSettings settings;
  const std::string* input_path = nullptr;
  const std::string* output_path = nullptr;
};

// Each conversion target defines these two: the stem and input suffix of its
// files ("quorvane-ust-fuzz", ".ust"), and what it does with one input.
extern const char* const kTargetStem;
extern const char* const kTargetInputSuffix;
void FuzzConversion(const ConversionInput& input);

}  // namespace quorvane::fuzz
