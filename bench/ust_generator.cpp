// Synthetic UTAU songs for the benchmark and their twins, generated from one walk over the same notes.
#include "bench/ust_generator.h"

#include <cstdio>  // std::snprintf

namespace quorvane::bench {
namespace {

// Writes one song in two formats that have to convert to the same bytes. NoteAt derives everything
// about a note from its index, and both MakeUstSong and MakeUstTwin walk the indexes from 0, so
// they agree without sharing state. The song gives lengths and lets positions follow, while the
// twin adds up ticks itself and turns percentages into controller and velocity values. A change to
// a pattern belongs in NoteAt or TempoAt, where both formats pick it up.
constexpr int kPreMeasureTicks = 4 * 1920;
constexpr int kNoteTicks = 240;
constexpr int kRestTicks = 120;

struct Syllable {
  const char* code_page_932;  // the kana as UTAU stores it
  const char* utf8;
  const char* phonemes;
  char vowel;  // what the next VCV alias starts with
};

const Syllable kSyllables[] = {
    {"\x82\xa0", "あ", "a", 'a'},    {"\x82\xa9", "か", "k a", 'a'}, {"\x82\xb3", "さ", "s a", 'a'},
    {"\x82\xbd", "た", "t a", 'a'},  {"\x82\xc8", "な", "n a", 'a'}, {"\x82\xcd", "は", "h a", 'a'},
    {"\x82\xdc", "ま", "m a", 'a'},  {"\x82\xe7", "ら", "4 a", 'a'}, {"\x82\xb5", "し", "S i", 'i'},
    {"\x82\xc2", "つ", "ts M", 'u'},
};
constexpr int kSyllableCount = sizeof kSyllables / sizeof kSyllables[0];

// One sung note of the song and what precedes it.
struct GeneratedNote {
  int index;
  const Syllable* syllable;
  char vowel_before;
  int number;
  int intensity;     // percent
  int velocity;      // percent
  bool rest_before;  // a rest of kRestTicks ends at the note
  bool tempo;        // the note changes the tempo
};

// The rest and tempo patterns never meet on one note: rests precede odd indexes (15, 31), tempo
// changes sit on even ones (50, 150).
GeneratedNote NoteAt(int index) {
  GeneratedNote note;
  note.index = index;
  note.syllable = &kSyllables[index % kSyllableCount];
  // The vowel carries on across a rest; only the first note starts with '-'. Index 10 follows つ
  // and so gets 'u'.
  note.vowel_before = index == 0 ? '-' : kSyllables[(index - 1) % kSyllableCount].vowel;
  note.number = 55 + index % 17;
  note.intensity = index % 8 < 6 ? 100 : 80;
  note.velocity = index % 5 == 0 ? 150 : 100;
  note.rest_before = index % 16 == 15;
  note.tempo = index % 100 == 50;
  return note;
}

void Append(std::string& out, const char* format, int a, int b = 0, int c = 0) {
  char piece[256];
  const int length = std::snprintf(piece, sizeof piece, format, a, b, c);
  out.append(piece, static_cast<std::size_t>(length));
}

// The tempo of a tempo-changing note, in BPM * 100.
int TempoAt(int index) { return 12000 + (index / 100 % 7) * 550; }

}  // namespace

std::string MakeUstSong(int note_count) {
  std::string out;
  out.reserve(static_cast<std::size_t>(note_count) * 260 + 1024);
  // Appended as plain text, since printf would take the percent signs of the voice folder for
  // conversions.
  out +=
      "[#VERSION]\r\nUST Version1.2\r\n[#SETTING]\r\nTempo=120.00\r\nTracks=1\r\nProjectName=bench\r\n"
      "VoiceDir=%VOICE%uta\r\nOutFile=bench.wav\r\nCacheDir=bench.cache\r\nTool1=wavtool.exe\r\n"
      "Tool2=resampler.exe\r\nMode2=True\r\n";
  // Counts rests as well as notes, so it runs ahead of i: the rest before note 15 is section 15
  // and the note itself section 16.
  int section = 0;
  for (int i = 0; i < note_count; ++i) {
    const GeneratedNote note = NoteAt(i);
    if (note.rest_before) {
      Append(out, "[#%04d]\r\nLength=%d\r\nLyric=R\r\nNoteNum=60\r\nPreUtterance=\r\nIntensity=100\r\n",
             section++, kRestTicks);
    }
    Append(out, "[#%04d]\r\nLength=%d\r\n", section++, kNoteTicks);
    out += "Lyric=";
    // Vowel, space and kana make the alias: note 1 sings \"a\" and か.
    out += note.vowel_before;
    out += ' ';
    out += note.syllable->code_page_932;
    Append(out, "\r\nNoteNum=%d\r\nPreUtterance=\r\nIntensity=%d\r\nModulation=0\r\n", note.number,
           note.intensity);
    if (note.velocity != 100) Append(out, "Velocity=%d\r\n", note.velocity);
    // The two-digit padding keeps whole tempos right: 12000 becomes 120.00.
    if (note.tempo) Append(out, "Tempo=%d.%02d\r\n", TempoAt(i) / 100, TempoAt(i) % 100);
    out += "PBS=-50\r\nPBW=100\r\nPBY=0\r\nPBM=,\r\n";
    if (i % 3 == 0) out += "VBR=80,200,35,20,20,0,0,0\r\n";
    // Holds a literal percent sign, so it must not go through Append.
    out += "Envelope=5,0,0,100,100,100,100,%,83.3\r\n";
  }
  out += "[#TRACKEND]\r\n";
  return out;
}

std::string MakeUstTwin(int note_count) {
  // Kept apart because one walk yields all three, yet the document wants the tempos in the master
  // track and the points before the notes.
  std::string master, points, notes;
  notes.reserve(static_cast<std::size_t>(note_count) * 420);
  int tick = 0;
  // The value of full intensity, so the first point appears only at note 6, where the intensity
  // falls to 80 percent.
  int dynamics = 64;
  for (int i = 0; i < note_count; ++i) {
    const GeneratedNote note = NoteAt(i);
    if (note.rest_before) tick += kRestTicks;
    // Tempo ticks count from the start of the song, note ticks from the start of the part, hence
    // the added pre-measures. Note 50 lies at 50 * 240 plus three rests, 12360, and its tempo at
    // 20040.
    if (note.tempo)
      Append(master, "<tempo><t>%d</t><v>%d</v></tempo>\n", tick + kPreMeasureTicks, TempoAt(i));
    // Scales 100 percent to 64, rounding to the nearest: 80 gives 5170 / 100 = 51.
    const int value = (note.intensity * 64 + 50) / 100;
    if (value != dynamics) {
      Append(points, "<cc><t>%d</t><v id=\"D\">%d</v></cc>\n", tick, value);
      dynamics = value;
    }
    Append(notes, "<note><t>%d</t><dur>%d</dur><n>%d</n>", tick, kNoteTicks, note.number);
    // A second call, as the note has four numbers and Append takes three. A velocity of 150
    // percent becomes 96.
    Append(notes, "<v>%d</v><y><![CDATA[", (note.velocity * 64 + 50) / 100);
    notes += note.syllable->utf8;
    notes += "]]></y><p lock=\"0\"><![CDATA[";
    notes += note.syllable->phonemes;
    notes +=
        "]]></p><nStyle><v id=\"accent\">50</v><v id=\"bendDep\">0</v><v id=\"bendLen\">0</v>"
        "<v id=\"decay\">50</v><v id=\"fallPort\">0</v><v id=\"opening\">127</v><v id=\"risePort\">0</v>"
        "<v id=\"vibLen\">0</v><v id=\"vibType\">0</v></nStyle></note>\n";
    tick += kNoteTicks;
  }
  std::string out;
  out.reserve(master.size() + points.size() + notes.size() + 2048);
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<vsq4 xmlns=\"http://www.yamaha.co.jp/vocaloid/schema/vsq4/\">\n"
      "<vVoiceTable><vVoice><bs>0</bs><pc>0</pc><id><![CDATA[]]></id><name><![CDATA[]]></name>"
      "<vPrm><bre>0</bre><bri>0</bri><cle>0</cle><gen>0</gen><ope>0</ope></vPrm></vVoice></vVoiceTable>\n"
      "<masterTrack><seqName><![CDATA[]]></seqName><comment><![CDATA[]]></comment>"
      "<resolution>480</resolution><preMeasure>4</preMeasure>\n"
      "<timeSig><m>0</m><nu>4</nu><de>4</de></timeSig>\n<tempo><t>0</t><v>12000</v></tempo>\n";
  out += master;
  out += "</masterTrack>\n<vsTrack><tNo>0</tNo><name><![CDATA[bench]]></name>\n";
  // Comes after the walk because the play time is the final tick, rests included.
  Append(out, "<vsPart><t>%d</t><playTime>%d</playTime><name><![CDATA[]]></name>\n", kPreMeasureTicks, tick);
  out += "<singer><t>0</t><bs>0</bs><pc>0</pc></singer>\n";
  out += points;
  out += notes;
  out += "</vsPart>\n</vsTrack>\n</vsq4>\n";
  return out;
}

}  // namespace quorvane::bench
