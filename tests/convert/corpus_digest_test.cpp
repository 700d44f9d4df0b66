// The real corpus against recorded digests: every file of every source format, with each setting.
#include <gtest/gtest.h>

#include <string>

#include "convert/conversion.h"
#include "support/sha256.h"
#include "support/temp_folder.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using testing::CorpusFile;
using testing::ReadFileBytes;
using testing::Sha256Hex;
using testing::TempFolder;

// The baseline setting: both import flags are off. As a constexpr value it is ready before the
// table below copies it into its rows.
constexpr ConversionSettings kPlain{false, false, 932};
// Differs from kPlain only in the two flags; the third value stays 932. Where a file's two digests
// differ, the flags are therefore the cause.
constexpr ConversionSettings kOpeVel{true, true, 932};

// A file under shared/corpus/real/, the settings of its conversion and the SHA-256 of the output.
struct CorpusDigest {
  // Path relative to the corpus root, with folder and extension, because this table mixes several
  // source formats. It goes to CorpusFile unchanged and also labels a failure.
  const char* file;
  // Held by value, so each row carries its own copy of kPlain or kOpeVel. The setting is part of
  // the row here, which makes one row equal one conversion.
  ConversionSettings settings;
  // Covers the complete output, so a change of a single byte anywhere fails the row. The 64 hex
  // digits are lowercase, as the helper's result is compared with them as text.
  const char* sha256;
};

