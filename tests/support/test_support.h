// Shared helpers of the tests: files, converting a document given as text (and support/vsq_layout.h).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "convert/conversion.h"
#include "support/vsq_layout.h"

namespace quorvane::testing {

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Folder of the checked-in fixtures and of the shared corpus.
std::string FixturePath(const std::string& name);
std::string CorpusPath(const std::string& relative);

// The path of a shared corpus file in *path; a failure naming the path it
// expected when the file is not there, so that every corpus test fails alike
// on a machine without ../shared: ASSERT_TRUE(CorpusFile("vsqx/a.vsqx", &path)).
::testing::AssertionResult CorpusFile(const std::string& relative, std::string* path);

// Converts a document given as text; the VSQ bytes on success, or an empty
// string with *reason set on failure (then no output file may remain).
bool ConvertText(const std::string& document, std::string* vsq, const ConversionSettings& settings = {},
                 std::string* reason = nullptr);

// A minimal document: the given voices (default: one voice, vBS 0 vPC 0,
// named "V0"), preMeasure 1, resolution 480, no tempo or timeSig unless given,
// and the given vsTrack elements.
struct DocumentParts {
  std::string master_events;  // tempo and timeSig elements
  std::string voices = "<vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>V0</vVoiceName></vVoice>";
  std::string tracks;           // vsTrack elements
  std::string root_attributes;  // e.g. a default namespace
};
std::string MakeDocument(const DocumentParts& parts);

// One vsTrack named name holding the given musicalPart elements.
std::string MakeTrack(const std::string& parts, const std::string& name = "T");

// One musicalPart at posTick with playTime, singer 0/0 at 0, holding body.
std::string MakePart(int pos_tick, int play_time, const std::string& body);

// A note element; style is the inner text of noteStyle, or no noteStyle when empty and has_style is false.
std::string MakeNote(int pos_tick, int dur_tick, int note_num, const std::string& lyric = "a",
                     const std::string& phonemes = "a", const std::string& style = "",
                     bool has_style = false);

}  // namespace quorvane::testing
