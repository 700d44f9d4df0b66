// The entry point of the conversion: read the source into a sequence, free it, write, clean up on every path.
#include <new>  // std::bad_alloc

#include "convert/conversion.h"
#include "convert/current_directory.h"
#include "convert/input_formats.h"
#include "convert/source_file.h"
#include "sequence/conversion_abandoned.h"
#include "text/text_encoding.h"
#include "vsq/output_file.h"
#include "vsq/sequence_writer.h"

namespace quorvane {
namespace {

void SetReason(std::string* reason, const std::string& text) {
  if (reason != nullptr) *reason = text;
}

// Reads the source at path whole into *sequence by the format that claims it,
// which frees the source before the model grows. False only when the source
// could not be loaded at all (not readable, not well-formed XML, a broken
// archive); a failure inside it is the sequence's stop, raised when the
// writer gets there.
bool ReadSequenceFile(const char* path, const ConversionSettings& settings, Sequence* sequence,
                      std::string* reason) {
  std::string failure;
  SourceFile source(path);
  if (!source.Open(&failure) || !ClaimingFormat(source).read(source, settings, sequence, &failure)) {
    SetReason(reason, failure);
    return false;
  }
  return true;
}

// Closes and removes an unfinished output and restores the current directory
// however the write ends, running out of memory included; none of it needs memory.
struct WriteScope {
  std::string saved_directory;       // empty when the directory was not left
  OutputFile* file = nullptr;        // open until closed
  const char* unfinished = nullptr;  // the output's path until it is whole
  ~WriteScope() {
    if (file != nullptr) CloseOutputFile(file);
    if (unfinished != nullptr) DeleteOutputFile(unfinished);
    if (!saved_directory.empty()) RestoreCurrentDirectory(saved_directory);
  }
};

// Writes the sequence to output_path, leaving no file behind when that fails.
bool WriteSequenceFile(const Sequence& sequence, const char* input_path, const char* output_path,
                       const ConversionSettings& settings, std::string* reason) {
  WriteScope scope;
  // The document's folder is the current directory while the file is written,
  // so anything named relative to it (a relative output path among them)
  // resolves beside the document whatever the caller's directory is. A
  // directory that cannot be read could not be returned to: then it stays.
  scope.saved_directory = SaveCurrentDirectory();
  if (!scope.saved_directory.empty()) EnterDocumentFolder(input_path);

  std::string output_failure;
  scope.file = CreateOutputFile(output_path, &output_failure);
  if (scope.file == nullptr) {
    SetReason(reason, output_failure);
    return false;
  }
  scope.unfinished = output_path;
  // The first failure is the reason: the writer's, else the close's. The
  // file keeps its first failure, so a write nobody checked still fails here.
  bool failed = false;
  try {
    WriteVsqSequence(sequence, scope.file, settings);
  } catch (const ConversionAbandoned& failure) {
    failed = true;
    SetReason(reason, failure.what());
  }
  OutputFile* const file = scope.file;
  scope.file = nullptr;
  if (!CloseOutputFile(file, &output_failure) && !failed) {
    failed = true;
    SetReason(reason, output_failure);
  }
  scope.unfinished = nullptr;
  if (!failed) return true;
  // A failed conversion leaves nothing behind that the host could mistake for a sequence.
  if (!DeleteOutputFile(output_path) && reason != nullptr)
    *reason += "; the partial output could not be removed";
  return false;
}

}  // namespace

bool ConvertSequenceFile(const char* input_path, const char* output_path, const ConversionSettings& settings,
                         std::string* reason) {
  // Only a code page that writes ASCII as ASCII keeps the metatext's keys and line ends intact.
  if (!IsSupportedCodePage(settings.code_page)) {
    SetReason(reason, "code page " + std::to_string(settings.code_page) +
                          " is not supported (supported: " + SupportedCodePageList() + ")");
    return false;
  }
  // Read, free the source, then write: the source's DOM is gone before the
  // file grows. A failure inside the source waits in the sequence, so a file
  // that cannot be created is still the reason it was before the read.
  // Memory can run out anywhere, not only in the conversion proper: the
  // scopes undo whatever was done by then.
  try {
    Sequence sequence;
    if (!ReadSequenceFile(input_path, settings, &sequence, reason)) return false;
    return WriteSequenceFile(sequence, input_path, output_path, settings, reason);
  } catch (const std::bad_alloc&) {
    SetReason(reason, "out of memory");  // short enough to need no memory of its own
    return false;
  }
}

bool ConvertVsqxFile(const char* input_path, const char* output_path, const ConversionSettings& settings,
                     std::string* reason) {
  return ConvertSequenceFile(input_path, output_path, settings, reason);
}

}  // namespace quorvane
