// Fuzz target: arbitrary bytes as a MusicXML score (a document, or a .mxl archive), converted.
//
// Byte 0: the settings (see SettingsFromChoice), bit 4 the whole file-to-file
// driver instead of the in-memory read, bit 5 the rest is a score document,
// which goes into a valid archive here (so that mutations reach the score's
// rules instead of dying at the CRC), bit 6 the rest is an archive as it is;
// else the rest is a document, loaded as the XML row loads one. Every success
// must give a well-formed VSQ file; every failure must have a reason and leave
// no output file behind.
#include <cstdint>
#include <string>

#include "fuzz/conversion_checks.h"
#include "musicxml/score_archive.h"
#include "musicxml/score_reader.h"
#include "support/zip_builder.h"
#include "vsqx/document_access.h"

namespace {

using namespace quorvane;

const std::string& InputPath() {
  static const std::string path = fuzz::ProcessTempPath("quorvane-musicxml-fuzz", ".musicxml");
  return path;
}

const std::string& OutputPath() {
  static const std::string path = fuzz::ProcessTempPath("quorvane-musicxml-fuzz", ".vsq");
  return path;
}

// The archive notation programs write around one score.
std::string Packed(const std::string& score) {
  testing::ZipArchiveSpec archive;
  archive.entries = {
      {"mimetype", "application/vnd.recordare.musicxml", testing::ZipMethod::kStored},
      {"META-INF/container.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><container><rootfiles><rootfile full-path=\"score.xml\"/>"
       "</rootfiles></container>"},
      {"score.xml", score}};
  return testing::BuildZip(archive);
}

// The archive read in memory; a refused one must say why.
void ReadArchive(const std::string& bytes, const ConversionSettings& settings) {
  MemoryArchive archive(bytes.data(), bytes.size());
  std::string score, path, reason;
  Sequence sequence;
  if (!ReadScoreEntry(archive, bytes.size(), &score, &path, &reason) ||
      !ReadScoreEntryDocument(std::move(score), path, &sequence, &reason)) {
    if (reason.empty()) fuzz::Fail("a refused archive without a reason");
    return;
  }
  fuzz::WriteAndCheck(sequence, settings, OutputPath());
}

// The document loaded as the XML row loads one; a refused one must say why.
void ReadDocument(const std::string& bytes, const ConversionSettings& settings) {
  std::string reason;
  SequenceDocument* document =
      LoadSequenceDocumentFromMemory(bytes.data(), bytes.size(), &reason, kScoreDoctypeRule);
  if (document == nullptr) {
    if (reason.empty()) fuzz::Fail("a refused document without a reason");
    return;
  }
  const Sequence sequence = ReadMusicXmlScore(document);
  ReleaseSequenceDocument(document);
  if (sequence.stop.stage != Stage::kComplete && sequence.stop.reason.empty()) {
    fuzz::Fail("a refused score without a reason");
  }
  fuzz::WriteAndCheck(sequence, settings, OutputPath());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t choice = size > 0 ? data[0] : 0;
  const std::string rest(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
  const ConversionSettings settings = fuzz::SettingsFromChoice(choice);
  const bool packed = (choice & 32) != 0;
  const bool archive = packed || (choice & 64) != 0;
  const std::string bytes = packed ? Packed(rest) : rest;
  if ((choice & 16) != 0) {
    fuzz::ConvertFileAndCheck(bytes.data(), bytes.size(), InputPath(), OutputPath(), settings);
  } else if (archive) {
    ReadArchive(bytes, settings);
  } else {
    ReadDocument(bytes, settings);
  }
  return 0;
}
