// Shared helpers of the tests: files, converting a document given as text, reading a VSQ back.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_folder.h"

namespace quorvane::testing {

namespace fs = std::filesystem;

// Whole files are read and written here, fixtures and corpus files located, and small documents
// put together as text and converted. The makers nest from the inside out: MakeNote goes into the
// body of MakePart, that into MakeTrack, that into DocumentParts::tracks for MakeDocument, whose
// text ConvertText takes. They paste their arguments in unescaped, so markup in them becomes part
// of the document. ReadFileBytes gives an empty string for a file it cannot open, the same as for
// an empty file.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Binary mode keeps the bytes as given; text mode on Windows would write each '\n' as "\r\n". An
// existing file is replaced.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

bool FileExists(const std::string& path) { return fs::exists(path); }

std::string FixturePath(const std::string& name) { return std::string(QUORVANE_FIXTURES_DIR) + "/" + name; }

std::string CorpusPath(const std::string& relative) {
  return std::string(QUORVANE_SHARED_DIR) + "/corpus/real/" + relative;
}

::testing::AssertionResult CorpusFile(const std::string& relative, std::string* path) {
  *path = CorpusPath(relative);
  if (FileExists(*path)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the shared corpus is missing: expected " << *path
                                       << " (the folder shared/ beside the repository)";
}

bool ConvertText(const std::string& document, std::string* vsq, const ConversionSettings& settings,
                 std::string* reason) {
  // Input and output vanish with this folder on return, so the output has to be read into *vsq
  // before then.
  const TempFolder folder;
  const std::string input = folder.File("in.vsqx");
  const std::string output = folder.File("out.vsq");
  WriteFileBytes(input, document);
  std::string why;
  const bool converted = ConvertSequenceFile(input.c_str(), output.c_str(), settings, &why);
  // Set after a success as well, to whatever the conversion left in why.
  if (reason != nullptr) *reason = why;
  if (converted) {
    *vsq = ReadFileBytes(output);
  } else {
    vsq->clear();
    // EXPECT marks the calling test as failed but does not leave the function, so the caller still
    // gets false.
    EXPECT_FALSE(FileExists(output)) << "a failed conversion left " << output;
  }
  return converted;
}

// root_attributes follows the tag name directly, so it must begin with a space.
std::string MakeDocument(const DocumentParts& parts) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vsq3" + parts.root_attributes + ">\n<vVoiceTable>" +
         parts.voices +
         "</vVoiceTable>\n<masterTrack><preMeasure>1</preMeasure><resolution>480</resolution>" +
         parts.master_events + "</masterTrack>\n" + parts.tracks + "</vsq3>\n";
}

// CDATA lets the name hold '<' and '&', but not "]]>", which would end it.
std::string MakeTrack(const std::string& parts, const std::string& name) {
  return "<vsTrack><vsTrackNo>0</vsTrackNo><trackName><![CDATA[" + name + "]]></trackName>" + parts +
         "</vsTrack>\n";
}

std::string MakePart(int pos_tick, int play_time, const std::string& body) {
  return "<musicalPart><posTick>" + std::to_string(pos_tick) + "</posTick><playTime>" +
         std::to_string(play_time) +
         "</playTime><singer><posTick>0</posTick><vBS>0</vBS><vPC>0</vPC></singer>" + body +
         "</musicalPart>\n";
}

std::string MakeNote(int pos_tick, int dur_tick, int note_num, const std::string& lyric,
                     const std::string& phonemes, const std::string& style, bool has_style) {
  std::string note = "<note><posTick>" + std::to_string(pos_tick) + "</posTick><durTick>" +
                     std::to_string(dur_tick) + "</durTick><noteNum>" + std::to_string(note_num) +
                     "</noteNum><velocity>64</velocity><lyric><![CDATA[" + lyric +
                     "]]></lyric><phnms><![CDATA[" + phonemes + "]]></phnms>";
  // has_style with an empty style writes an empty noteStyle element, which is a different document
  // from one without the element.
  if (has_style || !style.empty()) note += "<noteStyle>" + style + "</noteStyle>";
  return note + "</note>\n";
}

}  // namespace quorvane::testing
