// The metatext stream: pieces join with nothing between them, long pieces stay whole, a refused piece fails
// it for good.
#include "vsq/metatext_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "faults/fault_injection.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;

std::string Contents(MetatextStream* stream) {
  StreamSeekToStart(stream);
  const std::uint32_t size = StreamSize(stream);
  std::string bytes(size, '\0');
  EXPECT_EQ(StreamRead(stream, bytes.data(), size), size);
  return bytes;
}

TEST(MetatextStream, PiecesJoinWithNothingBetween) {
  MetatextStream* stream = CreateMetatextStream();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(StreamPrintf(stream, "%s", ""), 0u);
  EXPECT_EQ(StreamPrintf(stream, "A"), 1u);
  EXPECT_EQ(StreamPrintf(stream, "%c\n", 'B'), 2u);
  EXPECT_EQ(Contents(stream), "AB\n");
  EXPECT_EQ(StreamFailure(stream), nullptr);
  CloseMetatextStream(stream);
}

TEST(MetatextStream, PiecesOfAnyLengthAreAppendedWhole) {
  for (const std::size_t length : {4095u, 4096u, 10u * 1024 * 1024}) {
    MetatextStream* stream = CreateMetatextStream();
    const std::string text(length, 'x');
    EXPECT_EQ(StreamPrintf(stream, "L0=\"%s\"", text.c_str()), length + 5) << length;
    EXPECT_EQ(Contents(stream), "L0=\"" + text + "\"") << length;
    CloseMetatextStream(stream);
  }
}

TEST(MetatextStream, ReadsNothingUntilMovedToStart) {
  MetatextStream* stream = CreateMetatextStream();
  StreamPrintf(stream, "abc");
  char buffer[4];
  EXPECT_EQ(StreamRead(stream, buffer, sizeof buffer), 0u);
  EXPECT_EQ(StreamSize(stream), 3u);
  CloseMetatextStream(stream);
}

int allocations_until_failure = 0;
bool FailNthAllocation(FaultStep step) {
  return step == FaultStep::kStreamAllocation && --allocations_until_failure == 0;
}

TEST(MetatextStream, ARefusedPieceFailsTheStreamForGood) {
  // Small pieces, growth past the first block, a piece too long for the stack
  // buffer, and small pieces again, with the Nth allocation failing each time.
  const std::string pieces[] = {"[Common]\n", std::string(5000, 'g'), std::string(9000, 'L'), "tail\n", "x"};
  std::string whole;
  for (const std::string& piece : pieces) whole += piece;
  for (int n = 1;; ++n) {
    allocations_until_failure = n;
    SetFaultHook(FailNthAllocation);
    MetatextStream* stream = CreateMetatextStream();
    std::string stored;
    for (const std::string& piece : pieces) {
      if (stream != nullptr && StreamPrintf(stream, "%s", piece.c_str()) == piece.size()) stored += piece;
    }
    SetFaultHook(nullptr);
    const bool failed = allocations_until_failure <= 0;
    if (stream == nullptr) {
      EXPECT_EQ(n, 1);
      continue;
    }
    if (!failed) {
      EXPECT_EQ(StreamFailure(stream), nullptr);
      EXPECT_EQ(Contents(stream), whole);
      CloseMetatextStream(stream);
      EXPECT_GT(n, 3) << "the script should need several allocations";
      break;
    }
    // What the stream holds is the pieces before the refused one, whole, and nothing after it.
    ASSERT_NE(StreamFailure(stream), nullptr) << "allocation " << n;
    EXPECT_EQ(std::string(StreamFailure(stream)), "out of memory for the track's text");
    EXPECT_EQ(Contents(stream), stored) << "allocation " << n;
    EXPECT_EQ(whole.compare(0, stored.size(), stored), 0);
    EXPECT_LT(stored.size(), whole.size());
    CloseMetatextStream(stream);
  }
}

TEST(MetatextStream, RefusesTextATrackChunkCannotCount) {
  MetatextStream* stream = CreateMetatextStream();
  StreamPrintf(stream, "0123456789");
  // The limit is checked before a byte is read, so no 3.7 GB buffer is needed to show it.
  const char byte = 'x';
  EXPECT_EQ(StreamWrite(stream, &byte, kMaxMetatextSize - 9), 0u);
  ASSERT_NE(StreamFailure(stream), nullptr);
  EXPECT_THAT(std::string(StreamFailure(stream)), HasSubstr("larger than a track chunk can hold"));
  EXPECT_EQ(StreamPrintf(stream, "more"), 0u);
  EXPECT_EQ(Contents(stream), "0123456789");
  CloseMetatextStream(stream);
}

}  // namespace
}  // namespace quorvane
