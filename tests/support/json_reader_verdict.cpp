// The reader's verdict on a document, its events as the lines JsonVerdict holds.
#include "support/json_reader_verdict.h"

#include "vpr/json_events.h"

namespace quorvane::testing {
namespace {

// The events as lines, stopping at the event numbered stop_at (from 1; 0 for none).
struct RecordedEvents {
  std::string lines;
  std::size_t stop_at = 0;
  std::size_t count = 0;

  bool Line(const char* kind, const char* text = nullptr, std::size_t length = 0) {
    lines += EventLine(kind, text, length);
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

}  // namespace

JsonVerdict ReadWithReader(std::string text, std::size_t stop_at) {
  RecordedEvents events;
  events.stop_at = stop_at;
  JsonVerdict verdict;
  const JsonRead read = ReadJson(&text, &events, &verdict.reason);
  verdict.kind = read == JsonRead::kRead      ? JsonVerdict::kRead
                 : read == JsonRead::kStopped ? JsonVerdict::kStopped
                                              : JsonVerdict::kNotJson;
  verdict.events = events.lines;
  return verdict;
}

}  // namespace quorvane::testing
