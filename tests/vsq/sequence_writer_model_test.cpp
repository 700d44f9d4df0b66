// The sequence written from songs built by hand: where the reader's stop is raised, the values refused, the
// voices.
#include <gtest/gtest.h>

#include <array>
#include <utility>  // std::pair
#include <vector>

#include "model_writing.h"
#include "vsq/sequence_writer.h"

namespace quorvane {
namespace {

using testing::ChunkTypes;
using testing::FirstTrackText;
using testing::Section;
using testing::SongBuilder;
using testing::WriteSong;

// Two tracks, one note each.
void TwoTracks(SongBuilder& song) {
  song.AddTrack(u"A").AddPart(0, 480).AddNote(0, 480);
  song.AddTrack(u"B").AddPart(0, 480).AddNote(0, 480);
}

// Files a deferred fault for the first note of a track.
void FaultInNote(SongBuilder& song, std::size_t track, const char* reason) {
  Sequence& s = song.sequence();
  s.tracks[track].notes[0].text_fault = AddFault(s, reason);
}

// The reader's stop is raised where the writer's work reaches its stage: the
// writer's own checks and faults met before it win, those after it are never
// met, and the file holds what came before it, the same bytes as when nothing
// failed.
TEST(SequenceWriter, RaisesTheReadersStopWhereItsStageIsReached) {
  const char kTooMany[] = "the document has 255 vsTrack elements; a VSQ file holds at most 254";
  const char kNoTempo[] = "a bpm of 0 is no tempo of tempo 1 of <masterTrack>";
  struct Case {
    const char* what;
    Stop stop;
    void (*spoil)(SongBuilder&);
    const char* reason;
    const char* chunks;  // what the file holds when the writer stops
  };
  const auto none = [](SongBuilder&) {};
  const auto too_many_tracks = [](SongBuilder& song) { song.sequence().track_count = 255; };
  const auto no_tempo = [](SongBuilder& song) { song.AddTempo(0, 0); };
  const auto fault_in_a = [](SongBuilder& song) { FaultInNote(song, 0, "fault in A"); };
  const auto fault_in_b = [](SongBuilder& song) { FaultInNote(song, 1, "fault in B"); };
  const Case cases[] = {
      {"nothing failed", {}, none, "", "MThd MTrk MTrk MTrk"},
      {"root: before the track count", {Stage::kRoot, 0, "stop"}, too_many_tracks, "stop", ""},
      {"header: after the track count", {Stage::kHeader, 0, "stop"}, too_many_tracks, kTooMany, ""},
      {"header: before the header chunk", {Stage::kHeader, 0, "stop"}, none, "stop", ""},
      {"voices: before the master checks", {Stage::kVoices, 0, "stop"}, no_tempo, "stop", "MThd"},
      {"master: after the master checks", {Stage::kMaster, 0, "stop"}, no_tempo, kNoTempo, "MThd"},
      {"master: before the master chunk", {Stage::kMaster, 0, "stop"}, none, "stop", "MThd"},
      {"track 0: before its faults", {Stage::kTrack, 0, "stop"}, fault_in_a, "stop", "MThd MTrk"},
      {"track 1: after track 0", {Stage::kTrack, 1, "stop"}, none, "stop", "MThd MTrk MTrk"},
      {"track 1: A's fault first", {Stage::kTrack, 1, "stop"}, fault_in_a, "fault in A", "MThd MTrk"},
      {"track 1: before its faults", {Stage::kTrack, 1, "stop"}, fault_in_b, "stop", "MThd MTrk MTrk"},
      {"track 2: after B", {Stage::kTrack, 2, "stop"}, none, "stop", "MThd MTrk MTrk MTrk"},
  };
  SongBuilder whole_song;
  TwoTracks(whole_song);
  const std::string whole = WriteSong(whole_song.Song()).bytes;
  for (const Case& test : cases) {
    SongBuilder song;
    TwoTracks(song);
    test.spoil(song);
    Sequence spoilt = song.Song();
    spoilt.stop = test.stop;
    const testing::Written written = WriteSong(spoilt);
    EXPECT_EQ(written.reason, test.reason) << test.what;
    EXPECT_EQ(ChunkTypes(written.bytes), test.chunks) << test.what;
    EXPECT_EQ(whole.compare(0, written.bytes.size(), written.bytes), 0) << test.what;
  }
}

// The writer's own reasons, in the words of the model: each names the entry
// by its place in the model's lists, and the edges pass.
TEST(SequenceWriter, RefusesWhatTheFileCannotExpress) {
  struct Case {
    std::vector<std::pair<int, int>> tempos;     // tick, bpm
    std::vector<std::array<int, 3>> signatures;  // measure, numerator, denominator
    const char* reason;
  };
  const char kMaster[] = " of <masterTrack>";
  const Case cases[] = {
      {{{0, 12000}, {-1, 12000}}, {}, "the tempo change falls at tick -1, before the start of tempo 2"},
      {{{0, 0}}, {}, "a bpm of 0 is no tempo of tempo 1"},
      {{{0, -100}}, {}, "a bpm of -100 is no tempo of tempo 1"},
      {{{0, 12000}, {10, 357}}, {}, "a bpm of 357 is slower than a MIDI tempo can express of tempo 2"},
      {{{0, 358}}, {}, ""},
      {{}, {{0, 4, 4}, {1, 256, 4}}, "a numerator of 256 does not fit a time signature of timeSig 2"},
      {{}, {{0, -1, 4}}, "a numerator of -1 does not fit a time signature of timeSig 1"},
      {{}, {{0, 0, 4}, {0, 255, 1}}, ""},
      {{}, {{0, 4, 0}}, "a denominator of 0 is no time signature of timeSig 1"},
      {{}, {{-1, 4, 4}}, "the time signature falls at tick -1920, before the start of timeSig 1"},
      // Measures count from the signature before, in its bars: 3 bars of 3/4 back from tick 3840.
      {{},
       {{0, 4, 4}, {2, 3, 4}, {-1, 4, 4}},
       "the time signature falls at tick -480, before the start of timeSig 3"},
  };
  for (const Case& test : cases) {
    SongBuilder song;
    for (const auto& [tick, bpm] : test.tempos) song.AddTempo(tick, bpm);
    for (const auto& [measure, numerator, denominator] : test.signatures) {
      song.AddSignature(measure, numerator, denominator);
    }
    const std::string reason = *test.reason == '\0' ? "" : test.reason + std::string(kMaster);
    EXPECT_EQ(WriteSong(song.Song()).reason, reason) << test.reason;
  }
}

TEST(SequenceWriter, WordsItsReasonsAsTheModelSays) {
  static const SourceWords kProjectWords{"masterTrack", "tempo",       "time signature",   "track",   "part",
                                         "note",        "the project", "converted tracks", "no voice"};
  SongBuilder song;
  song.sequence().words = &kProjectWords;
  song.AddSignature(0, 4, 0);
  EXPECT_EQ(WriteSong(song.Song()).reason,
            "a denominator of 0 is no time signature of time signature 1 of masterTrack");
  song.sequence().time_signatures.clear();
  song.sequence().track_count = 300;
  EXPECT_EQ(WriteSong(song.Song()).reason,
            "the project has 300 converted tracks; a VSQ file holds at most 254");
}

// The header counts the source's tracks, also those past the reader's stop.
TEST(SequenceWriter, CountsTheSourcesTracksInTheHeader) {
  const struct {
    std::size_t track_count;
    const char* header;
  } cases[] = {
      {0, "MThd\0\0\0\x06\0\x01\0\x01\x01\xE0"},
      {3, "MThd\0\0\0\x06\0\x01\0\x04\x01\xE0"},
      {254, "MThd\0\0\0\x06\0\x01\0\xFF\x01\xE0"},
  };
  for (const auto& test : cases) {
    Sequence song = SongBuilder().Song();
    song.track_count = test.track_count;
    const testing::Written written = WriteSong(song);
    EXPECT_EQ(written.reason, "") << test.track_count;
    EXPECT_EQ(written.bytes.substr(0, 14), std::string(test.header, 14)) << test.track_count;
  }
}

// Of two voices with one key the later gives the name and the icon's index;
// the initial singer is the lowest key's, whatever the order.
TEST(SequenceWriter, TheLaterVoiceOfAKeyWins) {
  SongBuilder song;
  song.AddVoice(0, 1, u"Other").AddVoice(0, 0, u"Second").AddVoice(1, 0, u"Bank");
  song.AddTrack().AddPart(0, 10, 0, 0).AddPart(10, 10, 0, 1).AddPart(20, 10, 1, 0);
  const std::string text = FirstTrackText(song.Song());
  const char kSinger[] = "Original=0\nCaption=\nLength=1\n";
  EXPECT_EQ(Section(text, "[h#0000]"),
            std::string("[h#0000]\nIconID=$07010000\nIDS=Second\n") + kSinger + "Language=0\nProgram=0\n");
  EXPECT_EQ(Section(text, "[h#0001]"),
            std::string("[h#0001]\nIconID=$07010002\nIDS=Second\n") + kSinger + "Language=0\nProgram=0\n");
  EXPECT_EQ(Section(text, "[h#0002]"),
            std::string("[h#0002]\nIconID=$07010001\nIDS=Other\n") + kSinger + "Language=0\nProgram=1\n");
  EXPECT_EQ(Section(text, "[h#0003]"),
            std::string("[h#0003]\nIconID=$07010003\nIDS=Bank\n") + kSinger + "Language=1\nProgram=0\n");
}

}  // namespace
}  // namespace quorvane
