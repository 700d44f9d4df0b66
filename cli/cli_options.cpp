// The vsqx2vsq command line: options, one conversion per input, and the exit status.
#include "cli/cli_options.h"

#include <cstdio>   // std::rename
#include <cstdlib>  // std::strtol
#include <memory>

#include "cli/file_paths.h"
#include "convert/text_encoding.h"

namespace quorvane {
namespace {

// Turns the argument list into settings and inputs, then converts the inputs one by one and sums
// up the outcomes in an exit status. RunVsqx2Vsq reads the whole command line before it starts a
// conversion, so a usage error leaves no output behind. Each input then gets an output path, and
// ConvertOne moves a finished temporary file there. A failure's reason comes back through a string
// pointer and is printed beside the input's name.
const char kUsage[] =
    "Usage: vsqx2vsq [options] INPUT.vsqx...\n"
    "Converts VOCALOID3 sequences (.vsqx) into VSQ files (.vsq), each written\n"
    "beside its input under the same name unless -o is given.\n"
    "\n"
    "Options:\n"
    "  -o OUTPUT       write the VSQ file to OUTPUT (one input only)\n"
    "  --import-ope    turn note openings into the opening curve\n"
    "  --import-vel    take note velocities as the dynamics of the notes\n"
    "  --codepage N    code page of the text in the VSQ file (default 932)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Exit status: 0 when every input converted, 1 when any failed, 2 for a usage error.\n";

struct Options {
  ConversionSettings settings;
  std::string output;
  std::vector<std::string> inputs;
};

int UsageError(std::ostream& err, const std::string& message) {
  err << "vsqx2vsq: " << message << "\n"
      << "Try 'vsqx2vsq --help' for more information.\n";
  return kExitUsage;
}

// Accepts decimal numbers from 1 to 65535 and leaves *code_page alone on failure.
// IsSupportedCodePage judges separately whether the page can be used.
bool ParseCodePage(const std::string& text, int* code_page) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so "932x" leaves end on the x and is
  // refused. Empty text leaves end on the terminator and needs its own test. An overflowing number
  // comes back as LONG_MAX or LONG_MIN, outside the range.
  if (text.empty() || *end != '\0' || value <= 0 || value > 65535) return false;
  *code_page = static_cast<int>(value);
  return true;
}

// Converts into a temporary file beside the target, renamed into place only
// when the whole file was written.
bool ConvertOne(const std::string& input, const std::string& output, const ConversionSettings& settings,
                std::string* reason) {
  // Made absolute up front, because the conversion switches to the document's folder and a
  // relative path would then lead elsewhere.
  const std::string absolute_input = MakeAbsolutePath(input);
  const std::string absolute_output = MakeAbsolutePath(output);
  const std::string temporary = TemporaryPathBeside(absolute_output);
  if (temporary.empty()) {
    *reason = "cannot make a temporary file beside " + output;
    return false;
  }
  if (!ConvertVsqxFile(absolute_input.c_str(), temporary.c_str(), settings, reason)) {
    RemoveFile(temporary);
    return false;
  }
  if (!ReplaceFile(temporary, absolute_output)) {
    RemoveFile(temporary);
    *reason = "cannot move the converted file to " + output;
    return false;
  }
  return true;
}

}  // namespace

std::string DefaultOutputPath(const std::string& input) {
  const std::size_t separator = input.find_last_of(kPathSeparators);
  const std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
  // The last dot may belong to a folder. In "a.b/song" it is at 1, before name_start at 4, so
  // nothing is cut and the result is "a.b/song.vsq".
  const std::size_t dot = input.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  const bool has_extension = dot != std::string::npos && dot > name_start;
  return (has_extension ? input.substr(0, dot) : input) + ".vsq";
}

int RunVsqx2Vsq(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  Options options;
  options.settings.code_page = kDefaultCodePage;
  bool only_inputs = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument count as inputs, and after "--" so does a name like
    // "-song.vsqx".
    if (only_inputs || argument.empty() || argument[0] != '-' || argument == "-") {
      options.inputs.push_back(argument);
    } else if (argument == "--") {
      only_inputs = true;
    } else if (argument == "--help" || argument == "-h") {
      out << kUsage;
      return kExitSuccess;
    } else if (argument == "--version") {
      out << "vsqx2vsq " << QUORVANE_VERSION << "\n";
      return kExitSuccess;
    } else if (argument == "--import-ope") {
      options.settings.import_ope = true;
    } else if (argument == "--import-vel") {
      options.settings.import_vel = true;
    } else if (argument == "-o" || argument == "--codepage") {
      if (i + 1 >= arguments.size()) return UsageError(err, "option " + argument + " needs a value");
      // Stepping i here keeps the value from being read as an argument itself, so "-o --help"
      // names an output file.
      const std::string& value = arguments[++i];
      if (argument == "-o") {
        options.output = value;
      } else if (!ParseCodePage(value, &options.settings.code_page) ||
                 !IsSupportedCodePage(options.settings.code_page)) {
        return UsageError(err, "unknown code page '" + value + "'");
      }
    } else {
      return UsageError(err, "unknown option '" + argument + "'");
    }
  }
  if (options.inputs.empty()) return UsageError(err, "no input file given");
  if (!options.output.empty() && options.inputs.size() > 1) {
    return UsageError(err,
                      "-o takes one input only, " + std::to_string(options.inputs.size()) + " were given");
  }

  std::size_t failed = 0;
  for (const std::string& input : options.inputs) {
    const std::string output = options.output.empty() ? DefaultOutputPath(input) : options.output;
    std::string reason;
    // Reached, for example, by an input "song.vsq" without -o, whose default output is "song.vsq"
    // again. It counts as a failure and the remaining inputs still run.
    if (MakeAbsolutePath(input) == MakeAbsolutePath(output)) {
      reason = "the output would replace the input";
    } else if (ConvertOne(input, output, options.settings, &reason)) {
      continue;
    }
    ++failed;
    err << "vsqx2vsq: " << input << ": " << reason << "\n";
  }
  // With three inputs and one failure this prints "2 converted, 1 failed" and the status is
  // kExitConversionFailed.
  if (options.inputs.size() > 1) {
    out << (options.inputs.size() - failed) << " converted, " << failed << " failed\n";
  }
  return failed == 0 ? kExitSuccess : kExitConversionFailed;
}

}  // namespace quorvane
