// Synthetic projects for the benchmark: what an editor's sequence.json repeats, generated in one pass.
#include "bench/project_generator.h"

#include <algorithm>  // std::min
#include <cstdio>     // std::snprintf

#include "support/zip_builder.h"

namespace quorvane::bench {
namespace {

constexpr int kTracks = 4;
constexpr int kNotesPerPart = 200;
// Notes lie back to back, so a full part of 200 notes is 48000 ticks long and the next part of its
// track starts right there.
constexpr int kNoteTicks = 240;

struct Syllable {
  const char* lyric;
  const char* phoneme;
};

// Both strings go into the JSON unescaped, so they must be written here as JSON wants them: the
// four backslashes after N reach the file as two, which a JSON reader takes as one.
const Syllable kSyllables[] = {{"あ", "a"},   {"か", "k a"},  {"さ", "s a"},   {"た", "t a"},
                               {"な", "n a"}, {"は", "h a"},  {"ま", "m a"},   {"ら", "4 a"},
                               {"し", "S i"}, {"つ", "ts M"}, {"ん", "N\\\\"}, {"-", "-"}};

// Callers pass up to four numbers; printf ignores arguments that its format does not use. Each
// piece must come to fewer than 512 bytes, because the returned length is appended as it stands.
void Append(std::string& out, const char* format, int a = 0, int b = 0, int c = 0, int d = 0) {
  char piece[512];
  const int length = std::snprintf(piece, sizeof piece, format, a, b, c, d);
  out.append(piece, static_cast<std::size_t>(length));
}

// Positions inside the part count from its own start, while first_note is the note's index in the
// whole project. That keeps the lyric, pitch and vibrato cycles running across parts and tracks.
void AppendPart(std::string& out, int part_tick, int notes, int first_note) {
  Append(out,
         R"({"pos":%d,"duration":%d,"styleName":"No Effect","voice":{"compID":"BENCH0VOICE0000","langID":0},)"
         R"("midiEffects":[{"id":"SingingSkill","isBypassed":true,"isFolded":false,"parameters":[)"
         R"({"name":"Amount","value":5},{"name":"Name","value":"75F04D2B-D8E4-44b8-939B-41CD101E08FD"}]}],)"
         R"("notes":[)",
         part_tick, notes * kNoteTicks);
  for (int i = 0; i < notes; ++i) {
    // Note 200, the first of a second part, gives 200 % 12 = 8 and so the lyric し; its number
    // below is 48 + 200 % 24 = 56.
    const Syllable& syllable = kSyllables[(first_note + i) % (sizeof kSyllables / sizeof kSyllables[0])];
    if (i != 0) out += ',';
    out += R"({"lyric":")";
    out += syllable.lyric;
    out += R"(","phoneme":")";
    out += syllable.phoneme;
    Append(out,
           R"(","isProtected":false,"pos":%d,"duration":%d,"number":%d,"velocity":64,"exp":{"opening":127},)"
           R"("singingSkill":{"duration":158,"weight":{"pre":64,"post":64}},)",
           i * kNoteTicks, kNoteTicks, 48 + (first_note + i) % 24);
    // The piece before ends in a comma, so both branches must write a vibrato and close the note's
    // object.
    if ((first_note + i) % 3 == 0) {
      Append(
          out,
          R"("vibrato":{"type":1,"duration":%d,"depths":[{"pos":0,"value":64}],"rates":[{"pos":0,"value":50}]}})",
          kNoteTicks / 2);
    } else {
      out += R"("vibrato":{"type":0,"duration":0}})";
    }
  }
  out += R"(],"controllers":[{"name":"dynamics","events":[)";
  for (int i = 0; i < notes; ++i)
    Append(out, i == 0 ? R"({"pos":%d,"value":%d})" : R"(,{"pos":%d,"value":%d})", i * kNoteTicks,
           64 + i % 32);
  out += R"(]},{"name":"pitchBend","events":[)";
  // Two points a note: a bend from -800 to 800 in steps of 100 over 17 notes, then a return to 0
  // at half the note, 120 ticks in.
  for (int i = 0; i < notes; ++i) {
    Append(out,
           i == 0 ? R"({"pos":%d,"value":%d},{"pos":%d,"value":%d})"
                  : R"(,{"pos":%d,"value":%d},{"pos":%d,"value":%d})",
           i * kNoteTicks, (i % 17) * 100 - 800, i * kNoteTicks + kNoteTicks / 2, 0);
  }
  out += R"(]},{"name":"portamento","events":[)";
  for (int i = 0; i < notes; ++i)
    Append(out, i == 0 ? R"({"pos":%d,"value":%d})" : R"(,{"pos":%d,"value":%d})", i * kNoteTicks, 64);
  // Closes the portamento events and their object, then the controller list and the part.
  out += "]}]}";
}

}  // namespace

std::string MakeProjectJson(int note_count) {
  std::string out;
  out.reserve(static_cast<std::size_t>(note_count) * 420 + 4096);
  out +=
      R"({"version":{"major":5,"minor":0,"revision":0},"vender":"Bench","title":"Bench",)"
      R"("masterTrack":{"samplingRate":44100,"loop":{"isEnabled":false,"begin":0,"end":7680},)"
      R"("tempo":{"isFolded":false,"height":0.0,"global":{"isEnabled":false,"value":12000},)"
      R"("events":[{"pos":0,"value":12000}]},"timeSig":{"isFolded":false,"events":[{"bar":0,"numer":4,"denom":4}]},)"
      R"("volume":{"isFolded":false,"height":0.0,"events":[{"pos":0,"value":0}]}},)"
      R"("voices":[{"compID":"BENCH0VOICE0000","name":"Bench Voice"}],"tracks":[)";
  // Rounded up so that no note is left over: 10 notes fall as 3, 3, 3 and 1, and 5 as 2, 2, 1 and
  // 0. A track without notes keeps an empty part list.
  const int per_track = (note_count + kTracks - 1) / kTracks;
  int written = 0;
  for (int track = 0; track < kTracks; ++track) {
    if (track != 0) out += ',';
    Append(out,
           R"({"type":0,"name":"Track %d","color":%d,"busNo":0,"isFolded":false,"height":60.0,)"
           R"("volume":{"isFolded":true,"height":40.0,"events":[{"pos":0,"value":0}]},)"
           R"("panpot":{"isFolded":true,"height":40.0,"events":[{"pos":0,"value":0}]},)"
           R"("isMuted":false,"isSoloMode":false,"lastScrollPositionNoteNumber":71,"parts":[)",
           track + 1, track);
    const int notes_here = std::min(per_track, note_count - written);
    int tick = 0;
    // A track of 450 notes gets parts of 200, 200 and 50 notes at ticks 0, 48000 and 96000; tick
    // starts again at 0 in every track.
    for (int done = 0; done < notes_here; done += kNotesPerPart) {
      if (done != 0) out += ',';
      const int notes = std::min(kNotesPerPart, notes_here - done);
      AppendPart(out, tick, notes, written + done);
      tick += notes * kNoteTicks;
    }
    written += notes_here;
    out += "]}";
  }
  out += "]}";
  return out;
}

std::string MakeProjectArchive(int note_count) {
  testing::ZipArchiveSpec archive;
  archive.entries.push_back(
      {"Project\\sequence.json", MakeProjectJson(note_count), testing::ZipMethod::kDeflated});
  return testing::BuildZip(archive);
}

}  // namespace quorvane::bench