// Files come in pairs of rows, kPlain first and then kOpeVel. Nothing checks the pairing, so a
// file added with one row would silently go untested under the other setting. Equal digests within
// a pair are intended in places: "vsqx/vsqx2ccs-0.vsqx", "vpr/sixbeeps-wave.vpr" and
// "ust/openutau-dummy.ust" give the same output with the flags on or off. Likewise the three
// gotau-OpenUtau songs, two of them named after a text encoding, share one digest per setting,
// which pins that they convert to identical bytes.
const CorpusDigest kCorpus[] = {
    // VOCALOID3 documents. Each digest was recorded only after the output had
    // been read through by hand and matched byte for byte by the independent
    // tests/oracle/reference_convert.py.
    {"vsqx/announcer-general-v3.vsqx", kPlain, "a55d9ac93c29dd5fc10de5c94941b3e76b1cd58f6abddbb82864d8303a4e0fd2"},
    {"vsqx/announcer-general-v3.vsqx", kOpeVel, "e9b6a9f0485f8e4ddecfb4b357334c76827f77305c22610afcd0779ffcbd5f81"},
    {"vsqx/libvsqx-test.vsqx", kPlain, "16497e229558fbd37d861522b4904e1b30f226bde3c73cbc4148e522d9a10909"},
    {"vsqx/libvsqx-test.vsqx", kOpeVel, "307c8e4574bcc39a945d0a296e43be819399e6c1f998646eb36d947105acf732"},
    {"vsqx/soundline-sample.vsqx", kPlain, "630eb49c7d996b47ba07e83ea28d50f06d073ef6783ea7ad1466485d09fdae3f"},
    {"vsqx/soundline-sample.vsqx", kOpeVel, "6f5a4287ea1ba2b8bdb25be0cc6c6359cd948e67ec10a9da1b6dd6198ecbf5a6"},
    {"vsqx/ti2vsqx-ta.vsqx", kPlain, "64a08f77df90b22c1fe08e111e6ff0d8faca4ce1ef505210d5ab240b57f6941e"},
    {"vsqx/ti2vsqx-ta.vsqx", kOpeVel, "fcb1353dde6c341d08c8af130e7c535e9823b55679161b990cb2db4299a9540f"},
    {"vsqx/v3blender-sample.vsqx", kPlain, "95bf9ed4203c302bcd1580d7f56f5db77921d8981fd57e66b563fc2619e8bcc7"},
    {"vsqx/v3blender-sample.vsqx", kOpeVel, "13854ebaa35b7eddc7d4115c9df960217395b65b019d2adacf2e43e7146133ed"},
    {"vsqx/vsqx2ccs-0.vsqx", kPlain, "7ee83489c7f404d24a0bdd9a6317507dae097f565c45c5476189f3afefe258f9"},
    {"vsqx/vsqx2ccs-0.vsqx", kOpeVel, "7ee83489c7f404d24a0bdd9a6317507dae097f565c45c5476189f3afefe258f9"},
    {"vsqx/vsqx2ccs-mltest.vsqx", kPlain, "f9dd331ef756b3e0e12d032e05a93a4a6cf1bb949b4cc79d2080c583fc74a014"},
    {"vsqx/vsqx2ccs-mltest.vsqx", kOpeVel, "0ad49385891cfd62b84cc48de4907cfeb08dccb00f7c04e7afbc97c3b794bf72"},
    {"vsqx/vsqx2ccs-soredemo-ashitaha.vsqx", kPlain, "6666465958be0d86d9eca58b0c053c0c8538e63b11438b28aab0ff2c633bdee4"},
    {"vsqx/vsqx2ccs-soredemo-ashitaha.vsqx", kOpeVel, "274cbfd52663a00fbde52bcbf82666deb7e5751897a8b9a3403aa0a1d030d088"},

    // VOCALOID4 documents. Each digest was recorded from
    // tests/oracle/reference_convert.py, which reads the vsq4 names on its own,
    // after counting by hand in several files that the notes, lyric handles,
    // vibrato handles and points per curve equal the source's (cross-synthesis
    // and growl points left out), and after check_smf.py --strict read every
    // output back.
    {"vsqx4/3c1u-v4.vsqx", kPlain, "0be8c397aa06722b0ce96821e53ef643ee4a5bfd5ed86777e784d81e8cb61197"},
    {"vsqx4/3c1u-v4.vsqx", kOpeVel, "6d8f052d07b137efc2d1659fe63b1117666ec586729a71030ce789c7fdf897cb"},
    {"vsqx4/absinthe-gokurakujoudo.vsqx", kPlain, "edd71e41f849dc3492b7a4b7ff33f91482b9978cab15c46f314105429bf0ac54"},
    {"vsqx4/absinthe-gokurakujoudo.vsqx", kOpeVel, "a053607bc633aa105548843963961ef49f08b962dd1ca35ccde88547ffc5e138"},
    {"vsqx4/absinthe-imakoko.vsqx", kPlain, "0d33fa0ef6417d39a88d6b29aa132f936c419166db144c0288469d470bf2b99a"},
    {"vsqx4/absinthe-imakoko.vsqx", kOpeVel, "27b2a6d9d9d5272137038f9c21348a4473544acdbd615e38fcf79546d7f19b4d"},
    {"vsqx4/absinthe-kokoro.vsqx", kPlain, "705395adfd715dc6e7113d203236e58af6ad6d3b715638e71c456d4625997d41"},
    {"vsqx4/absinthe-kokoro.vsqx", kOpeVel, "83a521ccc47c6d13e6e578c7f16f63ca9f8a99fd59201faa2d49700b17711984"},
    {"vsqx4/absinthe-melt.vsqx", kPlain, "8161783703ba5161ade609d35481c9f289cf131e1b53cb8f67615e26b164a892"},
    {"vsqx4/absinthe-melt.vsqx", kOpeVel, "eddb70567a238db6751e7b5001f684f3509193163f941a71b24c7db34c2075c3"},
    {"vsqx4/absinthe-ninelie.vsqx", kPlain, "62eb837186fe5b37d72ec46c2f0d0fd5b0e5cf9e7ddb5f056ee006ce2c2f0459"},
    {"vsqx4/absinthe-ninelie.vsqx", kOpeVel, "ee95a81873cc9921402313ea1435bb7df713c6462fc17d6b724a846b30bc68f3"},
    {"vsqx4/absinthe-shazhixingxing.vsqx", kPlain, "aeee64a55a223ae19b5eff559103642d8d983b91454c21c457f3a5b4879cb00e"},
    {"vsqx4/absinthe-shazhixingxing.vsqx", kOpeVel, "f83e15a0b18da7edfcf6408b83ccc7ed0e6445ce7ae82ec1c364f5aadaef48fd"},
    {"vsqx4/absinthe-shenai.vsqx", kPlain, "05729990cb4d1c5c5eb1803191b14932cf964f824fda5a6396166937c952b4cc"},
    {"vsqx4/absinthe-shenai.vsqx", kOpeVel, "6a5b3300462579718ead5353dd0b02902afa60cb30453609c65660b106155a58"},
    {"vsqx4/absinthe-shinian.vsqx", kPlain, "4be1e042d91f723148a29d55042e586ed5d57aaada18c108aebd7f71585bc24d"},
    {"vsqx4/absinthe-shinian.vsqx", kOpeVel, "ec97aa8fdf1fa77c1c33d1434de34161cadc1728b726fc2ad6df6dd500cfe3f5"},
    {"vsqx4/absinthe-uchiagehanabi.vsqx", kPlain, "1091f59d9c5c9dc370ed9ee23247a0f6ef07b82185bcb12cbd1e9abd56e7cf85"},
    {"vsqx4/absinthe-uchiagehanabi.vsqx", kOpeVel, "2ce023bd4ba4bd071e22df0da4ce872c74a1c8de38746551120f783879834538"},
    {"vsqx4/absinthe-yellow.vsqx", kPlain, "2b39d2e59d9c1da06eafdc185b2504c587f887885d641e15529a2476d26d4d4e"},
    {"vsqx4/absinthe-yellow.vsqx", kOpeVel, "9f53354b40d314990f66558a2689d8476a0e078a4aa167084cb819db6bf2d0d9"},
    {"vsqx4/absinthe-yinsefeixingchuan.vsqx", kPlain, "71512ce02ece4fc53ece0cfba1c15efc084de8eda99ab27dff1c3db873714edc"},
    {"vsqx4/absinthe-yinsefeixingchuan.vsqx", kOpeVel, "0361cbf629ee0d20734a605cb1f2e4b0b27cbf020f8bec11ecf3864f5d002007"},
    {"vsqx4/announcer-jp-test.vsqx", kPlain, "5391b9409ff4e8f91a930611c1d5b78eed95f405adfbe81dc8caf17853019b5b"},
    {"vsqx4/announcer-jp-test.vsqx", kOpeVel, "107d67c15f0403323e63e9bf9ba48238fe910e7bebdd8b392da7f24149be3fd5"},
    {"vsqx4/dannixon-general-dup.vsqx", kPlain, "c478d9390fb2638982dfa7c5c4dac97a3a795b359e0bcbfc026f0b937b4c33e7"},
    {"vsqx4/dannixon-general-dup.vsqx", kOpeVel, "deb49b81752bc3bf0189be333de7d09403c8fc525e8ee79ab37cf3dbded3b042"},
    {"vsqx4/dannixon-opentx.vsqx", kPlain, "a7087c45e1344ecf13309139fd71bb70cf83c07dd105735d0e863a128b884a13"},
    {"vsqx4/dannixon-opentx.vsqx", kOpeVel, "3634f8bb71093cca0fd85f69ebe491aa17b84d132c903133389bbb35924b2db3"},
    {"vsqx4/gaomengkai-1-toolwritten.vsqx", kPlain, "cfe3f871792e06dad22c82dc26608824ecbf4d120d6aa6f6dde843673e19f550"},
    {"vsqx4/gaomengkai-1-toolwritten.vsqx", kOpeVel, "22284378c3477dc4b0223c1bd9591eb4d105a48be4c5f738cb74c462e33e6ce9"},
    {"vsqx4/gaomengkai-1213123-rewritten.vsqx", kPlain, "73f38c4b48fd7a0d22add004dec2dda2f1735ca64124cd83ac5b4b1c76cd3259"},
    {"vsqx4/gaomengkai-1213123-rewritten.vsqx", kOpeVel, "f83515da14d7d708ea68a73c6a53afeb63c67f90b5a09a5bcbab5fee490fad47"},
    {"vsqx4/gaomengkai-testsliner.vsqx", kPlain, "f69560ca8efea981a2e08e404674a404a947fe171c80ba42945bc133a3f01ec1"},
    {"vsqx4/gaomengkai-testsliner.vsqx", kOpeVel, "24809d5492067c748d0b6b2cd582db20be18c8e898f21f500056cdfb54677ee4"},
    {"vsqx4/huajiteam-untitled2.vsqx", kPlain, "91d81b61ed73f97a80952b6a1aa86ca0278bcc8d08ab7a316d8ec4a8b14557ed"},
    {"vsqx4/huajiteam-untitled2.vsqx", kOpeVel, "c3ef021ac802591580bc2b8ccb73e29ed97f2d1b9e2374458f44b08436f05b90"},
    {"vsqx4/plumstream-output-stego.vsqx", kPlain, "effde3a0d517f24553ab6cda6ac5bef87c5b42375cd0530b2f62408d58e5cfbd"},
    {"vsqx4/plumstream-output-stego.vsqx", kOpeVel, "9b9a7bf859564d6cfaea5eee107d5bcd52b931e0ed5b5a6e0c2807fbf8a68d3a"},
    {"vsqx4/tianyitap-template.vsqx", kPlain, "119433917f205f3eaf08a9c16c67725b3a35082b83eb26e5ae1831944c8be86d"},
    {"vsqx4/tianyitap-template.vsqx", kOpeVel, "ef0bd32136d8092c618fc67d48e91d0eb6dab76ade310f5b75940da0e118894f"},
    {"vsqx4/vmgroup-untitled1.vsqx", kPlain, "ad15af36a6ca7de696d94f871468d7e56b502af61a60075022881be960e72179"},
    {"vsqx4/vmgroup-untitled1.vsqx", kOpeVel, "4d46d1dfeae0a44af6e33c86b342e949b4dbeb71efefe6bcbe8561181d1c774c"},
    {"vsqx4/zavalroman-untitled1.vsqx", kPlain, "65ce37594e417dc03ca9120f161f48bae405c622b5c20250a54e898eafa85bf9"},
    {"vsqx4/zavalroman-untitled1.vsqx", kOpeVel, "eadaca25b1e851d7e2154aefb19128b4f83b0dfdcee435f022253b34cea62bed"},

    // VOCALOID5 and later projects. Each digest was recorded from
    // tests/oracle/reference_convert.py on the project's vsq4 twin (built by
    // tests/oracle/vpr_to_vsq4.py), after counting by hand in several projects
    // that the notes, lyric handles and points per curve equal the JSON's.
    {"vpr/3c1u-v5.vpr", kPlain, "9496f2e4e49c3c4876fb36c96618604b9e2aed20ce0957907a31f58443fde9b3"},
    {"vpr/3c1u-v5.vpr", kOpeVel, "431eab1d4bfa152e90c7134b0896bfe447e7fba4a0eccdefe59bd4bb689fede6"},
    {"vpr/641i130-test.vpr", kPlain, "5262e3dbd422f763d3b7aa06a081db8f5dc460afaa103272bd6a253d36a88b34"},
    {"vpr/641i130-test.vpr", kOpeVel, "ff59f08006a90f90c8b9926dd889da9c1d00739d69cdbbabe7c696d094f1c8c8"},
    {"vpr/diaozhuo-1.vpr", kPlain, "b57257a7316d8db4e715c3e79af3fc039ec52248c343e6402e20b454d5586a5a"},
    {"vpr/diaozhuo-1.vpr", kOpeVel, "5b0f273ef560004a18fc84646b86ad03b24e8397ae72a23ba9a416e2d8091242"},
    {"vpr/mhb-test-prj.vpr", kPlain, "1fb8514f1716ff4b97b3f0e3699067b4e43a22b7c649b5d71d553d3634bdf3a3"},
    {"vpr/mhb-test-prj.vpr", kOpeVel, "94cd33607a65e98c2df8d31c3cf595fd950b17f41a7cf61cfff8ea19df78ee97"},
    {"vpr/mhb-test-prj2.vpr", kPlain, "68c284306616f5acf51195ceda473bf02faa5b7028353344bd5055882a3890a5"},
    {"vpr/mhb-test-prj2.vpr", kOpeVel, "6d751c1197ef943dc6e6fcd1c101a1b648496a4c564547642ff8780b7e7d65bb"},
    {"vpr/opensvip-haishinidexiaorong.vpr", kPlain, "d9dd8517269fbef8685db8f5145264162448b4c83a57a724c469514c8c71dad6"},
    {"vpr/opensvip-haishinidexiaorong.vpr", kOpeVel, "c4c62ff9b1ec2664fb246b04b1dab6e659b28fb5e3a4ae26baff5cb429f9b634"},
    {"vpr/sixbeeps-anewkindoflove.vpr", kPlain, "aa866f3c8349516b62d977e3ea6a2e4bf23c3be8d0c6bce90e1c46810036a921"},
    {"vpr/sixbeeps-anewkindoflove.vpr", kOpeVel, "d4ceb79431908fb9295d8c8ec697b7e8a337ea0d8509154449f95e4dd62c0b91"},
    {"vpr/sixbeeps-demo.vpr", kPlain, "4b87cbdea894cc300dbfbc42ff2a8773570bed81f84c3b8d649a3ab3adeb3285"},
    {"vpr/sixbeeps-demo.vpr", kOpeVel, "b18d141b1b49d168bebf884c8fe22a447c7d2cdc15abf8f6a32762428611c098"},
    {"vpr/sixbeeps-wave.vpr", kPlain, "bdf1a49c925419dcccec97df0754cf25b369bfe3975bd87bb39ee03d58010051"},
    {"vpr/sixbeeps-wave.vpr", kOpeVel, "bdf1a49c925419dcccec97df0754cf25b369bfe3975bd87bb39ee03d58010051"},
    {"vpr/utaformatix-generated.vpr", kPlain, "fa971ebfeb55e487ae52aaa40394a3aa792a99c55fae8dffe323d7cbb52fb41b"},
    {"vpr/utaformatix-generated.vpr", kOpeVel, "79556ff7706a8b639cbc7d243e61e6b0e2ce6ce97ba5aa435606ef32920b20e9"},

    // UTAU songs. Each digest was recorded from tests/oracle/reference_convert.py
    // on the song's vsq4 twin (built by tests/oracle/ust_to_vsq4.py), after
    // reading the lyrics, phonemes, tempos and dynamics of every output through
    // by hand and check_smf.py --strict read each back.
    {"ust/gotau-EmptyOptionalValues.ust", kPlain, "c33769430b1b8226525c1f5223b764dd38a82b3bd63b7d32806374e4adec0c38"},
    {"ust/gotau-EmptyOptionalValues.ust", kOpeVel, "109972afe6dc6f6abcdbadbaa8dc9eecc4b0a2578d74b6ee95d876ef3fe3b5f4"},
    {"ust/gotau-Full.ust", kPlain, "a988f127741b3db22704c9095486fd596e56d3cd1a842aac82bc4640518cb61b"},
    {"ust/gotau-Full.ust", kOpeVel, "7cd1a878d9e9c2565c3baf3b267ba425a79ffee5e133023255f266cab05cd6a1"},
    {"ust/gotau-OpenUtau.ust", kPlain, "052386eae8d188423ffadd36ea96aab72b7ab0313ff1e01de06468a405f63dce"},
    {"ust/gotau-OpenUtau.ust", kOpeVel, "4931c144298341749f48c317acfcfaf637e7f662f9d0c0ede28cde15d1a358c2"},
    {"ust/gotau-OpenUtau_ShiftJIS.ust", kPlain, "052386eae8d188423ffadd36ea96aab72b7ab0313ff1e01de06468a405f63dce"},
    {"ust/gotau-OpenUtau_ShiftJIS.ust", kOpeVel, "4931c144298341749f48c317acfcfaf637e7f662f9d0c0ede28cde15d1a358c2"},
    {"ust/gotau-OpenUtau_UTF-8.ust", kPlain, "052386eae8d188423ffadd36ea96aab72b7ab0313ff1e01de06468a405f63dce"},
    {"ust/gotau-OpenUtau_UTF-8.ust", kOpeVel, "4931c144298341749f48c317acfcfaf637e7f662f9d0c0ede28cde15d1a358c2"},
    {"ust/helloutau-test.ust", kPlain, "97776121c0e4e2c83e06b6933864eabe2212e142e00cfa8ce4bf8db377cbac4b"},
    {"ust/helloutau-test.ust", kOpeVel, "aa61fc52e33d163c836f94fbbd5752a873c851183514a8fd11d5885624bd6ecc"},
    {"ust/kuresampler-test.ust", kPlain, "b688452e414424d148a32ad6e3a0f071e42a1d0dabd22ad07114e971e9bf620f"},
    {"ust/kuresampler-test.ust", kOpeVel, "3e438836b5b8deacde61a42675f9a31744221ab9ddee910d9d7622eda772405f"},
    {"ust/openutau-dummy.ust", kPlain, "070ac18eafeb17a1864a9e524f47a68f9d98fd1172ca12515c9dd86ae46a0579"},
    {"ust/openutau-dummy.ust", kOpeVel, "070ac18eafeb17a1864a9e524f47a68f9d98fd1172ca12515c9dd86ae46a0579"},
    {"ust/zuc2-example.ust", kPlain, "a2346cc3ada0f8b39d0bebd6c822299a989ccc8a93cc97ebe52e88f9a79db5ce"},
    {"ust/zuc2-example.ust", kOpeVel, "a7df46eb57f3bd0b56d2f8ef7f4c7d4782e19f651f40b693f1188a76683b20d1"},

    // MusicXML scores. Each digest was recorded from
    // tests/oracle/reference_convert.py on the score's vsq4 twin (built by
    // tests/oracle/musicxml_to_vsq4.py), after reading the notes, lyrics and
    // signatures of several twins against the scores by hand.
    {"musicxml/cuthbert-33i-Ties-NotEnded.musicxml", kPlain, "9fa05625651c317486b88bfd7432bd1b26c6da93344b0f74f793ef1a19aa425a"},
    {"musicxml/cuthbert-33i-Ties-NotEnded.musicxml", kOpeVel, "8cf122ffd8c8aea6476d64f9e03dbfe17bbeb0da784342fb9c9ed645b91c571d"},
    {"musicxml/cuthbert-42a-MultiVoice-TwoVoicesOnStaff-Lyrics.musicxml", kPlain, "6bea105d691ef26f1a67e3f86b266fd204e8f4ea957f4dd2575a261b0386f9d6"},
    {"musicxml/cuthbert-42a-MultiVoice-TwoVoicesOnStaff-Lyrics.musicxml", kOpeVel, "4492d49cdcb9f156fc342bf62e2c60c2850388454d5da21db96efd4bbbba98d5"},
    {"musicxml/cuthbert-61a-Lyrics.musicxml", kPlain, "423e3d83ce32e18d1909a1dce77067886c35d89fa1064b563eb868aad388d8be"},
    {"musicxml/cuthbert-61a-Lyrics.musicxml", kOpeVel, "1042ad10bfdb703dcd99188ab24dae1c66daf194d223b7b35c48f197b4b45655"},
    {"musicxml/cuthbert-61b-MultipleLyrics.musicxml", kPlain, "51e343ca4f7d595dd335a4b498d165f94d9a8d09e850f4ba11e9a14f79945ad1"},
    {"musicxml/cuthbert-61b-MultipleLyrics.musicxml", kOpeVel, "be423565e6137c72a3e8e097dcf1df9ddfeb8f60584fbc79074204dc9160fb91"},
    {"musicxml/cuthbert-61c-Lyrics-Pianostaff.musicxml", kPlain, "5405005edb2e6e248d2a150140131b178eafa1e5462973f46683f4f981f574a1"},
    {"musicxml/cuthbert-61c-Lyrics-Pianostaff.musicxml", kOpeVel, "08cc8cfcb1ae4f7025537cd7f1d2eb36b75573517e3bb250160d6aa5839ea5c3"},
    {"musicxml/cuthbert-61d-Lyrics-Melisma.musicxml", kPlain, "893cd3436340e83293600392ba999a7042f4c387aa906c8d19ddf854d0873d60"},
    {"musicxml/cuthbert-61d-Lyrics-Melisma.musicxml", kOpeVel, "1a27447620825fafbcc4b32195ea0ebbf35eb0c5f494613f73061d0e74f62449"},
    {"musicxml/cuthbert-61e-Lyrics-Chords.musicxml", kPlain, "b90508a1f222a07250a3f641651823acb15809ca8d2c007b0a43d1312db1eb32"},
    {"musicxml/cuthbert-61e-Lyrics-Chords.musicxml", kOpeVel, "ec47b14245a72ad021f6cf3dc32d5ffa2dd237eded01bf2203d0913613a5a44f"},
    {"musicxml/cuthbert-61f-Lyrics-GracedNotes.musicxml", kPlain, "e58891e518b6a403f0f1efc864f797502e15d6fb0fb449bfed4f09cf94928795"},
    {"musicxml/cuthbert-61f-Lyrics-GracedNotes.musicxml", kOpeVel, "e3d1c12ddac6690b23af89e9bdf76bf7847e772a991cfca324eeb12f6e93f92d"},
    {"musicxml/cuthbert-61g-Lyrics-NameNumber.musicxml", kPlain, "4ab19d1ce8686937fc73159c0983a42432920832a4085b6339195af581a63b7b"},
    {"musicxml/cuthbert-61g-Lyrics-NameNumber.musicxml", kOpeVel, "d6f519495fdaf86b385ec0ddfa953ef766b9888dd434a8340bafaf79a9a9ed29"},
    {"musicxml/cuthbert-61h-Lyrics-BeamsMelismata.musicxml", kPlain, "ad26337b5dd78170c0789d4fefd22dc9e63d17c25d968b75b35a0239535c38af"},
    {"musicxml/cuthbert-61h-Lyrics-BeamsMelismata.musicxml", kOpeVel, "88de944f73a808ac130f228a95ef8201ac52a93d6e59677028202fa1654e5bf3"},
    {"musicxml/cuthbert-61i-Lyrics-Chords.musicxml", kPlain, "c5fd2a9eda5e5a21b4c38afd297a31c4984ffe03e111002f9bfe311973fda845"},
    {"musicxml/cuthbert-61i-Lyrics-Chords.musicxml", kOpeVel, "75b6b81cb9e2d83d3342bb680f7bae91034f985e88e76ab31b9f8fff8d33f68d"},
    {"musicxml/cuthbert-61j-Lyrics-Elisions.musicxml", kPlain, "9069befb62b2a4ff28ccbf17ad8c69ac146880469bf643a5f55c14b676fabad2"},
    {"musicxml/cuthbert-61j-Lyrics-Elisions.musicxml", kOpeVel, "8cb1b0bc1b356ae6eb0cfee0a7bf0d4bfc32f5e3488543ef88f90edbe9afe972"},
    {"musicxml/cuthbert-61k-Lyrics-SpannersExtenders.musicxml", kPlain, "52c15a06797b823b2c8b5c853552276a6d576c9ea8411daafde717ec8f96e1e3"},
    {"musicxml/cuthbert-61k-Lyrics-SpannersExtenders.musicxml", kOpeVel, "0609b38c86debd63327eb2a28cbc868f47ec8240004f369a6a8be0f48ab6b513"},
};

