// The vsqx2vsq command line: options, one conversion per input, and the exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "convert/conversion.h"

namespace quorvane {

constexpr int kExitSuccess = 0;
constexpr int kExitConversionFailed = 1;
constexpr int kExitUsage = 2;

// Runs the command with its arguments (without the program name); messages go
// to out and err. Answers the process exit status.
int RunVsqx2Vsq(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The output path for an input: same folder and name, extension .vsq.
std::string DefaultOutputPath(const std::string& input);

}  // namespace quorvane
