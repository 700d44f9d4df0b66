// The JSON reader: each key once per object, whatever the keys and however many.
#include "vpr/json_events.h"

#include <gtest/gtest.h>

#include <functional>  // std::hash
#include <string>
#include <string_view>
#include <vector>

#include "support/key_flood.h"

namespace quorvane {
namespace {

// Takes every event and goes on.
struct AnyEvents {
  bool Null() { return true; }
  bool Boolean(bool) { return true; }
  bool Number(const char*, std::size_t) { return true; }
  bool String(const char*, std::size_t) { return true; }
  bool StartObject() { return true; }
  bool Key(const char*, std::size_t) { return true; }
  bool EndObject() { return true; }
  bool StartArray() { return true; }
  bool EndArray() { return true; }
};

// "" when the document reads whole, else the reason.
std::string Verdict(std::string json) {
  AnyEvents events;
  std::string reason;
  return ReadJson(&json, &events, &reason) == JsonRead::kRead ? "" : reason;
}

std::string TwiceAt(std::size_t offset) {
  return "a key given twice in one object at byte " + std::to_string(offset);
}

// An object of the keys, with a repeat of keys[repeated] after them; *offset is the repeat's quote.
std::string WithRepeat(const std::vector<std::string>& keys, std::size_t repeated, std::size_t* offset) {
  std::string json = testing::ObjectOfKeys(keys);
  json.pop_back();
  *offset = json.size() + 1;
  return json + ",\"" + keys[repeated] + "\":1}";
}

TEST(JsonEvents, FindsAKeyGivenTwiceInObjectsOfAnySize) {
  const std::vector<std::string> random = testing::RandomKeys(1000, 6);
  const std::vector<std::string> flood = testing::KeysOfOneHash(4096);
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::size_t repeated;
  };
  const Case cases[] = {
      {"two keys", {"a"}, 0},
      {"the first key past the few listed, repeating the first",
       std::vector<std::string>(random.begin(), random.begin() + 16), 0},
      {"past the list, repeating one past it", std::vector<std::string>(random.begin(), random.begin() + 17),
       16},
      {"a thousand keys, repeating the middle one", random, 500},
      {"a thousand keys, repeating the last one", random, 999},
      {"keys of one hash value, repeating the first", flood, 0},
      {"keys of one hash value, repeating the last", flood, 4095},
  };
  for (const Case& test : cases) {
    std::size_t offset = 0;
    const std::string json = WithRepeat(test.keys, test.repeated, &offset);
    EXPECT_EQ(Verdict(json), TwiceAt(offset)) << test.what;
    EXPECT_EQ(Verdict(testing::ObjectOfKeys(test.keys)), "") << test.what;
  }
}

TEST(JsonEvents, HoldsTheKeysOfOneObjectOnly) {
  const std::vector<std::string> keys = testing::RandomKeys(300, 5);
  const std::string big = testing::ObjectOfKeys(keys);
  const std::string small = testing::ObjectOfKeys({keys[0], keys[1]});
  // Siblings and nested objects with the same keys: each object is new.
  EXPECT_EQ(Verdict("[" + big + "," + small + "," + big + "," + big + "]"), "");
  std::string nested = big;
  nested.insert(1, "\"inner\":" + big + ",");
  EXPECT_EQ(Verdict(nested), "");
  // After an inner object ends, its outer one still knows its own keys.
  std::string outer = big;
  outer.pop_back();
  outer += ",\"inner\":" + big + ",";
  const std::size_t offset = outer.size();
  outer += "\"" + keys[299] + "\":2}";
  EXPECT_EQ(Verdict(outer), TwiceAt(offset));
}

TEST(JsonEvents, FloodKeysShareOneHashValue) {
  // The keys the tests above and the benchmark use against a hash table.
  const std::vector<std::string> keys = testing::KeysOfOneHash(4096);
  const std::size_t hash = std::hash<std::string_view>()(keys[0]);
  std::size_t others = 0;
  for (const std::string& key : keys) others += std::hash<std::string_view>()(key) != hash;
  EXPECT_EQ(others, 0u);
  EXPECT_EQ(keys[0].size(), 16u * 12);
}

}  // namespace
}  // namespace quorvane
