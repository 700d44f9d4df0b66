// The content hash is FNV-1a 64 and can be taken in pieces.
#include "plugin/content_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(ContentHash, IsFnv1a64) {
  // Published FNV-1a 64 values.
  const struct {
    std::string bytes;
    std::uint64_t expected;
  } cases[] = {
      {"", 0xcbf29ce484222325ULL},
      {"a", 0xaf63dc4c8601ec8cULL},
      {"foobar", 0x85944171f73967e8ULL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContentHash(c.bytes.data(), c.bytes.size(), kContentHashStart), c.expected) << c.bytes;
  }
}

TEST(ContentHash, PiecesGiveTheHashOfTheWhole) {
  using namespace std::string_literals;
  const std::string whole = "MThd\0\0\0\x06 and the rest"s;
  const std::uint64_t head = ContentHash(whole.data(), 5, kContentHashStart);
  EXPECT_EQ(ContentHash(whole.data() + 5, whole.size() - 5, head),
            ContentHash(whole.data(), whole.size(), kContentHashStart));
  // One byte changed in place, the size kept: another hash.
  std::string saved = whole;
  saved[6] = '\x07';
  EXPECT_NE(ContentHash(saved.data(), saved.size(), kContentHashStart),
            ContentHash(whole.data(), whole.size(), kContentHashStart));
}

}  // namespace
}  // namespace quorvane
