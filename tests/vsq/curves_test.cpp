// Controller curves: collection across parts, replacement at a tick, openings, section order.
#include "vsq/curves.h"

#include <gmock/gmock.h>

#include "track_content_support.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;

using namespace testing;

// Ticks are relative to the part: BRE at 5 in the part at 1920 is written at 1925. DYN gets 64,
// then 80, then 99 from the second part, all at tick 1920, and the last one stays. Sections follow
// the ids' alphabetical order, from BRE to POR, whatever order the points came in.
TEST(Curves, PointsCollectedAndWrittenInIdOrder) {
  const std::string parts =
      MakePart(1920, 100,
               Point("mCtrl", 0, "PIT", -8192) + Point("mCtrl", 0, "DYN", 64) + Point("mCtrl", 0, "DYN", 80) +
                   Point("sCtrl", 10, "POR", 1) + Point("mCtrl", 5, "BRE", 2) + Point("mCtrl", 6, "BRI", 3) +
                   Point("mCtrl", 7, "CLE", 4) + Point("mCtrl", 8, "GEN", 5) + Point("mCtrl", 9, "OPE", 6) +
                   Point("mCtrl", 11, "PBS", 7)) +
      MakePart(0, 100, Point("mCtrl", 1920, "DYN", 99) + Point("mCtrl", 0, "DYN", 1));
  EXPECT_EQ(
      CurveSections(ConvertParts(parts)),
      "[EpRResidualBPList]\n1925=2\n[EpRESlopeBPList]\n1926=3\n[EpRESlopeDepthBPList]\n1927=4\n"
      "[DynamicsBPList]\n0=1\n1920=99\n[GenderFactorBPList]\n1928=5\n[OpeningBPList]\n1929=6\n"
      "[PitchBendSensBPList]\n1931=7\n[PitchBendBPList]\n1920=-8192\n[PortamentoTimingBPList]\n1930=1\n");
}

TEST(Curves, NoPointsNoSections) {
  // The note has an opening, but with default settings it adds no point, so no section appears.
  const std::string t = ConvertParts(MakePart(0, 10, MakeNote(0, 10, 60, "a", "a", Attr("opening", 5))));
  EXPECT_EQ(CurveSections(t), "");
  const std::string last_handle = "[h#0002]\nL0=\"a\",\"a\",1.000000,0,0\n";
  EXPECT_EQ(t.substr(t.size() - last_handle.size()), last_handle) << "the track ends with its handles";
}

TEST(Curves, UnnamedIdsAreKeptApartAndNotWritten) {
  // An id without a section causes neither an error nor any output, and DYN keeps its own value of
  // 2.
  const std::string t = ConvertParts(MakePart(
      0, 10, Point("mCtrl", 0, "dyn", 1) + Point("mCtrl", 0, "DYN", 2) + Point("mCtrl", 0, "XYZ", 3)));
  EXPECT_EQ(CurveSections(t), "[DynamicsBPList]\n0=2\n");
}

TEST(Curves, OpeningsWithImportOpe) {
  // At tick 240 a note's opening meets a point of the same part. At 960 the point comes from the
  // second part and the note from the third, at 480 + 480. Tick 480 has a point only.
  const std::string parts = MakePart(0, 1000,
                                     Point("mCtrl", 240, "OPE", 10) + Point("mCtrl", 480, "OPE", 20) +
                                         MakeNote(240, 10, 60, "a", "a", Attr("opening", 127))) +
                            MakePart(0, 1000, Point("mCtrl", 960, "OPE", 30)) +
                            MakePart(480, 1000, MakeNote(480, 10, 60, "a", "a", Attr("opening", 1)));
  ConversionSettings ope;
  ope.import_ope = true;
  // With the setting on, the openings replace the points at 240 and 960, and the 20 at 480 stays.
  // With it off, the points are written as they are.
  EXPECT_EQ(CurveSections(ConvertParts(parts, ope)), "[OpeningBPList]\n240=127\n480=20\n960=1\n");
  EXPECT_EQ(CurveSections(ConvertParts(parts)), "[OpeningBPList]\n240=10\n480=20\n960=30\n");
  // Notes alone make the curve.
  EXPECT_EQ(
      CurveSections(ConvertParts(MakePart(0, 10, MakeNote(7, 1, 60, "a", "a", Attr("opening", 3))), ope)),
      "[OpeningBPList]\n7=3\n");
}

TEST(Curves, PointWithoutIdFails) {
  // The number in the message counts the controller elements from 1. Only part of the text is
  // compared, so the message may say more around it.
  EXPECT_THAT(FailureOf(MakePart(0, 10, "<mCtrl><posTick>0</posTick><attr>1</attr></mCtrl>")),
              HasSubstr("<attr> has no attribute of mCtrl 1"));
  EXPECT_THAT(FailureOf(MakePart(0, 10, "<sCtrl><posTick>0</posTick></sCtrl>")),
              HasSubstr("missing element <attr> in <sCtrl> of sCtrl 1"));
}

}  // namespace
}  // namespace quorvane
