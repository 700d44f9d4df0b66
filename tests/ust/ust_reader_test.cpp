// The .ust reader: the twin rules as the model shows them, the text rules, and every refusal with its line.
#include "ust/ust_reader.h"

#include <gtest/gtest.h>

#include <algorithm>  // std::min
#include <string>
#include <utility>  // std::move
#include <vector>

#include "text/unicode.h"

namespace quorvane {
namespace {

// Feeds whole songs as bytes to the reader and compares the resulting sequence, or the reason for
// stopping, with exact text. Helpers build the songs from lines or note descriptions, and others
// flatten the sequence's master track and its single track into strings, so that one comparison
// covers many fields. Successful cases check first that the stop reason is empty, because the
// flattened text means little after a refusal. Refusals share a check that the sequence stays
// empty, and one test covers a later stop that keeps the track.
std::string Utf8(const std::u16string& text) {
  std::string out;
  // Steps by whole characters, so the low half of a pair is never visited by itself and a pair
  // becomes one four-byte UTF-8 character.
  for (std::size_t i = 0; i < text.size(); i += CharacterUnits(text, i)) {
    AppendUtf8(CharacterUnits(text, i) == 2 ? CombineSurrogates(text[i], text[i + 1]) : text[i], &out);
  }
  return out;
}

// The master track and the voice table in one line.
std::string MasterOf(const Sequence& s) {
  std::string out = "tempo";
  // Tempos are in hundredths of a BPM at absolute ticks: "0:12800" is 128 BPM from the start.
  for (const Tempo& t : s.tempos) out += " " + std::to_string(t.tick) + ":" + std::to_string(t.bpm);
  out += " | sig";
  for (const TimeSignature& t : s.time_signatures) {
    // The measure already includes the four pre-measures, except for signatures at the start: bar
    // 8 of the song shows as 12.
    out += " " + std::to_string(t.measure) + ":" + std::to_string(t.numerator) + "/" +
           std::to_string(t.denominator);
  }
  out += " | voices";
  for (const Voice& v : s.voices) {
    out += " " + std::to_string(v.bank) + "/" + std::to_string(v.program) + ":\"" + Utf8(TextOf(s, v.name)) +
           "\"";
  }
  return out;
}

// The one track: its part, its notes (every one with the twin's note style) and its points.
std::string TrackOf(const Sequence& s) {
  // Guards the indexing below; a wrong shape comes back as text that no expectation equals.
  if (s.tracks.size() != 1 || s.tracks[0].parts.size() != 1) return "not one track with one part";
  const Track& track = s.tracks[0];
  const Part& part = track.parts[0];
  // The part's tick is absolute, while notes and points are printed relative to the part. A note
  // shown at 1920 in a part at 7680 sounds at tick 9600.
  std::string out = "track \"" + Utf8(TextOf(s, track.name)) + "\" part " + std::to_string(part.tick) + "+" +
                    std::to_string(part.play_time) + " singer " + std::to_string(part.singer_tick) + ":" +
                    std::to_string(part.singer_bank) + "/" + std::to_string(part.singer_program) + "\n";
  // Notes are stored per track, and a part names its own by a start index and a count; points work
  // the same way.
  for (std::uint32_t i = part.notes_begin; i < part.notes_begin + part.notes_count; ++i) {
    const Note& n = track.notes[i];
    // Folds the fixed style values into one flag. They should be the same for every note read from
    // a .ust, so the expected strings stay short and a changed default shows up as "other style".
    // A new style field with a fixed value belongs in this condition too.
    const bool twin_style = n.has_style && n.has_opening && n.accent == 50 && n.bend_depth == 0 &&
                            n.bend_length == 0 && n.decay == 50 && n.fall_portamento == 0 &&
                            n.rise_portamento == 0 && n.opening == 127 && n.vibrato == -1 &&
                            n.text_fault == kNoFault;
    out += " note " + std::to_string(n.tick) + "+" + std::to_string(n.duration) + " n" +
           std::to_string(n.number) + " v" + std::to_string(n.velocity) + (twin_style ? "" : " other style") +
           " \"" + Utf8(TextOf(s, n.lyric)) + "\" \"" + Utf8(TextOf(s, n.phonemes)) + "\"\n";
  }
  for (std::uint32_t i = part.points_begin; i < part.points_begin + part.points_count; ++i) {
    const ControlPoint& p = track.points[i];
    // Dynamics is the curve the reader is expected to fill; a point on another one prints as "?"
    // and breaks the comparison.
    out += std::string(p.curve == CurveId::kDYN ? " D " : " ? ") + std::to_string(p.tick) + " " +
           std::to_string(p.value) + "\n";
  }
  // A song's VBR lines must not produce vibratos, so a stray one adds a line that no case expects.
  if (!track.vibratos.empty() || !track.vibrato_points.empty()) out += " vibratos\n";
  return out;
}

Sequence Read(const std::string& bytes) { return ReadUstSequence(bytes); }

// A literal's bytes, zero bytes included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  // N counts the literal's closing zero, hence N - 1. Building the string from a bare pointer
  // would stop at the first zero byte, and the cases about zero bytes would lose what they test.
  return std::string(literal, N - 1);
}

// Lines joined by LF.
std::string Lines(std::initializer_list<std::string> lines) {
  // The last line gets its LF too, so cases about a missing final line end have to write their
  // bytes out.
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// A song of the given settings and notes; each note is (lyric, length, more keys).
struct NoteSpec {
  // The further lines go in as they are, and without a closing LF the next section header would
  // run into the last of them.
  NoteSpec(std::string note_lyric, int note_length, std::string more_lines = "")
      : lyric(std::move(note_lyric)), length(note_length), more(std::move(more_lines)) {}
  std::string lyric;
  int length;
  std::string more;  // further lines, each ending in LF
};

std::string Song(const std::string& settings, const std::vector<NoteSpec>& notes) {
  // The settings must be empty or end in LF, or the first note's header would join their last
  // line.
  std::string out = "[#VERSION]\nUST Version1.2\n[#SETTING]\n" + settings;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const std::string number = std::to_string(i);
    // Pads the number to four digits, so 12 becomes "0012". The min keeps the unsigned subtraction
    // from wrapping round once a number has more than four digits.
    out += "[#" + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number + "]\n";
    // The note's further lines come after these three, and the later line of a key counts, so a
    // case can override a default: "NoteNum=x" there replaces the 60.
    out += "Length=" + std::to_string(notes[i].length) + "\nLyric=" + notes[i].lyric + "\nNoteNum=60\n" +
           notes[i].more;
  }
  // Whatever a test appends to the result lies after [#TRACKEND], where lines are no longer read
  // as sections or keys.
  return out + "[#TRACKEND]\n";
}

// One ordinary song with CR LF line ends, followed through the whole result. The opening rest of
// 1920 ticks gives no note but moves the first one to 1920, and the part lasts 1920 + 480 + 480 =
// 2880. Keys such as VoiceDir, Mode2 and VBR leave no trace and cause no fault.
TEST(UstReader, FillsTheTwinOfTheShortSong) {
  const std::string song =
      "[#VERSION]\r\nUST Version1.2\r\n[#SETTING]\r\nTempo=128.00\r\nTracks=1\r\nProjectName=test\r\n"
      "VoiceDir=%VOICE%uta\r\nMode2=True\r\n[#0000]\r\nLength=1920\r\nLyric=R\r\nNoteNum=60\r\n[#0001]\r\n"
      "Length=480\r\nLyric=- か\r\nNoteNum=60\r\nIntensity=100\r\nVBR=80,200,35,20,20,0,0,0\r\n[#0002]\r\n"
      "Length=480\r\nLyric=a え\r\nNoteNum=62\r\n[#TRACKEND]\r\n";
  const Sequence s = Read(song);
  ASSERT_EQ(s.stop.reason, "");
  EXPECT_EQ(s.stop.stage, Stage::kComplete);
  EXPECT_EQ(s.track_count, 1u);
  EXPECT_EQ(s.pre_measure, 4);
  EXPECT_EQ(s.resolution, 480);
  EXPECT_TRUE(s.faults.empty());
  // The one voice exists with an empty name, although the song names a voice directory.
  EXPECT_EQ(MasterOf(s), "tempo 0:12800 | sig 0:4/4 | voices 0/0:\"\"");
  EXPECT_EQ(TrackOf(s),
            "track \"test\" part 7680+2880 singer 0:0/0\n"
            " note 1920+480 n60 v64 \"か\" \"k a\"\n"
            " note 2400+480 n62 v64 \"え\" \"e\"\n");
}

// The part starts after four bars of the signature in force at bar 0, a bar being 1920 * numerator
// / denominator ticks: 3/4 gives 4 * 1440 = 5760 and 1/8 gives 4 * 240 = 960. A signature at bar 0
// stays at 0 so that it covers the pre-measures, and later bars move by 4. If several stand at bar
// 0, all are kept and the last sets the length; if none does, a 4/4 is put in front.
TEST(UstReader, PlacesTheSongAfterThePreMeasuresOfItsTimeSignatureAndTempos) {
  struct Case {
    const char* what;
    std::string settings;
    std::string first_note_keys;
    std::string second_note_keys;
    // Compared without the voices. The first note's tempo goes to tick 0 in place of the song's; a
    // later note's goes to the start of that note, here 7680 + 480. 81.235 BPM is 8123.5
    // hundredths and rounds up to 8124.
    const char* master;
    // Both notes are 480 long, so the play time is 960 throughout and what varies is the start.
    const char* part;  // the part's tick and play time
  };
  const Case cases[] = {
      {"nothing given: 4/4 and 120", "", "", "", "tempo 0:12000 | sig 0:4/4", "7680+960"},
      {"3/4 at bar 0, 4/4 from bar 8", "TimeSignatures=(3/4/0),(4/4/8),\n", "", "",
       "tempo 0:12000 | sig 0:3/4 12:4/4", "5760+960"},
      {"no group at bar 0: a 4/4 first", "TimeSignatures=(3/4/2)\n", "", "",
       "tempo 0:12000 | sig 0:4/4 6:3/4", "7680+960"},
      {"the last group at bar 0 counts", "TimeSignatures=(3/4/0),(6/8/0),(2/4/1)\n", "", "",
       "tempo 0:12000 | sig 0:3/4 0:6/8 5:2/4", "5760+960"},
      {"1/8: L = 960", "TimeSignatures=(1/8/0)\n", "", "", "tempo 0:12000 | sig 0:1/8", "960+960"},
      {"255/1", "TimeSignatures=(255/1/0)\n", "", "", "tempo 0:12000 | sig 0:255/1", "1958400+960"},
      {"the first section's tempo replaces the song's", "Tempo=92\n", "Tempo=92.00\n", "",
       "tempo 0:9200 | sig 0:4/4", "7680+960"},
      {"and a later one changes it at its place", "Tempo=173.22\n", "Tempo=100\n", "Tempo=81.235\n",
       "tempo 0:10000 7680+480:8124 | sig 0:4/4", "7680+960"},
      {"the slowest and fastest tempos", "Tempo=3.575\n", "", "Tempo=21474836.474\n",
       "tempo 0:358 8160:2147483647 | sig 0:4/4", "7680+960"},
  };
  for (const Case& test : cases) {
    const Sequence s =
        Read(Song(test.settings, {{"a", 480, test.first_note_keys}, {"a", 480, test.second_note_keys}}));
    ASSERT_EQ(s.stop.reason, "") << test.what;
    std::string master = MasterOf(s);
    // The voice table is the same for these songs and is checked elsewhere.
    master = master.substr(0, master.find(" | voices"));
    std::string expected = test.master;
    // "7680+480" stands for the sum, so that the rule shows.
    if (expected.find("7680+480:") != std::string::npos)
      expected.replace(expected.find("7680+480:"), 9, "8160:");
    EXPECT_EQ(master, expected) << test.what;
    // The checked access turns a missing track or part into a test failure by exception, where
    // plain indexing would be undefined.
    const Part& part = s.tracks.at(0).parts.at(0);
    EXPECT_EQ(std::to_string(part.tick) + "+" + std::to_string(part.play_time), test.part) << test.what;
  }
}

// Velocity and Intensity are percentages of 64, so 150 becomes 96, and 200 stops at 127; a missing
// or empty value is 64. Intensity becomes a dynamics point where it differs from the value before
// it, starting from 64, so a song that never gives it has no points. A rest's Intensity is passed
// over: the second point stands at 480 + 480 + 240 = 1200 with the next sung note's value. Note
// velocities are not touched by it.
TEST(UstReader, FillsNotesVelocitiesAndDynamicsPoints) {
  struct Case {
    const char* what;
    std::vector<NoteSpec> notes;
    // The five rests of the third case add up to 100 + 10 + 1 + 5 + 4 = 120, which is where its
    // one note starts. That its first rest has "NoteNum=x" shows that a rest's note number is not
    // even parsed.
    const char* track;
  };
  const Case cases[] = {
      {"velocities by the percentage",
       {{"a", 480, "Velocity=150\n"},
        {"a", 480, "Velocity=81.28\n"},
        {"a", 480, "Velocity=0.78125\n"},
        {"a", 480, "Velocity=300\n"},
        {"a", 480, "Velocity=-10\n"},
        {"a", 480, "Velocity=\n"}},
       "track \"\" part 7680+2880 singer 0:0/0\n note 0+480 n60 v96 \"a\" \"a\"\n"
       " note 480+480 n60 v52 \"a\" \"a\"\n note 960+480 n60 v1 \"a\" \"a\"\n"
       " note 1440+480 n60 v127 \"a\" \"a\"\n note 1920+480 n60 v0 \"a\" \"a\"\n"
       " note 2400+480 n60 v64 \"a\" \"a\"\n"},
      {"a point where the intensity changes, none for rests",
       {{"a", 480, "Intensity=50\n"},
        {"a", 480, "Intensity=50\n"},
        {"R", 240, "Intensity=10\n"},
        {"a", 480, "Intensity=100\n"},
        {"a", 480, "Intensity=200\n"},
        {"a", 480, ""}},
       "track \"\" part 7680+2640 singer 0:0/0\n note 0+480 n60 v64 \"a\" \"a\"\n"
       " note 480+480 n60 v64 \"a\" \"a\"\n note 1200+480 n60 v64 \"a\" \"a\"\n"
       " note 1680+480 n60 v64 \"a\" \"a\"\n note 2160+480 n60 v64 \"a\" \"a\"\n"
       " D 0 32\n D 1200 64\n D 1680 127\n D 2160 64\n"},
      {"rests move the position: R, r, empty, a vowel tail, a blank at the end",
       {{"R", 100, "NoteNum=x\n"}, {"r", 10}, {"", 1}, {"a R", 5}, {"a ", 4}, {"か", 480}},
       "track \"\" part 7680+600 singer 0:0/0\n note 120+480 n60 v64 \"か\" \"k a\"\n"},
      {"a song of rests only is silent", {{"R", 15}}, "track \"\" part 7680+15 singer 0:0/0\n"},
      {"the lyrics reduced, the phonemes from the sung notes in order",
       {{"- さ", 480}, {"ん", 480}, {"R", 480}, {"a かC#4", 480}, {"?ー", 480}, {"!xiang", 480}},
       "track \"\" part 7680+2880 singer 0:0/0\n note 0+480 n60 v64 \"さ\" \"s a\"\n"
       " note 480+480 n60 v64 \"ん\" \"N\"\n note 1440+480 n60 v64 \"か\" \"k a\"\n"
       " note 1920+480 n60 v64 \"ー\" \"a\"\n note 2400+480 n60 v64 \"xiang\" \"a\"\n"},
  };
  for (const Case& test : cases) {
    const Sequence s = Read(Song("", test.notes));
    ASSERT_EQ(s.stop.reason, "") << test.what;
    EXPECT_EQ(TrackOf(s), test.track) << test.what;
  }
}

// Repeated [#SETTING] sections are merged key by key, so a second one that gives a name leaves the
// first one's tempo alone. Numbered sections are not merged: two sections headed [#0000] are two
// notes, in file order, and the number serves as a label. An empty value wipes out an earlier one
// of the same key, except for Lyric, where empty means a rest.
TEST(UstReader, ReadsSectionsAndKeysByTheirRules) {
  struct Case {
    const char* what;
    std::string song;
    const char* track;
  };
  const Case cases[] = {
      {"the later line of a key counts, and [#SETTING] sections gather",
       Lines({"[#SETTING]", "ProjectName=first", "Tempo=100", "[#0000]", "Length=100", "Length=200",
              "Lyric=a", "NoteNum=61", "[#SETTING]", "ProjectName=second"}),
       "track \"second\" part 7680+200 singer 0:0/0\n note 0+200 n61 v64 \"a\" \"a\"\n"},
      {"an empty value is absent, but an empty Lyric a rest",
       Lines({"[#SETTING]", "ProjectName=x", "ProjectName=", "[#0000]", "Length=5", "Lyric=a",
              "Lyric=", "NoteNum="}),
       "track \"\" part 7680+5 singer 0:0/0\n"},
      {"keys compare exactly; a value is all after the first =, blanks kept; a line without = is nothing",
       Lines({"[#SETTING]", "ProjectName= my song ", "[#0000]", "Length=5", "length=7", "Lyric =x",
              "Lyric=い=x", "NoteNum=60", "just text", "Velocity=150"}),
       "track \" my song \" part 7680+5 singer 0:0/0\n note 0+5 n60 v96 \"い=x\" \"a\"\n"},
      {"lines before the first header and skipped sections are not read",
       Lines({"Length=9", "[#0000]", "Length=5", "Lyric=a", "NoteNum=60", "[#PREV]", "Length=x", "[#setting]",
              "ProjectName=no", "[#]", "Lyric=b", "[#INSERT]", "[#0000]", "Length=6", "Lyric=a",
              "NoteNum=+62"}),
       "track \"\" part 7680+11 singer 0:0/0\n note 0+5 n60 v64 \"a\" \"a\"\n note 5+6 n62 v64 \"a\" "
       "\"a\"\n"},
      {"nothing after [#TRACKEND] is read",
       Lines({"[#0000]", "Length=5", "Lyric=a", "NoteNum=60", "[#TRACKEND]", "[#0001]", "Length=x", "[bad",
              "[#SETTING]", "ProjectName=late"}),
       "track \"\" part 7680+5 singer 0:0/0\n note 0+5 n60 v64 \"a\" \"a\"\n"},
      {"no [#TRACKEND], no line end at the end, a CR before the end",
       "[#0000]\r\nLength=5\r\nLyric=a\r\nNoteNum=60\r",
       "track \"\" part 7680+5 singer 0:0/0\n note 0+5 n60 v64 \"a\" \"a\"\n"},
      {"whole numbers however written; any NoteNum of a rest",
       Lines({"[#1]", "Length=0480.000", "Lyric=a", "NoteNum=+060.0", "[#2]", "Length=1", "Lyric=R",
              "NoteNum=-5000"}),
       "track \"\" part 7680+481 singer 0:0/0\n note 0+480 n60 v64 \"a\" \"a\"\n"},
      {"ProjectName as written, beyond what the VSQ keeps",
       Lines({"[#SETTING]", "ProjectName=a name longer than the thirty-one bytes kept", "[#0]", "Length=1",
              "Lyric=R"}),
       "track \"a name longer than the thirty-one bytes kept\" part 7680+1 singer 0:0/0\n"},
  };
  for (const Case& test : cases) {
    const Sequence s = Read(test.song);
    ASSERT_EQ(s.stop.reason, "") << test.what;
    EXPECT_EQ(TrackOf(s), test.track) << test.what;
  }
}

// The expected lyric is UTF-8 whatever the input was, so the same answer for E3 81 8B and 82 A9
// shows that both paths arrive at one text. The last case has code page 932 characters whose
// second bytes equal "[" and "]"; header checks must see them as parts of characters.
TEST(UstReader, DecidesTheEncodingAndDecodesByIt) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* lyric;  // of the one note, as UTF-8
  };
  const Case cases[] = {
      {"UTF-8 by its mark", "\xEF\xBB\xBF[#0000]\nLength=1\nLyric=\xE3\x81\x8B\nNoteNum=60\n", "か"},
      {"UTF-8 by Charset", "[#VERSION]\ncharset=utf-8\n[#0000]\nLength=1\nLyric=\xE3\x81\x8B\nNoteNum=60\n",
       "か"},
      {"UTF-8 by content", "[#0000]\nLength=1\nLyric=\xE3\x81\x8B\nNoteNum=60\n", "か"},
      {"UTF-8 beyond the BMP", "[#0000]\nLength=1\nLyric=\xF0\x9F\x98\x80\nNoteNum=60\n", "😀"},
      {"code page 932", "[#0000]\nLength=1\nLyric=\x82\xA9\nNoteNum=60\n", "か"},
      {"Charset=Shift_JIS decides nothing", "[#VERSION]\nCharset=Shift_JIS\n[#0]\nLength=1\nLyric=\xE3\x81\x8B\nNoteNum=1\n",
       "か"},
      // ー is 81 5B and ‐ 81 5D: the second bytes are no brackets of a header.
      {"a second byte like a bracket", "[#\x81\x5B]\n[#\x81\x5D\x81\x5B]\n[#0]\nLength=1\nLyric=\x81\x5B\nNoteNum=1\n",
       "ー"},
  };
  for (const Case& test : cases) {
    const Sequence s = Read(test.bytes);
    ASSERT_EQ(s.stop.reason, "") << test.what;
    // Makes sure the note exists before it is indexed below.
    ASSERT_EQ(s.tracks.at(0).notes.size(), 1u) << test.what;
    EXPECT_EQ(Utf8(TextOf(s, s.tracks[0].notes[0].lyric)), test.lyric) << test.what;
  }
}

