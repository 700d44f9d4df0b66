// Synthetic MusicXML scores for the benchmark: measures of a few patterns, written in one pass.
#include "bench/score_generator.h"

#include <algorithm>  // std::min
#include <cstdarg>
#include <cstdio>  // std::vsnprintf
#include <cstring>

namespace quorvane::bench {
namespace {

constexpr int kDivisions = 480;  // to the quarter note
// An eighth is 240 divisions. Patterns and positions count in eighths and become divisions only
// when a duration is written.
constexpr int kEighth = kDivisions / 2;
constexpr int kEighthsPerMeasure = 8;
constexpr int kMeasuresPerSystem = 4;
// With 4 measures a system, a page holds 40 measures.
constexpr int kSystemsPerPage = 10;
constexpr int kMeasuresPerTempo = 64;
constexpr int kMeasuresPerDynamic = 16;
// In tenths, the layout unit that the header's scaling defines.
constexpr double kMeasureWidth = 260.0;

// What a note element of a pattern is.
enum class Kind {
  kSung,     // a new syllable
  kTied,     // a new syllable, tied to the next note
  kMelisma,  // no lyric, right after a sung note: the syllable goes on under a slur
  kTieStop,  // the same pitch as the note before, tied from it, no lyric
  kChord,    // a third below the note before, sounding with it
  kRest,
};

// The kinds lean on their neighbours: a chord note, a melisma or a tie stop must come directly
// after the note it belongs to, so none of them may open a pattern.
struct Step {
  int eighths;  // a chord note lasts as long as the note it joins
  Kind kind;
};

// The count takes in every note element, chord notes and rests too, and is what a measure uses up
// of the requested number of notes. The lengths without the chord notes must add up to 8 eighths.
struct Pattern {
  Step steps[8];
  int count;
};

// Each fills one 4/4 measure; the measures cycle through them.
const Pattern kPatterns[] = {
    {{{2, Kind::kSung}, {2, Kind::kSung}, {2, Kind::kSung}, {2, Kind::kSung}}, 4},
    {{{1, Kind::kSung},
      {1, Kind::kSung},
      {1, Kind::kSung},
      {1, Kind::kSung},
      {2, Kind::kSung},
      {2, Kind::kSung}},
     6},
    {{{2, Kind::kSung}, {2, Kind::kMelisma}, {4, Kind::kSung}}, 3},
    {{{4, Kind::kTied}, {2, Kind::kTieStop}, {2, Kind::kRest}}, 3},
    {{{2, Kind::kSung}, {2, Kind::kChord}, {2, Kind::kSung}, {2, Kind::kSung}, {2, Kind::kSung}}, 5},
    {{{3, Kind::kSung}, {1, Kind::kSung}, {2, Kind::kSung}, {2, Kind::kRest}}, 4},
    {{{1, Kind::kSung},
      {1, Kind::kSung},
      {1, Kind::kSung},
      {1, Kind::kSung},
      {1, Kind::kSung},
      {1, Kind::kSung},
      {2, Kind::kSung}},
     7},
    {{{4, Kind::kSung}, {2, Kind::kSung}, {2, Kind::kRest}}, 3},
};
constexpr int kPatternCount = sizeof kPatterns / sizeof kPatterns[0];

// One kana (or a kana with a small ya, yu, yo) a note, as scores for Japanese singing are written; ん and
// ー take their phonemes from the notes around them.
const char* const kLyrics[] = {"さ",   "く", "ら", "の", "は",   "な", "が", "さ",   "い",
                               "た",   "ー", "よ", "き", "みゃ", "に", "ん", "ちょ", "う",
                               "しゅ", "ぱ", "で", "ぼ", "つ",   "き", "を", "み",   "て",
                               "ふ",   "ゆ", "れ", "ば", "そ",   "ら", "へ", "ん",   "きゃ"};
constexpr int kLyricCount = sizeof kLyrics / sizeof kLyrics[0];

// Syllables a word, in turn: the syllabic element follows them.
const int kWordLengths[] = {2, 1, 3, 2, 4, 1};
// The six words hold 13 syllables against 36 lyrics, so the same syllable meets different word
// positions as the song goes on.
constexpr int kWordLengthCount = sizeof kWordLengths / sizeof kWordLengths[0];

struct Pitch {
  char step;
  int alter;
  int octave;
};

// Alter is in semitones, 1 for a sharp and -1 for a flat. The 17 tones run on over measure ends,
// out of step with the patterns.
const Pitch kMelody[] = {{'G', 0, 4},  {'A', 0, 4}, {'C', 0, 5}, {'D', 0, 5}, {'E', 0, 5}, {'D', 0, 5},
                         {'C', 0, 5},  {'A', 0, 4}, {'G', 0, 4}, {'F', 1, 4}, {'E', 0, 4}, {'G', 0, 4},
                         {'B', -1, 4}, {'A', 0, 4}, {'E', 0, 5}, {'C', 0, 5}, {'D', 0, 4}};
constexpr int kMelodyLength = sizeof kMelody / sizeof kMelody[0];

const char kSteps[] = "CDEFGAB";

// Counts from C = 0 to B = 6. The letter must be one of the seven, since the search result is used
// without a test for null.
int StepIndex(char step) { return static_cast<int>(std::strchr(kSteps, step) - kSteps); }

// A third below, as a second voice of a chord.
Pitch ThirdBelow(const Pitch& pitch) {
  // Five steps up modulo seven is two steps down. G4 has index 4 and gives (4 + 5) % 7 = 2, an E
  // in the same octave; C5 gives index 5, an A, and since octave numbers change at C it becomes
  // A4. Only C and D cross that border.
  const int index = StepIndex(pitch.step);
  return {kSteps[(index + 5) % 7], 0, index >= 2 ? pitch.octave : pitch.octave - 1};
}

// Staff position from the top line (F5), in tenths as a layout gives it.
double DefaultY(const Pitch& pitch) { return (pitch.octave * 7 + StepIndex(pitch.step) - (5 * 7 + 3)) * 5.0; }

// A piece longer than 511 bytes is cut to that length, and a formatting error adds nothing. The
// long fixed texts are therefore appended directly instead of through here.
void Appendf(std::string& out, const char* format, ...) {
  char piece[512];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(piece, sizeof piece, format, arguments);
  va_end(arguments);
  if (length > 0) out.append(piece, std::min(static_cast<std::size_t>(length), sizeof piece - 1));
}

// The note type and its dots for a length in eighths (5 eighths have no single note; a half stands for it).
void AppendType(std::string& out, int eighths) {
  // Indexed by the length in eighths, 0 to 8, together with the dots below: 3 is a quarter with
  // one dot, and 7 a half with two, 4 + 2 + 1. Only the printed look comes from here; the duration
  // element carries the exact length.
  static const char* const kTypes[] = {"",     "eighth", "quarter", "quarter", "half",
                                       "half", "half",   "half",    "whole"};
  static const int kDots[] = {0, 0, 0, 1, 0, 0, 1, 2, 0};
  Appendf(out, "        <type>%s</type>\n", kTypes[eighths]);
  for (int dot = 0; dot < kDots[eighths]; ++dot) out += "        <dot/>\n";
}

void AppendPitch(std::string& out, const Pitch& pitch) {
  out += "        <pitch>\n";
  Appendf(out, "          <step>%c</step>\n", pitch.step);
  if (pitch.alter != 0) Appendf(out, "          <alter>%d</alter>\n", pitch.alter);
  Appendf(out, "          <octave>%d</octave>\n", pitch.octave);
  out += "        </pitch>\n";
}

// Beams join neighbouring single eighths within one half of the measure, and null means no beam.
// Six eighths and a quarter give begin, continue, continue, end for positions 0 to 3, then begin,
// end for 4 and 5.
const char* BeamAt(const Step* steps, int count, int index, int position) {
  const auto eighth_at = [&](int i, int at) {
    // Dividing the position by 4 tells the halves of the measure apart: positions 3 and 4 give 0
    // and 1, so no beam crosses the middle. The index test comes first and keeps the lookup inside
    // the pattern.
    return i >= 0 && i < count && steps[i].eighths == 1 && at / 4 == position / 4;
  };
  const bool before = eighth_at(index - 1, position - 1);
  const bool after = eighth_at(index + 1, position + 1);
  if (steps[index].eighths != 1 || (!before && !after)) return nullptr;
  return before && after ? "continue" : before ? "end" : "begin";
}

// Writes the score measure by measure; each note carries what a layout gives it.
class ScoreWriter {
 public:
  explicit ScoreWriter(std::string& out) : out_(out) {}

