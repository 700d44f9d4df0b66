// Synthetic songs for the benchmark: the elements a real song repeats, generated in one pass.
#include "bench/song_generator.h"

#include <algorithm>  // std::min
#include <cstdio>     // std::snprintf

namespace quorvane::bench {
namespace {

// Builds a whole .vsqx text in one string, front to back. MakeSongDocument picks one of two markup
// tables, writes the voice table and the master track, then shares the notes out over the tracks
// and cuts each track into parts, which AppendControllers and AppendNote fill from the same table.
// What a note holds follows from its running index alone, and both tables are given the same
// numbers, so the two revisions differ only in their markup. Nothing is kept between calls.
constexpr int kTracks = 4;
constexpr int kNotesPerPart = 200;
constexpr int kNoteTicks = 240;

struct Syllable {
  const char* lyric;
  const char* phonemes;
};

const Syllable kSyllables[] = {{"あ", "a"},   {"か", "k a"},  {"さ", "s a"}, {"た", "t a"},
                               {"な", "n a"}, {"は", "h a"},  {"ま", "m a"}, {"ら", "4 a"},
                               {"し", "S i"}, {"つ", "ts M"}, {"ん", "N\\"}, {"-", "-"}};

// The pieces of markup that differ between the revisions, as printf formats where they carry numbers.
struct Markup {
  // Element name and namespace without the angle brackets; the closing tag is written apart,
  // because this string also holds an attribute.
  const char* root;
  const char* voice;
  const char* master;
  // Takes the track's number counted from 0, then the one counted from 1 for its name.
  const char* track;
  const char* part;
  const char* part_end;
  const char* singer;
  // Like the pitch and portamento formats, takes a tick counted from the start of the part, then
  // the value.
  const char* dynamics;
  const char* pitch;
  const char* portamento;  // the vsq3 song gives it as its second kind of point
  const char* note;
  const char* lyric;
  // Closes the lyric's CDATA and opens that of the phonemes, so the syllable's text goes between
  // plain strings and never through printf.
  const char* phonemes;
  const char* phonemes_end;
  // Leaves the style element open: one of the two vibrato strings must follow, then note_end,
  // which closes it.
  const char* style;
  const char* vibrato;
  const char* no_vibrato;
  const char* note_end;
};

// Filled by position, and every member is a const char*, so two strings swapped here would still
// compile. Keep the order of Markup.
const Markup kVsq3 = {
    "vsq3 xmlns=\"http://www.yamaha.co.jp/vocaloid/schema/vsq3/\"",
    "<vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName><![CDATA[Voice]]></vVoiceName></vVoice>",
    "<masterTrack><preMeasure>1</preMeasure><resolution>480</resolution>"
    "<timeSig><posMes>0</posMes><nume>4</nume><denomi>4</denomi></timeSig>"
    "<tempo><posTick>0</posTick><bpm>12000</bpm></tempo></masterTrack>\n",
    "<vsTrack><vsTrackNo>%d</vsTrackNo><trackName><![CDATA[Track %d]]></trackName>\n",
    "<musicalPart><posTick>%d</posTick><playTime>%d</playTime>\n",
    "</musicalPart>\n",
    "<singer><posTick>0</posTick><vBS>0</vBS><vPC>0</vPC></singer>\n",
    "<mCtrl><posTick>%d</posTick><attr id=\"DYN\">%d</attr></mCtrl>\n",
    "<mCtrl><posTick>%d</posTick><attr id=\"PIT\">%d</attr></mCtrl>\n",
    "<sCtrl><posTick>%d</posTick><attr id=\"POR\">%d</attr></sCtrl>\n",
    "<note><posTick>%d</posTick><durTick>%d</durTick><noteNum>%d</noteNum><velocity>64</velocity>",
    "<lyric><![CDATA[",
    "]]></lyric><phnms><![CDATA[",
    "]]></phnms>\n",
    "<noteStyle><attr id=\"accent\">50</attr><attr id=\"bendDep\">8</attr>"
    "<attr id=\"bendLen\">0</attr><attr id=\"decay\">50</attr><attr id=\"fallPort\">0</attr>"
    "<attr id=\"opening\">127</attr><attr id=\"risePort\">0</attr>",
    "<attr id=\"vibLen\">66</attr><attr id=\"vibType\">1</attr>\n"
    "<seqAttr id=\"vibDep\"><elem><posNrm>0</posNrm><elv>64</elv></elem>"
    "<elem><posNrm>32768</posNrm><elv>80</elv></elem></seqAttr>\n"
    "<seqAttr id=\"vibRate\"><elem><posNrm>0</posNrm><elv>50</elv></elem>"
    "<elem><posNrm>49152</posNrm><elv>60</elv></elem></seqAttr>",
    "<attr id=\"vibLen\">0</attr><attr id=\"vibType\">0</attr>",
    "</noteStyle></note>\n",
};

// Each format must take the same numbers in the same order as its vsq3 counterpart, since one set
// of Append calls serves both tables.
const Markup kVsq4 = {
    "vsq4 xmlns=\"http://www.yamaha.co.jp/vocaloid/schema/vsq4/\"",
    "<vVoice><bs>0</bs><pc>0</pc><name><![CDATA[Voice]]></name></vVoice>",
    "<masterTrack><preMeasure>1</preMeasure><resolution>480</resolution>"
    "<timeSig><m>0</m><nu>4</nu><de>4</de></timeSig>"
    "<tempo><t>0</t><v>12000</v></tempo></masterTrack>\n",
    "<vsTrack><tNo>%d</tNo><name><![CDATA[Track %d]]></name>\n",
    "<vsPart><t>%d</t><playTime>%d</playTime>\n",
    "</vsPart>\n",
    "<singer><t>0</t><bs>0</bs><pc>0</pc></singer>\n",
    "<cc><t>%d</t><v id=\"D\">%d</v></cc>\n",
    "<cc><t>%d</t><v id=\"P\">%d</v></cc>\n",
    // One list in document order; no two points of one controller share a tick, so the place of the
    // portamento points changes nothing.
    "<cc><t>%d</t><v id=\"T\">%d</v></cc>\n",
    "<note><t>%d</t><dur>%d</dur><n>%d</n><v>64</v>",
    "<y><![CDATA[",
    "]]></y><p><![CDATA[",
    "]]></p>\n",
    "<nStyle><v id=\"accent\">50</v><v id=\"bendDep\">8</v>"
    "<v id=\"bendLen\">0</v><v id=\"decay\">50</v><v id=\"fallPort\">0</v>"
    "<v id=\"opening\">127</v><v id=\"risePort\">0</v>",
    "<v id=\"vibLen\">66</v><v id=\"vibType\">1</v>\n"
    "<seq id=\"vibDep\"><cc><p>0</p><v>64</v></cc>"
    "<cc><p>32768</p><v>80</v></cc></seq>\n"
    "<seq id=\"vibRate\"><cc><p>0</p><v>50</v></cc>"
    "<cc><p>49152</p><v>60</v></cc></seq>",
    "<v id=\"vibLen\">0</v><v id=\"vibType\">0</v>",
    "</nStyle></note>\n",
};

// A format may use fewer than three numbers, as printf ignores surplus arguments. The formatted
// piece must stay under 256 characters, because the returned length is taken as the count of bytes
// to append.
void Append(std::string& out, const char* format, int a, int b = 0, int c = 0) {
  char piece[256];
  const int length = std::snprintf(piece, sizeof piece, format, a, b, c);
  out.append(piece, static_cast<std::size_t>(length));
}

void AppendControllers(std::string& out, const Markup& markup, int tick, int index) {
  Append(out, markup.dynamics, tick, 64 + index % 32);
  // The bend runs from -200 to 199 and is taken back to 0 at tick 180 of the note's 240, before
  // the next note begins.
  Append(out, markup.pitch, tick + 60, index % 400 - 200);
  Append(out, markup.pitch, tick + 180, 0);
  Append(out, markup.portamento, tick, 64);
}

void AppendNote(std::string& out, const Markup& markup, int tick, int index) {
  // Twelve syllables meet twelve keys, so a syllable has the same key each time: index 14 gives
  // entry 2 on key 62.
  const Syllable& syllable = kSyllables[index % (sizeof kSyllables / sizeof kSyllables[0])];
  Append(out, markup.note, tick, kNoteTicks, 60 + index % 12);
  out += markup.lyric;
  out += syllable.lyric;
  out += markup.phonemes;
  out += syllable.phonemes;
  out += markup.phonemes_end;
  out += markup.style;
  out += index % 3 == 0 ? markup.vibrato : markup.no_vibrato;
  out += markup.note_end;
}

}  // namespace

const char* RevisionName(Revision revision) { return revision == Revision::kVsq4 ? "vsq4" : "vsq3"; }

std::string MakeSongDocument(int note_count, Revision revision) {
  const Markup& markup = revision == Revision::kVsq4 ? kVsq4 : kVsq3;
  std::string out;
  // Only a capacity estimate to spare regrowth; a wrong one changes no output.
  out.reserve(static_cast<std::size_t>(note_count) * 1300 + 4096);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<";
  out += markup.root;
  out += ">\n<vVoiceTable>";
  out += markup.voice;
  out += "</vVoiceTable>\n";
  out += markup.master;
  // Runs on through parts and tracks, so the patterns do not start afresh with each part.
  int index = 0;
  for (int track = 0; track < kTracks; ++track) {
    // The first tracks take the remainder: 10 notes become 3, 3, 2 and 2. A track left with none
    // is still written, without a part.
    const int track_notes = note_count / kTracks + (track < note_count % kTracks ? 1 : 0);
    Append(out, markup.track, track, track + 1);
    for (int first = 0; first < track_notes; first += kNotesPerPart) {
      const int part_notes = std::min(kNotesPerPart, track_notes - first);
      // Starts after the one pre-measure of 1920 ticks, and each part begins where the last one
      // ended: the second at 1920 + 200 * 240 = 49920.
      const int part_tick = 1920 + first * kNoteTicks;
      Append(out, markup.part, part_tick, part_notes * kNoteTicks);
      out += markup.singer;
      // The controllers of the whole part go ahead of its notes; both loops use the same ticks and
      // indexes, so points and notes stay matched.
      for (int n = 0; n < part_notes; ++n) AppendControllers(out, markup, n * kNoteTicks, index + n);
      for (int n = 0; n < part_notes; ++n) AppendNote(out, markup, n * kNoteTicks, index + n);
      index += part_notes;
      out += markup.part_end;
    }
    out += "</vsTrack>\n";
  }
  out += revision == Revision::kVsq4 ? "</vsq4>\n" : "</vsq3>\n";
  return out;
}

}  // namespace quorvane::bench
