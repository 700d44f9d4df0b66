// The builder every reader fills the model through: ranges, text, dropped tracks, stops and deferred faults.
#include "sequence/sequence_builder.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const SourceWords kWords{"masterTrack", "tempo",       "time signature",   "track",   "part",
                         "note",        "the project", "converted tracks", "no voice"};

ControlPoint Point(std::int32_t tick) {
  ControlPoint point;
  point.tick = tick;
  return point;
}

TEST(SequenceBuilder, KeepsEachPartsRangesIntoItsTrack) {
  Sequence sequence;
  SequenceBuilder out(&sequence, &kWords);
  out.BeginTrack();
  out.BeginPart();
  out.AddPoint(Point(1));
  out.AddNote().tick = 10;
  out.AddNote().tick = 20;
  out.EndPart();
  out.BeginPart();
  out.AddPoint(Point(2));
  out.AddPoint(Point(3));
  out.EndPart();
  out.BeginPart();
  out.AddNote().tick = 30;
  out.EndPart();
  const Track& track = sequence.tracks.at(0);
  ASSERT_EQ(track.parts.size(), 3u);
  const std::uint32_t expected[3][4] = {{0, 1, 0, 2}, {1, 2, 2, 0}, {3, 0, 2, 1}};
  for (std::size_t p = 0; p < 3; ++p) {
    const Part& part = track.parts[p];
    EXPECT_EQ(part.points_begin, expected[p][0]) << p;
    EXPECT_EQ(part.points_count, expected[p][1]) << p;
    EXPECT_EQ(part.notes_begin, expected[p][2]) << p;
    EXPECT_EQ(part.notes_count, expected[p][3]) << p;
  }
  EXPECT_EQ(track.notes.at(2).tick, 30);
}

TEST(SequenceBuilder, ADroppedTrackTakesItsTextAndPointsWithIt) {
  Sequence sequence;
  SequenceBuilder out(&sequence, &kWords);
  Track& kept = out.BeginTrack();
  kept.name = out.Text(u"kept");
  Track& dropped = out.BeginTrack();
  dropped.name = out.Text(u"dropped");
  out.BeginPart();
  out.AddPoint(Point(5));
  out.AddNote().lyric = out.Text(u"la");
  out.EndPart();
  out.DropTrack();
  ASSERT_EQ(sequence.tracks.size(), 1u);
  EXPECT_EQ(sequence.text, u"kept");
  EXPECT_EQ(TextOf(sequence, sequence.tracks[0].name), u"kept");
}

TEST(SequenceBuilder, PoolsTextInPlaceAndRollsItBack) {
  Sequence sequence;
  SequenceBuilder out(&sequence, &kWords);
  out.Text(u"ab");
  const std::size_t mark = out.TextMark();
  out.pool() += u"cde";
  const TextRef ref = out.TextSince(mark);
  EXPECT_EQ(TextOf(sequence, ref), u"cde");
  out.DropTextSince(mark);
  EXPECT_EQ(sequence.text, u"ab");
}

TEST(SequenceBuilder, SongTextRefusesWhatAnXmlDocumentCannotCarry) {
  const struct Case {
    std::u16string text;
    bool pooled;
    char32_t barred;
  } cases[] = {
      {u"a\tb\nc\rd", true, 0},  {u"\U0001F600 \uFFFD", true, 0}, {std::u16string(u"a\0b", 3), false, 0},
      {u"x\u0008", false, 0x08}, {u"\u000B", false, 0x0B},        {u"\u000C", false, 0x0C},
      {u"\u001F", false, 0x1F},  {u"ok\uFFFE", false, 0xFFFE},    {u"\uFFFF", false, 0xFFFF},
  };
  for (const Case& c : cases) {
    Sequence sequence;
    SequenceBuilder out(&sequence, &kWords);
    TextRef ref;
    char32_t barred = 0;
    const bool pooled = out.SongText(c.text, &ref, &barred);
    EXPECT_EQ(pooled, c.pooled) << static_cast<unsigned>(c.barred);
    if (pooled) {
      EXPECT_EQ(TextOf(sequence, ref), c.text);
    } else {
      EXPECT_EQ(barred, c.barred);
      EXPECT_TRUE(sequence.text.empty());
    }
  }
}

TEST(SequenceBuilder, StopsAtTheStageReachedAndInTheTrackBeingRead) {
  Sequence sequence;
  SequenceBuilder out(&sequence, &kWords);
  out.Stop("at the root");
  EXPECT_EQ(sequence.stop.stage, Stage::kRoot);
  out.Reach(Stage::kMaster);
  out.Stop("in the master track");
  EXPECT_EQ(sequence.stop.stage, Stage::kMaster);
  EXPECT_EQ(sequence.stop.track, 0u);
  out.Reach(Stage::kTrack);
  out.BeginTrack();
  out.BeginTrack();
  out.Stop("in the second track");
  EXPECT_EQ(sequence.stop.stage, Stage::kTrack);
  EXPECT_EQ(sequence.stop.track, 1u);
  EXPECT_EQ(sequence.stop.reason, "in the second track");
  out.StopInTrack(0, "in the first");
  EXPECT_EQ(sequence.stop.track, 0u);
  out.Refuse("broken");
  EXPECT_EQ(sequence.stop.stage, Stage::kRoot);
  EXPECT_EQ(sequence.stop.reason, "broken");
  EXPECT_TRUE(sequence.tracks.empty());
  EXPECT_EQ(sequence.words, &kWords);
}

TEST(SequenceBuilder, DefersFaultsWordedWithTheOpenPlace) {
  Sequence sequence;
  SequenceBuilder out(&sequence, &kWords);
  out.BeginTrack();
  out.BeginTrack();
  out.BeginPart();
  EXPECT_EQ(out.Defer("no singer", out.At()), 1u);
  out.AddNote();
  out.AddNote();
  EXPECT_EQ(out.Defer("no lyric", out.At()), 2u);
  out.EndPart();
  EXPECT_EQ(out.Defer("no name", out.At()), 3u);
  ASSERT_EQ(sequence.faults.size(), 3u);
  EXPECT_EQ(sequence.faults[0], "no singer of part 1 of track 2");
  EXPECT_EQ(sequence.faults[1], "no lyric of note 2 of part 1 of track 2");
  EXPECT_EQ(sequence.faults[2], "no name of track 2");
}

}  // namespace
}  // namespace quorvane
