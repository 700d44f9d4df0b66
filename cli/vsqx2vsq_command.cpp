// The vsqx2vsq command: options, one conversion per input, and the exit status.
#include "cli/vsqx2vsq_command.h"

#include <cstdlib>  // std::strtol
#include <cstring>  // std::strcspn
#include <new>      // std::bad_alloc
#include <string_view>

#include "cli/file_system.h"
#include "cli/interrupt_cleanup.h"
#include "convert/input_formats.h"
#include "convert/path_name.h"
#include "text/text_encoding.h"

namespace quorvane {
namespace {

// Text broken into lines of at most 79 columns at its blanks.
std::string Wrapped(const std::string& text) {
  constexpr std::size_t kWidth = 79;
  std::string lines;
  std::size_t line_start = 0;
  std::size_t word = 0;
  while (word < text.size()) {
    std::size_t end = text.find(' ', word);
    if (end == std::string::npos) end = text.size();
    if (lines.size() > line_start && lines.size() - line_start + 1 + (end - word) > kWidth) {
      lines += '\n';
      line_start = lines.size();
    } else if (lines.size() > line_start) {
      lines += ' ';
    }
    lines.append(text, word, end - word);
    word = end + 1;
  }
  return lines + "\n";
}

// The help text, its input formats from the table; the default code page is
// the conversion's own. Made when asked, so that even its memory is one the
// command can fail on cleanly.
std::string Usage() {
  std::string inputs;
  std::string kinds;
  std::string left_out;
  std::string not_read;
  for (std::size_t i = 0; i < kInputFormatCount; ++i) {
    const InputFormat& format = kInputFormats[i];
    for (const char* pattern = format.patterns; *pattern != '\0';) {
      const std::size_t length = std::strcspn(pattern, ";");
      inputs += (inputs.empty() ? "INPUT" : "|INPUT") + std::string(pattern + 1, length - 1);
      pattern += length + (pattern[length] == ';' ? 1 : 0);
    }
    // "a", "a and b", "a, b and c".
    kinds += i == 0 ? "" : i + 1 == kInputFormatCount ? " and " : ", ";
    kinds += format.kinds;
    left_out += i == 0 ? "" : "; ";
    left_out += format.left_out;
    if (format.not_read != nullptr) not_read += (not_read.empty() ? "" : "; ") + std::string(format.not_read);
  }
  return "Usage: vsqx2vsq [options] " + inputs + "...\n" +
         Wrapped("Converts " + kinds +
                 " into VSQ files (.vsq), each written beside its input under the same name unless -o is "
                 "given. The kind of input is told by its content, not by its name. Left out, having no VSQ "
                 "counterpart: " +
                 left_out + "." + (not_read.empty() ? "" : " Not read yet: " + not_read + ".")) +
         "\n"
         "Options:\n"
         "  -o OUTPUT       write the VSQ file to OUTPUT (one input only); '-' writes\n"
         "                  it to standard output (name a file '-' as ./-)\n"
         "  --import-ope    turn note openings into the opening curve\n"
         "  --import-vel    take note velocities as the dynamics of the notes\n"
         "  --codepage N    code page of the text in the VSQ file: " +
         SupportedCodePageList() + "\n                  (default " + std::to_string(kDefaultCodePage) +
         ")\n"
         "  --help          show this help and exit\n"
         "  --version       show the version and exit\n"
         "\n"
         "Exit status: 0 when every input converted, 1 when any failed, 2 for a usage error.\n";
}

const char kStandardOutput[] = "-";

struct Options {
  ConversionSettings settings;
  bool has_output = false;
  std::string output;
  std::vector<std::string> inputs;
};

// An output written by this run, and the job that wrote it.
struct WrittenOutput {
  FileStatus file;
  std::size_t job;
};

// One input's conversion, its paths settled before anything is written.
struct Job {
  std::string input;  // as given, for messages
  std::string output;
  std::string absolute_input;
  std::string absolute_output;  // empty for standard output; a link's regular file itself
  bool in_place = false;        // written where it is, never replaced
  FileStatus source;            // what the input names before the run writes anything
  FileStatus target;            // what the output path names now
  std::string failure;          // why the paths could not be settled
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

// Settles the paths of a job before any input of the run is converted.
bool PlanJob(Job* job, std::string* reason) {
  if (!Absolute(job->input, "", &job->absolute_input, reason)) return false;
  job->source = StatusOf(job->absolute_input);
  if (job->output == kStandardOutput) return true;
  std::string absolute;
  return Absolute(job->output, "output " + job->output + ": ", &absolute, reason) &&
         ResolveOutputPath(absolute, &job->absolute_output, &job->in_place, reason) &&
         Absolute(job->absolute_output, "output " + job->output + ": ", &job->absolute_output, reason);
}

// Refuses an output that would destroy something: an input of this run (read
// already or still to be read), what an earlier input wrote, or a read-only file.
// Standard output redirected into a file (">>", "1<>") is that file, however
// the output was spelled.
bool CheckJob(Job* job, const std::vector<Job>& jobs, const std::vector<WrittenOutput>& written,
              std::string* reason) {
  const bool standard_output = job->absolute_output.empty();
  job->target = standard_output ? StandardOutputStatus() : StatusOf(job->absolute_output);
  // A terminal, pipe or device is written as it is.
  if (standard_output && !job->target.regular) return true;
  if (SameFile(job->source, job->target)) {
    *reason = "the output would replace the input";
    return false;
  }
  for (const Job& other : jobs) {
    if (job->target.regular && SameFile(other.source, job->target)) {
      *reason = "the output " + job->output + " would replace " + other.input + ", an input of this run";
      return false;
    }
  }
  if (standard_output) return true;
  if (job->target.folder) {
    *reason = job->output + " is a folder";
    return false;
  }
  for (const WrittenOutput& earlier : written) {
    if (SameFile(earlier.file, job->target)) {
      *reason = job->output + " was already written from " + jobs[earlier.job].input + " in this run";
      return false;
    }
  }
  if (job->target.read_only && !job->in_place) {
    *reason = "cannot replace " + job->output + ": it is read-only";
    return false;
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

// The temporary file (and private folder) of one conversion: removed by an
// interrupting signal while armed, and by the scope however it ends, an
// exception included, unless the file was moved into place.
struct TemporaryFiles {
  TemporaryFiles(const std::string& file_path, const std::string* folder_path)
      : file(file_path), folder(folder_path) {
    try {
      ArmInterruptCleanup(file.c_str(), folder != nullptr ? folder->c_str() : nullptr);
    } catch (...) {
      // Out of memory before anything was armed (Windows copies the paths): no
      // destructor runs, and the file does not exist yet, but the folder does.
      if (folder != nullptr) RemoveFolder(*folder);
      throw;
    }
  }
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;
  ~TemporaryFiles() {
    if (!moved) RemoveFile(file);
    if (folder != nullptr) RemoveFolder(*folder);
    DisarmInterruptCleanup();
  }
  const std::string& file;
  const std::string* folder;
  bool moved = false;
};

// Converts into a temporary file beside the target, which replaces the target
// only once it is whole; *made is then the file now at the target.
bool ConvertBeside(const Job& job, const ConversionSettings& settings, FileStatus* made,
                   std::string* reason) {
  std::string temporary;
  if (!TemporaryPathBeside(job.absolute_output, &temporary, reason)) return false;
  std::string why;
  if (!FitsPathLimit(temporary, &why)) {
    *reason = "a temporary file beside " + job.output + " would need too long a path: " + why;
    return false;
  }
  TemporaryFiles files(temporary, nullptr);
  // Created no more open than the file it replaces, so it never shows the song to more users.
  const unsigned saved = LimitNewFilePermissions(job.target);
  const bool converted = ConvertVsqxFile(job.absolute_input.c_str(), temporary.c_str(), settings, reason);
  RestoreNewFilePermissions(saved);
  if (!converted) return false;
  // Known before the move, so that nothing after it can fail: the move keeps the file's identity.
  *made = StatusOf(temporary);
  files.moved = MoveIntoPlace(temporary, job.absolute_output, job.target, reason);
  if (!files.moved) return false;
  try {
    const FileStatus now = StatusOf(job.absolute_output);  // the system's own word, where memory allows
    if (now.exists) *made = now;
  } catch (const std::bad_alloc&) {
  }
  return true;
}

// Converts into a private temporary file and only then copies the finished
// bytes to standard output or to a device or pipe, which must not be replaced
// and must receive nothing from a failed conversion.
bool ConvertThroughPrivateFile(const Job& job, const ConversionSettings& settings, std::ostream& out,
                               std::string* reason) {
  std::string folder;
  if (!MakePrivateFolder(&folder, reason)) return false;
  std::string file;
  try {
    file = folder + kPathSeparator + "converted.vsq";
  } catch (...) {
    RemoveFolder(folder);
    throw;
  }
  const TemporaryFiles files(file, &folder);
  return ConvertVsqxFile(job.absolute_input.c_str(), file.c_str(), settings, reason) &&
         (job.absolute_output.empty() ? CopyToStream(file, out, reason)
                                      : CopyToExisting(file, job.absolute_output, reason));
}

// Converts one planned job; false with a reason when it failed or was refused.
// Once the output is in place nothing more needs memory, so no success is
// reported as a failure.
bool RunJob(std::size_t index, std::vector<Job>* jobs, const ConversionSettings& settings,
            std::vector<WrittenOutput>* written, std::ostream& out, std::string* reason) {
  Job* job = &(*jobs)[index];
  if (!job->failure.empty()) {
    *reason = job->failure;
    return false;
  }
  if (!CheckJob(job, *jobs, *written, reason)) return false;
  const bool direct =
      job->absolute_output.empty() || job->in_place || (job->target.exists && !job->target.regular);
  // Written in place, the file keeps what it was.
  FileStatus made = job->target;
  const bool converted = direct ? ConvertThroughPrivateFile(*job, settings, out, reason)
                                : ConvertBeside(*job, settings, &made, reason);
  if (!converted) return false;
  if (made.regular) written->push_back({made, index});  // room reserved
  return true;
}

// Converts every input, each of them refused or failed on its own; answers how many failed.
std::size_t ConvertAll(const Options& options, std::ostream& out, std::ostream& err) {
  // Every path is settled before the first write, so that no output can replace an input still to be read.
  std::vector<Job> jobs(options.inputs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    Job& job = jobs[i];
    job.input = options.inputs[i];
    job.output = options.has_output ? options.output : DefaultOutputPath(job.input);
    if (!PlanJob(&job, &job.failure) && job.failure.empty()) job.failure = "cannot settle the paths";
  }
  std::vector<WrittenOutput> written;
  written.reserve(jobs.size());
  std::size_t failed = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const Job& job = jobs[i];
    std::string reason;
    bool converted = false;
    try {
      converted = RunJob(i, &jobs, options.settings, &written, out, &reason);
    } catch (const std::bad_alloc&) {
      reason = "out of memory";  // short enough to need no memory of its own
    }
    if (converted) continue;
    ++failed;
    err << "vsqx2vsq: " << job.input << ": " << reason << "\n";
  }
  return failed;
}

}  // namespace

std::string DefaultOutputPath(const std::string& input) {
  return input.substr(0, ExtensionDot<char>(input, kPathSeparators)) + ".vsq";
}

namespace {

int RunCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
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
      out << Usage();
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
          return UsageError(
              err, "code page '" + value + "' is not supported (supported: " + SupportedCodePageList() + ")");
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

  const std::size_t failed = ConvertAll(options, out, err);
  if (options.inputs.size() > 1 || summary == Summary::kAlways) {
    out << (options.inputs.size() - failed) << " converted, " << failed << " failed\n";
  }
  return failed == 0 ? kExitSuccess : kExitConversionFailed;
}

}  // namespace

int RunVsqx2Vsq(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                Summary summary) {
  try {
    return RunCommand(arguments, out, err, summary);
  } catch (const std::bad_alloc&) {
    // Every temporary file is gone by now: each is removed as its scope unwinds.
    err << "vsqx2vsq: out of memory\n";
    return kExitConversionFailed;
  }
}

}  // namespace quorvane