  // Measure numbers start at 1 and must come in order, because melody, lyrics and words carry on
  // from the call before. The attributes precede the notes, as the durations are read in the
  // divisions they declare.
  void Measure(int number, const Step* steps, int count) {
    Appendf(out_, "    <measure number=\"%d\" width=\"%.2f\">\n", number,
            kMeasureWidth + (number % 5) * 7.25);
    AppendPrint(number);
    if (number == 1) AppendAttributes();
    // Subtracting 1 puts the changes on measures 1, 65, 129 and so on; the dynamics below fall on
    // 1, 17, 33.
    if ((number - 1) % kMeasuresPerTempo == 0) AppendTempo(number);
    if ((number - 1) % kMeasuresPerDynamic == 0) AppendDynamics(number);
    int last_syllable = -1;  // the song's last word ends there
    // Runs only in the last measure. Rests, tie stops, chord notes and melismas are passed over,
    // as they carry no lyric.
    for (int i = 0; last_measure_ && i < count; ++i) {
      if (steps[i].kind == Kind::kSung || steps[i].kind == Kind::kTied) last_syllable = i;
    }
    int position = 0;  // in eighths
    for (int i = 0; i < count; ++i) {
      const Step& step = steps[i];
      // Keeps the song from ending inside a word. With a word under way, setting the syllables
      // left to 1 makes this one its end; with none under way, a length of 1 makes it a single and
      // stops AppendLyric from drawing a longer word. It must happen before the note is written.
      if (i == last_syllable) {
        if (word_left_ == 0) word_length_ = 1;
        word_left_ = 1;
      }
      // The position has already moved past the joined note, so that note's length is taken off
      // again to place both at the same x. Skipping the rest of the loop leaves the position and
      // last_pitch_ as they were.
      if (step.kind == Kind::kChord) {
        AppendNote(ThirdBelow(last_pitch_), steps[i - 1].eighths, position - steps[i - 1].eighths, step,
                   nullptr, false);
        continue;
      }
      const bool melisma_follows = i + 1 < count && steps[i + 1].kind == Kind::kMelisma;
      if (step.kind == Kind::kRest) {
        AppendRest(step.eighths, position);
      } else {
        // A tie stop must repeat the pitch it is tied from, so it draws no new tone; a melisma
        // does draw one.
        if (step.kind != Kind::kTieStop) last_pitch_ = kMelody[tone_++ % kMelodyLength];
        AppendNote(last_pitch_, step.eighths, position, step, BeamAt(steps, count, i, position),
                   melisma_follows);
      }
      position += step.eighths;
    }
    if (last_measure_) {
      out_ +=
          "      <barline location=\"right\">\n        <bar-style>light-heavy</bar-style>\n      "
          "</barline>\n";
    }
    out_ += "    </measure>\n";
  }