// The bytes the conversion writes for input, or "" when it fails.
std::string Convert(const std::string& input, const ConversionSettings& settings) {
  // One folder object per call, so rows do not share an output path through this function. It must
  // outlive both the conversion and the read at the end, which is why it is a named local and not
  // a temporary.
  const TempFolder folder;
  // The fixed name is enough because the folder object belongs to this call. The path is kept in a
  // string since it is needed twice, for writing and for reading back.
  const std::string output = folder.File("out.vsq");
  std::string reason;
  // ConvertSequenceFile is the one entry point for the documents of all the source formats in the
  // table, so this test also covers the step from a file to the reader for its format. The
  // VOCALOID4 corpus test calls ConvertVsqxFile instead.
  if (!ConvertSequenceFile(input.c_str(), output.c_str(), settings, &reason)) {
    // Records the failure with the converter's own reason and carries on. A fatal assertion cannot
    // be used in a function that returns a string.
    ADD_FAILURE() << input << ": " << reason;
    // The caller hashes this empty string too, so a failed conversion shows up twice: once with
    // its reason, and once as a mismatch whose actual digest is e3b0c442..., the SHA-256 of no
    // bytes. No row records that digest, so a failed conversion can never pass as a match.
    return std::string();
  }
  // The returned string is built before the locals are destroyed, so the file is read while folder
  // still exists.
  return ReadFileBytes(output);
}

