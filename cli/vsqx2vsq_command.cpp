// The vsqx2vsq command: options, one conversion per input, and the exit status.
#include "cli/vsqx2vsq_command.h"

#include <cstdlib>  // std::strtol
#include <string_view>

#include "cli/file_system.h"
#include "cli/interrupt_cleanup.h"
#include "convert/path_name.h"
#include "text/text_encoding.h"

namespace quorvane {
namespace {

// The help text; the default code page is the conversion's own.
const std::string kUsage =
    "Usage: vsqx2vsq [options] INPUT.vsqx...\n"
    "Converts VOCALOID3 and VOCALOID4 sequences (.vsqx) into VSQ files (.vsq), each\n"
    "written beside its input under the same name unless -o is given. VOCALOID4's\n"
    "cross-synthesis and growl curves have no VSQ counterpart and are left out.\n"
    "\n"
    "Options:\n"
    "  -o OUTPUT       write the VSQ file to OUTPUT (one input only); '-' writes\n"
    "                  it to standard output (name a file '-' as ./-)\n"
    "  --import-ope    turn note openings into the opening curve\n"
    "  --import-vel    take note velocities as the dynamics of the notes\n"
    "  --codepage N    code page of the text in the VSQ file (default " +
    std::to_string(kDefaultCodePage) + ")\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Exit status: 0 when every input converted, 1 when any failed, 2 for a usage error.\n";

const char kStandardOutput[] = "-";

struct Options {
  ConversionSettings settings;
  bool has_output = false;
  std::string output;
  std::vector<std::string> inputs;
};

// An output written by this run, and the input it came from.
struct WrittenOutput {
  FileStatus file;
  std::string input;
};

// One input's conversion, its paths settled before anything is written.
struct Job {
  std::string input;  // as given, for messages
  std::string output;
  std::string absolute_input;
  std::string absolute_output;  // empty for standard output
  FileStatus target;            // what the output path names now
};

int UsageError(std::ostream& err, const std::string& message) {
  err << "vsqx2vsq: " << message << "\n"
      << "Try 'vsqx2vsq --help' for more information.\n";
  return kExitUsage;
}

bool ParseCodePage(const std::string& text, int* code_page) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value <= 0 || value > 65535) return false;
  *code_page = static_cast<int>(value);
  return true;
}

// The path made absolute, as every path must be before the conversion switches
// folders; a reason, prefixed with the path's role when not the input's, on failure.
bool Absolute(const std::string& path, const std::string& role, std::string* absolute, std::string* reason) {
  std::string why;
  if (MakeAbsolutePath(path, absolute, &why) && FitsPathLimit(*absolute, &why)) return true;
  *reason = role + why;
  return false;
}

// Settles the paths and refuses an output that would destroy something: the
// input itself, or what an earlier input of this run wrote.
bool PrepareJob(Job* job, const std::vector<WrittenOutput>& written, std::string* reason) {
  if (!Absolute(job->input, "", &job->absolute_input, reason)) return false;
  if (job->output == kStandardOutput) return true;
  if (!Absolute(job->output, "output " + job->output + ": ", &job->absolute_output, reason)) return false;
  job->target = StatusOf(job->absolute_output);
  if (SameFile(StatusOf(job->absolute_input), job->target)) {
    *reason = "the output would replace the input";
    return false;
  }
  if (job->target.folder) {
    *reason = job->output + " is a folder";
    return false;
  }
  for (const WrittenOutput& earlier : written) {
    if (SameFile(earlier.file, job->target)) {
      *reason = job->output + " was already written from " + earlier.input + " in this run";
      return false;
    }
  }
  const std::string& target = job->absolute_output;
  const std::size_t name = FileNameStart<char>(target, kPathSeparators);
  if (!job->target.exists && !StatusOf(target.substr(0, name)).folder) {
    const std::string folder = target.substr(0, name > 1 ? name - 1 : name);
    *reason =
        "cannot write " + job->output + ": the folder " + folder + " does not exist or cannot be reached";
    return false;
  }
  return true;
}

