// A song put behind the twin's four pre-measures: the defaults it gains, what moves, and what cannot.
#include "sequence/pre_measures.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvane {
namespace {

Sequence Song(std::vector<TimeSignature> signatures, std::vector<Tempo> tempos,
              std::vector<std::int32_t> parts) {
  Sequence sequence;
  sequence.time_signatures = std::move(signatures);
  sequence.tempos = std::move(tempos);
  sequence.tracks.emplace_back();
  for (const std::int32_t tick : parts) sequence.tracks[0].parts.emplace_back().tick = tick;
  return sequence;
}

TEST(AddPreMeasures, GivesTheTwinsDefaultsAndMovesTheSong) {
  Sequence song = Song({}, {{960, 15000}}, {0, 480});
  const PreMeasureFault fault = AddPreMeasures(song);
  EXPECT_EQ(fault.kind, PreMeasureFault::kNone);
  EXPECT_EQ(fault.length, 7680);
  EXPECT_EQ(song.pre_measure, 4);
  EXPECT_EQ(song.resolution, 480);
  ASSERT_EQ(song.time_signatures.size(), 1u);
  EXPECT_EQ(song.time_signatures[0].numerator, 4);
  EXPECT_EQ(song.time_signatures[0].denominator, 4);
  ASSERT_EQ(song.tempos.size(), 2u);
  EXPECT_EQ(song.tempos[0].tick, 0);  // made, 120 beats per minute
  EXPECT_EQ(song.tempos[0].bpm, 12000);
  EXPECT_EQ(song.tempos[1].tick, 960 + 7680);
  EXPECT_EQ(song.tracks[0].parts[0].tick, 7680);
  EXPECT_EQ(song.tracks[0].parts[1].tick, 480 + 7680);
}

TEST(AddPreMeasures, TakesTheLengthFromTheLastSignatureAtTheStart) {
  // 3/4 then 6/8 at measure 0, 2/4 later: four bars of 6/8 are 5760 ticks.
  Sequence song = Song({{0, 3, 4}, {0, 6, 8}, {9, 2, 4}}, {{0, 9000}, {100, 9000}}, {10});
  const PreMeasureFault fault = AddPreMeasures(song, 6000);
  EXPECT_EQ(fault.kind, PreMeasureFault::kNone);
  EXPECT_EQ(fault.length, 5760);
  EXPECT_EQ(song.time_signatures.size(), 3u);  // none made
  ASSERT_EQ(song.tempos.size(), 2u);           // none made: one is at 0, and stays there
  EXPECT_EQ(song.tempos[0].tick, 0);
  EXPECT_EQ(song.tempos[1].tick, 5860);
  EXPECT_EQ(song.tracks[0].parts[0].tick, 5770);
}

TEST(AddPreMeasures, StopsAtTheFirstValueThatCannotMove) {
  const std::int32_t kLast = 2147483647 - 7680;
  const struct Case {
    const char* what;
    Sequence song;
    PreMeasureFault::Kind kind;
    std::size_t index, part;
  } cases[] = {
      {"no whole-tick bar", Song({{0, 1, 7}}, {}, {}), PreMeasureFault::kBarLength, 0, 0},
      {"the last signature at 0 counts", Song({{0, 1, 7}, {0, 4, 4}}, {}, {}), PreMeasureFault::kNone, 0, 0},
      {"a tempo at the edge", Song({}, {{kLast, 12000}}, {}), PreMeasureFault::kNone, 0, 0},
      {"a tempo past it", Song({}, {{5, 12000}, {kLast + 1, 12000}}, {}), PreMeasureFault::kTempo, 1, 0},
      {"a part past it", Song({}, {}, {0, kLast + 1}), PreMeasureFault::kPart, 0, 1},
  };
  for (const Case& c : cases) {
    Sequence song = c.song;
    const PreMeasureFault fault = AddPreMeasures(song);
    EXPECT_EQ(fault.kind, c.kind) << c.what;
    EXPECT_EQ(fault.index, c.index) << c.what;
    EXPECT_EQ(fault.part, c.part) << c.what;
  }
}

TEST(TwinMeasure, MovesEveryBarButTheFirst) {
  std::int32_t measure = -1;
  EXPECT_TRUE(TwinMeasure(0, &measure));
  EXPECT_EQ(measure, 0);
  EXPECT_TRUE(TwinMeasure(1, &measure));
  EXPECT_EQ(measure, 5);
  EXPECT_TRUE(TwinMeasure(2147483643, &measure));
  EXPECT_EQ(measure, 2147483647);
  EXPECT_FALSE(TwinMeasure(2147483644, &measure));
}

// The twin's conversion counts each signature's tick from the one before it in
// 32 bits, with the numerator and denominator in force until then.
TEST(FindSignatureBeforeStart, FollowsTheWritersArithmetic) {
  struct Case {
    const char* what;
    std::vector<TimeSignature> signatures;
    bool found;
    std::size_t index;
    std::int32_t tick;
  };
  const Case cases[] = {
      {"none", {}, false, 0, 0},
      {"an ordinary song", {{0, 4, 4}, {12, 3, 4}, {20, 7, 8}}, false, 0, 0},
      {"300 000 000 bars wrap to a tick above 0", {{0, 4, 4}, {300000004, 4, 4}}, false, 0, 0},
      {"a million bars wrap below 0", {{0, 4, 4}, {5, 4, 4}, {1000004, 4, 4}}, true, 2, -227475968},
      {"3/4 before it keeps it above 0", {{0, 3, 4}, {1000004, 4, 4}}, false, 0, 0},
      {"255/1 bars wrap sooner", {{0, 255, 1}, {5000, 4, 4}}, true, 1, -1846967296},
  };
  for (const Case& test : cases) {
    std::size_t index = 99;
    std::int32_t tick = 1;
    EXPECT_EQ(FindSignatureBeforeStart(test.signatures, &index, &tick), test.found) << test.what;
    if (test.found) {
      EXPECT_EQ(index, test.index) << test.what;
      EXPECT_EQ(tick, test.tick) << test.what;
    }
  }
}

}  // namespace
}  // namespace quorvane
