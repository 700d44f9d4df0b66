// Synthetic UTAU songs for the benchmark, shaped like the editor's own, and their vsq4 twins.
#pragma once

#include <string>

namespace quorvane::bench {

// A .ust song of note_count sung notes as UTAU writes it (code page 932, CRLF):
// VCV lyrics of ten kana, the keys UTAU writes for every note (pitch, envelope,
// flags; a vibrato on every third), a rest after every 16th note, the
// intensity and the velocity changing now and then, a tempo change every
// 100th note.
std::string MakeUstSong(int note_count);

// The song's twin: the VOCALOID4 document that converts to the song's VSQ file.
std::string MakeUstTwin(int note_count);

}  // namespace quorvane::bench
