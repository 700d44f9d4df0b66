// The dialog's answer rewritten to the temporary file: offsets, title, and buffers that are too small.
#include "plugin/dialog_result.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// A host folder of 7 characters.
const std::string kTempPath = "C:\\Host\\audiotemp\\VM0000abcd.mid";

struct Buffers {
  char file[300];
  char title[64];
  Buffers() {
    std::fill(std::begin(file), std::end(file), 'f');
    std::fill(std::begin(title), std::end(title), 't');
  }
};

TEST(WriteDialogResult, DescribesTheTemporaryFile) {
  ASSERT_EQ(std::string("C:\\Host").size(), 7u);
  Buffers buffers;
  DialogResult result;
  result.file = buffers.file;
  result.file_size = kTempPath.size() + 1;  // an exact fit
  result.file_title = buffers.title;
  result.file_title_size = 15;
  ASSERT_TRUE(WriteDialogResult(kTempPath.c_str(), &result));
  EXPECT_EQ(std::string(buffers.file), kTempPath);
  EXPECT_EQ(result.file_offset, 18);
  EXPECT_EQ(result.file_extension, 29);
  EXPECT_EQ(std::string(buffers.title), "VM0000abcd.mid");
  EXPECT_EQ(buffers.file[kTempPath.size() + 1], 'f');
  EXPECT_EQ(buffers.title[15], 't');
}

TEST(WriteDialogResult, LeavesANullTitleAlone) {
  Buffers buffers;
  DialogResult result;
  result.file = buffers.file;
  result.file_size = sizeof buffers.file;
  ASSERT_TRUE(WriteDialogResult(kTempPath.c_str(), &result));
  EXPECT_EQ(std::string(buffers.file), kTempPath);
}

TEST(WriteDialogResult, EndsAMultiSelectAnswerWithAnEmptyEntry) {
  Buffers buffers;
  DialogResult result;
  result.file = buffers.file;
  result.file_size = kTempPath.size() + 2;  // an exact fit for both NULs
  result.double_nul = true;
  ASSERT_TRUE(WriteDialogResult(kTempPath.c_str(), &result));
  EXPECT_EQ(std::string(buffers.file, kTempPath.size() + 3), kTempPath + std::string(2, '\0') + "f");

  Buffers short_of_one;
  result.file = short_of_one.file;
  result.file_size = kTempPath.size() + 1;
  EXPECT_FALSE(WriteDialogResult(kTempPath.c_str(), &result));
  EXPECT_EQ(std::string(short_of_one.file, sizeof short_of_one.file),
            std::string(sizeof short_of_one.file, 'f'));
}

TEST(WriteDialogResult, WritesNothingWhenThePathDoesNotFit) {
  struct SizeCase {
    const char* name;
    std::size_t file_size;
    bool double_nul;
  };
  const SizeCase cases[] = {
      {"path one byte too long", kTempPath.size(), false},
      {"no room at all", 0, false},
      {"no room for the empty entry", kTempPath.size() + 1, true},
  };
  for (const SizeCase& c : cases) {
    Buffers buffers;
    DialogResult result;
    result.file = buffers.file;
    result.file_size = c.file_size;
    result.double_nul = c.double_nul;
    result.file_title = buffers.title;
    result.file_title_size = 15;
    result.file_offset = 3;
    result.file_extension = 5;
    EXPECT_FALSE(DialogResultFits(kTempPath.c_str(), result)) << c.name;
    EXPECT_FALSE(WriteDialogResult(kTempPath.c_str(), &result)) << c.name;
    EXPECT_EQ(std::string(buffers.file, sizeof buffers.file), std::string(sizeof buffers.file, 'f'))
        << c.name;
    EXPECT_EQ(std::string(buffers.title, sizeof buffers.title), std::string(sizeof buffers.title, 't'))
        << c.name;
    EXPECT_EQ(result.file_offset, 3) << c.name;
    EXPECT_EQ(result.file_extension, 5) << c.name;
  }
}

// A title buffer shorter than the 15 bytes of the name: cut as the dialog cuts it.
TEST(WriteDialogResult, CutsATitleTooLongForItsBuffer) {
  struct TitleCase {
    std::size_t title_size;
    std::string expected;  // the bytes written, NUL included
  };
  const TitleCase cases[] = {
      {14, std::string("VM0000abcd.mi") + '\0'},
      {8, std::string("VM0000a") + '\0'},
      {1, std::string(1, '\0')},
      {0, ""},
  };
  for (const TitleCase& c : cases) {
    Buffers buffers;
    DialogResult result;
    result.file = buffers.file;
    result.file_size = sizeof buffers.file;
    result.file_title = buffers.title;
    result.file_title_size = c.title_size;
    ASSERT_TRUE(WriteDialogResult(kTempPath.c_str(), &result)) << c.title_size;
    EXPECT_EQ(std::string(buffers.file), kTempPath) << c.title_size;
    EXPECT_EQ(std::string(buffers.title, c.expected.size()), c.expected) << c.title_size;
    EXPECT_EQ(buffers.title[c.expected.size()], 't') << c.title_size << ": wrote past the title buffer";
  }
}

}  // namespace
}  // namespace quorvane
