// Fuzz target: arbitrary bytes as sequence.json, read by the reader and by RapidJSON with the project's
// checks.
//
// Both must give the same verdict, reason and events, a stop at the same
// event included (byte 0 picks the event that stops the read, 0 for none),
// except where RapidJSON refuses a number beyond a double's range, which the
// project's rules allow.
#include <cstdint>
#include <cstdio>
#include <cstdlib>  // std::abort
#include <string>

#include "support/json_oracle.h"
#include "vpr/json_events.h"

namespace {

using namespace quorvane;

struct Recorded {
  std::string lines;
  std::size_t stop_at = 0;
  std::size_t count = 0;

  bool Line(const char* kind, const char* text = nullptr, std::size_t length = 0) {
    lines += testing::EventLine(kind, text, length);
    return ++count != stop_at;
  }
  bool Null() { return Line("null"); }
  bool Boolean(bool value) { return Line(value ? "B:1" : "B:0"); }
  bool Number(const char* text, std::size_t length) { return Line("N", text, length); }
  bool String(const char* text, std::size_t length) { return Line("S", text, length); }
  bool StartObject() { return Line("{"); }
  bool Key(const char* text, std::size_t length) { return Line("K", text, length); }
  bool EndObject() { return Line("}"); }
  bool StartArray() { return Line("["); }
  bool EndArray() { return Line("]"); }
};

void Differ(const char* what, const std::string& ours, const std::string& theirs) {
  std::fprintf(stderr, "the readers differ in %s:\nreader:    %s\nRapidJSON: %s\n", what, ours.c_str(),
               theirs.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t stop_at = size > 0 ? data[0] : 0;
  const std::string json(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
  const testing::JsonVerdict expected = testing::ReadWithRapidJson(json, stop_at);
  if (expected.beyond_double) return 0;
  std::string text = json;
  Recorded events;
  events.stop_at = stop_at;
  std::string reason;
  const JsonRead read = ReadJson(&text, &events, &reason);
  const int kind = read == JsonRead::kRead      ? testing::JsonVerdict::kRead
                   : read == JsonRead::kStopped ? testing::JsonVerdict::kStopped
                                                : testing::JsonVerdict::kNotJson;
  if (kind != expected.kind) Differ("the verdict", std::to_string(kind), std::to_string(expected.kind));
  if (reason != expected.reason) Differ("the reason", reason, expected.reason);
  if (events.lines != expected.events) Differ("the events", events.lines, expected.events);
  return 0;
}