  // Call before writing the final measure, not after: Measure reads the flag for the word ending
  // and for the closing barline.
  void MarkLast() { last_measure_ = true; }

 private:
  void AppendPrint(int number) {
    if (number == 1) {
      out_ +=
          "      <print>\n        <system-layout>\n          <system-margins>\n"
          "            <left-margin>50.00</left-margin>\n            <right-margin>0.00</right-margin>\n"
          "          </system-margins>\n          <top-system-distance>170.00</top-system-distance>\n"
          "        </system-layout>\n      </print>\n";
    } else if ((number - 1) % (kMeasuresPerSystem * kSystemsPerPage) == 0) {
      out_ += "      <print new-page=\"yes\"/>\n";
    } else if ((number - 1) % kMeasuresPerSystem == 0) {
      out_ +=
          "      <print new-system=\"yes\">\n        <system-layout>\n          <system-margins>\n"
          "            <left-margin>0.00</left-margin>\n            <right-margin>0.00</right-margin>\n"
          "          </system-margins>\n          <system-distance>150.00</system-distance>\n"
          "        </system-layout>\n      </print>\n";
    }
  }

  void AppendAttributes() {
    Appendf(
        out_,
        "      <attributes>\n        <divisions>%d</divisions>\n        <key>\n          <fifths>0</fifths>\n"
        "        </key>\n        <time>\n          <beats>4</beats>\n          <beat-type>4</beat-type>\n"
        "        </time>\n        <clef>\n          <sign>G</sign>\n          <line>2</line>\n        "
        "</clef>\n"
        "      </attributes>\n",
        kDivisions);
  }

