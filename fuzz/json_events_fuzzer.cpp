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
#include "support/json_reader_verdict.h"

namespace {

using namespace quorvane;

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
  const testing::JsonVerdict got = testing::ReadWithReader(json, stop_at);
  if (got.kind != expected.kind)
    Differ("the verdict", std::to_string(got.kind), std::to_string(expected.kind));
  if (got.reason != expected.reason) Differ("the reason", got.reason, expected.reason);
  if (got.events != expected.events) Differ("the events", got.events, expected.events);
  return 0;
}
