// Lyric handles: lyric, phonemes (with the "-" carry) and one consonant value per phoneme.
#pragma once

#include <string>

#include "vsq/track_context.h"

namespace quorvane {

// What the lyric handles of one part share: the part's last phoneme so far,
// and room for the encoded text, reused from note to note.
struct LyricScratch {
  std::u16string carried;
  std::string lyric, phonemes, token;
};

// Writes a note's lyric handle from its lyric and phonemes; scratch.carried
// starts empty for each part.
void WriteLyricHandle(TrackContext& context, LyricScratch& scratch, const Note& note);

// Whether a phoneme symbol is one of the consonants that get the value 64.
bool IsConsonant(const std::string& phoneme);

}  // namespace quorvane