  void AppendTempo(int number) {
    // Measures 1 to 64 run at 120, 65 to 128 at 132, and so on in turn.
    const int bpm = (number - 1) / kMeasuresPerTempo % 2 == 0 ? 120 : 132;
    Appendf(out_,
            "      <direction placement=\"above\">\n        <direction-type>\n"
            "          <metronome parentheses=\"no\" default-x=\"-37.06\" relative-y=\"20.00\">\n"
            "            <beat-unit>quarter</beat-unit>\n            <per-minute>%d</per-minute>\n"
            "          </metronome>\n        </direction-type>\n        <sound tempo=\"%d\"/>\n"
            "      </direction>\n",
            bpm, bpm);
  }

  void AppendDynamics(int number) {
    const bool loud = (number - 1) / kMeasuresPerDynamic % 2 == 0;
    Appendf(out_,
            "      <direction placement=\"below\">\n        <direction-type>\n"
            "          <dynamics default-x=\"6.58\" default-y=\"-80.00\">\n            <%s/>\n"
            "          </dynamics>\n        </direction-type>\n        <sound dynamics=\"%s\"/>\n"
            "      </direction>\n",
            loud ? "mf" : "mp", loud ? "88.89" : "71.11");
  }

  // Leaves 12 tenths free on either side, so an eighth takes (260 - 24) / 8 = 29.5 and position 4
  // lies at 130. The small variation in the written measure width is not followed.
  double DefaultX(int position) const {
    return 12.0 + position * (kMeasureWidth - 24.0) / kEighthsPerMeasure;
  }

  void AppendRest(int eighths, int position) {
    Appendf(out_, "      <note default-x=\"%.2f\" default-y=\"-20.00\">\n        <rest/>\n",
            DefaultX(position));
    Appendf(out_, "        <duration>%d</duration>\n        <voice>1</voice>\n", eighths * kEighth);
    AppendType(out_, eighths);
    out_ += "      </note>\n";
  }

