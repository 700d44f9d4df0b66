// The ini file's path: the module's, with the extension of its file name replaced.
#include "plugin/settings_path.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(MakeSettingsPath, ReplacesOrAddsTheExtension) {
  struct PathCase {
    const char* module;
    const char* expected;
  };
  const PathCase cases[] = {
      {"C:\\Host\\Plugins\\Quorvane.hmp", "C:\\Host\\Plugins\\Quorvane.ini"},
      {"C:\\Host\\Quorvane.v2.hmp", "C:\\Host\\Quorvane.v2.ini"},
      {"C:\\a.b\\Quorvane", "C:\\a.b\\Quorvane.ini"},
      {"C:\\Host\\Quorvane.", "C:\\Host\\Quorvane.ini"},
      {"Quorvane", "Quorvane.ini"},
  };
  for (const PathCase& c : cases) {
    char out[260];
    ASSERT_TRUE(MakeSettingsPath(c.module, out, sizeof out)) << c.module;
    EXPECT_EQ(std::string(out), c.expected);
  }
}

TEST(MakeSettingsPath, RefusesAPathPastTheBuffer) {
  // 255 characters and no extension: ".ini" and the NUL need 260 bytes.
  const std::string fits = "C:\\" + std::string(252, 'q');
  const std::string too_long = "C:\\" + std::string(253, 'q');
  char out[260];
  ASSERT_TRUE(MakeSettingsPath(fits.c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out), fits + ".ini");
  std::fill(std::begin(out), std::end(out), 'o');
  EXPECT_FALSE(MakeSettingsPath(too_long.c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, 'o'));
}

}  // namespace
}  // namespace quorvane