// Converts into a temporary file beside the target, which replaces the target
// only once it is whole.
bool ConvertBeside(const Job& job, const ConversionSettings& settings, std::string* reason) {
  const std::string temporary = TemporaryPathBeside(job.absolute_output);
  if (temporary.empty()) {
    *reason = "cannot find a free name for a temporary file beside " + job.output;
    return false;
  }
  std::string why;
  if (!FitsPathLimit(temporary, &why)) {
    *reason = "a temporary file beside " + job.output + " would need too long a path: " + why;
    return false;
  }
  ArmInterruptCleanup(temporary.c_str(), nullptr);
  const bool converted = ConvertVsqxFile(job.absolute_input.c_str(), temporary.c_str(), settings, reason) &&
                         MoveIntoPlace(temporary, job.absolute_output, job.target, reason);
  if (!converted) RemoveFile(temporary);
  DisarmInterruptCleanup();
  return converted;
}

// Converts into a private temporary file and only then copies the finished
// bytes to standard output or to a device or pipe, which must not be replaced
// and must receive nothing from a failed conversion.
bool ConvertThroughPrivateFile(const Job& job, const ConversionSettings& settings, std::ostream& out,
                               std::string* reason) {
  std::string folder;
  if (!MakePrivateFolder(&folder, reason)) return false;
  const std::string file = folder + kPathSeparator + "converted.vsq";
  ArmInterruptCleanup(file.c_str(), folder.c_str());
  const bool converted = ConvertVsqxFile(job.absolute_input.c_str(), file.c_str(), settings, reason) &&
                         (job.absolute_output.empty() ? CopyToStream(file, out, reason)
                                                      : CopyToExisting(file, job.absolute_output, reason));
  RemoveFile(file);
  RemoveFolder(folder);
  DisarmInterruptCleanup();
  return converted;
}

}  // namespace

std::string DefaultOutputPath(const std::string& input) {
  return input.substr(0, ExtensionDot<char>(input, kPathSeparators)) + ".vsq";
}

int RunVsqx2Vsq(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                Summary summary) {
  Options options;
  options.settings.code_page = kDefaultCodePage;
  bool only_inputs = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.empty()) {
      return UsageError(err, "an input file name is empty");
    } else if (only_inputs || argument[0] != '-' || argument == "-") {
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
      const std::string& value = arguments[++i];
      if (argument == "--codepage") {
        if (!ParseCodePage(value, &options.settings.code_page) ||
            !IsSupportedCodePage(options.settings.code_page)) {
          return UsageError(err, "unknown code page '" + value + "'");
        }
      } else if (options.has_output) {
        return UsageError(err, "option -o given twice ('" + options.output + "' and '" + value + "')");
      } else if (value.empty()) {
        return UsageError(err, "option -o needs a file name, or '-' for standard output");
      } else {
        options.has_output = true;
        options.output = value;
      }
    } else {
      return UsageError(err, "unknown option '" + argument + "'");
    }
  }
  if (options.inputs.empty()) return UsageError(err, "no input file given");
  if (options.has_output && options.inputs.size() > 1) {
    return UsageError(err,
                      "-o takes one input only, " + std::to_string(options.inputs.size()) + " were given");
  }

  std::vector<WrittenOutput> written;
  std::size_t failed = 0;
  for (const std::string& input : options.inputs) {
    Job job;
    job.input = input;
    job.output = options.has_output ? options.output : DefaultOutputPath(input);
    std::string reason;
    if (PrepareJob(&job, written, &reason)) {
      const bool direct = job.absolute_output.empty() || (job.target.exists && !job.target.regular);
      const bool converted = direct ? ConvertThroughPrivateFile(job, options.settings, out, &reason)
                                    : ConvertBeside(job, options.settings, &reason);
      if (converted) {
        const FileStatus now = StatusOf(job.absolute_output);
        if (now.regular) written.push_back({now, input});
        continue;
      }
    }
    ++failed;
    err << "vsqx2vsq: " << input << ": " << reason << "\n";
  }
  if (options.inputs.size() > 1 || summary == Summary::kAlways) {
    out << (options.inputs.size() - failed) << " converted, " << failed << " failed\n";
  }
  return failed == 0 ? kExitSuccess : kExitConversionFailed;
}

}  // namespace quorvane