// Walks the table in order and does one conversion per row. Rows share no state, so they can be
// reordered or added to freely; a mismatch in one does not stop the others.
TEST(CorpusDigest, EveryRealFileConvertsToItsRecordedDigest) {
  for (const CorpusDigest& entry : kCorpus) {
    // Declared inside the loop, so a path found for one row cannot carry over to the next.
    std::string input;
    // The only fatal check in the loop. If CorpusFile returns false there is no input to convert,
    // and the test ends here with the later rows unchecked.
    ASSERT_TRUE(CorpusFile(entry.file, &input));
    // The message names the file and appends a tag for each flag that is on. A kPlain row prints
    // only "vsqx/libvsqx-test.vsqx", while its kOpeVel twin prints "vsqx/libvsqx-test.vsqx, ope,
    // vel", which tells apart the two rows of a pair.
    EXPECT_EQ(Sha256Hex(Convert(input, entry.settings)), entry.sha256)
        << entry.file << (entry.settings.import_ope ? ", ope" : "") << (entry.settings.import_vel ? ", vel" : "");
  }
}

// The real files that must fail, with the reason a user reads.
TEST(CorpusDigest, TheBlankProjectsFailSayingWhy) {
  // These two projects are kept out of the digest table because they yield no output to hash. They
  // run with kPlain only.
  for (const char* file : {"vpr/sixbeeps-blank.vpr", "vpr/sixbeeps-automation.vpr"}) {
    std::string input;
    // Checked before the conversion, so that a file absent from the corpus is not mistaken for a
    // project that fails as expected.
    ASSERT_TRUE(CorpusFile(file, &input));
    // Made anew for each project, so an output left by one iteration cannot affect the next.
    const TempFolder folder;
    std::string reason;
    // The string returned by File lives until the end of the full expression, so its c_str() stays
    // valid throughout the call. Splitting the call so that only the pointer is kept would leave
    // it dangling.
    EXPECT_FALSE(ConvertSequenceFile(input.c_str(), folder.File("out.vsq").c_str(), kPlain, &reason)) << file;
    // A false result alone would also come from, say, a document that could not be parsed. The
    // exact text proves that the project was read and turned down for having nothing to sing, and
    // it has to be updated together with the converter's wording.
    EXPECT_EQ(reason, "the project has no part that sings") << file;
  }
}

