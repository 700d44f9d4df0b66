// The compiled tables against the tables they were generated from, read at test time.
#include "phonemes/phoneme_table_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "bmp_text.h"
#include "phonemes/lyric_phonemes.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using testing::Utf16Of;
using testing::Utf8Of;

struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;  // in file order

  std::size_t Column(const std::string& name) const {
    const auto found = std::find(header.begin(), header.end(), name);
    EXPECT_NE(found, header.end()) << "no column " << name;
    return static_cast<std::size_t>(found - header.begin());
  }
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == '\t') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

::testing::AssertionResult ReadTable(const std::string& name, Table* table) {
  const std::string path = std::string(QUORVANE_SHARED_DIR) + "/ust/" + name;
  if (!testing::FileExists(path)) {
    return ::testing::AssertionFailure() << "the shared tables are missing: expected " << path
                                         << " (the folder shared/ beside the repository)";
  }
  const std::vector<std::string> lines = testing::Lines(testing::ReadFileBytes(path));
  if (lines.empty()) return ::testing::AssertionFailure() << path << " is empty";
  table->header = Fields(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty() && i + 1 == lines.size()) break;  // the last line end
    table->rows.push_back(Fields(lines[i]));
    if (table->rows.back().size() != table->header.size()) {
      return ::testing::AssertionFailure() << path << " line " << i + 1 << ": not one field per column";
    }
  }
  return ::testing::AssertionSuccess();
}

struct SyllableTable {
  const char* file;
  const char* key_column;
  const PhonemeRow* compiled;
  std::size_t compiled_count;
  std::size_t rows;
};

// Row for row, in the files' order; and each key, as written and in capitals
// or katakana, looks up its row's phonemes.
TEST(PhonemeTableRowsTest, SyllableTablesAreTheFiles) {
  const SyllableTable tables[] = {
      {"kana.tsv", "kana", kKanaRows, std::size(kKanaRows), 145},
      {"romaji.tsv", "romaji", kRomajiRows, std::size(kRomajiRows), 141},
  };
  for (const SyllableTable& table : tables) {
    SCOPED_TRACE(table.file);
    Table file;
    ASSERT_TRUE(ReadTable(table.file, &file));
    EXPECT_EQ(file.rows.size(), table.rows);
    ASSERT_EQ(table.compiled_count, file.rows.size());
    const bool kana = std::string(table.file) == "kana.tsv";
    const std::size_t key = file.Column(table.key_column);
    const std::size_t other_form = kana ? file.Column("katakana") : key;
    const std::size_t phonemes = file.Column("phonemes");
    for (std::size_t i = 0; i < file.rows.size(); ++i) {
      const std::vector<std::string>& row = file.rows[i];
      SCOPED_TRACE(row[key]);
      EXPECT_EQ(Utf8Of(table.compiled[i].key), row[key]);
      EXPECT_EQ(table.compiled[i].phonemes, row[phonemes]);
      std::string other = row[other_form];
      if (!kana) {
        std::transform(other.begin(), other.end(), other.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; });
      }
      for (const std::string& lyric : {row[key], other}) {
        const LyricSound sound = LookUpLyric(Utf16Of(lyric));
        EXPECT_EQ(sound.kind, LyricKind::kSyllable) << lyric;
        EXPECT_EQ(sound.phonemes, row[phonemes]) << lyric;
      }
    }
  }
}

TEST(PhonemeTableRowsTest, NasalTableIsTheFile) {
  Table file;
  ASSERT_TRUE(ReadTable("nasal.tsv", &file));
  ASSERT_EQ(file.rows.size(), 21u);
  ASSERT_EQ(std::size(kNasalRows), file.rows.size() - 1);
  const std::size_t onset = file.Column("next_onset");
  const std::size_t nasal = file.Column("nasal");
  for (std::size_t i = 0; i < std::size(kNasalRows); ++i) {
    SCOPED_TRACE(file.rows[i][onset]);
    EXPECT_EQ(kNasalRows[i].next_onset, file.rows[i][onset]);
    EXPECT_EQ(kNasalRows[i].nasal, file.rows[i][nasal]);
  }
  EXPECT_EQ(file.rows.back()[onset], "(other)");
  EXPECT_EQ(kNasalOtherwise, file.rows.back()[nasal]);
}

}  // namespace
}  // namespace quorvane
