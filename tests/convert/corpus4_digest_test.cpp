// The real VOCALOID4 corpus against recorded digests, both settings.
#include <gtest/gtest.h>

#include <string>

#include "convert/conversion.h"
#include "support/sha256.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using testing::CorpusFile;
using testing::MakeTempFolder;
using testing::ReadFileBytes;
using testing::Sha256Hex;

// Each digest was recorded from tests/oracle/reference_convert.py, which reads the
// vsq4 names on its own, after counting by hand in several files that the notes,
// lyric handles, vibrato handles and points per curve equal the source's
// (cross-synthesis and growl points left out), and after check_smf.py --strict
// read every output back.
struct CorpusDigest {
  // Bare name without folder or extension. The test adds both, so "3c1u-v4" is looked up as
  // "vsqx4/3c1u-v4.vsqx". The same name labels the failure messages.
  const char* file;
  // SHA-256 of the whole output file with both flags off, as 64 lowercase hex digits. It is
  // compared as text, so an uppercase digest would not match.
  const char* plain;
  // The digest with both flags on. It differs from plain in each row, so a conversion that ignored
  // the flags would fail here even if plain still matched.
  const char* ope_vel;
};

// Each row drives two conversions of one document. The corpus digest test lists the same documents
// with the same digests, so an intended change of the output has to be recorded in both tables.
const CorpusDigest kCorpus4[] = {
    {"3c1u-v4", "0be8c397aa06722b0ce96821e53ef643ee4a5bfd5ed86777e784d81e8cb61197",
     "6d8f052d07b137efc2d1659fe63b1117666ec586729a71030ce789c7fdf897cb"},
    {"absinthe-gokurakujoudo", "edd71e41f849dc3492b7a4b7ff33f91482b9978cab15c46f314105429bf0ac54",
     "a053607bc633aa105548843963961ef49f08b962dd1ca35ccde88547ffc5e138"},
    {"absinthe-imakoko", "0d33fa0ef6417d39a88d6b29aa132f936c419166db144c0288469d470bf2b99a",
     "27b2a6d9d9d5272137038f9c21348a4473544acdbd615e38fcf79546d7f19b4d"},
    {"absinthe-kokoro", "705395adfd715dc6e7113d203236e58af6ad6d3b715638e71c456d4625997d41",
     "83a521ccc47c6d13e6e578c7f16f63ca9f8a99fd59201faa2d49700b17711984"},
    {"absinthe-melt", "8161783703ba5161ade609d35481c9f289cf131e1b53cb8f67615e26b164a892",
     "eddb70567a238db6751e7b5001f684f3509193163f941a71b24c7db34c2075c3"},
    {"absinthe-ninelie", "62eb837186fe5b37d72ec46c2f0d0fd5b0e5cf9e7ddb5f056ee006ce2c2f0459",
     "ee95a81873cc9921402313ea1435bb7df713c6462fc17d6b724a846b30bc68f3"},
    {"absinthe-shazhixingxing", "aeee64a55a223ae19b5eff559103642d8d983b91454c21c457f3a5b4879cb00e",
     "f83e15a0b18da7edfcf6408b83ccc7ed0e6445ce7ae82ec1c364f5aadaef48fd"},
    {"absinthe-shenai", "05729990cb4d1c5c5eb1803191b14932cf964f824fda5a6396166937c952b4cc",
     "6a5b3300462579718ead5353dd0b02902afa60cb30453609c65660b106155a58"},
    {"absinthe-shinian", "4be1e042d91f723148a29d55042e586ed5d57aaada18c108aebd7f71585bc24d",
     "ec97aa8fdf1fa77c1c33d1434de34161cadc1728b726fc2ad6df6dd500cfe3f5"},
    {"absinthe-uchiagehanabi", "1091f59d9c5c9dc370ed9ee23247a0f6ef07b82185bcb12cbd1e9abd56e7cf85",
     "2ce023bd4ba4bd071e22df0da4ce872c74a1c8de38746551120f783879834538"},
    {"absinthe-yellow", "2b39d2e59d9c1da06eafdc185b2504c587f887885d641e15529a2476d26d4d4e",
     "9f53354b40d314990f66558a2689d8476a0e078a4aa167084cb819db6bf2d0d9"},
    {"absinthe-yinsefeixingchuan", "71512ce02ece4fc53ece0cfba1c15efc084de8eda99ab27dff1c3db873714edc",
     "0361cbf629ee0d20734a605cb1f2e4b0b27cbf020f8bec11ecf3864f5d002007"},
    {"announcer-jp-test", "5391b9409ff4e8f91a930611c1d5b78eed95f405adfbe81dc8caf17853019b5b",
     "107d67c15f0403323e63e9bf9ba48238fe910e7bebdd8b392da7f24149be3fd5"},
    {"dannixon-general-dup", "c478d9390fb2638982dfa7c5c4dac97a3a795b359e0bcbfc026f0b937b4c33e7",
     "deb49b81752bc3bf0189be333de7d09403c8fc525e8ee79ab37cf3dbded3b042"},
    {"dannixon-opentx", "a7087c45e1344ecf13309139fd71bb70cf83c07dd105735d0e863a128b884a13",
     "3634f8bb71093cca0fd85f69ebe491aa17b84d132c903133389bbb35924b2db3"},
    {"gaomengkai-1-toolwritten", "cfe3f871792e06dad22c82dc26608824ecbf4d120d6aa6f6dde843673e19f550",
     "22284378c3477dc4b0223c1bd9591eb4d105a48be4c5f738cb74c462e33e6ce9"},
    {"gaomengkai-1213123-rewritten", "73f38c4b48fd7a0d22add004dec2dda2f1735ca64124cd83ac5b4b1c76cd3259",
     "f83515da14d7d708ea68a73c6a53afeb63c67f90b5a09a5bcbab5fee490fad47"},
    {"gaomengkai-testsliner", "f69560ca8efea981a2e08e404674a404a947fe171c80ba42945bc133a3f01ec1",
     "24809d5492067c748d0b6b2cd582db20be18c8e898f21f500056cdfb54677ee4"},
    {"huajiteam-untitled2", "91d81b61ed73f97a80952b6a1aa86ca0278bcc8d08ab7a316d8ec4a8b14557ed",
     "c3ef021ac802591580bc2b8ccb73e29ed97f2d1b9e2374458f44b08436f05b90"},
    {"plumstream-output-stego", "effde3a0d517f24553ab6cda6ac5bef87c5b42375cd0530b2f62408d58e5cfbd",
     "9b9a7bf859564d6cfaea5eee107d5bcd52b931e0ed5b5a6e0c2807fbf8a68d3a"},
    {"tianyitap-template", "119433917f205f3eaf08a9c16c67725b3a35082b83eb26e5ae1831944c8be86d",
     "ef0bd32136d8092c618fc67d48e91d0eb6dab76ade310f5b75940da0e118894f"},
    {"vmgroup-untitled1", "ad15af36a6ca7de696d94f871468d7e56b502af61a60075022881be960e72179",
     "4d46d1dfeae0a44af6e33c86b342e949b4dbeb71efefe6bcbe8561181d1c774c"},
    {"zavalroman-untitled1", "65ce37594e417dc03ca9120f161f48bae405c622b5c20250a54e898eafa85bf9",
     "eadaca25b1e851d7e2154aefb19128b4f83b0dfdcee435f022253b34cea62bed"},
};

