// The reader's verdict on a document in the form the RapidJSON oracle gives its own, so the two compare.
#pragma once

#include <cstddef>  // std::size_t
#include <string>

#include "support/json_oracle.h"

namespace quorvane::testing {

// The document read by ReadJson, every event recorded as a line; stop_at: the
// number of the event (from 1) that stops the read, 0 for none.
JsonVerdict ReadWithReader(std::string text, std::size_t stop_at = 0);

}  // namespace quorvane::testing
