// The table of input formats: how each claims a source and how its reader is fed.
#include "convert/input_formats.h"

#include <memory>
#include <string_view>
#include <utility>  // std::move

#include "convert/source_file.h"
#include "musicxml/score_archive.h"
#include "musicxml/score_reader.h"
#include "sequence/conversion_settings.h"
#include "sequence/sequence.h"
#include "ust/ust_reader.h"
#include "vpr/vpr_reader.h"
#include "vpr/zip_entry.h"
#include "vsqx/com_apartment.h"
#include "vsqx/document_access.h"
#include "vsqx/vsqx_reader.h"

namespace quorvane {
namespace {

// The most a claim looks at from the start: no text format read is larger.
constexpr std::size_t kMaxLook = std::size_t{64} * 1024 * 1024;

// An XML document by its first character: '<' after an optional UTF-8 byte
// order mark and any blanks, tabs, CRs and LFs. Not the only way a document
// starts (UTF-16 has its own marks), so the XML reader is the fallback too.
bool ClaimsXml(SourceFile& source) {
  for (std::size_t look = 4096;; look *= 2) {
    std::string_view head = source.Head(look);
    std::size_t i = head.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
    if (i < head.size()) return head[i] == '<';
    if (head.size() < look || look >= kMaxLook) return false;
  }
}

struct DocumentReleaser {
  void operator()(SequenceDocument* document) const { ReleaseSequenceDocument(document); }
};
using LoadedDocument = std::unique_ptr<SequenceDocument, DocumentReleaser>;

// A regular file is loaded where it lies, by the DOM's own read; a pipe's
// bytes from memory, freed once the DOM holds them. An archive with bytes
// before its first local header (a self-extracting layout) is said to be one.
// The root decides the reader: a MusicXML score's goes to its reader, every
// other to the .vsqx reader, whose reasons a document that is neither keeps.
bool ReadXmlDocument(SourceFile& source, const ConversionSettings& settings, Sequence* sequence,
                     std::string* reason) {
  // The platform DOM lives in an apartment, which not every caller's thread
  // has; it outlasts the document. Of the other formats only a score's archive needs one.
  const ComApartment apartment;
  const std::uint64_t size = source.size();
  LoadedDocument document;
  if (source.streamed()) {
    const std::string_view bytes = source.Head(static_cast<std::size_t>(source.size()));
    document.reset(LoadSequenceDocumentFromMemory(bytes.data(), bytes.size(), reason, kScoreDoctypeRule));
  } else {
    document.reset(LoadSequenceDocument(source.path(), reason, kScoreDoctypeRule));
  }
  if (document == nullptr && source.EndsWithZipEndRecord()) {
    *reason =
        "not a project readable here: the source holds a ZIP archive but does not start with a ZIP local "
        "header";
  }
  source.Close();
  if (document == nullptr) return false;
  if (!IsMusicXmlScore(document.get())) {
    *sequence = ReadVsqxSequence(document.get(), settings);
    return true;
  }
  // Known to be a score only once loaded: a .vsqx document of that size is read.
  *reason = ScoreFileTooLarge(size);
  if (!reason->empty()) return false;
  *sequence = ReadMusicXmlScore(document.get());
  return true;
}

bool ClaimsZip(SourceFile& source) {
  const std::string_view head = source.Head(4);
  return StartsWithZipLocalHeader(head.data(), head.size());
}

// The source as routing sees it: looks that no test fails.
class RoutingLook final : public ArchiveBytes {
 public:
  explicit RoutingLook(SourceFile& source) : source_(source) {}
  bool Read(std::uint64_t offset, std::size_t count, void* into, std::string* reason) override {
    return source_.Look(offset, count, into, reason);
  }

 private:
  SourceFile& source_;
};

// The archive is read at the offsets its directory gives and closed before
// its entry is parsed. It is a .vpr project unless its directory names a
// score's container and no project: every other archive, damaged ones too,
// fails as a project, as it always did.
bool ReadArchive(SourceFile& source, const ConversionSettings&, Sequence* sequence, std::string* reason) {
  RoutingLook look(source);
  if (IsMusicXmlArchive(look, source.size())) {
    std::string score;
    std::string path;
    if (!ReadScoreEntry(source, source.size(), &score, &path, reason)) return false;
    source.Close();
    const ComApartment apartment;  // the score entry's DOM
    return ReadScoreEntryDocument(std::move(score), path, sequence, reason);
  }
  std::string project;
  if (!ReadArchiveEntry(source, source.size(), kProjectEntry, &project, reason)) return false;
  source.Close();
  *sequence = ReadVprProject(std::move(project));
  return true;
}

// A song by a line of its section headers, looked for in as much of it as a song may hold.
bool ClaimsUst(SourceFile& source) { return ClaimsUstSong(source.Head(kLargestUstSong)); }

// The song is read whole from memory, its bytes freed with the source once the model holds it.
bool ReadUst(SourceFile& source, const ConversionSettings&, Sequence* sequence, std::string* reason) {
  if (source.size() > kLargestUstSong) {
    *reason = UstSizeReason(source.size());
    return false;
  }
  std::string_view bytes;
  if (!source.Contents(kLargestUstSong, &bytes, reason)) return false;
  *sequence = ReadUstSequence(bytes);
  source.Close();
  return true;
}

// A score is reached through the XML and ZIP rows, by its bytes: this row
// names it for the dialog and the help, and reads a score as they would.
bool ReadScore(SourceFile& source, const ConversionSettings& settings, Sequence* sequence, std::string* reason) {
  return ClaimsZip(source) ? ReadArchive(source, settings, sequence, reason)
                           : ReadXmlDocument(source, settings, sequence, reason);
}

}  // namespace

const InputFormat kInputFormats[kInputFormatCount] = {
    {"vsqx", "VOCALOID3 Sequence (*.vsqx)", "*.vsqx", "VOCALOID3 and VOCALOID4 sequences (.vsqx)",
     "VOCALOID4's cross-synthesis and growl curves", nullptr, ClaimsXml, ReadXmlDocument},
    {"vpr", "VOCALOID5 Project (*.vpr)", "*.vpr", "VOCALOID5 and VOCALOID6 projects (.vpr)",
     "a .vpr's effects, AI expression data, audio tracks and vibrato depth and rate curves", nullptr,
     ClaimsZip, ReadArchive},
    // After both: a song's claim looks further than theirs, and a song never starts like either.
    {"ust", "UTAU Sequence (*.ust)", "*.ust", "UTAU songs (.ust)",
     "a .ust's voicebank and the settings of its samples (envelopes, flags, overlaps)",
     "a .ust's pitch bends and vibrato", ClaimsUst, ReadUst},
    {"musicxml", "MusicXML (*.musicxml;*.xml;*.mxl)", "*.musicxml;*.xml;*.mxl",
     "MusicXML scores (.musicxml, .xml, .mxl)",
     "a score's dynamics marks, articulations, slurs, other verses and instrumental parts (its repeats are sung "
     "once, as written)",
     nullptr, nullptr, ReadScore},
};

const InputFormat& kFallbackInputFormat = kInputFormats[0];

const InputFormat& ClaimingFormat(SourceFile& source) {
  for (const InputFormat& format : kInputFormats) {
    if (format.claims != nullptr && format.claims(source)) return format;
  }
  return kFallbackInputFormat;
}

}  // namespace quorvane
