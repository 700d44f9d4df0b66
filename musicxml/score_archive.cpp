// A MusicXML archive: its container entry read for the score's path, then the score entry, by the one ZIP
// reader of the projects.
#include "musicxml/score_archive.h"

#include <memory>
#include <utility>  // std::move

#include "musicxml/score_reader.h"
#include "text/unicode.h"
#include "vsqx/document_access.h"
#include "vsqx/xml_document_check.h"

namespace quorvane {
namespace {

// The entries of an archive may carry a DOCTYPE whatever their root: theirs is checked by what they must be.
const DoctypeRule kAnyRootDoctype{nullptr, 0, true};

// Lets unique_ptr release a SequenceDocument, so that the early returns of the functions below
// cannot leak one.
struct DocumentReleaser {
  void operator()(SequenceDocument* document) const { ReleaseSequenceDocument(document); }
};
using LoadedDocument = std::unique_ptr<SequenceDocument, DocumentReleaser>;

LoadedDocument LoadEntry(const std::string& bytes, const std::string& path, std::string* reason) {
  LoadedDocument document(
      LoadSequenceDocumentFromMemory(bytes.data(), bytes.size(), reason, kAnyRootDoctype));
  // The entry's path goes in front, so that a fault in the container can be told from one in the
  // score.
  if (document == nullptr) *reason = path + ": " + *reason;
  return document;
}

// Returns false whatever the text, so that a caller sets the reason and leaves in one statement.
bool Fail(std::string* reason, std::string text) {
  *reason = std::move(text);
  return false;
}

// The path the container names, as UTF-8 for comparing with the directory's names.
bool ScorePath(SequenceDocument* container, std::string* path, std::string* reason) {
  const std::string where = std::string(kContainerEntryName);
  const Node root = SelectSingleNode(DocumentNode(container), "container");
  if (!root) return Fail(reason, where + " is no container: its root is not container");
  const Node rootfiles = SelectSingleNode(root, "rootfiles");
  // A missing rootfiles gives an empty node here, so the one test below covers both a container
  // without rootfiles and a rootfiles without rootfile.
  const Node rootfile = rootfiles ? SelectSingleNode(rootfiles, "rootfile") : Node();
  if (!rootfile) return Fail(reason, where + " names no rootfile");
  std::u16string full_path;
  if (!FindAttribute(rootfile, "full-path", &full_path)) {
    return Fail(reason, "the first rootfile of " + where + " has no full-path");
  }
  if (full_path.empty()) return Fail(reason, "the first rootfile of " + where + " has an empty full-path");
  path->clear();
  // Steps by whole characters: the pair D834 DD1E counts as two units, is combined into U+1D11E
  // and is appended once, as four UTF-8 bytes.
  for (std::size_t i = 0; i < full_path.size(); i += CharacterUnits(full_path, i)) {
    // An attribute holds no lone surrogate: the document was UTF-checked.
    const char32_t unit = full_path[i];
    AppendUtf8(CharacterUnits(full_path, i) == 2 ? CombineSurrogates(unit, full_path[i + 1]) : unit, path);
  }
  return true;
}

}  // namespace

std::string ScoreFileTooLarge(std::uint64_t size) {
  // The limit itself is still read: 67108864 bytes pass and 67108865 do not.
  if (size <= kMaxScoreFileSize) return std::string();
  return "the score is " + std::to_string(size) + " bytes; a score file of more than " +
         std::to_string(kMaxScoreFileSize) + " bytes is not read";
}

bool IsMusicXmlArchive(ArchiveBytes& archive, std::uint64_t size) {
  std::size_t projects = 0, containers = 0;
  std::string reason;
  // The second count runs only when the first succeeded and found no project, so an archive
  // holding both entries is taken for a project. The reason is dropped, as the answer is only yes
  // or no.
  return CountArchiveEntries(archive, size, kProjectEntry.name, &projects, &reason) && projects == 0 &&
         CountArchiveEntries(archive, size, kContainerEntryName, &containers, &reason) && containers != 0;
}

bool ReadScoreEntry(ArchiveBytes& archive, std::uint64_t size, std::string* score, std::string* path,
                    std::string* reason) {
  // The limit applies to the archive as a whole here, and again to each entry through the
  // ArchiveEntry passed to ReadArchiveEntry.
  const std::string too_large = ScoreFileTooLarge(size);
  if (!too_large.empty()) return Fail(reason, too_large);
  std::string container_bytes;
  const ArchiveEntry container_entry{kContainerEntryName, "the container entry META-INF/container.xml",
                                     kMaxScoreFileSize};
  if (!ReadArchiveEntry(archive, size, container_entry, &container_bytes, reason)) return false;
  {
    // The inner scope releases the container's DOM before the score entry is read, so the two are
    // not held together. Only the path outlives it.
    const LoadedDocument container = LoadEntry(container_bytes, kContainerEntryName, reason);
    if (container == nullptr || !ScorePath(container.get(), path, reason)) return false;
  }
  // A named string, so that the pointer from c_str() stays valid until ReadArchiveEntry returns.
  const std::string called = "the score entry " + *path;
  return ReadArchiveEntry(archive, size, ArchiveEntry{path->c_str(), called.c_str(), kMaxScoreFileSize},
                          score, reason);
}

bool ReadScoreEntryDocument(std::string score, const std::string& path, Sequence* sequence,
                            std::string* reason) {
  LoadedDocument document = LoadEntry(score, path, reason);
  // Swapping with an empty temporary gives the buffer up, which clear() need not do, so the raw
  // bytes are not held beside the DOM while the score is read.
  std::string().swap(score);
  if (document == nullptr) return false;
  *sequence = ReadMusicXmlScore(document.get());
  return true;
}

}  // namespace quorvane
