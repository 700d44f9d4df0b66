// The vsqx2vsq command: options, one conversion per input, and the exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "convert/conversion.h"

namespace quorvane {

constexpr int kExitSuccess = 0;
constexpr int kExitConversionFailed = 1;
constexpr int kExitUsage = 2;

// When the "N converted, M failed" line is written.
enum class Summary { kForSeveralInputs, kAlways };

// Runs the command with its arguments (without the program name; UTF-8 on
// Windows); messages go to out and err, and so do the VSQ bytes of "-o -" to
// out, which stands for the process's standard output: a file redirected
// there is refused when it is an input. Answers the process exit status.
int RunVsqx2Vsq(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                Summary summary = Summary::kForSeveralInputs);

// The output path for an input: same folder and name, extension .vsq.
std::string DefaultOutputPath(const std::string& input);

}  // namespace quorvane
