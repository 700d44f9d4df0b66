// The driver: every failure is false with a reason, leaves no file, and restores the directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/conversion.h"
#include "convert/current_directory.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;
using testing::DocumentParts;
using testing::FileExists;
using testing::MakeDocument;
using testing::MakeNote;
using testing::MakePart;
using testing::MakeTempFolder;
using testing::MakeTrack;
using testing::WriteFileBytes;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ConversionDriver, MissingRequiredElementsFailWithTheirPlace) {
  DocumentParts parts;
  parts.tracks = MakeTrack(MakePart(0, 480, MakeNote(0, 480, 60)) + MakePart(480, 480, MakeNote(0, 480, 60)));
  const std::string good = MakeDocument(parts);
  const struct {
    std::string document;
    const char* reason;
  } cases[] = {
      {Replace(Replace(good, "<vsq3>", "<vsq5>"), "</vsq3>", "</vsq5>"),
       "missing root element <vsq3> or <vsq4>"},
      {Replace(Replace(good, "<masterTrack>", "<master>"), "</masterTrack>", "</master>"),
       "missing element <masterTrack> in <vsq3>"},
      {Replace(good, "<preMeasure>1</preMeasure>", ""), "missing element <preMeasure> in <masterTrack>"},
      {Replace(good, "<resolution>480</resolution>", ""), "missing element <resolution> in <masterTrack>"},
      {Replace(good, "<vVoiceName>V0</vVoiceName>", ""),
       "missing element <vVoiceName> in <vVoice> of vVoice 1"},
      {Replace(good, "<trackName><![CDATA[T]]></trackName>", ""),
       "missing element <trackName> in <vsTrack> of vsTrack 1"},
      {Replace(good, "<playTime>480</playTime>", ""),
       "missing element <playTime> in <musicalPart> of musicalPart 1 of vsTrack 1"},
      {Replace(good, "<musicalPart><posTick>480</posTick>", "<musicalPart>"),
       "missing element <posTick> in <musicalPart> of musicalPart 2 of vsTrack 1"},
      {Replace(good, "<singer><posTick>0</posTick>", "<singer>"),
       "missing element <posTick> in <singer> of musicalPart 1 of vsTrack 1"},
      {Replace(good, "<vBS>0</vBS><vPC>0</vPC></singer>", "</singer>"),
       "missing element <vBS> in <singer> of musicalPart 1 of vsTrack 1"},
      {Replace(good, "<noteNum>60</noteNum>", ""),
       "missing element <noteNum> in <note> of note 1 of musicalPart 1 of vsTrack 1"},
  };
  for (const auto& c : cases) {
    std::string vsq;
    std::string reason;
    EXPECT_FALSE(testing::ConvertText(c.document, &vsq, {}, &reason)) << c.reason;
    EXPECT_EQ(reason, c.reason);
  }
}

TEST(ConversionDriver, LoadFailuresCreateNoFile) {
  const std::string folder = MakeTempFolder();
  const std::string output = folder + "/out.vsq";
  const std::string broken = folder + "/broken.vsqx";
  WriteFileBytes(broken, "<vsq3><masterTrack>");
  std::string reason;
  ConversionSettings settings;
  EXPECT_FALSE(ConvertVsqxFile(broken.c_str(), output.c_str(), settings, &reason));
  EXPECT_THAT(reason, HasSubstr("not a well-formed XML document")) << reason;
  EXPECT_FALSE(ConvertVsqxFile((folder + "/absent.vsqx").c_str(), output.c_str(), settings, &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(FileExists(output));
  fs::remove_all(folder);
}

TEST(ConversionDriver, UncreatableOutputFails) {
  const std::string folder = MakeTempFolder();
  const std::string input = folder + "/in.vsqx";
  WriteFileBytes(input, MakeDocument({}));
  std::string reason;
  EXPECT_FALSE(ConvertVsqxFile(input.c_str(), (folder + "/no/such/folder/out.vsq").c_str(), {}, &reason));
  EXPECT_EQ(reason.rfind("cannot create the output file: ", 0), 0u) << reason;
  fs::remove_all(folder);
}

TEST(ConversionDriver, CurrentDirectoryIsTheSameAfterEveryCall) {
  const std::string folder = MakeTempFolder();
  const std::string good = folder + "/good.vsqx";
  const std::string bad = folder + "/bad.vsqx";
  WriteFileBytes(good, MakeDocument({}));
  WriteFileBytes(bad, "<vsq3/>");
  const std::string before = SaveCurrentDirectory();
  const std::string output = folder + "/out.vsq";
  EXPECT_TRUE(ConvertVsqxFile(good.c_str(), output.c_str(), {}));
  EXPECT_EQ(SaveCurrentDirectory(), before);
  EXPECT_FALSE(ConvertVsqxFile(bad.c_str(), (folder + "/bad.vsq").c_str(), {}));
  EXPECT_EQ(SaveCurrentDirectory(), before);
  EXPECT_FALSE(FileExists(folder + "/bad.vsq"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quorvane