// Where Windows' code page 932 differs from plain Shift_JIS, and what only it has.
TEST(UstReader, ReadsCodePage932ByWindowsTable) {
  const std::string name =
      "\x5C\x7E"                                                // backslash, tilde
      "\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA"  // ～ ∥ － ￠ ￡ ￢
      "\x87\x40\xED\x40\xFA\x40\xF0\x40"                      // NEC, NEC-selected IBM, IBM, user-defined
      "\x80\xA0\xFD\xFE\xFF\xB1";                             // the single bytes, a half-width kana
  // The name travels in ProjectName because that is kept as written, while a lyric would pass
  // through the alias reduction. The single rest is there because a song without a note section is
  // refused.
  const Sequence s = Read("[#SETTING]\r\nProjectName=" + name + "\r\n[#0]\r\nLength=1\r\nLyric=R\r\n");
  ASSERT_EQ(s.stop.reason, "");
  EXPECT_EQ(Utf8(TextOf(s, s.tracks.at(0).name)),
            "\\~\uFF5E\u2225\uFF0D\uFFE0\uFFE1\uFFE2\u2460\u7E8A\u2170\uE000"
            "\u0080\uF8F0\uF8F1\uF8F2\uF8F3\uFF71");
}

struct RefusalCase {
  const char* what;
  std::string song;
  // The full message, compared exactly: the place, the line counted from 1 and the value as the
  // user sees it. A change to the wording has to be made here as well.
  const char* reason;
};

