// The console decisions: when to wait before closing, in which language, and where UTF-8 may be cut.
#include "cli/console_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(ConsoleRules, WaitsOnlyInAConsoleOfItsOwn) {
  const struct {
    unsigned long processes;
    bool owns;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}};
  for (const auto& c : cases) EXPECT_EQ(OwnsConsole(c.processes), c.owns) << c.processes;
}

TEST(ConsoleRules, PromptSpeaksTheSystemsLanguage) {
  EXPECT_STREQ(ClosePrompt(932),
               "Enter \xE3\x82\xAD\xE3\x83\xBC\xE3\x82\x92\xE6\x8A\xBC\xE3\x81\x99\xE3\x81\xA8"
               "\xE9\x96\x89\xE3\x81\x98\xE3\x81\xBE\xE3\x81\x99");
  for (const unsigned code_page : {437u, 1252u, 936u, 65001u}) {
    EXPECT_STREQ(ClosePrompt(code_page), "Press Enter to close") << code_page;
  }
}

TEST(ConsoleRules, WholeUtf8LengthKeepsASplitCharacterBack) {
  const struct {
    std::string text;
    std::size_t whole;
  } cases[] = {
      {"", 0},
      {"abc\n", 4},
      {"caf\xC3\xA9", 5},
      {"caf\xC3", 3},    // two-byte character missing its last byte
      {"a\xE3\x82", 1},  // three-byte character, one byte short
      {"a\xE3\x82\xAD", 4},
      {"a\xF0\x9F\x8E", 1},  // four-byte character, one byte short
      {"a\xF0\x9F\x8E\xB5", 5},
      {"\x80\x80\x80\x80\x80", 5},  // not UTF-8 at all: passed on
  };
  for (const auto& c : cases) EXPECT_EQ(WholeUtf8Length(c.text), c.whole) << c.text.size();
}

}  // namespace
}  // namespace quorvane
