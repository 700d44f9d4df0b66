// A second reader of sequence.json's rules, on RapidJSON's event parser, to hold the reader's verdicts
// against.
#pragma once

#include <cstddef>  // std::size_t
#include <string>

namespace quorvane::testing {

// What a reader made of a document: the verdict, the reason of a document
// that is not JSON, and the events it gave, one line each ("{", "K:name",
// "S:text", "N:12.5e3", "B:1", "null", "}", "[", "]").
struct JsonVerdict {
  enum Kind { kRead, kNotJson, kStopped } kind = kRead;
  std::string reason;
  std::string events;
  // RapidJSON refused a number beyond the range of a double, which the
  // project's rules allow: on such a document the two readers part.
  bool beyond_double = false;
};

// The document read by RapidJSON (in place, numbers as text, UTF-8 checked)
// with the project's own rules on top: no NUL byte, each key once per object,
// no half surrogate pair, nesting at most 256 deep. stop_at: the number of
// the event (from 1) that stops the read, 0 for none.
JsonVerdict ReadWithRapidJson(std::string text, std::size_t stop_at = 0);

// The line of one event as JsonVerdict::events holds it.
std::string EventLine(const char* kind, const char* text = nullptr, std::size_t length = 0);

}  // namespace quorvane::testing
