// Which dialogs are taken part in and which chosen files are converted.
#include "plugin/open_dialog_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

struct TextCase {
  const char* text;
  bool expected;
};

TEST(IsSequenceDefaultExtension, MatchesVsqAndMidExactly) {
  const TextCase cases[] = {
      {"vsq", true}, {"mid", true},   {"VSQ", false}, {"Vsq", false}, {"MID", false},   {"vsqx", false},
      {"vs", false}, {"midi", false}, {"", false},    {"txt", false}, {nullptr, false},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(IsSequenceDefaultExtension(c.text), c.expected) << (c.text ? c.text : "(null)");
  }
}

TEST(HasDocumentExtension, MatchesEverySuffixInAnyCase) {
  const TextCase cases[] = {
      {"C:\\songs\\a.vsqx", true},
      {"C:\\songs\\A.VSQX", true},
      {"x.VsQx", true},
      {".vsqx", true},
      {"C:\\songs\\a.vsq", false},
      {"a.vsqx.mid", false},
      {"C:\\a.vsqx\\b", false},
      {"vsqx", false},
      {"a.vsqx ", false},
      {"C:\\songs\\a.vpr", true},
      {"C:\\songs\\A.VPR", true},
      {"x.vPr", true},
      {".vpr", true},
      {"a.vp", false},
      {"a.vprx", false},
      {"a.vpr.vsq", false},
      {"vpr", false},
      {"C:\\songs\\a.ust", true},
      {"C:\\songs\\A.UST", true},
      {"x.uSt", true},
      {".ust", true},
      {"a.us", false},
      {"a.ustx", false},
      {"a.ust.vsq", false},
      {"ust", false},
      {"C:\\scores\\a.musicxml", true},
      {"C:\\scores\\A.MusicXML", true},
      {"a.xml", true},
      {"A.XML", true},
      {"a.mxl", true},
      {"a.MXL", true},
      {"a.musicxm", false},
      {"a.xm", false},
      {"a.mxl.mid", false},
      {"a.xmlx", false},
      {"", false},
      {nullptr, false},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(HasDocumentExtension(c.text), c.expected) << (c.text ? c.text : "(null)");
  }
}

TEST(NamesSeveralFiles, TellsAFolderAndNamesFromOneFile) {
  using namespace std::string_literals;
  struct AnswerCase {
    const char* name;
    std::string file;
    std::size_t file_offset;
    bool expected;
  };
  const AnswerCase cases[] = {
      {"one file", "C:\\songs\\a.vsqx\0\0"s, 9, false},
      {"folder then names", "C:\\songs.vsqx\0a.vsqx\0b.vsqx\0\0"s, 14, true},
      {"old style, space separated", "C:\\songs a.vsqx b.vsqx\0"s, 9, true},
      {"no name offset", "C:\\songs\\a.vsqx\0"s, 0, true},
      {"offset past the buffer", "C:\\a.vsqx\0"s, 40, true},
  };
  for (const AnswerCase& c : cases) {
    EXPECT_EQ(NamesSeveralFiles(c.file.data(), c.file.size(), c.file_offset), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quorvane