  // MusicXML fixes the order of a note's children, so these steps cannot be swapped: chord, pitch,
  // duration, tie, voice, type and dots, accidental, stem, beam, notations, lyric.
  void AppendNote(const Pitch& pitch, int eighths, int position, const Step& step, const char* beam,
                  bool melisma_follows) {
    Appendf(out_, "      <note default-x=\"%.2f\" default-y=\"%.2f\">\n", DefaultX(position),
            DefaultY(pitch));
    if (step.kind == Kind::kChord) out_ += "        <chord/>\n";
    AppendPitch(out_, pitch);
    Appendf(out_, "        <duration>%d</duration>\n", eighths * kEighth);
    // The tie element concerns the sound; its printed counterpart, tied, is written by
    // AppendNotations, and the two must agree.
    if (step.kind == Kind::kTieStop) out_ += "        <tie type=\"stop\"/>\n";
    if (step.kind == Kind::kTied) out_ += "        <tie type=\"start\"/>\n";
    out_ += "        <voice>1</voice>\n";
    AppendType(out_, eighths);
    // The key signature has no sharps or flats, so each altered tone needs its own sign.
    if (pitch.alter != 0)
      Appendf(out_, "        <accidental>%s</accidental>\n", pitch.alter > 0 ? "sharp" : "flat");
    // C5 lies at -15 and gets its stem down; B4, at -20, and everything lower get it up.
    Appendf(out_, "        <stem>%s</stem>\n", DefaultY(pitch) < -15.0 ? "up" : "down");
    if (beam != nullptr) Appendf(out_, "        <beam number=\"1\">%s</beam>\n", beam);
    AppendNotations(step, melisma_follows);
    if (step.kind == Kind::kSung || step.kind == Kind::kTied) AppendLyric(melisma_follows);
    out_ += "      </note>\n";
  }

  void AppendNotations(const Step& step, bool melisma_follows) {
    // Leaves before the element is opened when there is nothing to put in it, which avoids empty
    // notations.
    if (step.kind == Kind::kChord || (step.kind == Kind::kSung && !melisma_follows)) return;
    out_ += "        <notations>\n";
    if (step.kind == Kind::kTieStop) out_ += "          <tied type=\"stop\"/>\n";
    if (step.kind == Kind::kTied) out_ += "          <tied type=\"start\"/>\n";
    // Opened on the sung note and closed on the melisma after it. Slurs never overlap in the
    // patterns, so number 1 serves them all.
    if (melisma_follows) out_ += "          <slur type=\"start\" placement=\"above\" number=\"1\"/>\n";
    if (step.kind == Kind::kMelisma) out_ += "          <slur type=\"stop\" number=\"1\"/>\n";
    out_ += "        </notations>\n";
  }

  void AppendLyric(bool melisma_follows) {
    // word_left_ counts the syllables still to come, this one included, and a new word is drawn
    // only at 0. Word lengths 2, 1, 3 give begin, end, single, begin, middle, end.
    if (word_left_ == 0) word_left_ = word_length_ = kWordLengths[word_++ % kWordLengthCount];
    // The length of 1 is tested first, since such a word would also pass as a beginning and as an
    // end.
    const char* syllabic = word_length_ == 1            ? "single"
                           : word_left_ == word_length_ ? "begin"
                           : word_left_ == 1            ? "end"
                                                        : "middle";
    --word_left_;
    Appendf(out_,
            "        <lyric number=\"1\" default-x=\"6.58\" default-y=\"-80.00\">\n"
            "          <syllabic>%s</syllabic>\n          <text>%s</text>\n",
            syllabic, kLyrics[lyric_++ % kLyricCount]);
    if (melisma_follows) out_ += "          <extend type=\"start\"/>\n";
    out_ += "        </lyric>\n";
  }

