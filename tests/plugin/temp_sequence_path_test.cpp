// The temporary file's path: folder of the executable, "audiotemp", VM and eight hex digits.
#include "plugin/temp_sequence_path.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(FormatTempSequencePath, BuildsTheNameFromTheCounter) {
  struct NameCase {
    const char* executable;
    std::uint32_t counter;
    const char* expected;
  };
  const NameCase cases[] = {
      {"C:\\Host\\host.exe", 0xabcd, "C:\\Host\\audiotemp\\VM0000abcd.mid"},
      {"C:\\Host\\host.exe", 0xFFFFFFFF, "C:\\Host\\audiotemp\\VMffffffff.mid"},
      {"C:\\Host\\host.exe", 0, "C:\\Host\\audiotemp\\VM00000000.mid"},
      {"C:\\host.exe", 0x12AB34CD, "C:\\audiotemp\\VM12ab34cd.mid"},
      {"C:\\a.b\\c\\host.exe", 1, "C:\\a.b\\c\\audiotemp\\VM00000001.mid"},
  };
  for (const NameCase& c : cases) {
    char out[260];
    ASSERT_TRUE(FormatTempSequencePath(c.executable, c.counter, out, sizeof out)) << c.executable;
    EXPECT_EQ(std::string(out), c.expected);
  }
}

TEST(FormatTempSequencePath, RefusesPathsItCannotMake) {
  constexpr std::size_t kSuffixLength = 25;  // \audiotemp\VMxxxxxxxx.mid
  const std::string fits = std::string(260 - 1 - kSuffixLength, 'd') + "\\host.exe";
  const std::string too_long = std::string(260 - kSuffixLength, 'd') + "\\host.exe";
  char out[260];
  ASSERT_TRUE(FormatTempSequencePath(fits.c_str(), 7, out, sizeof out));
  EXPECT_EQ(std::string(out).size(), 259u);

  struct RefusedCase {
    const char* name;
    std::string executable;
  };
  const RefusedCase cases[] = {
      {"no backslash", "host.exe"},
      {"one byte past MAX_PATH", too_long},
  };
  for (const RefusedCase& c : cases) {
    std::fill(std::begin(out), std::end(out), 'o');
    EXPECT_FALSE(FormatTempSequencePath(c.executable.c_str(), 7, out, sizeof out)) << c.name;
    EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, 'o')) << c.name;
  }
}

}  // namespace
}  // namespace quorvane
