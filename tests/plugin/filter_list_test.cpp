// The filter list the dialog shows: the plug-in's pairs before each "all files" entry, never past the buffer.
#include "plugin/filter_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quorvane {
namespace {

using namespace std::string_literals;

const std::string kVsqxPair = "VOCALOID3 Sequence (*.vsqx)\0*.vsqx\0"s;
const std::string kVprPair = "VOCALOID5 Project (*.vpr)\0*.vpr\0"s;
const std::string kUstPair = "UTAU Sequence (*.ust)\0*.ust\0"s;
const std::string kMusicXmlPair = "MusicXML (*.musicxml;*.xml;*.mxl)\0*.musicxml;*.xml;*.mxl\0"s;
// What goes before an "all files" entry of a list that offers none of the kinds.
const std::string kPair = kVsqxPair + kVprPair + kUstPair + kMusicXmlPair;

constexpr char kUntouched = '\x7f';

struct RebuildCase {
  const char* name;
  std::string host;  // the list with its closing NUL
  std::string expected;
};

TEST(RebuildFilterList, InsertsThePairBeforeEachAllFilesEntry) {
  const RebuildCase cases[] = {
      {"second pair is all files", "VSQ File (*.vsq)\0*.vsq\0All Files (*.*)\0*.*\0\0"s,
       "VSQ File (*.vsq)\0*.vsq\0"s + kPair + "All Files (*.*)\0*.*\0\0"s},
      {"first pair is all files", "All Files (*.*)\0*.*\0MIDI (*.mid)\0*.mid\0\0"s,
       kPair + "All Files (*.*)\0*.*\0MIDI (*.mid)\0*.mid\0\0"s},
      {"description is exactly (*.*)", "(*.*)\0*.*\0\0"s, "(*.*)\0*.*\0\0"s},
      {"(*.*) not at the end", "All (*.*) files\0*.*\0\0"s, "All (*.*) files\0*.*\0\0"s},
      {"no all-files entry", "VSQ File (*.vsq)\0*.vsq\0MIDI (*.mid)\0*.mid\0\0"s,
       "VSQ File (*.vsq)\0*.vsq\0MIDI (*.mid)\0*.mid\0\0"s},
      {"empty list", "\0"s, "\0"s},
      {"description without a pattern ends the list", "All Files (*.*)\0\0"s,
       kPair + "All Files (*.*)\0\0\0"s},
      // A list another copy of the plug-in rebuilt already gets no second pair of a kind.
      {"every kind offered", kPair + "All Files (*.*)\0*.*\0\0"s, kPair + "All Files (*.*)\0*.*\0\0"s},
      {"vsqx offered, the others missing", kVsqxPair + "All Files (*.*)\0*.*\0\0"s,
       kVsqxPair + kVprPair + kUstPair + kMusicXmlPair + "All Files (*.*)\0*.*\0\0"s},
      {"an older copy's vsqx and vpr pairs: ust and MusicXML added",
       kVsqxPair + kVprPair + "All Files (*.*)\0*.*\0\0"s,
       kVsqxPair + kVprPair + kUstPair + kMusicXmlPair + "All Files (*.*)\0*.*\0\0"s},
      {"vpr offered by the host's own words", "Projects (*.vpr)\0*.vpr\0All (*.*)\0*.*\0\0"s,
       "Projects (*.vpr)\0*.vpr\0"s + kVsqxPair + kUstPair + kMusicXmlPair + "All (*.*)\0*.*\0\0"s},
      {"ust offered by the host's own words", "Songs (*.ust)\0*.ust\0All (*.*)\0*.*\0\0"s,
       "Songs (*.ust)\0*.ust\0"s + kVsqxPair + kVprPair + kMusicXmlPair + "All (*.*)\0*.*\0\0"s},
      {"MusicXML offered by the host's own words", "Scores (*.musicxml;*.xml;*.mxl)\0*.mxl\0All (*.*)\0*.*\0\0"s,
       "Scores (*.musicxml;*.xml;*.mxl)\0*.mxl\0"s + kVsqxPair + kVprPair + kUstPair + "All (*.*)\0*.*\0\0"s},
      {"(*.vsqx) not at the end is no offer", "x (*.vsqx) y\0*.vsqx\0All (*.*)\0*.*\0\0"s,
       "x (*.vsqx) y\0*.vsqx\0"s + kPair + "All (*.*)\0*.*\0\0"s},
  };
  for (const RebuildCase& c : cases) {
    char buffer[kFilterBufferSize + 40];
    std::fill(std::begin(buffer), std::end(buffer), kUntouched);
    ASSERT_TRUE(RebuildFilterList(c.host.c_str(), buffer, kFilterBufferSize)) << c.name;
    EXPECT_EQ(std::string(buffer, c.expected.size()), c.expected) << c.name;
    EXPECT_EQ(buffer[c.expected.size()], kUntouched) << c.name << ": wrote past the rebuilt list";
  }
}

TEST(RebuildFilterList, NullListGivesOneNul) {
  char buffer[kFilterBufferSize];
  std::fill(std::begin(buffer), std::end(buffer), kUntouched);
  ASSERT_TRUE(RebuildFilterList(nullptr, buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], kUntouched);
}

// A host list of one "(*.*)" pair whose rebuilt form takes rebuilt_size bytes.
std::string AllFilesListRebuiltTo(std::size_t rebuilt_size) {
  const std::size_t description_length = rebuilt_size - kPair.size() - "(*.*)\0*.*\0\0"s.size();
  return std::string(description_length, 'x') + "(*.*)\0*.*\0\0"s;
}

TEST(RebuildFilterList, FillsTheBufferExactly) {
  const std::string host = AllFilesListRebuiltTo(kFilterBufferSize);
  char buffer[kFilterBufferSize + 40];
  std::fill(std::begin(buffer), std::end(buffer), kUntouched);
  ASSERT_TRUE(RebuildFilterList(host.c_str(), buffer, kFilterBufferSize));
  EXPECT_EQ(std::string(buffer, kFilterBufferSize), kPair + host);
  EXPECT_EQ(buffer[kFilterBufferSize], kUntouched);
}

TEST(RebuildFilterList, RefusesAListOneByteTooLong) {
  const RebuildCase cases[] = {
      {"inserted pair overflows", AllFilesListRebuiltTo(kFilterBufferSize + 1), ""},
      // Every pair before each of two: more than the buffer holds, however short the host's words.
      {"two all-files entries", "A (*.*)\0*.*\0VSQ (*.vsq)\0*.vsq\0B (*.*)\0*.*\0\0"s, ""},
      {"host list alone overflows", std::string(kFilterBufferSize, 'x') + "\0*.x\0\0"s, ""},
      {"closing NUL overflows", std::string(kFilterBufferSize - 3, 'x') + "\0y\0\0"s, ""},
  };
  for (const RebuildCase& c : cases) {
    char buffer[kFilterBufferSize + 40];
    std::fill(std::begin(buffer), std::end(buffer), kUntouched);
    EXPECT_FALSE(RebuildFilterList(c.host.c_str(), buffer, kFilterBufferSize)) << c.name;
    for (std::size_t i = kFilterBufferSize; i < sizeof buffer; ++i) {
      ASSERT_EQ(buffer[i], kUntouched) << c.name << ": wrote byte " << i;
    }
  }
}

// The host's nFilterIndex carried into the rebuilt list and back: host index,
// the index the dialog sees, and what a dialog index answers the host.
TEST(FilterIndex, FollowsTheHostsEntriesThroughTheInsertedPairs) {
  struct IndexCase {
    const char* name;
    std::string host;
    std::uint32_t host_index;
    std::uint32_t dialog_index;
  };
  const std::string vsq_all = "VSQ (*.vsq)\0*.vsq\0All (*.*)\0*.*\0\0"s;
  const std::string two_all = "A (*.*)\0*.*\0VSQ (*.vsq)\0*.vsq\0B (*.*)\0*.*\0MID (*.mid)\0*.mid\0\0"s;
  const IndexCase cases[] = {
      {"no pair inserted", "VSQ (*.vsq)\0*.vsq\0MID (*.mid)\0*.mid\0\0"s, 2, 2},
      {"before the inserted pairs", vsq_all, 1, 1},
      {"the all-files entry", vsq_all, 2, 6},
      {"custom filter", vsq_all, 0, 0},
      {"past the end", vsq_all, 3, 7},
      {"first of two all-files entries", two_all, 1, 5},
      {"between two insertions", two_all, 2, 6},
      {"second all-files entry", two_all, 3, 11},
      {"after both insertions", two_all, 4, 12},
      {"past the end of several", two_all, 9, 17},
      {"null list", "", 2, 2},
      {"only the vpr, ust and MusicXML pairs inserted", "V (*.vsqx)\0*.vsqx\0All (*.*)\0*.*\0M\0*.mid\0\0"s, 2, 5},
      {"after those three", "V (*.vsqx)\0*.vsqx\0All (*.*)\0*.*\0M\0*.mid\0\0"s, 3, 6},
      {"only the ust and MusicXML pairs inserted", kVsqxPair + kVprPair + "All (*.*)\0*.*\0\0"s, 3, 5},
      {"every kind offered", kPair + "All (*.*)\0*.*\0\0"s, 5, 5},
  };
  for (const IndexCase& c : cases) {
    const char* host = c.host.empty() ? nullptr : c.host.c_str();
    EXPECT_EQ(FilterIndexToDialog(host, c.host_index), c.dialog_index) << c.name;
    EXPECT_EQ(FilterIndexToHost(host, c.dialog_index), c.host_index) << c.name;
  }
}

TEST(FilterIndex, TheInsertedEntriesAnswerTheAllFilesEntryAfterThem) {
  const std::string two_all = "A (*.*)\0*.*\0VSQ (*.vsq)\0*.vsq\0B (*.*)\0*.*\0\0"s;
  // Dialog entries: vsqx, vpr, ust, MusicXML, A, VSQ, vsqx, vpr, ust, MusicXML, B.
  const std::uint32_t expected_host[] = {1, 1, 1, 1, 1, 2, 3, 3, 3, 3, 3};
  for (std::uint32_t dialog = 1; dialog <= 11; ++dialog) {
    EXPECT_EQ(FilterIndexToHost(two_all.c_str(), dialog), expected_host[dialog - 1]) << "entry " << dialog;
  }
  EXPECT_EQ(FilterIndexToDialog(two_all.c_str(), UINT32_MAX), UINT32_MAX);
}

}  // namespace
}  // namespace quorvane