// Scores without a lyric are instrumental pieces: their VSQ file would be silent.
TEST(CorpusDigest, TheScoresWithoutLyricsFailSayingWhy) {
  // Both scores have to be rejected under each setting, which makes four conversions in all.
  for (const char* file : {"musicxml/cuthbert-02a-Rests-Durations.musicxml", "musicxml/cuthbert-03b-Rhythm-Backup.musicxml"}) {
    // The braces make a temporary list holding copies of the two constants. The list lives as long
    // as the loop, so the reference stays valid in the body. Running both shows that switching the
    // flags on does not turn a score without lyrics into an accepted one.
    for (const ConversionSettings& settings : {kPlain, kOpeVel}) {
      std::string input;
      // Looked up again for each setting, which keeps an iteration self-contained. A false result
      // ends the test, including the combinations not yet tried.
      ASSERT_TRUE(CorpusFile(file, &input));
      const TempFolder folder;
      // A new string for each conversion, so the text compared below cannot be left over from the
      // previous one.
      std::string reason;
      // Not fatal: if a score is accepted by mistake, the reason is still compared and the
      // remaining combinations still run.
      EXPECT_FALSE(ConvertSequenceFile(input.c_str(), folder.File("out.vsq").c_str(), settings, &reason)) << file;
      // The wording differs from that for the projects above, "the project has no part that
      // sings", so this also pins that a score gets the message meant for scores.
      EXPECT_EQ(reason, "the score has no note with a lyric") << file;
    }
  }
}

// Checks the hash helper itself, on which the digest comparisons rest. If this test fails together
// with the digest tests, look at the helper first; if it passes, a mismatch points to the
// converter or to a recorded digest.
TEST(CorpusDigest, Sha256) {
  // With no input the hash consists of one block of padding alone, which covers the edge case of
  // an empty message. It is also the digest that appears when Convert returns an empty string.
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // Covers input longer than one 64-byte block: 1000 bytes are 15 full blocks, or 960 bytes, plus
  // 40 left over. Those 40, the marker byte and the 8-byte length take 49 bytes, so the padding
  // fits in the sixteenth block. The case where it spills into an extra block, with 56 or more
  // bytes left over, is not exercised by these two inputs.
  EXPECT_EQ(Sha256Hex(std::string(1000, 'a')),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

}  // namespace
}  // namespace quorvane
