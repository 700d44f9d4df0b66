// Synthetic songs for the benchmark: the elements a real song repeats, generated in one pass.
#include "bench/song_generator.h"

#include <algorithm>  // std::min
#include <cstdio>     // std::snprintf

namespace quorvane::bench {
namespace {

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

void Append(std::string& out, const char* format, int a, int b = 0, int c = 0) {
  char piece[256];
  const int length = std::snprintf(piece, sizeof piece, format, a, b, c);
  out.append(piece, static_cast<std::size_t>(length));
}

void AppendControllers(std::string& out, int tick, int index) {
  Append(out, "<mCtrl><posTick>%d</posTick><attr id=\"DYN\">%d</attr></mCtrl>\n", tick, 64 + index % 32);
  Append(out, "<mCtrl><posTick>%d</posTick><attr id=\"PIT\">%d</attr></mCtrl>\n", tick + 60,
         index % 400 - 200);
  Append(out, "<mCtrl><posTick>%d</posTick><attr id=\"PIT\">%d</attr></mCtrl>\n", tick + 180, 0);
  Append(out, "<sCtrl><posTick>%d</posTick><attr id=\"POR\">%d</attr></sCtrl>\n", tick, 64);
}

void AppendNote(std::string& out, int tick, int index) {
  const Syllable& syllable = kSyllables[index % (sizeof kSyllables / sizeof kSyllables[0])];
  Append(out, "<note><posTick>%d</posTick><durTick>%d</durTick><noteNum>%d</noteNum>", tick, kNoteTicks,
         60 + index % 12);
  out += "<velocity>64</velocity><lyric><![CDATA[";
  out += syllable.lyric;
  out += "]]></lyric><phnms><![CDATA[";
  out += syllable.phonemes;
  out +=
      "]]></phnms>\n<noteStyle><attr id=\"accent\">50</attr><attr id=\"bendDep\">8</attr>"
      "<attr id=\"bendLen\">0</attr><attr id=\"decay\">50</attr><attr id=\"fallPort\">0</attr>"
      "<attr id=\"opening\">127</attr><attr id=\"risePort\">0</attr>";
  if (index % 3 == 0) {
    out +=
        "<attr id=\"vibLen\">66</attr><attr id=\"vibType\">1</attr>\n"
        "<seqAttr id=\"vibDep\"><elem><posNrm>0</posNrm><elv>64</elv></elem>"
        "<elem><posNrm>32768</posNrm><elv>80</elv></elem></seqAttr>\n"
        "<seqAttr id=\"vibRate\"><elem><posNrm>0</posNrm><elv>50</elv></elem>"
        "<elem><posNrm>49152</posNrm><elv>60</elv></elem></seqAttr>";
  } else {
    out += "<attr id=\"vibLen\">0</attr><attr id=\"vibType\">0</attr>";
  }
  out += "</noteStyle></note>\n";
}

}  // namespace

std::string MakeSongDocument(int note_count) {
  std::string out;
  out.reserve(static_cast<std::size_t>(note_count) * 1300 + 4096);
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<vsq3 xmlns=\"http://example.com/vsq3/\">\n<vVoiceTable>"
      "<vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName><![CDATA[Voice]]></vVoiceName></vVoice>"
      "</vVoiceTable>\n<masterTrack><preMeasure>1</preMeasure><resolution>480</resolution>"
      "<timeSig><posMes>0</posMes><nume>4</nume><denomi>4</denomi></timeSig>"
      "<tempo><posTick>0</posTick><bpm>12000</bpm></tempo></masterTrack>\n";
  int index = 0;
  for (int track = 0; track < kTracks; ++track) {
    const int track_notes = note_count / kTracks + (track < note_count % kTracks ? 1 : 0);
    Append(out, "<vsTrack><vsTrackNo>%d</vsTrackNo><trackName><![CDATA[Track %d]]></trackName>\n", track,
           track + 1);
    for (int first = 0; first < track_notes; first += kNotesPerPart) {
      const int part_notes = std::min(kNotesPerPart, track_notes - first);
      const int part_tick = 1920 + first * kNoteTicks;
      Append(out, "<musicalPart><posTick>%d</posTick><playTime>%d</playTime>\n", part_tick,
             part_notes * kNoteTicks);
      out += "<singer><posTick>0</posTick><vBS>0</vBS><vPC>0</vPC></singer>\n";
      for (int n = 0; n < part_notes; ++n) AppendControllers(out, n * kNoteTicks, index + n);
      for (int n = 0; n < part_notes; ++n) AppendNote(out, n * kNoteTicks, index + n);
      index += part_notes;
      out += "</musicalPart>\n";
    }
    out += "</vsTrack>\n";
  }
  out += "</vsq3>\n";
  return out;
}

}  // namespace quorvane::bench
