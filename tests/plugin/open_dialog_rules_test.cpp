// Which dialogs are taken part in and which chosen files are converted.
#include "plugin/open_dialog_rules.h"

#include <gtest/gtest.h>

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

TEST(HasVsqxExtension, MatchesTheSuffixInAnyCase) {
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
      {"", false},
      {nullptr, false},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(HasVsqxExtension(c.text), c.expected) << (c.text ? c.text : "(null)");
  }
}

}  // namespace
}  // namespace quorvane