// Converts through a real output file and hands back its bytes, so the digest covers exactly what
// was written to disk. Being in an unnamed namespace, it does not clash with the Convert of the
// other corpus test.
std::string Convert(const std::string& input, const ConversionSettings& settings) {
  const std::string output = MakeTempFolder() + "/out.vsq";
  std::string reason;
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
  // returns a string. After a failed conversion the next line therefore still runs, and the
  // caller's digest check reports on whatever it reads.
  EXPECT_TRUE(ConvertVsqxFile(input.c_str(), output.c_str(), settings, &reason)) << input << ": " << reason;
  return ReadFileBytes(output);
}

TEST(Corpus4, RealVsq4DocumentsConvertToTheirRecordedDigests) {
  // Both settings share the third value, 932, so the two digests of a row can differ only through
  // the two flags.
  const ConversionSettings plain{false, false, 932};
  // The flags are switched together, never one at a time, so a mismatch under this setting alone
  // does not tell which of the two caused it.
  const ConversionSettings ope_vel{true, true, 932};
  for (const CorpusDigest& entry : kCorpus4) {
    std::string input;
    // Fatal on purpose: without an input path there is nothing to convert. It ends the whole test,
    // so the rows after this one are not checked in that run.
    ASSERT_TRUE(CorpusFile(std::string("vsqx4/") + entry.file + ".vsqx", &input));
    // Not fatal, so one run lists each document whose digest changed, and the second setting is
    // still tried when the first one mismatches.
    EXPECT_EQ(Sha256Hex(Convert(input, plain)), entry.plain) << entry.file;
    EXPECT_EQ(Sha256Hex(Convert(input, ope_vel)), entry.ope_vel) << entry.file << " with both settings";
  }
}

}  // namespace
}  // namespace quorvane
