// The entry point of the conversion: load, switch folder, write, and clean up on every path.
#include <new>  // std::bad_alloc

#include "convert/conversion.h"
#include "convert/current_directory.h"
#include "convert/document_access.h"
#include "convert/sequence_writer.h"
#include "convert/text_encoding.h"
#include "vsq/output_file.h"

namespace quorvane {
namespace {

// Releases the document and restores the current directory however the call ends.
struct ConversionScope {
  SequenceDocument* document = nullptr;
  std::string saved_directory;
  bool directory_saved = false;
  ~ConversionScope() {
    ReleaseSequenceDocument(document);
    if (directory_saved) RestoreCurrentDirectory(saved_directory);
  }
};

void SetReason(std::string* reason, const std::string& text) {
  if (reason != nullptr) *reason = text;
}

}  // namespace

bool ConvertVsqxFile(const char* input_path, const char* output_path, const ConversionSettings& settings,
                     std::string* reason) {
  // Only a code page that writes ASCII as ASCII keeps the metatext's keys and line ends intact.
  if (!IsSupportedCodePage(settings.code_page)) {
    SetReason(reason, "code page " + std::to_string(settings.code_page) +
                          " is not supported (supported: " + SupportedCodePageList() + ")");
    return false;
  }
  ConversionScope scope;
  std::string load_failure;
  scope.document = LoadSequenceDocument(input_path, &load_failure);
  if (scope.document == nullptr) {
    SetReason(reason, load_failure);
    return false;
  }
  // The document's folder is the current directory while the file is written,
  // so anything named relative to it (a relative output path among them)
  // resolves beside the document whatever the caller's directory is. The
  // scope puts the caller's directory back on every path out.
  scope.saved_directory = SaveCurrentDirectory();
  scope.directory_saved = true;
  EnterDocumentFolder(input_path);

  std::string output_failure;
  OutputFile* file = CreateOutputFile(output_path, &output_failure);
  if (file == nullptr) {
    SetReason(reason, output_failure);
    return false;
  }
  bool written = false;
  bool abandoned = false;
  try {
    written = WriteVsqSequence(scope.document, file, settings);
  } catch (const ConversionAbandoned& failure) {
    abandoned = true;
    SetReason(reason, failure.what());
  } catch (const std::bad_alloc&) {
    abandoned = true;
    SetReason(reason, "out of memory");
  }
  // The file keeps its first failure, so a write nobody checked still fails the conversion here.
  if (!CloseOutputFile(file, &output_failure)) {
    written = false;
    if (!abandoned) SetReason(reason, output_failure);
  } else if (!written && !abandoned) {
    SetReason(reason, "cannot write the output file");
  }
  // A failed conversion leaves nothing behind that the host could mistake for a sequence.
  if (!written && !DeleteOutputFile(output_path) && reason != nullptr) {
    *reason += "; the partial output could not be removed";
  }
  return written;
}

}  // namespace quorvane
