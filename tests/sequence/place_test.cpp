// Places in reasons: one wording for the readers and the writer, innermost level first.
#include "sequence/place.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const SourceWords kWords{"<masterTrack>", "tempo",        "timeSig",          "vsTrack", "musicalPart",
                         "note",          "the document", "vsTrack elements", "no voice"};

TEST(Place, NamesTheLevelsThatAreSet) {
  const struct Case {
    Place at;
    const char* placed;
  } cases[] = {
      {{1, 2, 3}, "missing x of note 3 of musicalPart 2 of vsTrack 1"},
      {{1, 2, 0}, "missing x of musicalPart 2 of vsTrack 1"},
      {{4, 0, 0}, "missing x of vsTrack 4"},
      {{1, 0, 5}, "missing x of note 5 of vsTrack 1"},
      {{0, 0, 0}, "missing x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Placed("missing x", c.at, kWords), c.placed);
  EXPECT_EQ(PlaceText({2, 1, 0}, kWords), "musicalPart 1 of vsTrack 2");
  EXPECT_EQ(PlaceLevel("time signature", 12), "time signature 12");
}

}  // namespace
}  // namespace quorvane
