// Lyric handles: lyric, phonemes (with the "-" carry) and one consonant value per phoneme.
#pragma once

#include <string>

#include "vsq/track_context.h"

namespace quorvane {

// Writes a note's lyric handle from its lyric and phonemes; carried is the
// part's last phoneme so far.
void WriteLyricHandle(TrackContext& context, const Note& note, std::u16string& carried);

// Whether a phoneme symbol is one of the consonants that get the value 64.
bool IsConsonant(const std::string& phoneme);

}  // namespace quorvane
