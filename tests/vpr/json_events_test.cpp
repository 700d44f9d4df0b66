// The JSON reader: each key once per object, whatever the keys and however many.
#include "vpr/json_events.h"

#include <gtest/gtest.h>

#include <cstdint>     // std::uint64_t
#include <functional>  // std::hash
#include <string>
#include <string_view>
#include <vector>

#include "support/json_oracle.h"
#include "support/json_reader_verdict.h"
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

std::string Shown(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '\\') {
      out += c;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", u);
      out += code;
    }
  }
  return out;
}

std::uint64_t NextRandom(std::uint64_t* state) {  // splitmix64
  std::uint64_t z = (*state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// A document with one to three bytes replaced, inserted, deleted or with a
// bit flipped, a piece doubled, or its end cut, the bytes drawn mostly from those JSON gives a meaning.
std::string Mutated(const std::string& seed, std::uint64_t* random) {
  static const char kBytes[] =
      "\"\\{}[]:,01-.eE+utfnl \n\x01\x7F\x80\xBF\xC3\xE0\xED\xF0\xF4\xFF"
      "A";
  std::string text = seed;
  const int edits = 1 + static_cast<int>(NextRandom(random) % 3);
  for (int edit = 0; edit < edits && !text.empty(); ++edit) {
    const std::size_t at = NextRandom(random) % text.size();
    const char byte = kBytes[NextRandom(random) % (sizeof kBytes - 1)];
    switch (NextRandom(random) % 6) {
      case 0:
        text[at] = byte;
        break;
      case 5:
        text[at] = static_cast<char>(text[at] ^ (1 << NextRandom(random) % 8));
        break;
      case 1:
        text.insert(at, 1, byte);
        break;
      case 2:
        text.erase(at, 1);
        break;
      case 3:
        text.insert(at, text.substr(at, NextRandom(random) % 8));
        break;
      default:
        text.resize(at);
        break;
    }
  }
  return text;
}

// The reader decides every document as RapidJSON's reader with the project's
// checks does, byte offsets, decoded text and the point of a stop included;
// only numbers beyond a double's range part them (RapidJSON refuses those).
TEST(JsonEvents, DecidesAsRapidJsonDoesExceptForNumbersBeyondADouble) {
  const std::string seeds[] = {
      R"({"title":"t\u3042\n","masterTrack":{"tempo":{"events":[{"pos":0,"value":12000}]}},"tracks":[{"type":0,)"
      R"("name":"\ud83c\udfb5 Ã©","parts":[{"pos":-5,"duration":1.5e3,"voice":null,)"
      R"("x":[true,false,null,0,-0.0,1E+2,12e-1]}]}]})",
      "\xEF\xBB\xBF { \"a\" : [ 1 , 2 ] ,\r\n\t\"b\":{ } , \"c\" : \"\" }\n",
      R"(["\"\\\/\b\f\n\r\t","\u0000\u001F\u00e9\u20AC\uD834\uDD1E","æ¥æ¬ ð",)"
      R"("\udc00x","\uDBFF\uDFFF",)"
      // The ends of each length's range and of the surrogates, for edits to step past.
      "\"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\"]",
      R"([0,-1,12345678901234567890123,1.0e300,0.5,-0.25E-3,1e-400,{"k":1,"k2":{"k":2}}])",
      R"({"a":{"a":{"a":1}},"b":[[[]]],"c":"x","d":[{},{"e":[1]}]})",
  };
  std::uint64_t random = 7;
  std::size_t compared = 0, parted = 0;
  for (const std::string& seed : seeds) {
    for (int i = 0; i < 4000; ++i) {
      const std::string text = i == 0 ? seed : Mutated(seed, &random);
      for (const std::size_t stop_at :
           {std::size_t{0}, static_cast<std::size_t>(1 + NextRandom(&random) % 12)}) {
        const testing::JsonVerdict expected = testing::ReadWithRapidJson(text, stop_at);
        if (expected.beyond_double) {
          ++parted;
          continue;
        }
        const testing::JsonVerdict verdict = testing::ReadWithReader(text, stop_at);
        ++compared;
        ASSERT_EQ(verdict.kind, expected.kind) << Shown(text) << " stop at " << stop_at;
        ASSERT_EQ(verdict.reason, expected.reason) << Shown(text) << " stop at " << stop_at;
        ASSERT_EQ(verdict.events, expected.events) << Shown(text) << " stop at " << stop_at;
      }
    }
  }
  EXPECT_GT(compared, 30000u);
  EXPECT_GT(parted, 0u);
  // Every byte after every lead byte, in each place of a sequence.
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int byte = 1; byte <= 0xFF; ++byte) {
      for (std::size_t place = 1; place <= 3; ++place) {
        std::string text = "[\"x\x80\x80\x80\x80\"]";
        text[3] = static_cast<char>(lead);
        text[3 + place] = static_cast<char>(byte);
        const testing::JsonVerdict expected = testing::ReadWithRapidJson(text);
        const testing::JsonVerdict verdict = testing::ReadWithReader(text);
        ASSERT_EQ(verdict.reason, expected.reason) << Shown(text);
        ASSERT_EQ(verdict.events, expected.events) << Shown(text);
      }
    }
  }
}

// A number is its text, however far beyond a double it goes: whether it is
// a value the project may hold is the receiver's to decide.
TEST(JsonEvents, HandsOverNumbersOfAnySize) {
  const std::string zeros(400, '0');
  const std::string numbers[] = {
      "1e309",
      "0e400",
      "-1E+400",
      "1" + std::string(309, '0'),
      "-" + std::string(1, '9') + zeros,
      "6" + zeros + "e-400",
      "0." + std::string(399, '0') + "6e400",
      "1e-400",
      "1.5e99999999999999999999",
      "123456789.123456789e-99999999999999999999",
  };
  for (const std::string& number : numbers) {
    for (const std::string& json :
         {"[" + number + "]", "{\"unread\":" + number + ",\"x\":[" + number + "]}"}) {
      const testing::JsonVerdict verdict = testing::ReadWithReader(json);
      EXPECT_EQ(verdict.kind, testing::JsonVerdict::kRead) << json << ": " << verdict.reason;
      EXPECT_NE(verdict.events.find("N:" + number + "\n"), std::string::npos) << json;
    }
  }
  // The grammar still holds for them: digits after a point and in an exponent.
  EXPECT_EQ(testing::ReadWithReader("[1" + zeros + ".]").reason,
            "a number without digits after its '.' at byte 403");
  EXPECT_EQ(testing::ReadWithReader("[1" + zeros + "e+]").reason,
            "a number without digits in its exponent at byte 404");
  EXPECT_EQ(testing::ReadWithReader("[01e400]").reason, "no comma or ']' after an array element at byte 2");
}

// A document cut anywhere, in a buffer of exactly its size: the reader looks
// no further than the NUL after it, inside a UTF-8 sequence, an escape, a
// literal or a number alike (with AddressSanitizer a look past it fails).
TEST(JsonEvents, ReadsNothingPastTheEnd) {
  const std::string whole =
      std::string(20, ' ') +
      "{\"a\":[\"\xF0\x9F\x98\x80\xE6\x97\xA5\xC3\xA9\xF1\x80\x80\x80\\u00e9\\ud83c\\udfb5\\n\",true,"
      "false,null,-12.5e+3],\"b\":{}}";
  ASSERT_EQ(Verdict(whole), "");
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const std::string cut(whole.data(), length);
    EXPECT_NE(Verdict(cut), "") << length;
  }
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