// A refused song must leave nothing behind: the stage stays at the root and tracks, tempos and
// voices are empty. A reader that filled parts of the sequence before finding the fault would fail
// here even with the right message.
void ExpectRefusals(const std::vector<RefusalCase>& cases) {
  for (const RefusalCase& test : cases) {
    const Sequence s = Read(test.song);
    EXPECT_EQ(s.stop.reason, test.reason) << test.what;
    EXPECT_EQ(s.stop.stage, Stage::kRoot) << test.what;
    EXPECT_TRUE(s.tracks.empty() && s.tempos.empty() && s.voices.empty() && s.track_count == 0) << test.what;
  }
}

// The line named is that of the faulty value; when a key is missing or empty there is no such
// line, and the note's header line is given instead. Quoted text is cut after 40 characters with
// "..." added, and control characters show as "?", so a message stays on one line.
TEST(UstReader, RefusesTheFileWithItsReasonAndLine) {
  // Several limits follow from arithmetic. MIDI stores microseconds per quarter note in 24 bits,
  // at most 16777215: 358 hundredths of a BPM need about 16759776, but 357 would need 16806722.
  // Bar 2147483644 plus 4 pre-measures passes the 32-bit maximum by one, as does the song of
  // 2147475000 + 968 + 7680 = 2147483648 ticks. A 7/9 bar would be 1493.33 ticks, which is why it
  // is refused at bar 0, where the pre-measures are built from it.
  ExpectRefusals({
      {"a zero byte", Bytes("[#0000]\nLength=1\nLyric=a\0\nNoteNum=60\n"),
       "line 3: a zero byte, which no song's text holds (UTF-16 text or a binary file)"},
      {"UTF-16", Bytes("[\0#\0S\0"),
       "line 1: a zero byte, which no song's text holds (UTF-16 text or a binary file)"},
      {"invalid UTF-8 after the mark", "\xEF\xBB\xBF[#0000]\nLength=1\n\nLyric=\xE3\x81\n",
       "line 4: not valid UTF-8 text"},
      {"a pair code page 932 does not define", "[#0]\nLength=1\nLyric=\x85\x40\n",
       "line 3: not valid code page 932 text"},
      {"another", "[#0]\r\nLength=1\r\nLyric=\xEB\x40\r\n", "line 3: not valid code page 932 text"},
      {"a third", "[#0]\r\n\r\nLyric=\x81\x7F\r\n", "line 3: not valid code page 932 text"},
      {"a lead byte before the line end", "[#0]\r\nLyric=\x82\r\nLength=1\r\n",
       "line 2: not valid code page 932 text"},
      {"a lead byte at the end of the file", "[#0]\nLength=1\n\x82", "line 3: not valid code page 932 text"},
      {"code page 932 under Charset=UTF-8", "[#SETTING]\nCharset=UTF-8\n[#0]\nLyric=\x82\xA9\n",
       "line 4: not valid UTF-8 text"},
      {"invalid UTF-8 after Charset, beyond [#TRACKEND]",
       "[#VERSION]\nCharset=UTF-8\n[#0000]\nLength=1\nLyric=a\nNoteNum=60\n[#TRACKEND]\n\xC0\xAF",
       "line 8: not valid UTF-8 text"},
      {"a header with a blank after it", Lines({"[#SETTING]", "Tempo=fast", "[#0003] ", "Length=1"}),
       "line 3: \"[#0003] \" is no section header"},
      {"an unclosed header", Lines({"[#0003", "Length=1"}), "line 1: \"[#0003\" is no section header"},
      {"a header without #", Lines({"[#0000]", "Length=1", "Lyric=a", "[SETTING]"}),
       "line 4: \"[SETTING]\" is no section header"},
      {"a bracket in the name", Lines({"[#0000]", "[#a]b]"}), "line 2: \"[#a]b]\" is no section header"},
      {"a lone bracket", Lines({"[#0000]", "["}), "line 2: \"[\" is no section header"},
      {"a closing bracket that ends another character", Lines({"[#0000]", "[#\x81\x5D"}),
       "line 2: \"[#‐\" is no section header"},
      {"a long header, cut", Lines({"[#" + std::string(50, '0'), "x"}),
       "line 1: \"[#00000000000000000000000000000000000000...\" is no section header"},
      {"a control character in ProjectName", Lines({"[#SETTING]", "ProjectName=a\tb", "[#0]", "Length=1"}),
       "[#SETTING] (line 2): ProjectName holds the character U+0009, which has no place in a sequence"},
      {"U+FFFF in ProjectName", Lines({"[#SETTING]", "ProjectName=\xEF\xBF\xBF", "[#0]"}),
       "[#SETTING] (line 2): ProjectName holds the character U+FFFF, which has no place in a sequence"},
      {"a tempo that is no number", Lines({"[#SETTING]", "Tempo=fast", "[#0]"}),
       "[#SETTING] (line 2): Tempo \"fast\" is not a number"},
      {"a tempo with a comma", Lines({"[#SETTING]", "Tempo=120,00", "[#0]"}),
       "[#SETTING] (line 2): Tempo \"120,00\" is not a number"},
      {"too slow a tempo", Lines({"[#SETTING]", "Tempo=3.57499", "[#0]"}),
       "[#SETTING] (line 2): Tempo 3.57499 is out of range: below 3.575 BPM a quarter note lasts longer than "
       "a "
       "MIDI tempo can say"},
      {"a negative tempo", Lines({"[#SETTING]", "Tempo=-120", "[#0]"}),
       "[#SETTING] (line 2): Tempo -120 is out of range: below 3.575 BPM a quarter note lasts longer than a "
       "MIDI "
       "tempo can say"},
      {"too fast a tempo", Lines({"[#SETTING]", "Tempo=21474836.475", "[#0]"}),
       "[#SETTING] (line 2): Tempo 21474836.475 is out of range: from 21474836.475 BPM on it does not fit a "
       "sequence"},
      {"time signatures without their list", Lines({"[#SETTING]", "TimeSignatures=(4/4)", "[#0]"}),
       "[#SETTING] (line 2): TimeSignatures \"(4/4)\" is not a list of (numerator/denominator/bar)"},
      {"time signatures with two commas", Lines({"[#SETTING]", "TimeSignatures=(4/4/0),,", "[#0]"}),
       "[#SETTING] (line 2): TimeSignatures \"(4/4/0),,\" is not a list of (numerator/denominator/bar)"},
      {"time signatures with a blank", Lines({"[#SETTING]", "TimeSignatures=(4/4/0), (3/4/2)", "[#0]"}),
       "[#SETTING] (line 2): TimeSignatures \"(4/4/0), (3/4/2)\" is not a list of "
       "(numerator/denominator/bar)"},
      {"a comma alone", Lines({"[#SETTING]", "TimeSignatures=,", "[#0]"}),
       "[#SETTING] (line 2): TimeSignatures \",\" is not a list of (numerator/denominator/bar)"},
      {"a numerator of 0", Lines({"[#SETTING]", "TimeSignatures=(4/4/0),(0/4/2)", "[#0]"}),
       "[#SETTING] (line 2): TimeSignatures: time signature 2 has the numerator 0, outside 1..255"},
      {"a numerator of 256", Lines({"[#SETTING]", "TimeSignatures=(256/4/0)", "[#0]"}),
       "[#SETTING] (line 2): TimeSignatures: time signature 1 has the numerator 256, outside 1..255"},
      {"a denominator of 0", Lines({"[#SETTING]", "TimeSignatures=(4/0/0)", "[#0]"}),
       "[#SETTING] (line 2): TimeSignatures: time signature 1 has the denominator 0, outside 1..2147483647"},
      {"a huge denominator", Lines({"[#SETTING]", "TimeSignatures=(4/99999999999999999999999/0)", "[#0]"}),
       "[#SETTING] (line 2): TimeSignatures: time signature 1 has the denominator 99999999999999999999999, "
       "outside 1..2147483647"},
      {"a bar beyond the pre-measures' room",
       Lines({"[#SETTING]", "TimeSignatures=(4/4/2147483644)", "[#0]"}),
       "[#SETTING] (line 2): TimeSignatures: time signature 1 has the bar 2147483644, above 2147483643: "
       "moved by "
       "the 4 pre-measures it would pass 2147483647"},
      {"bars going back", Lines({"[#SETTING]", "TimeSignatures=(4/4/0),(3/4/8),(2/4/7)", "[#0]"}),
       "[#SETTING] (line 2): TimeSignatures: time signature 3 has the bar 7, below the bar 8 of time "
       "signature 2"},
      {"no whole-tick bar at bar 0", Lines({"[#SETTING]", "TimeSignatures=(4/4/0),(7/9/0),(1/7/3)", "[#0]"}),
       "[#SETTING] (line 2): TimeSignatures: time signature 2, 7/9 at bar 0, has no whole-tick bar length"},
      {"no note section", Lines({"[#VERSION]", "[#SETTING]", "Tempo=120", "[#TRACKEND]", "[#0000]"}),
       "the file has no note section"},
      {"no Length", Lines({"[#0000]", "Length=1", "Lyric=a", "NoteNum=60", "[#0012]", "Lyric=a"}),
       "note [#0012] (line 5): no Length"},
      {"an empty Length", Lines({"[#0000]", "Length=", "Lyric=a"}), "note [#0000] (line 1): no Length"},
      {"a Length with a fraction", Lines({"[#7]", "Length=480.5", "Lyric=a"}),
       "note [#7] (line 2): Length \"480.5\" is not a whole number"},
      {"a Length that is no number", Lines({"[#7]", "Length=1e3", "Lyric=a"}),
       "note [#7] (line 2): Length \"1e3\" is not a whole number"},
      {"a Length of 0", Lines({"[#7]", "Length=-0", "Lyric=a"}),
       "note [#7] (line 2): Length -0 is out of range 1..2147483647"},
      {"a Length above 32 bits", Lines({"[#7]", "Length=2147483648", "Lyric=a"}),
       "note [#7] (line 2): Length 2147483648 is out of range 1..2147483647"},
      {"the song passes the last tick",
       Lines({"[#0]", "Length=2147475000", "Lyric=R", "[#1]", "Length=968", "Lyric=R"}),
       "note [#1] (line 5): Length 968 takes the song to tick 2147483648 with the 7680 ticks of the "
       "pre-measures, "
       "past tick 2147483647"},
      {"no Lyric", Lines({"[#0]", "Length=5", "NoteNum=60"}), "note [#0] (line 1): no Lyric"},
      {"a tab in a rest's Lyric", Lines({"[#0]", "Length=5", "Lyric=R\t"}),
       "note [#0] (line 3): Lyric holds the character U+0009, which has no place in a sequence"},
      {"a lone CR in a Lyric", Lines({"[#0]", "Length=5", "Lyric=a\rb"}),
       "note [#0] (line 3): Lyric holds the character U+000D, which has no place in a sequence"},
      {"a rest's Tempo", Lines({"[#0]", "Length=5", "Lyric=R", "Tempo=0"}),
       "note [#0] (line 4): Tempo 0 is out of range: below 3.575 BPM a quarter note lasts longer than a MIDI "
       "tempo can say"},
      {"no NoteNum", Lines({"[#0]", "Length=5", "Lyric=a"}), "note [#0] (line 1): no NoteNum"},
      {"a NoteNum by name", Lines({"[#0]", "Length=5", "Lyric=a", "NoteNum=C4"}),
       "note [#0] (line 4): NoteNum \"C4\" is not a whole number"},
      {"a NoteNum of 128", Lines({"[#0]", "Length=5", "Lyric=a", "NoteNum=128"}),
       "note [#0] (line 4): NoteNum 128 is out of range 0..127"},
      {"a Velocity that is no number", Lines({"[#0]", "Length=5", "Lyric=a", "NoteNum=1", "Velocity=.5"}),
       "note [#0] (line 5): Velocity \".5\" is not a number"},
      {"an Intensity that is no number",
       Lines({"[#0]", "Length=5", "Lyric=a", "NoteNum=1", "Intensity=100%"}),
       "note [#0] (line 5): Intensity \"100%\" is not a number"},
      {"a long value, cut and its controls shown as ?",
       Lines({"[#0]", "Length=5", "Lyric=a", "NoteNum=1",
              "Intensity=\x1b"
              "12345678901234567890123456789012345678901234"}),
       "note [#0] (line 5): Intensity \"?123456789012345678901234567890123456789...\" is not a number"},
  });
}

