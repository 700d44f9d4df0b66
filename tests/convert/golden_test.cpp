// Whole files: the fixtures against their reviewed outputs, the real corpus against recorded digests.
#include <gtest/gtest.h>

#include <string>

#include "convert/conversion.h"
#include "support/sha256.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using testing::CorpusFile;
using testing::FileExists;
using testing::MakeTempFolder;
using testing::ReadFileBytes;
using testing::Sha256Hex;

struct Variant {
  const char* suffix;
  ConversionSettings settings;
};

const Variant kVariants[] = {
    {"", {false, false, 932}},
    {".ope-vel", {true, true, 932}},
};

std::string Convert(const std::string& input, const ConversionSettings& settings) {
  const std::string output = MakeTempFolder() + "/out.vsq";
  std::string reason;
  EXPECT_TRUE(ConvertVsqxFile(input.c_str(), output.c_str(), settings, &reason)) << input << ": " << reason;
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
      ASSERT_TRUE(FileExists(golden)) << golden;
      EXPECT_TRUE(Convert(input, variant.settings) == ReadFileBytes(golden)) << golden;
    }
  }
}

// Each digest was recorded only after the output had been read through by hand
// and matched byte for byte by the independent tests/oracle/reference_convert.py.
struct CorpusDigest {
  const char* file;
  const char* plain;
  const char* ope_vel;
};

const CorpusDigest kCorpus[] = {
    {"announcer-general-v3", "a55d9ac93c29dd5fc10de5c94941b3e76b1cd58f6abddbb82864d8303a4e0fd2",
     "e9b6a9f0485f8e4ddecfb4b357334c76827f77305c22610afcd0779ffcbd5f81"},
    {"libvsqx-test", "16497e229558fbd37d861522b4904e1b30f226bde3c73cbc4148e522d9a10909",
     "307c8e4574bcc39a945d0a296e43be819399e6c1f998646eb36d947105acf732"},
    {"soundline-sample", "630eb49c7d996b47ba07e83ea28d50f06d073ef6783ea7ad1466485d09fdae3f",
     "6f5a4287ea1ba2b8bdb25be0cc6c6359cd948e67ec10a9da1b6dd6198ecbf5a6"},
    {"ti2vsqx-ta", "64a08f77df90b22c1fe08e111e6ff0d8faca4ce1ef505210d5ab240b57f6941e",
     "fcb1353dde6c341d08c8af130e7c535e9823b55679161b990cb2db4299a9540f"},
    {"v3blender-sample", "95bf9ed4203c302bcd1580d7f56f5db77921d8981fd57e66b563fc2619e8bcc7",
     "13854ebaa35b7eddc7d4115c9df960217395b65b019d2adacf2e43e7146133ed"},
    {"vsqx2ccs-0", "7ee83489c7f404d24a0bdd9a6317507dae097f565c45c5476189f3afefe258f9",
     "7ee83489c7f404d24a0bdd9a6317507dae097f565c45c5476189f3afefe258f9"},
    {"vsqx2ccs-mltest", "f9dd331ef756b3e0e12d032e05a93a4a6cf1bb949b4cc79d2080c583fc74a014",
     "0ad49385891cfd62b84cc48de4907cfeb08dccb00f7c04e7afbc97c3b794bf72"},
    {"vsqx2ccs-soredemo-ashitaha", "6666465958be0d86d9eca58b0c053c0c8538e63b11438b28aab0ff2c633bdee4",
     "274cbfd52663a00fbde52bcbf82666deb7e5751897a8b9a3403aa0a1d030d088"},
};

TEST(Golden, RealCorpusConvertsToItsRecordedDigests) {
  for (const CorpusDigest& entry : kCorpus) {
    std::string input;
    ASSERT_TRUE(CorpusFile(std::string("vsqx/") + entry.file + ".vsqx", &input));
    EXPECT_EQ(Sha256Hex(Convert(input, kVariants[0].settings)), entry.plain) << entry.file;
    EXPECT_EQ(Sha256Hex(Convert(input, kVariants[1].settings)), entry.ope_vel)
        << entry.file << " with both settings";
  }
}

TEST(Golden, Sha256) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex(std::string(1000, 'a')),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

}  // namespace
}  // namespace quorvane
