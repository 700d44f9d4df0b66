// The JSON cursor's own steps: what a reader that gives up part-way leaves, and what it still finds.
// (The grammar, the reasons and their offsets are held to RapidJSON's in json_events_test.)
#include "vpr/json_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quorvane {
namespace {

// Opens the top-level object and goes down the first key of each object to
// `depth`, reading the value there; with `pending`, takes one key more and
// leaves its value unread. Then gives up on all of it with SkipOut(0) and
// reports "" or the cursor's reason.
std::string GiveUpAt(std::string json, std::size_t depth, bool pending = false) {
  JsonCursor cursor(&json);
  JsonValue value;
  std::string_view key;
  if (!cursor.Begin() || !cursor.Read(&value)) return cursor.reason();
  while (cursor.Depth() < depth) {
    if (!cursor.NextKey(&key) || !cursor.Read(&value))
      return cursor.failed() ? cursor.reason() : "ended early";
  }
  if (pending && !cursor.NextKey(&key)) return cursor.failed() ? cursor.reason() : "ended early";
  if (!cursor.SkipOut(0) || !cursor.End()) return cursor.reason();
  return "";
}

TEST(JsonCursor, SkipOutReadsAndChecksTheRestOfWhatIsOpen) {
  const struct {
    const char* what;
    const char* json;
    std::size_t depth;
    bool pending;
    const char* verdict;
  } cases[] = {
      {"objects and arrays closed in turn", R"({"a":{"b":[1,{"c":2}],"d":3},"e":[[]]})", 2, false, ""},
      {"a value left unread is read", R"({"a":{"b":{"x":[1,2]},"c":1}})", 2, true, ""},
      {"a broken value left unread", R"({"a":{"b":[1,}]}})", 2, true, "a value that is not JSON at byte 13"},
      {"a key twice in what is skipped", R"({"a":{"b":1},"x":1,"x":2})", 2, false,
       "a key given twice in one object at byte 19"},
      {"a broken number in what is skipped", R"({"a":{"b":1,"c":01}})", 2, false,
       "no comma or '}' after an object member at byte 17"},
      {"half a surrogate pair in what is skipped", R"({"a":{"b":1},"c":["\udc00"]})", 2, false,
       "half a surrogate pair at byte 18"},
      {"a colon missing after the key left", R"({"a":{"b" 1}})", 2, true,
       "a name without a colon after it at byte 10"},
      {"more after the top-level value", R"({"a":{"b":1}} x)", 2, false, "more follows its value at byte 14"},
  };
  for (const auto& test : cases)
    EXPECT_EQ(GiveUpAt(test.json, test.depth, test.pending), test.verdict) << test.what;
}

// A key whose value the reader does not read is skipped on the way to the next key.
TEST(JsonCursor, NextKeySkipsAValueLeftUnread) {
  std::string json = R"({"a":{"x":[1,{"y":2}]},"b":7})";
  JsonCursor cursor(&json);
  JsonValue value;
  std::string_view key;
  ASSERT_TRUE(cursor.Begin() && cursor.Read(&value));
  ASSERT_TRUE(cursor.NextKey(&key));
  EXPECT_EQ(key, "a");
  ASSERT_TRUE(cursor.NextKey(&key));
  EXPECT_EQ(key, "b");
  ASSERT_TRUE(cursor.Read(&value));
  EXPECT_EQ(value.view(), "7");
  EXPECT_FALSE(cursor.NextKey(&key));
  EXPECT_FALSE(cursor.failed());
  EXPECT_EQ(cursor.Depth(), 0u);
  EXPECT_TRUE(cursor.End());
}

// Once the text fails, every step says no, and the first failure stays the reason.
TEST(JsonCursor, AFailureSticks) {
  std::string json = R"({"a":[1,,2],"b":"\q"})";
  JsonCursor cursor(&json);
  JsonValue value;
  std::string_view key;
  ASSERT_TRUE(cursor.Begin() && cursor.Read(&value) && cursor.NextKey(&key));
  EXPECT_FALSE(cursor.Skip());
  EXPECT_TRUE(cursor.failed());
  EXPECT_FALSE(cursor.NextKey(&key));
  EXPECT_FALSE(cursor.NextEntry());
  EXPECT_FALSE(cursor.Read(&value));
  EXPECT_FALSE(cursor.SkipOut(0));
  EXPECT_EQ(cursor.reason(), "a value that is not JSON at byte 8");
}

}  // namespace
}  // namespace quorvane
