// Anote events: one per note, with its expression lines and handle references.
#pragma once

#include "vsq/track_context.h"

namespace quorvane {

// Writes the note's event in the first pass, taking one event number and one
// handle number (two with a vibrato), and feeds its opening to the OPE curve
// when ImportOPE is on.
void WriteNoteEvent(TrackContext& context, const Note& note);

}  // namespace quorvane