TEST(UstReader, RefusesASongAboveSixtyFourMebibytes) {
  std::string song = Song("", {{"a", 480}});
  // 67108864 bytes, and the limit itself is still allowed: the first read below succeeds and one
  // more byte is refused.
  const std::size_t limit = 64 * 1024 * 1024;
  // The padding is ASCII and lies past the end of the song, so it changes neither the encoding nor
  // the notes. Size alone decides the second outcome.
  song.resize(limit, 'x');  // one long line after [#TRACKEND]
  EXPECT_EQ(Read(song).stop.reason, "");
  song.push_back('x');
  ExpectRefusals({{"one byte above", song,
                   "the song is 67108865 bytes; one above 64 MiB (67108864 bytes) is not read"}});
}

// Two faults in one song: the one earlier in the order wins, wherever each stands.
TEST(UstReader, TheFirstFailureInTheOrderWins) {
  // The order is: zero bytes, text validity, headers from top to bottom, then the settings as
  // ProjectName, Tempo, TimeSignatures, then a missing note section, and last the notes in file
  // order. Within a note it is Length, the song's total length, Lyric, Tempo, NoteNum, Velocity,
  // Intensity. The first three look at the whole file before a value is read, so a bad header on
  // the last line beats a bad tempo on the second. Settings are judged after merging, so a
  // corrected value hides the earlier fault.
  ExpectRefusals({
      {"a zero byte before invalid text", Bytes("[#0]\n\xFF\n\0\n"),
       "line 3: a zero byte, which no song's text holds (UTF-16 text or a binary file)"},
      {"invalid text beyond [#TRACKEND] before a bad header",
       "[#VERSION]\nCharset=UTF-8\n[#0\n[#TRACKEND]\n\xFF", "line 5: not valid UTF-8 text"},
      {"headers in file order, before the settings",
       Lines({"[#SETTING]", "Tempo=fast", "[#0]", "Length=x", "[#1", "[#2"}),
       "line 5: \"[#1\" is no section header"},
      {"a bad header after the settings that fail",
       Lines({"[#0]", "Length=x", "[#SETTING]", "ProjectName=\x1f", "[bad]"}),
       "line 5: \"[bad]\" is no section header"},
      {"ProjectName before Tempo before TimeSignatures, by key, not by line",
       Lines({"[#SETTING]", "TimeSignatures=x", "Tempo=fast", "ProjectName=\x01", "[#0]"}),
       "[#SETTING] (line 4): ProjectName holds the character U+0001, which has no place in a sequence"},
      {"Tempo before TimeSignatures", Lines({"[#SETTING]", "TimeSignatures=x", "Tempo=fast", "[#0]"}),
       "[#SETTING] (line 3): Tempo \"fast\" is not a number"},
      {"a later [#SETTING] replaces the earlier fault",
       Lines({"[#SETTING]", "Tempo=fast", "[#0]", "Length=x", "[#SETTING]", "Tempo=120"}),
       "note [#0] (line 4): Length \"x\" is not a whole number"},
      {"the groups in order before the bar-0 length",
       Lines({"[#SETTING]", "TimeSignatures=(7/9/0),(0/4/1)", "[#0]"}),
       "[#SETTING] (line 2): TimeSignatures: time signature 2 has the numerator 0, outside 1..255"},
      {"the settings before a missing note section", Lines({"[#SETTING]", "TimeSignatures=(7/9/0)"}),
       "[#SETTING] (line 2): TimeSignatures: time signature 1, 7/9 at bar 0, has no whole-tick bar length"},
      {"the note sections in file order",
       Lines({"[#0]", "Length=5", "Lyric=a", "NoteNum=1", "Velocity=x", "[#1]", "Length=x"}),
       "note [#0] (line 5): Velocity \"x\" is not a number"},
      {"in a note: Length before Lyric", Lines({"[#0]", "Lyric=\x01", "Length=0"}),
       "note [#0] (line 3): Length 0 is out of range 1..2147483647"},
      {"the song's length before Lyric", Lines({"[#0]", "Length=2147483647"}),
       "note [#0] (line 2): Length 2147483647 takes the song to tick 2147491327 with the 7680 ticks of the "
       "pre-measures, past tick 2147483647"},
      {"Lyric before Tempo", Lines({"[#0]", "Tempo=0", "Length=1"}), "note [#0] (line 1): no Lyric"},
      {"Tempo before NoteNum", Lines({"[#0]", "NoteNum=x", "Tempo=0", "Length=1", "Lyric=a"}),
       "note [#0] (line 3): Tempo 0 is out of range: below 3.575 BPM a quarter note lasts longer than a MIDI "
       "tempo can say"},
      {"NoteNum before Velocity before Intensity",
       Lines({"[#0]", "Intensity=x", "Velocity=x", "NoteNum=x", "Length=1", "Lyric=a"}),
       "note [#0] (line 4): NoteNum \"x\" is not a whole number"},
      {"Velocity before Intensity",
       Lines({"[#0]", "Intensity=x", "Velocity=x", "NoteNum=1", "Length=1", "Lyric=a"}),
       "note [#0] (line 3): Velocity \"x\" is not a number"},
      {"a rest's NoteNum, Velocity and Intensity are not read",
       Lines({"[#0]", "Length=1", "Lyric=a R", "NoteNum=x", "Velocity=x", "Intensity=x", "[#1]", "Length=1"}),
       "note [#1] (line 7): no Lyric"},
  });
}

