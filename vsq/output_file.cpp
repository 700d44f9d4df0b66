// The output file's error model, the same on every platform: the first failure is kept and reported at close.
#include "vsq/output_file.h"

#include <new>  // std::nothrow

#include "faults/fault_injection.h"
#include "vsq/system_file.h"

namespace quorvane {

struct OutputFile {
  SystemFile* system = nullptr;
  const char* failure = nullptr;  // what failed first
  int error = 0;                  // the platform's code for it; 0 when there is none
};

namespace {

const char kCannotCreate[] = "cannot create the output file";
const char kCannotWrite[] = "cannot write the output file";
const char kCannotSeek[] = "cannot move within the output file";

bool Fail(OutputFile* file, const char* what, int error) {
  if (file->failure == nullptr) {
    file->failure = what;
    file->error = error;
  }
  return false;
}

std::string Describe(const char* what, int error) {
  return error == 0 ? std::string(what) : std::string(what) + ": " + SystemErrorText(error);
}

// Runs one platform call unless the file has failed already or a test fails it.
template <typename Call>
bool Checked(OutputFile* file, const char* what, Call call) {
  if (file->failure != nullptr) return false;
  int error = 0;
  if (FaultInjected(FaultStep::kFileCall)) return Fail(file, what, 0);
  if (!call(&error)) return Fail(file, what, error);
  return true;
}

}  // namespace

OutputFile* CreateOutputFile(const char* path, std::string* reason) {
  // The record comes first, so that no file is made when there is no memory for it.
  auto* file = new (std::nothrow) OutputFile;
  int error = 0;
  if (file != nullptr && !FaultInjected(FaultStep::kFileCall)) file->system = CreateSystemFile(path, &error);
  if (file == nullptr || file->system == nullptr) {
    if (reason != nullptr) *reason = file == nullptr ? "out of memory" : Describe(kCannotCreate, error);
    delete file;
    return nullptr;
  }
  return file;
}

bool OutputWrite(OutputFile* file, const void* bytes, std::uint32_t count) {
  return Checked(file, kCannotWrite,
                 [&](int* error) { return SystemFileWrite(file->system, bytes, count, error); });
}

bool OutputTell(OutputFile* file, std::uint32_t* position) {
  return Checked(file, kCannotSeek,
                 [&](int* error) { return SystemFileTell(file->system, position, error); });
}

bool OutputSeekFromStart(OutputFile* file, std::uint32_t position) {
  return Checked(file, kCannotSeek,
                 [&](int* error) { return SystemFileSeekFromStart(file->system, position, error); });
}

bool OutputSeekToEnd(OutputFile* file) {
  return Checked(file, kCannotSeek, [&](int* error) { return SystemFileSeekToEnd(file->system, error); });
}

bool OutputFail(OutputFile* file, const char* reason) { return Fail(file, reason, 0); }

std::string OutputFailure(const OutputFile* file) {
  return file->failure == nullptr ? kCannotWrite : Describe(file->failure, file->error);
}

bool CloseOutputFile(OutputFile* file, std::string* reason) {
  if (file == nullptr) return true;
  int error = 0;
  // The platform file is closed in any case; a test's fault only changes the answer.
  const bool injected = FaultInjected(FaultStep::kFileCall);
  if (!CloseSystemFile(file->system, &error)) {
    Fail(file, kCannotWrite, error);
  } else if (injected) {
    Fail(file, kCannotWrite, 0);
  }
  const char* failure = file->failure;
  const int failure_error = file->error;
  delete file;
  if (failure != nullptr && reason != nullptr) *reason = Describe(failure, failure_error);
  return failure == nullptr;
}

bool DeleteOutputFile(const char* path) { return DeleteSystemFile(path); }

}  // namespace quorvane
