// The entry point of the conversion: load, switch folder, write, and clean up on every path.
#include <new>  // std::bad_alloc

#include "convert/conversion.h"
#include "convert/current_directory.h"
#include "convert/document_access.h"
#include "convert/sequence_writer.h"
#include "vsq/output_file.h"

namespace quorvane {
namespace {

// Releases the document, removes an unfinished output and restores the current
// directory however the call ends, an exception included; none of it needs memory.
struct ConversionScope {
  SequenceDocument* document = nullptr;
  std::string saved_directory;
  bool directory_entered = false;
  OutputFile* file = nullptr;         // open until closed
  const char* unfinished = nullptr;   // the output's path until it is whole
  ~ConversionScope() {
    if (file != nullptr) CloseOutputFile(file);
    if (unfinished != nullptr) DeleteOutputFile(unfinished);
    ReleaseSequenceDocument(document);
    if (directory_entered) RestoreCurrentDirectory(saved_directory);
  }
};

void SetReason(std::string* reason, const std::string& text) {
  if (reason != nullptr) *reason = text;
}

bool Convert(const char* input_path, const char* output_path, const ConversionSettings& settings,
             ConversionScope* scope, std::string* reason) {
  std::string load_failure;
  scope->document = LoadSequenceDocument(input_path, &load_failure);
  if (scope->document == nullptr) {
    SetReason(reason, load_failure);
    return false;
  }
  // The document's folder is the current directory while the file is written,
  // so anything named relative to it (a relative output path among them)
  // resolves beside the document whatever the caller's directory is. A
  // directory that cannot be read could not be returned to: then it stays.
  scope->saved_directory = SaveCurrentDirectory();
  if (!scope->saved_directory.empty()) {
    scope->directory_entered = true;
    EnterDocumentFolder(input_path);
  }

  std::string output_failure;
  scope->file = CreateOutputFile(output_path, &output_failure);
  if (scope->file == nullptr) {
    SetReason(reason, output_failure);
    return false;
  }
  scope->unfinished = output_path;
  bool written = false;
  bool abandoned = false;
  try {
    written = WriteVsqSequence(scope->document, scope->file, settings);
  } catch (const ConversionAbandoned& failure) {
    abandoned = true;
    SetReason(reason, failure.what());
  }
  // The file keeps its first failure, so a write nobody checked still fails the conversion here.
  OutputFile* const file = scope->file;
  scope->file = nullptr;
  if (!CloseOutputFile(file, &output_failure)) {
    written = false;
    if (!abandoned) SetReason(reason, output_failure);
  } else if (!written && !abandoned) {
    SetReason(reason, "cannot write the output file");
  }
  if (written) {
    scope->unfinished = nullptr;
    return true;
  }
  // A failed conversion leaves nothing behind that the host could mistake for a sequence.
  scope->unfinished = nullptr;
  if (!DeleteOutputFile(output_path) && reason != nullptr) *reason += "; the partial output could not be removed";
  return false;
}

}  // namespace

bool ConvertVsqxFile(const char* input_path, const char* output_path, const ConversionSettings& settings,
                     std::string* reason) {
  // Memory can run out anywhere, not only in the conversion proper: the scope
  // undoes whatever was done by then.
  try {
    ConversionScope scope;
    return Convert(input_path, output_path, settings, &scope, reason);
  } catch (const std::bad_alloc&) {
    SetReason(reason, "out of memory");  // short enough to need no memory of its own
    return false;
  }
}

}  // namespace quorvane
