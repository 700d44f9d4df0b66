// Whole files: the fixtures against their reviewed outputs.
#include <gtest/gtest.h>

#include <string>

#include "convert/conversion.h"
#include "support/temp_folder.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using testing::FileExists;
using testing::ReadFileBytes;
using testing::TempFolder;

// The suffix stands between a fixture's name and ".vsq" and so ties a variant to its own reviewed
// file; two variants with one suffix would be held against the same bytes.
struct Variant {
  const char* suffix;
  ConversionSettings settings;
};

const Variant kVariants[] = {
    {"", {false, false, 932}},
    {".ope-vel", {true, true, 932}},
};

std::string Convert(const std::string& input, const ConversionSettings& settings) {
  const TempFolder folder;
  // The folder has to live until the bytes are read, and it does: the return value is built before
  // the locals are destroyed.
  const std::string output = folder.File("out.vsq");
  std::string reason;
  EXPECT_TRUE(ConvertSequenceFile(input.c_str(), output.c_str(), settings, &reason)) << input << ": " << reason;
  return ReadFileBytes(output);
}

TEST(Golden, FixturesMatchTheirReviewedOutput) {
  const std::string source = QUORVANE_SOURCE_DIR;
  const std::pair<std::string, std::string> fixtures[] = {
      {source + "/examples/demo.vsqx", "demo"},
      {source + "/tests/fixtures/edge_cases.vsqx", "edge_cases"},
  };
  for (const auto& [input, name] : fixtures) {
    for (const Variant& variant : kVariants) {
      const std::string golden = source + "/tests/fixtures/golden/" + name + variant.suffix + ".vsq";
      // ASSERT ends the whole test here, so a mistyped suffix shows as a path and not as a
      // difference in bytes.
      ASSERT_TRUE(FileExists(golden)) << golden;
      // Comparing inside EXPECT_TRUE makes a mismatch print the path instead of two binary files.
      EXPECT_TRUE(Convert(input, variant.settings) == ReadFileBytes(golden)) << golden;
    }
  }
}

}  // namespace
}  // namespace quorvane