  // The caller's string, which must outlive the writer.
  std::string& out_;
  // The last tone drawn from the melody, kept for tie stops and for the chord note below it.
  Pitch last_pitch_ = kMelody[0];
  int tone_ = 0;
  int lyric_ = 0;
  int word_ = 0;
  int word_left_ = 0;
  int word_length_ = 0;
  bool last_measure_ = false;
};

// Ends with the part still open; the measures follow directly, and MakeScoreDocument closes the
// part and the score.
const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
    "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
    "<score-partwise version=\"4.0\">\n"
    "  <work>\n    <work-title>Benchmark Song</work-title>\n  </work>\n"
    "  <identification>\n    <creator type=\"composer\">Quorvane</creator>\n    <encoding>\n"
    "      <software>Quorvane score generator</software>\n      <encoding-date>2027-01-01</encoding-date>\n"
    "      <supports element=\"accidental\" type=\"yes\"/>\n      <supports element=\"beam\" type=\"yes\"/>\n"
    "      <supports element=\"print\" attribute=\"new-page\" type=\"yes\" value=\"yes\"/>\n"
    "      <supports element=\"print\" attribute=\"new-system\" type=\"yes\" value=\"yes\"/>\n"
    "      <supports element=\"stem\" type=\"yes\"/>\n    </encoding>\n  </identification>\n"
    "  <defaults>\n    <scaling>\n      <millimeters>7.05556</millimeters>\n      <tenths>40</tenths>\n"
    "    </scaling>\n    <page-layout>\n      <page-height>1683.36</page-height>\n"
    "      <page-width>1190.88</page-width>\n      <page-margins type=\"both\">\n"
    "        <left-margin>56.6929</left-margin>\n        <right-margin>56.6929</right-margin>\n"
    "        <top-margin>56.6929</top-margin>\n        <bottom-margin>113.386</bottom-margin>\n"
    "      </page-margins>\n    </page-layout>\n    <word-font font-family=\"serif\" font-size=\"10\"/>\n"
    "    <lyric-font font-family=\"serif\" font-size=\"10\"/>\n  </defaults>\n"
    "  <credit page=\"1\">\n    <credit-type>title</credit-type>\n"
    "    <credit-words default-x=\"595.44\" default-y=\"1626.67\" justify=\"center\" valign=\"top\" "
    "font-size=\"22\">Benchmark Song</credit-words>\n  </credit>\n"
    "  <part-list>\n    <score-part id=\"P1\">\n      <part-name>Voice</part-name>\n"
    "      <part-abbreviation>Vo.</part-abbreviation>\n      <score-instrument id=\"P1-I1\">\n"
    "        <instrument-name>Voice</instrument-name>\n      </score-instrument>\n"
    "      <midi-device id=\"P1-I1\" port=\"1\"></midi-device>\n      <midi-instrument id=\"P1-I1\">\n"
    "        <midi-channel>1</midi-channel>\n        <midi-program>53</midi-program>\n"
    "        <volume>78.7402</volume>\n        <pan>0</pan>\n      </midi-instrument>\n    </score-part>\n"
    "  </part-list>\n  <part id=\"P1\">\n";

}  // namespace

// Counts note elements, so rests and chord notes are among note_count. With 0 the part stays
// empty.
std::string MakeScoreDocument(int note_count) {
  std::string out;
  // An estimate that spares repeated growth; the string still grows if the notes need more.
  out.reserve(static_cast<std::size_t>(note_count) * 520 + sizeof kHeader + 1024);
  out += kHeader;
  ScoreWriter writer(out);
  int left = note_count;
  for (int measure = 0; left > 0; ++measure) {
    const Pattern& pattern = kPatterns[measure % kPatternCount];
    // Strictly less, so that a pattern which uses up exactly the notes left goes on to the code
    // below and is marked as last.
    if (pattern.count < left) {
      writer.Measure(measure + 1, pattern.steps, pattern.count);
      left -= pattern.count;
      continue;
    }
    // The last measure: the notes left, eighths and one longer note that fills the measure, or the
    // pattern itself when it takes them all.
    Step last[kEighthsPerMeasure];
    const Step* steps = pattern.steps;
    if (pattern.count != left) {
      for (int i = 0; i < left; ++i) last[i] = {1, Kind::kSung};
      // Makes the measure full: 3 notes become 1, 1 and 6 eighths, and a single note lasts all 8.
      // Fewer notes are left here than the pattern holds, at most 6, so the array is large enough.
      last[left - 1].eighths = kEighthsPerMeasure - (left - 1);
      steps = last;
    }
    writer.MarkLast();
    writer.Measure(measure + 1, steps, left);
    left = 0;
  }
  out += "  </part>\n</score-partwise>\n";
  return out;
}

}  // namespace quorvane::bench
