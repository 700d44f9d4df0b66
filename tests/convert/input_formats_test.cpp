// The table of input formats: which row claims a source by its bytes, and what the rows promise the
// dialog and the help.
#include "convert/input_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "convert/source_file.h"
#include "support/temp_folder.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using namespace std::string_literals;
using testing::TempFolder;
using testing::WriteFileBytes;

// The row that claims a file of these bytes.
std::string ClaimedBy(const TempFolder& temp, const std::string& bytes) {
  const std::string path = temp.File("source");
  WriteFileBytes(path, bytes);
  SourceFile source(path.c_str());
  std::string reason;
  EXPECT_TRUE(source.Open(&reason)) << reason;
  return ClaimingFormat(source).name;
}

TEST(InputFormats, TheContentDecidesTheFormat) {
  const TempFolder temp;
  const struct Case {
    const char* what;
    std::string bytes;
    const char* format;
  } cases[] = {
      {"a ZIP local header", "PK\3\4rest"s, "vpr"},
      {"an element", "<vsq3/>", "vsqx"},
      {"a declaration after a BOM and blanks", "\xEF\xBB\xBF \t\r\n<?xml version=\"1.0\"?>", "vsqx"},
      {"blanks past the first look", std::string(70000, ' ') + "<vsq4/>", "vsqx"},
      // What no row claims is read as XML, whose reasons say what it is.
      {"an unfinished ZIP mark", "PK\3 is no header", "vsqx"},
      {"a UTF-16 document", "\xFF\xFE<\0v\0"s, "vsqx"},
      {"text", "hello", "vsqx"},
      {"nothing", "", "vsqx"},
      {"a ZIP local header after a blank", " PK\3\4"s, "vsqx"},
      // A song by a line that is one of its section headers, wherever it stands.
      {"a song", "[#VERSION]\r\nUST Version1.2\r\n[#SETTING]\r\n", "ust"},
      {"a song's note section after other lines", "Tempo=120\nx\n[#0000]\n", "ust"},
      {"a song with a zero byte and bytes of no encoding", "\0\xFF\n[#TRACKEND]"s, "ust"},
      {"a song after a byte order mark", "\xEF\xBB\xBF[#SETTING]\n", "ust"},
      {"a song's header far on", std::string(70000, 'x') + "\n[#SETTING]\n", "ust"},
      {"XML holding a song's line", "<a>\n[#SETTING]\n</a>", "vsqx"},
      {"a ZIP holding a song's line", "PK\3\4\n[#SETTING]\n"s, "vpr"},
      {"only lines like headers", "[#PREV]\n[#SETTING] \n[#setting]\n", "vsqx"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClaimedBy(temp, c.bytes), c.format) << c.what;
}

TEST(InputFormats, APathThatDoesNotOpenGoesToTheFallback) {
  const TempFolder temp;
  for (const std::string& path : {temp.File("absent"), temp.path()}) {
    SourceFile source(path.c_str());
    std::string reason;
    EXPECT_TRUE(source.Open(&reason)) << path;
    EXPECT_EQ(&ClaimingFormat(source), &kFallbackInputFormat) << path;
  }
}

// The dialog tells a format it offers already by the end of its description.
TEST(InputFormats, EachRowNamesItsPatternsInItsDescription) {
  for (const InputFormat& format : kInputFormats) {
    const std::string description = format.description;
    const std::string ending = "("s + format.patterns + ")";
    ASSERT_GE(description.size(), ending.size()) << format.name;
    EXPECT_EQ(description.substr(description.size() - ending.size()), ending) << format.name;
    EXPECT_EQ(format.patterns[0], '*') << format.name;
    EXPECT_NE(format.read, nullptr) << format.name;
  }
}

TEST(SourceFile, GivesItsBytesWholeWithinALimit) {
  const TempFolder temp;
  const std::string path = temp.File("source");
  const std::string bytes = "0123456789"s + std::string(10000, 'x');
  WriteFileBytes(path, bytes);
  SourceFile source(path.c_str());
  std::string reason;
  ASSERT_TRUE(source.Open(&reason)) << reason;
  EXPECT_EQ(source.Head(4), "0123");
  std::string_view whole;
  EXPECT_FALSE(source.Contents(bytes.size() - 1, &whole, &reason));
  EXPECT_EQ(reason, "the source holds 10010 bytes, more than the 10009 read");
  ASSERT_TRUE(source.Contents(bytes.size(), &whole, &reason)) << reason;
  EXPECT_EQ(whole, bytes);
  char at[3] = {};
  ASSERT_TRUE(source.Read(8, 3, at, &reason)) << reason;
  EXPECT_EQ(std::string(at, 3), "89x");
  EXPECT_FALSE(source.Read(bytes.size() - 1, 2, at, &reason));
}

}  // namespace
}  // namespace quorvane
