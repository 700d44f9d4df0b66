// Every allocation of a track's text and every call on the output file, failed in turn: each time the
// conversion answers false with a reason, leaves no file, and an existing output stays as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/vsqx2vsq_command.h"
#include "convert/conversion.h"
#include "support/test_support.h"
#include "support/zip_builder.h"
#include "vsq/output_faults.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;
using testing::FileExists;
using testing::FixturePath;
using testing::MakeDocument;
using testing::MakeNote;
using testing::MakePart;
using testing::MakeTempFolder;
using testing::MakeTrack;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Fails the nth step of one kind, once; later steps succeed again, so a
// failure that was not kept would let the conversion finish.
struct Fault {
  OutputStep step;
  int remaining;
  bool fired;
};
Fault fault{};

bool FailOnce(OutputStep step) {
  if (step != fault.step || fault.remaining <= 0) return false;
  fault.fired = --fault.remaining == 0;
  return fault.fired;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Document {
  const char* name;
  std::string text;
};

TEST(FaultInjection, EveryFailedStepFailsTheConversionCleanly) {
  // A long lyric makes the stream grow and takes the long-piece path.
  const Document documents[] = {
      {"edge cases", ReadFileBytes(FixturePath("edge_cases.vsqx"))},
      {"long lyric",
       MakeDocument({"", testing::DocumentParts().voices,
                     MakeTrack(MakePart(0, 1920, MakeNote(0, 480, 60, std::string(6000, 'a')))) +
                         MakeTrack(MakePart(0, 1920, MakeNote(0, 480, 62)), "U"),
                     ""})},
      // A project goes the same way once it is read (the content decides, not the name).
      {"project",
       testing::ProjectZip(
           R"({"masterTrack":{},"voices":[{"compID":"V","name":"V"}],"tracks":[)"
           R"({"type":0,"name":"T","parts":[{"pos":0,"duration":1920,"voice":{"compID":"V","langID":0},)"
           R"("notes":[{"pos":0,"duration":480,"number":60,"lyric":")" + std::string(6000, 'a') +
           R"(","phoneme":"a"}],"controllers":[{"name":"dynamics","events":[{"pos":0,"value":64}]}]}]},)"
           R"({"type":0,"name":"U","parts":[{"pos":0,"duration":1920,"voice":{"compID":"V","langID":0},)"
           R"("notes":[{"pos":0,"duration":480,"number":62,"lyric":"a","phoneme":"a"}]}]}]})")},
  };
  const std::vector<std::string> reasons[] = {
      {"out of memory for the track's text"},
      {"cannot create the output file", "cannot write the output file", "cannot move within the output file"},
  };
  ConversionSettings settings;
  settings.code_page = 932;
  for (const Document& document : documents) {
    const std::string folder = MakeTempFolder();
    const std::string input = folder + "/in.vsqx";
    const std::string output = folder + "/out.vsq";
    const std::string kept = folder + "/kept.vsq";
    WriteFileBytes(input, document.text);
    std::string reason;
    ASSERT_TRUE(ConvertVsqxFile(input.c_str(), output.c_str(), settings, &reason)) << reason;
    const std::string expected = ReadFileBytes(output);
    fs::remove(output);

    for (const OutputStep step : {OutputStep::kStreamAllocation, OutputStep::kFileCall}) {
      const std::vector<std::string>& known = reasons[step == OutputStep::kStreamAllocation ? 0 : 1];
      for (int n = 1;; ++n) {
        const std::string where = std::string(document.name) + ", " +
                                  (step == OutputStep::kStreamAllocation ? "allocation " : "file call ") +
                                  std::to_string(n);
        fault = {step, n, false};
        SetOutputFaultHook(FailOnce);
        reason.clear();
        const bool converted = ConvertVsqxFile(input.c_str(), output.c_str(), settings, &reason);
        SetOutputFaultHook(nullptr);
        if (!fault.fired) {
          // Past the last step: the run is whole again.
          EXPECT_TRUE(converted) << where << ": " << reason;
          EXPECT_TRUE(ReadFileBytes(output) == expected) << where;
          EXPECT_GT(n, 2) << where;
          fs::remove(output);
          break;
        }
        EXPECT_FALSE(converted) << where;
        // The reason may say where, as in "... of vsTrack 2".
        EXPECT_TRUE(std::any_of(known.begin(), known.end(),
                                [&](const std::string& text) { return reason.rfind(text, 0) == 0; }))
            << where << ": '" << reason << "'";
        EXPECT_FALSE(FileExists(output)) << where;

        // The command line, onto an existing file: it fails, says why, and the file is as it was.
        WriteFileBytes(kept, "keep me");
        fault = {step, n, false};
        SetOutputFaultHook(FailOnce);
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunVsqx2Vsq({"-o", kept, input}, out, err);
        SetOutputFaultHook(nullptr);
        EXPECT_TRUE(fault.fired) << where;
        EXPECT_EQ(status, kExitConversionFailed) << where;
        EXPECT_THAT(err.str(), HasSubstr(": " + reason + "\n")) << where << ": " << err.str();
        EXPECT_EQ(ReadFileBytes(kept), "keep me") << where;
        EXPECT_EQ(Entries(folder), (std::vector<std::string>{"in.vsqx", "kept.vsq"})) << where;
      }
    }
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace quorvane
