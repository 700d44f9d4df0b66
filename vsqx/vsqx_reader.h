// The .vsqx reader: a loaded document of either revision into the sequence model.
#pragma once

#include "vsqx/document_access.h"
#include "sequence/conversion_settings.h"
#include "sequence/sequence.h"

namespace quorvane {

// Reads the document in the order the writer needs it, up to its first
// failure, which becomes the sequence's stop. A failing read of a part's
// singer bank and program, a note's lyric and phonemes or a vibrato's curves
// is filed whole as a deferred fault instead, and reading goes on. ImportVEL
// decides whether velocities are read at all. Throws only std::bad_alloc.
Sequence ReadVsqxSequence(SequenceDocument* document, const ConversionSettings& settings);

}  // namespace quorvane
