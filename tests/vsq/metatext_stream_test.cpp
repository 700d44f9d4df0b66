// The metatext stream: pieces join with nothing between them, long pieces stay whole.
#include "vsq/metatext_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

std::string Contents(MetatextStream* stream) {
  std::uint32_t size = 0;
  EXPECT_TRUE(StreamSeekToStart(stream));
  EXPECT_TRUE(StreamSize(stream, &size));
  std::string bytes(size, '\0');
  std::uint32_t read = 0;
  EXPECT_TRUE(StreamRead(stream, bytes.data(), size, &read));
  EXPECT_EQ(read, size);
  return bytes;
}

TEST(MetatextStream, PiecesJoinWithNothingBetween) {
  MetatextStream* stream = CreateMetatextStream();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(StreamPrintf(stream, "%s", ""), 0u);
  EXPECT_EQ(StreamPrintf(stream, "A"), 1u);
  EXPECT_EQ(StreamPrintf(stream, "%c\n", 'B'), 2u);
  EXPECT_EQ(Contents(stream), "AB\n");
  ReleaseMetatextStream(stream);
}

TEST(MetatextStream, PiecesOfAnyLengthAreAppendedWhole) {
  for (const std::size_t length : {4095u, 4096u, 10u * 1024 * 1024}) {
    MetatextStream* stream = CreateMetatextStream();
    const std::string text(length, 'x');
    EXPECT_EQ(StreamPrintf(stream, "L0=\"%s\"", text.c_str()), length + 5) << length;
    EXPECT_EQ(Contents(stream), "L0=\"" + text + "\"") << length;
    ReleaseMetatextStream(stream);
  }
}

TEST(MetatextStream, ReadsNothingUntilMovedToStart) {
  MetatextStream* stream = CreateMetatextStream();
  StreamPrintf(stream, "abc");
  char buffer[4];
  std::uint32_t read = 99;
  EXPECT_TRUE(StreamRead(stream, buffer, sizeof buffer, &read));
  EXPECT_EQ(read, 0u);
  std::uint32_t size = 99;
  EXPECT_TRUE(StreamSize(stream, &size));
  EXPECT_EQ(size, 3u);
  ReleaseMetatextStream(stream);
}

}  // namespace
}  // namespace quorvane
