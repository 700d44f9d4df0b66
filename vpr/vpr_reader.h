// The .vpr reader: a VOCALOID5/6 project fills the sequence model as the .vsqx reader fills it from its twin.
#pragma once

#include <cstddef>  // std::size_t
#include <string>

#include "sequence/sequence.h"

namespace quorvane {

// Reads a .vpr file given as its bytes. A broken archive or project gives
// stop {kRoot, reason} and an otherwise empty model; failures of the twin's
// own conversion (a tempo the VSQ cannot hold, no voice to sing) are left to
// the writer, which raises them with the model's words.
Sequence ReadVprSequence(const void* bytes, std::size_t size);

// The same read from the archive's project entry (ReadArchiveEntry gives it),
// so that a caller can free the archive before the JSON is read. The JSON is
// read in place and freed with the call: move it in.
Sequence ReadVprProject(std::string json);

}  // namespace quorvane