// A signature far out in the song passes the reader's own checks and is stopped later, when bars
// are turned into ticks. The wrapped product is -909942272, which divided by the denominator 4 is
// -227485568; added to the 9600 ticks of bar 5, where the previous signature stands, it gives the
// -227475968 of the message.
TEST(UstReader, LeavesTheTwinsOwnRefusalWhereItsConversionMeetsIt) {
  // 999999 bars of 7680 ticks pass 2^32 in 32-bit arithmetic and come out below 0.
  const Sequence s = Read(Lines({"[#SETTING]", "TimeSignatures=(4/4/0),(4/4/1),(4/4/1000000)", "[#0]",
                                 "Length=1", "Lyric=a", "NoteNum=1"}));
  // A later stage than the refusals above, which stop at the root.
  EXPECT_EQ(s.stop.stage, Stage::kVoices);
  EXPECT_EQ(
      s.stop.reason,
      "[#SETTING] (line 2): TimeSignatures: time signature 3 falls at tick -227475968, before the start");
  // The track is kept here, so a caller cannot take a stop reason to mean an empty sequence.
  EXPECT_EQ(s.tracks.size(), 1u);
  // Without a group at bar 0 the made-up 4/4 is not counted.
  const Sequence added =
      Read(Lines({"[#SETTING]", "TimeSignatures=(4/4/1000000)", "[#0]", "Length=1", "Lyric=R"}));
  // Messages count the groups as the song lists them. The 4/4 added in front would otherwise make
  // this one number 2 and point the user at a group that is not in the file.
  EXPECT_EQ(
      added.stop.reason,
      "[#SETTING] (line 2): TimeSignatures: time signature 1 falls at tick -227475968, before the start");
}

// Claiming a file asks for one recognised section line and does not check that it can be read. The
// second case is claimed although its zero bytes would make the reader refuse it, while [#PREV]
// alone is not enough.
TEST(UstReader, ClaimsFilesByTheirSectionLines) {
  EXPECT_TRUE(ClaimsUstSong("[#SETTING]\r\n"));
  EXPECT_TRUE(ClaimsUstSong(Bytes("\0\0\n[#0000]\n")));
  EXPECT_FALSE(ClaimsUstSong("<?xml version=\"1.0\"?>\n<vsq4/>\n"));
  EXPECT_FALSE(ClaimsUstSong("[#PREV]\n"));
}

}  // namespace
}  // namespace quorvane
