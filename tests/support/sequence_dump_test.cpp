// The model dump every reader's tests compare: each value shown, nothing the ranges leave out hidden.
#include "support/sequence_dump.h"

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

// The text of DumpSequence is pinned here against a model built by hand. EveryEntry fills one
// Sequence with known values; one test compares its whole dump, one spoils its ranges in a
// different way per case, and one filters the dump by the first word of each line. The expected
// strings follow from the order in which EveryEntry adds entries and faults, so a change there
// must be carried into the expectations of all three tests.
const SourceWords kWords{"<m>", "tempo", "sig", "trk", "prt", "nt", "the doc", "trk elements", "no voice"};

// A model with one of every entry, made without the kit so that the dump sees it as it is.
Sequence EveryEntry() {
  Sequence s;
  s.words = &kWords;
  // The header's count is separate from the tracks held: the dump says 3 although one track
  // follows.
  s.track_count = 3;
  s.pre_measure = 1;
  s.resolution = 480;
  s.voices.push_back({0, 1, AddText(s, u"V\u3042")});
  s.tempos.push_back({0, 12000});
  s.time_signatures.push_back({2, 6, 8});
  Track& track = s.tracks.emplace_back();
  track.name = AddText(s, u"T\n");
  Part part;
  part.tick = 1920;
  part.play_time = 480;
  part.singer_tick = 5;
  part.singer_bank = 1;
  part.singer_program = 2;
  // Fault ids follow the order of the AddFault calls: singer is 1, lyric 2, curves 3. Moving a
  // call renumbers the expected lines.
  part.singer_fault = AddFault(s, "singer");
  // These counts cover the track's one point and two notes exactly, which keeps a ranges line out
  // of the dump.
  part.points_count = 1;
  part.notes_count = 2;
  track.parts.push_back(part);
  track.points.push_back({3, -4, CurveId::kPIT});
  Note styled;
  styled.tick = 4;
  styled.duration = 480;
  styled.number = 60;
  styled.velocity = 90;
  // Six different numbers, so that two style values swapped in the dump would show.
  styled.accent = 1;
  styled.bend_depth = 2;
  styled.bend_length = 3;
  styled.decay = 4;
  styled.fall_portamento = 5;
  styled.rise_portamento = 6;
  styled.opening = 7;
  styled.has_style = true;
  styled.has_opening = true;
  styled.vibrato = 0;
  styled.lyric = AddText(s, u"a");
  styled.phonemes = AddText(s, u"k a");
  track.notes.push_back(styled);
  Note plain;
  plain.accent = 50;  // unused without has_style
  plain.opening = 127;
  plain.text_fault = AddFault(s, "lyric");
  track.notes.push_back(plain);
  Vibrato vibrato;
  vibrato.type = 1;
  vibrato.has_length = true;
  vibrato.length_percent = 50;
  vibrato.has_first_position = true;
  // Both curves lie in the one vibrato_points list: depth takes entries 0 and 1 (0:64 and
  // 32768:80), rate takes entry 2 (0:50).
  vibrato.depth_count = 2;
  vibrato.rate_begin = 2;
  vibrato.rate_count = 1;
  vibrato.curves_fault = AddFault(s, "curves");
  track.vibratos.push_back(vibrato);
  track.vibrato_points = {{0, 64}, {32768, 80}, {0, 50}};
  s.stop = {Stage::kTrack, 1, "missing <x>"};
  return s;
}

TEST(SequenceDump, ShowsEveryValueOneLinePerEntry) {
  EXPECT_EQ(
      DumpSequence(EveryEntry()),
      "words \"<m>\" \"tempo\" \"sig\" \"trk\" \"prt\" \"nt\" \"the doc\" \"trk elements\" \"no voice\"\n"
      "header tracks 3, pre-measure 1, resolution 480\n"
      "voice 0/1 \"V\\u3042\"\n"
      "tempo 0 12000\n"
      "signature 2 6/8\n"
      "track \"T\\u000A\"\n"
      " part 1920+480 singer 5 1/2, fault 1\n"
      "  point PIT 3 -4\n"
      "  note 4+480 n60 v90 \"a\" \"k a\" style 1,2,3,4,5,6 opening 7 vibrato 0\n"
      "   vibrato 1 length 50% first 0 depth 0:64 32768:80 rate 0:50, fault 3\n"
      "  note 0+0 n0 v0 \"\" \"\" unused style 50,0,0,0,0,0 unused opening 127, fault 2\n"
      "fault 1: singer\n"
      "fault 2: lyric\n"
      "fault 3: curves\n"
      "stop track 1: missing <x>\n");
}

TEST(SequenceDump, SaysWhereRangesLeaveEntriesOut) {
  struct Case {
    const char* what;
    void (*spoil)(Sequence&);
    const char* ranges;  // the ranges line and what no part shows
  };
  // Each pair reads begin+count of the list's size. "notes 0+2 of 3" leaves the third note out, so
  // it is printed beneath; "points 1+1 of 1" begins behind the only point. An unnamed vibrato
  // changes the counts alone.
  const Case cases[] = {
      {"a note outside every part", [](Sequence& s) { s.tracks[0].notes.emplace_back(); },
       " ranges notes 0+2 of 3, points 0+1 of 1, vibratos 0+1 of 1, vibrato points 0+2 2+1 of 3\n"
       "  note 0+0 n0 v0 \"\" \"\"\n"},
      {"a part's points start late", [](Sequence& s) { s.tracks[0].parts[0].points_begin = 1; },
       " ranges notes 0+2 of 2, points 1+1 of 1, vibratos 0+1 of 1, vibrato points 0+2 2+1 of 3\n"
       "  point PIT 3 -4\n"},
      {"a vibrato no note names", [](Sequence& s) { s.tracks[0].vibratos.emplace_back(); },
       " ranges notes 0+2 of 2, points 0+1 of 1, vibratos 0+1 of 2, vibrato points 0+2 2+1 of 3\n"},
  };
  // The track's lines from its ranges on.
  const auto ranges_on = [](const std::string& dump) {
    const std::size_t ranges = dump.find(" ranges");
    return ranges == std::string::npos ? "" : dump.substr(ranges, dump.find("fault 1:") - ranges);
  };
  for (const Case& test : cases) {
    Sequence s = EveryEntry();
    // Checked before spoiling too, so that the ranges line seen afterwards can only come from the
    // spoiling.
    EXPECT_EQ(ranges_on(DumpSequence(s)), "") << test.what;
    test.spoil(s);
    EXPECT_EQ(ranges_on(DumpSequence(s)), test.ranges) << test.what;
  }
}

TEST(SequenceDump, KeepsTheLinesOfTheKindsAsked) {
  const std::string dump = DumpSequence(EveryEntry());
  // The kinds are asked for out of order on purpose of the check: lines keep the dump's order and
  // their indent.
  EXPECT_EQ(DumpLines(dump, {"signature", "vibrato", "tempo"}),
            "tempo 0 12000\nsignature 2 6/8\n   vibrato 1 length 50% first 0 depth 0:64 32768:80 rate 0:50, "
            "fault 3\n");
  // The note lines begin with "no", so matching by prefix would return them.
  EXPECT_EQ(DumpLines(dump, {"no"}), "") << "a kind is a whole word";
}

}  // namespace
}  // namespace quorvane::testing
