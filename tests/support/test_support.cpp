// Shared helpers of the tests: files, converting a document given as text, reading a VSQ back.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_folder.h"

namespace quorvane::testing {

namespace fs = std::filesystem;

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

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
  const TempFolder folder;
  const std::string input = folder.File("in.vsqx");
  const std::string output = folder.File("out.vsq");
  WriteFileBytes(input, document);
  std::string why;
  const bool converted = ConvertSequenceFile(input.c_str(), output.c_str(), settings, &why);
  if (reason != nullptr) *reason = why;
  if (converted) {
    *vsq = ReadFileBytes(output);
  } else {
    vsq->clear();
    EXPECT_FALSE(FileExists(output)) << "a failed conversion left " << output;
  }
  return converted;
}

std::string MakeDocument(const DocumentParts& parts) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vsq3" + parts.root_attributes + ">\n<vVoiceTable>" +
         parts.voices +
         "</vVoiceTable>\n<masterTrack><preMeasure>1</preMeasure><resolution>480</resolution>" +
         parts.master_events + "</masterTrack>\n" + parts.tracks + "</vsq3>\n";
}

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
  if (has_style || !style.empty()) note += "<noteStyle>" + style + "</noteStyle>";
  return note + "</note>\n";
}

namespace {

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

}  // namespace

std::vector<std::string> TrackMetatexts(const std::string& vsq) {
  std::vector<std::string> metatexts;
  if (vsq.size() < 14 || vsq.compare(0, 4, "MThd") != 0) {
    ADD_FAILURE() << "no header chunk";
    return metatexts;
  }
  std::size_t at = 14;
  bool master = true;
  while (at < vsq.size()) {
    if (vsq.compare(at, 4, "MTrk") != 0) {
      ADD_FAILURE() << "no track chunk at " << at;
      return metatexts;
    }
    const std::uint32_t length = BigEndian(vsq, at + 4);
    const std::size_t end = at + 8 + length;
    if (end > vsq.size()) {
      ADD_FAILURE() << "chunk at " << at << " claims more bytes than the file has";
      return metatexts;
    }
    if (!master) {
      std::string text;
      std::size_t p = at + 8;
      // Track name, then text events of one-byte length, then end of track.
      p += 4 + static_cast<unsigned char>(vsq[p + 3]);
      for (int k = 0; p + 4 <= end && vsq.compare(p, 3, std::string("\x00\xFF\x01", 3)) == 0; ++k) {
        const std::size_t size = static_cast<unsigned char>(vsq[p + 3]);
        const std::size_t prefix = k < 10000 ? 8 : 12;
        char expected[16];
        std::snprintf(expected, sizeof expected, k < 10000 ? "DM:%04d:" : "DM:%08d:", k);
        EXPECT_EQ(vsq.substr(p + 4, prefix), expected);
        text += vsq.substr(p + 4 + prefix, size - prefix);
        p += 4 + size;
      }
      EXPECT_EQ(vsq.substr(p, 4), std::string("\x00\xFF\x2F\x00", 4)) << "end of track";
      EXPECT_EQ(p + 4, end) << "chunk length";
      metatexts.push_back(text);
    }
    master = false;
    at = end;
  }
  return metatexts;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string Section(const std::string& metatext, const std::string& header) {
  const std::size_t start = metatext.find(header + "\n");
  if (start == std::string::npos) return std::string();
  const std::size_t end = metatext.find("\n[", start);
  return metatext.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

}  // namespace quorvane::testing
