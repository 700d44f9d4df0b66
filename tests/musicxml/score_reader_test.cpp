// The MusicXML reader: the time line, the singing rules and the tempos as the model shows them, the
// model against the one the .vsqx reader reads from the twin, and every refusal with its place and order.
#include "musicxml/score_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sequence_dump.h"
#include "text/unicode.h"
#include "vsqx/vsqx_reader.h"

namespace quorvane {
namespace {

// ---- Scores ----------------------------------------------------------------

const char kPartList[] =
    "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>";

// The parts come first among the arguments but after the part list in the document. An empty
// string of parts is allowed and gives the score without a part.
std::string Score(const std::string& parts, const std::string& list = kPartList) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">" + list + parts +
         "</score-partwise>";
}

// The default id is the one that kPartList names Voice, so a part built without an id argument
// gets that track name. Another id needs a list of its own, or its track has an empty name.
std::string PartXml(const std::string& measures, const std::string& id = "P1") {
  return "<part id=\"" + id + "\">" + measures + "</part>";
}

// The number is text, because the reasons quote what the attribute holds. An empty one is still
// written as an attribute; the reader treats it like an absent number and names the measure by its
// place, as in "measure #2".
std::string Measure(const std::string& body, const std::string& number = "1") {
  return "<measure number=\"" + number + "\">" + body + "</measure>";
}

std::string Divisions(int divisions) {
  return "<attributes><divisions>" + std::to_string(divisions) + "</divisions></attributes>";
}

// Both values are text, so that joined beats such as "3+2" and broken ones such as "3+" or "3.5"
// can be written as well.
std::string Time(const std::string& beats, const std::string& beat_type) {
  return "<attributes><time><beats>" + beats + "</beats><beat-type>" + beat_type +
         "</beat-type></time></attributes>";
}

// "C4", "F#5", "Bb3": a pitch element.
std::string Pitch(const std::string& name) {
  std::string xml = "<pitch><step>" + name.substr(0, 1) + "</step>";
  // at walks past the step letter and past an accidental if there is one; what is left is the
  // octave. "F#5" gives step F, alter 1 and octave 5, while "C4" gets no alter element. The
  // increment stands inside the branch, so a name without an accidental keeps the first character
  // of its octave.
  std::size_t at = 1;
  if (name[at] == '#' || name[at] == 'b')
    xml += std::string("<alter>") + (name[at++] == '#' ? "1" : "-1") + "</alter>";
  return xml + "<octave>" + name.substr(at) + "</octave></pitch>";
}

std::string NoteXml(const std::string& inner) { return "<note>" + inner + "</note>"; }

// A pitched note of the duration with more inside (a lyric, a tie, a voice).
std::string Sung(const std::string& pitch, int duration, const std::string& more = "") {
  // The duration is in divisions, not ticks: how long the note lasts depends on the divisions in
  // force in its part, so a quarter is 1 after Divisions(1) and 2 after Divisions(2).
  return NoteXml(Pitch(pitch) + "<duration>" + std::to_string(duration) + "</duration>" + more);
}

std::string Rest(int duration, const std::string& more = "") {
  return NoteXml("<rest/><duration>" + std::to_string(duration) + "</duration>" + more);
}

std::string Lyric(const std::string& text, const std::string& number = "1") {
  return "<lyric" + (number.empty() ? std::string() : " number=\"" + number + "\"") + "><text>" + text +
         "</text></lyric>";
}

std::string VoiceXml(const std::string& voice) { return "<voice>" + voice + "</voice>"; }
// A merge needs both marks, the start on the earlier note and the stop on the later one; a note in
// the middle of a chain carries the two.
const char kTieStart[] = "<tie type=\"start\"/>";
const char kTieStop[] = "<tie type=\"stop\"/>";

// Moves the cursor back within its measure. A negative argument is written as it is, for the
// refusal of such a duration.
std::string Backup(int duration) {
  return "<backup><duration>" + std::to_string(duration) + "</duration></backup>";
}
std::string Forward(int duration) {
  return "<forward><duration>" + std::to_string(duration) + "</duration></forward>";
}

// ---- The model as text -----------------------------------------------------

std::string Utf8(const std::u16string& text) {
  std::string out;
  // Steps by whole characters: a surrogate pair is two units and one code point, and appended unit
  // by unit it would give broken UTF-8.
  for (std::size_t i = 0; i < text.size(); i += CharacterUnits(text, i)) {
    AppendUtf8(CharacterUnits(text, i) == 2 ? CombineSurrogates(text[i], text[i + 1]) : text[i], &out);
  }
  return out;
}

// The master track in one line: "sig 0:3/4 4:1/4 | tempo 0:9600".
std::string MasterOf(const Sequence& s) {
  // Measures count from 0 with the four pre-measures included, so the score's own first measure is
  // number 4. Tempos are in hundredths of a quarter a minute.
  std::string out = "sig";
  for (const TimeSignature& t : s.time_signatures) {
    out += " " + std::to_string(t.measure) + ":" + std::to_string(t.numerator) + "/" +
           std::to_string(t.denominator);
  }
  out += " | tempo";
  for (const Tempo& t : s.tempos) out += " " + std::to_string(t.tick) + ":" + std::to_string(t.bpm);
  return out;
}

// The notes of every track: "track \"Voice\" 5760+3360: 0+480 67 さ [s a], ...".
std::string NotesOf(const Sequence& s) {
  std::string out;
  for (const Track& track : s.tracks) {
    if (!out.empty()) out += "\n";
    // The first part is taken, and at() throws for a track without one. The notes are stored in
    // the track, and the part marks its range of them by notes_begin and notes_count. Their ticks
    // count from the part's own tick, so the first note of a score can stand at 0 while the part
    // starts at 5760.
    const Part& part = track.parts.at(0);
    out += "track \"" + Utf8(TextOf(s, track.name)) + "\" " + std::to_string(part.tick) + "+" +
           std::to_string(part.play_time) + ":";
    for (std::uint32_t i = 0; i < part.notes_count; ++i) {
      const Note& n = track.notes[part.notes_begin + i];
      out += (i == 0 ? " " : ", ") + std::to_string(n.tick) + "+" + std::to_string(n.duration) + " " +
             std::to_string(n.number) + " " + Utf8(TextOf(s, n.lyric)) + " [" + Utf8(TextOf(s, n.phonemes)) +
             "]";
    }
  }
  return out;
}

// The whole model but for the words its reasons use: a score's are its own.
std::string WithoutWords(const Sequence& s) {
  const std::string dump = testing::DumpSequence(s);
  // Drops the first line of the dump. If there were no line break, find would give npos, npos + 1
  // would wrap to 0, and the whole dump would be kept.
  return dump.substr(dump.find('\n') + 1);
}

// Holds a document from its load to the end of the scope. reason stands before document because
// the load in the initializer is given its address, and members are built in their order of
// declaration.
struct Loaded {
  explicit Loaded(const std::string& xml)
      : document(LoadSequenceDocumentFromMemory(xml.data(), xml.size(), &reason)) {}
  ~Loaded() { ReleaseSequenceDocument(document); }
  std::string reason;
  SequenceDocument* document;
};

Sequence Read(const std::string& xml) {
  const Loaded loaded(xml);
  EXPECT_NE(loaded.document, nullptr) << loaded.reason;
  // The failed load has been reported by the line above; an empty Sequence lets the test go on to
  // its next row without passing a null document to the reader. Otherwise the Sequence outlives
  // the document, which is released on return.
  if (loaded.document == nullptr) return Sequence();
  return ReadMusicXmlScore(loaded.document);
}

// The reason a score fails with, "" when it reads.
std::string Refusal(const std::string& xml) {
  const Sequence s = Read(xml);
  // A score is refused as a whole: it stops at the root or reads to its end. A stop at a stage
  // between the two fails here, even where the reason is the expected one.
  EXPECT_TRUE(s.stop.stage == Stage::kRoot || s.stop.stage == Stage::kComplete);
  return s.stop.reason;
}

// ---- The twin, written from a model by the twin's table ----------------------

std::string Escaped(const std::string& text) {
  // Enough for the content of an element, where a greater-than sign and quotes may stand as they
  // are. It would not do for an attribute.
  std::string out;
  for (const char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

std::string TwinOf(const Sequence& s) {
  // The ticks of the model can be copied as they are because the resolution written here is 480 a
  // quarter, the unit the score is measured in. The preMeasure of 4 answers to the four measures
  // that the score reader puts before the score.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><vsq4 xmlns=\"http://example.com/vsq4/\">"
      "<vVoiceTable><vVoice><bs>0</bs><pc>0</pc><id></id><name></name></vVoice></vVoiceTable>"
      "<masterTrack><seqName></seqName><resolution>480</resolution><preMeasure>4</preMeasure>";
  // The measure numbers already include the pre-measures, so they go over without an offset, as
  // the ticks of the tempos do.
  for (const TimeSignature& t : s.time_signatures) {
    xml += "<timeSig><m>" + std::to_string(t.measure) + "</m><nu>" + std::to_string(t.numerator) +
           "</nu><de>" + std::to_string(t.denominator) + "</de></timeSig>";
  }
  for (const Tempo& t : s.tempos) {
    xml += "<tempo><t>" + std::to_string(t.tick) + "</t><v>" + std::to_string(t.bpm) + "</v></tempo>";
  }
  xml += "</masterTrack>";
  for (std::size_t k = 0; k < s.tracks.size(); ++k) {
    const Track& track = s.tracks[k];
    const Part& part = track.parts.at(0);
    // The track number is the position in the list, so the twin keeps the order of the tracks. The
    // singer at tick 0 names bank 0 and program 0, the one voice in the voice table above.
    xml += "<vsTrack><tNo>" + std::to_string(k) + "</tNo><name>" + Escaped(Utf8(TextOf(s, track.name))) +
           "</name><vsPart><t>" + std::to_string(part.tick) + "</t><playTime>" +
           std::to_string(part.play_time) +
           "</playTime><name></name><singer><t>0</t><bs>0</bs><pc>0</pc></singer>";
    for (std::uint32_t i = 0; i < part.notes_count; ++i) {
      const Note& n = track.notes[part.notes_begin + i];
      // The lyric goes into a CDATA section, where a less-than sign or an ampersand needs no
      // escape but "]]" followed by a greater-than sign would end it early. The phonemes are
      // written as plain text, so they must hold none of the characters that Escaped replaces. The
      // velocity is a fixed number and not taken from the model.
      xml += "<note><t>" + std::to_string(n.tick) + "</t><dur>" + std::to_string(n.duration) + "</dur><n>" +
             std::to_string(n.number) + "</n><v>64</v><y><![CDATA[" + Utf8(TextOf(s, n.lyric)) +
             "]]></y><p lock=\"0\">" + Utf8(TextOf(s, n.phonemes)) +
             "</p><nStyle><v id=\"accent\">50</v><v id=\"bendDep\">0</v><v id=\"bendLen\">0</v><v "
             "id=\"decay\">50</v>"
             "<v id=\"fallPort\">0</v><v id=\"opening\">127</v><v id=\"risePort\">0</v><v id=\"vibLen\">0</v>"
             "<v id=\"vibType\">0</v></nStyle></note>";
    }
    xml += "</vsPart></vsTrack>";
  }
  return xml + "</vsq4>";
}

// The model of a score and the one the .vsqx reader reads from its twin are one model. The twin's
// velocities are read, as the writer reads them where it uses them: 64 is the score's.
void ExpectTwinModel(const std::string& score) {
  const Sequence read = Read(score);
  // ASSERT returns from this function alone, which needs it to return void; a caller's table goes
  // on with its next row. Without the stop an unread score would be made into a twin of nothing
  // and compared with that.
  ASSERT_EQ(read.stop.stage, Stage::kComplete) << read.stop.reason;
  const std::string twin = TwinOf(read);
  const Loaded loaded(twin);
  ASSERT_NE(loaded.document, nullptr) << loaded.reason;
  ConversionSettings velocities;
  velocities.import_vel = true;
  // The twin is written from the very model it is compared with, so agreement shows that both
  // readers build the same structure from these values. Whether the values themselves are right is
  // for the expected strings in the tests.
  EXPECT_EQ(WithoutWords(read), WithoutWords(ReadVsqxSequence(loaded.document, velocities)));
}

// ---- Cases -----------------------------------------------------------------

// The short score of the format's description, and its twin as described there.
const std::string kExample = Score(PartXml(
    Measure(
        "<attributes><divisions>2</divisions><time><beats>3</beats><beat-type>4</beat-type></time></"
        "attributes>"
        "<direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>96</per-minute>"
        "</metronome></direction-type></direction>" +
            Sung("G4", 2,
                 VoiceXml("1") + "<lyric number=\"1\"><syllabic>single</syllabic><text>さ</text></lyric>"),
        "0") +
    Measure(Sung("A4", 2, kTieStart + VoiceXml("1") + Lyric("く")) + Sung("A4", 1, kTieStop + VoiceXml("1")) +
                Sung("B4", 1, VoiceXml("1")) + Rest(1, VoiceXml("1")) + Sung("C5", 1, VoiceXml("1")),
            "1") +
    Measure(Sung("C5", 2, VoiceXml("1") + Lyric("ん")) + Sung("D5", 4, VoiceXml("1") + Lyric("ぱ")), "2")));

TEST(ScoreReader, TheExampleScore) {
  const Sequence s = Read(kExample);
  ASSERT_EQ(s.stop.stage, Stage::kComplete) << s.stop.reason;
  // The first signature holds for the four pre-measures, 4 * 1440 = 5760 ticks. The pickup is
  // measure 4 with one quarter in it and gets 1/4, so 3/4 has to be stated again for measure 5.
  EXPECT_EQ(MasterOf(s), "sig 0:3/4 4:1/4 5:3/4 | tempo 0:9600");
  // Divisions 2 make a division 240 ticks. The two tied A4 become 480 + 240 = 720; B4 follows at
  // once without a lyric and sings on; C5 has no lyric and comes after a rest, so it is left out.
  // Measure 2 starts at 480 + 1440 = 1920. Before ぱ the ん is sung as [m].
  EXPECT_EQ(NotesOf(s),
            "track \"Voice\" 5760+3360: 0+480 67 さ [s a], 480+720 69 く [k M], 1200+240 71 - [M], "
            "1920+480 72 ん [m], 2400+960 74 ぱ [p a]");
  ExpectTwinModel(kExample);
}

TEST(ScoreReader, TimeLine) {
  // Positions stay exact and are rounded at their ends. With divisions 256 the second note runs
  // from 159.375 to 320.625 ticks, which gives 159 and 321, so it lasts 162 although 86 divisions
  // alone are 161.25. Rounding the lengths one by one would let their errors add up over the
  // score.
  const struct Case {
    const char* what;
    // The row on a missing measure closes its first part inside this text and opens P2 there, so
    // that PartXml closes the second. P2 counts in divisions of its own: 9 at 2 a quarter are 4.5
    // quarters or 2160 ticks, more than the 1920 of P1, and make the shared measure 9/8.
    std::string measures;
    // A signature is listed where it changes. A measure of another length than its time says keeps
    // the beat-type if that divides it and takes a smaller unit if not: one quarter is 1/4 under
    // 3/4 but 2/8 under 6/8, and 720 ticks under 4/4 are 3/8. The next full measure brings the
    // written time back.
    const char* master;
    // The part starts after four measures of the first time, 4 * 1920 = 7680 in 4/4 and 4 * 960 =
    // 3840 in 2/4, and lasts as long as the score's measures together. In the overfull 2/4 row
    // that is 1440 + 960 + 960 = 3360, the empty measure taking the length of its signature.
    const char* notes;
  } cases[] = {
      {"triplet eighths: divisions 3 give 160 ticks each",
       Measure(Divisions(3) + Sung("C4", 1, Lyric("a")) + Sung("D4", 1, Lyric("i")) +
               Sung("E4", 1, Lyric("u")) + Sung("F4", 9, Lyric("e"))),
       "sig 0:4/4 | tempo 0:12000",
       "track \"Voice\" 7680+1920: 0+160 60 a [a], 160+160 62 i [i], 320+160 64 u [M], 480+1440 65 e [e]"},
      {"divisions 256 that cannot give a triplet: 85 and 86 round from the score's start, never adding up",
       Measure(Divisions(256) + Sung("C4", 85, Lyric("a")) + Sung("D4", 86, Lyric("i")) +
               Sung("E4", 85, Lyric("u")) + Sung("F4", 768, Lyric("e"))),
       "sig 0:4/4 | tempo 0:12000",
       "track \"Voice\" 7680+1920: 0+159 60 a [a], 159+162 62 i [i], 321+159 64 u [M], 480+1440 65 e [e]"},
      {"divisions change in the middle of a measure and hold on into the next",
       Measure(Divisions(1) + Sung("C4", 1, Lyric("a")) + Divisions(4) + Sung("D4", 2, Lyric("i")) +
               Sung("E4", 10, Lyric("u"))) +
           Measure(Sung("F4", 16, Lyric("e")), "2"),
       "sig 0:4/4 | tempo 0:12000",
       "track \"Voice\" 7680+3840: 0+480 60 a [a], 480+240 62 i [i], 720+1200 64 u [M], 1920+1920 65 e [e]"},
      {"backup and forward: a second voice over the first, the cursor moved on past a gap",
       Measure(Divisions(1) + Sung("C4", 2, Lyric("a")) + Backup(2) + Sung("E3", 1, VoiceXml("2")) +
               Forward(2) + Sung("D4", 1, Lyric("i"))),
       "sig 0:4/4 | tempo 0:12000", "track \"Voice\" 7680+1920: 0+960 60 a [a], 1440+480 62 i [i]"},
      {"a pickup of one quarter in 3/4: its own signature, the next measure back to 3/4",
       Measure(Divisions(1) + Time("3", "4") + Sung("C4", 1, Lyric("a")), "0") +
           Measure(Sung("D4", 3, Lyric("i")), "1"),
       "sig 0:3/4 4:1/4 5:3/4 | tempo 0:12000",
       "track \"Voice\" 5760+1920: 0+480 60 a [a], 480+1440 62 i [i]"},
      {"pickups of an eighth and a dotted quarter in 4/4, a quarter in 6/8",
       Measure(Divisions(2) + Sung("C4", 1, Lyric("a")), "0") + Measure(Sung("D4", 8, Lyric("i")), "1") +
           Measure(Sung("E4", 3, Lyric("u")), "2") +
           Measure(Time("6", "8") + Sung("F4", 2, Lyric("e")), "3") + Measure(Sung("G4", 6, Lyric("o")), "4"),
       "sig 0:4/4 4:1/8 5:4/4 6:3/8 7:2/8 8:6/8 | tempo 0:12000",
       "track \"Voice\" 7680+4800: 0+240 60 a [a], 240+1920 62 i [i], 2160+720 64 u [M], 2880+480 65 e [e], "
       "3360+1440 67 o [o]"},
      {"an overfull measure lasts what its content lasts; an empty one its signature",
       Measure(Divisions(1) + Time("2", "4") + Sung("C4", 3, Lyric("a"))) + Measure("", "2") +
           Measure(Sung("D4", 2, Lyric("i")), "3"),
       "sig 0:2/4 4:3/4 5:2/4 | tempo 0:12000",
       "track \"Voice\" 3840+3360: 0+1440 60 a [a], 2400+960 62 i [i]"},
      {"a measure is as long as its longest part; another part's missing measure is empty there",
       Measure(Divisions(1) + Sung("C4", 2, Lyric("a")) + Forward(2)) +
           Measure(Sung("D4", 4, Lyric("i")), "2") + "</part>" + "<part id=\"P2\">" +
           Measure(Divisions(2) + Forward(9)),
       "sig 0:4/4 4:9/8 5:4/4 | tempo 0:12000",
       "track \"Voice\" 7680+4080: 0+960 60 a [a], 2160+1920 62 i [i]"},
      {"a time of beats joined by + and a senza-misura time that leaves it",
       Measure(Divisions(2) + Time("3+2", "8") + Sung("C4", 1, Lyric("a")) + Sung("D4", 1, Lyric("i")) +
               Sung("E4", 1) + Rest(2)) +
           Measure("<attributes><time><senza-misura/></time></attributes>" + Sung("F4", 5, Lyric("e")), "2"),
       "sig 0:5/8 | tempo 0:12000",
       "track \"Voice\" 4800+2400: 0+240 60 a [a], 240+240 62 i [i], 480+240 64 - [i], 1200+1200 65 e [e]"},
      {"a chord note first in its measure starts at the cursor and moves nothing",
       Measure(Divisions(1) + Sung("C4", 4, Lyric("a"))) +
           Measure(NoteXml("<chord/>" + Pitch("E4") + "<duration>1</duration>" + Lyric("i")) +
                       Sung("D4", 4, Lyric("u")),
                   "2"),
       "sig 0:4/4 | tempo 0:12000",
       "track \"Voice\" 7680+3840: 0+1920 60 a [a], 1920+480 64 i [i], 1920+1920 62 u [M]"},
      {"chord notes start where the note before them started; the highest is sung",
       Measure(Divisions(1) + Sung("C4", 1, Lyric("a")) +
               NoteXml("<chord/>" + Pitch("G4") + "<duration>2</duration>") +
               NoteXml("<chord/>" + Pitch("E4") + "<duration>1</duration>") + Sung("D4", 3, Lyric("i"))),
       "sig 0:4/4 | tempo 0:12000", "track \"Voice\" 7680+1920: 0+960 67 a [a], 480+1440 62 i [i]"},
  };
  for (const Case& c : cases) {
    const Sequence s = Read(Score(PartXml(c.measures)));
    ASSERT_EQ(s.stop.stage, Stage::kComplete) << c.what << ": " << s.stop.reason;
    EXPECT_EQ(MasterOf(s), c.master) << c.what;
    EXPECT_EQ(NotesOf(s), c.notes) << c.what;
    // The same score goes through the twin, so the signatures chosen for the odd measures are also
    // shown to be ones the .vsqx reader accepts.
    ExpectTwinModel(Score(PartXml(c.measures)));
  }
}

// One part of one 4/4 measure at one division a quarter, with the body after the divisions.
std::string OneMeasure(const std::string& body) { return Score(PartXml(Measure(Divisions(1) + body))); }

TEST(ScoreReader, Singing) {
  // A tie merges two notes if all of this holds: a start on the earlier, a stop on the later, the
  // same pitch, the later beginning where the earlier ends, and no lyric on the later. If one of
  // these fails, the later note is treated like any other and may still sing on as "-".
  const struct Case {
    // A chord is sung as one note. Its highest note gives the pitch and the duration, and the
    // first lyric among its notes is used whichever note it stands on. In the ゆ row two C4 are
    // equally high and the first counts: it lasts one quarter and carries the tie, so the next C4
    // merges with it, 480 + 1440 = 1920.
    const char* what;
    // A note that sings on is written "-" and takes the vowel of the note before, so [k a] goes on
    // as [a]. A chord note looks past a grace note to the one before it: in the わ row G4 joins E4,
    // which started at 480, and being the highest it is sung for its own two quarters, 960 ticks.
    std::string body;  // of a 4/4 measure at one division a quarter
    // The loop puts the track name and the part's place in front. That prefix says 1920 ticks, so
    // the longest reach of a body's content has to be four quarters, neither less nor more, once
    // backups, chords and grace notes are allowed for.
    const char* notes;
  } cases[] = {
      // Ties.
      {"a tie into the same pitch at the note's end merges",
       Sung("C4", 1, Lyric("か") + kTieStart) + Sung("C4", 1, kTieStop) + Rest(2), "0+960 60 か [k a]"},
      {"ties chain, and the merged note is tied open again",
       Sung("C4", 1, Lyric("か") + kTieStart) + Sung("C4", 1, std::string(kTieStop) + kTieStart) +
           Sung("C4", 2, kTieStop),
       "0+1920 60 か [k a]"},
      {"a tie to another pitch merges nothing: a melisma",
       Sung("C4", 1, Lyric("か") + kTieStart) + Sung("D4", 1, kTieStop) + Rest(2),
       "0+480 60 か [k a], 480+480 62 - [a]"},
      {"a tie broken by a rest merges nothing, and after the rest nothing is sung",
       Sung("C4", 1, Lyric("か") + kTieStart) + Rest(1) + Sung("C4", 1, kTieStop) + Rest(1),
       "0+480 60 か [k a]"},
      {"a tied note with a lyric of its own is a note of its own",
       Sung("C4", 1, Lyric("か") + kTieStart) + Sung("C4", 1, Lyric("き") + kTieStop) + Rest(2),
       "0+480 60 か [k a], 480+480 60 き [k' i]"},
      {"a start without a stop, and a stop without a start, merge nothing",
       Sung("C4", 1, Lyric("か") + kTieStart) + Sung("C4", 1) + Sung("C4", 1, kTieStop) + Rest(1),
       "0+480 60 か [k a], 480+480 60 - [a], 960+480 60 - [a]"},
      // Melismas.
      {"notes without a lyric sing on when they follow at once; after a rest or a gap they are not sung",
       Sung("C4", 1, Lyric("ん")) + Sung("D4", 1) + Rest(1) + Sung("E4", 1),
       "0+480 60 ん [N\\], 480+480 62 - [N\\]"},
      {"before any sung note of the part nothing without a lyric is sung",
       Sung("C4", 1) + Sung("D4", 1, Lyric("ら")) + Forward(1) + Sung("E4", 1), "480+480 62 ら [4 a]"},
      {"an extender or a humming mark is no lyric",
       Sung("C4", 1, Lyric("あ")) + Sung("D4", 1, "<lyric number=\"1\"><extend type=\"stop\"/></lyric>") +
           Sung("E4", 1, "<lyric number=\"1\"><humming/></lyric>") + Rest(1),
       "0+480 60 あ [a], 480+480 62 - [a], 960+480 64 - [a]"},
      // Voices and verses.
      {"the voice of the first lyric note sings; the other voice's notes and lyrics are not read",
       Sung("C5", 4, VoiceXml("1")) + Backup(4) + Sung("C4", 2, VoiceXml("2") + Lyric("さ")) +
           Sung("D4", 2, VoiceXml("2") + Lyric("し")) + Backup(4) +
           Sung("E5", 4, VoiceXml("1") + Lyric("す")),
       "0+960 60 さ [s a], 960+960 62 し [S i]"},
      {"no voice is voice 1", Sung("C4", 2, VoiceXml("1") + Lyric("た")) + Sung("D4", 2, Lyric("ち")),
       "0+960 60 た [t a], 960+960 62 ち [tS i]"},
      {"the line of the first lyric note's lyric is read; other verses are not",
       Sung("C4", 1, Lyric("", "1") + Lyric("な", "2")) + Sung("D4", 1, Lyric("x", "1") + Lyric("に", "2")) +
           Sung("E4", 1, Lyric("y", "1")) + Sung("F4", 1, Lyric("ぬ", "2") + Lyric("z", "1")),
       "0+480 60 な [n a], 480+480 62 に [J i], 960+480 64 - [i], 1440+480 65 ぬ [n M]"},
      {"a lyric without a number is a line of its own",
       Sung("C4", 1, Lyric("は", "")) + Sung("D4", 1, Lyric("x", "1")) + Sung("E4", 1, Lyric("ひ", "")) +
           Rest(1),
       "0+480 60 は [h a], 480+480 62 - [a], 960+480 64 ひ [C i]"},
      {"of two lyrics of one line on a note the first counts (a verse and a chorus named apart)",
       Sung("C4", 4,
            "<lyric number=\"1\" name=\"Verse\"><text>ま</text></lyric>"
            "<lyric number=\"1\" name=\"Chorus\"><text>x</text></lyric>"),
       "0+1920 60 ま [m a]"},
      // Chords.
      {"a chord sings its highest note with the lyric of the first of its notes that has one",
       Sung("E4", 2) + NoteXml("<chord/>" + Pitch("G4") + "<duration>2</duration>" + Lyric("や")) +
           NoteXml("<chord/>" + Pitch("C4") + "<duration>2</duration>" + Lyric("x")) + Rest(2),
       "0+960 67 や [j a]"},
      {"of equal notes in a chord the first is sung, its tie counting",
       Sung("C4", 1, Lyric("ゆ") + kTieStart) + NoteXml("<chord/>" + Pitch("C4") + "<duration>2</duration>") +
           Sung("C4", 3, kTieStop),
       "0+1920 60 ゆ [j M]"},
      {"a chord whose first note is a rest or a cue note is silent and ends a tie",
       Sung("C4", 1, Lyric("よ") + kTieStart) +
           NoteXml("<cue/>" + Pitch("C4") + "<duration>1</duration>" + kTieStop) + Sung("C4", 1, kTieStop) +
           Rest(1) + NoteXml("<chord/>" + Pitch("D4") + "<duration>1</duration>" + Lyric("x")),
       "0+480 60 よ [j o]"},
      // Grace and cue notes.
      {"grace notes have no place in time and are never sung",
       Sung("C4", 1, Lyric("わ")) + NoteXml("<grace/>" + Pitch("D4") + Lyric("x")) + Sung("E4", 1) +
           NoteXml("<grace/>" + Pitch("F4") + "<duration>7</duration>") +
           NoteXml("<chord/>" + Pitch("G4") + "<duration>2</duration>") + Rest(2),
       "0+480 60 わ [w a], 480+960 67 - [a]"},
      {"a cue note takes its time and is not the first lyric note",
       NoteXml("<cue/>" + Pitch("C4") + "<duration>1</duration>" + Lyric("x")) + Sung("D4", 1) +
           Sung("E4", 2, Lyric("を")),
       "960+960 64 を [o]"},
      // Lyric text.
      {"syllables: text elements joined across elisions, white space and CDATA trimmed, references read",
       Sung("C4", 1, "<lyric><text>a</text><elision>_</elision><text> i </text></lyric>") +
           Sung("D4", 1, "<lyric><text><![CDATA[ カ ]]></text></lyric>") +
           Sung("E4", 1, "<lyric><text>&#12363;</text></lyric>") +
           Sung("F4", 1, "<lyric><text>KA</text></lyric>"),
       "0+480 60 ai [a], 480+480 62 カ [k a], 960+480 64 か [k a], 1440+480 65 KA [k a]"},
      {"continuations and the moraic nasal by the tables, across a rest",
       Sung("C4", 1, Lyric("ん")) + Rest(1) + Sung("D4", 1, Lyric("ば")) + Sung("E4", 1, Lyric("ー")),
       "0+480 60 ん [m], 960+480 62 ば [b a], 1440+480 64 ー [a]"},
  };
  for (const Case& c : cases) {
    const Sequence s = Read(OneMeasure(c.body));
    ASSERT_EQ(s.stop.stage, Stage::kComplete) << c.what << ": " << s.stop.reason;
    EXPECT_EQ(NotesOf(s), std::string("track \"Voice\" 7680+1920: ") + c.notes) << c.what;
    ExpectTwinModel(OneMeasure(c.body));
  }
}

TEST(ScoreReader, Tempos) {
  // Four quarters with a lyric: the marks take no time, so a row made of marks and this note has a
  // full 4/4 measure and something to sing.
  const std::string sung = Sung("C4", 4, Lyric("a"));
  const auto direction = [](const std::string& inner) { return "<direction>" + inner + "</direction>"; };
  // Gives the direction-type and not the direction, so that a row can put words before it or a
  // sound after it within one direction.
  const auto metronome = [](const std::string& inner) {
    return "<direction-type><metronome>" + inner + "</metronome></direction-type>";
  };
  const struct Case {
    const char* what;
    std::string body;
    // Ticks have the pre-measures added, but the tempo at the score's start stands at tick 0 and
    // so holds for the pre-measures too. A half at 45.5 is 91 quarters a minute, 9100, and after
    // one quarter it stands at 7680 + 480 = 8160. A quarter with two dots is 1.75 quarters, so 40
    // of them a minute give 7000.
    const char* tempos;
  } cases[] = {
      {"none: 120", sung, "tempo 0:12000"},
      {"a sound in a measure, rounded from its digits", "<sound tempo=\"96.125\"/>" + sung, "tempo 0:9613"},
      {"a direction's sound wins over its metronome",
       direction(metronome("<beat-unit>quarter</beat-unit><per-minute>60</per-minute>") +
                 "<sound tempo=\"90\"/>") +
           sung,
       "tempo 0:9000"},
      {"a dotted quarter of 60 is 90 quarters a minute",
       direction(metronome("<beat-unit>quarter</beat-unit><beat-unit-dot/><per-minute>60</per-minute>")) +
           sung,
       "tempo 0:9000"},
      {"eighths, halves and double dots",
       direction(metronome("<beat-unit>eighth</beat-unit><per-minute>120</per-minute>")) +
           Sung("C4", 1, Lyric("a")) +
           direction(metronome("<beat-unit>half</beat-unit><per-minute>45.5</per-minute>")) + Sung("D4", 1) +
           direction(metronome(
               "<beat-unit>quarter</beat-unit><beat-unit-dot/><beat-unit-dot/><per-minute>40</per-minute>")) +
           Sung("E4", 2),
       "tempo 0:6000 8160:9100 8640:7000"},
      {"a metronome in a second direction-type; a sound without tempo leaves the mark its say",
       direction("<direction-type><words>Allegro</words></direction-type>" +
                 metronome("<beat-unit>quarter</beat-unit><per-minute>132</per-minute>") +
                 "<sound dynamics=\"80\"/>") +
           sung,
       "tempo 0:13200"},
      {"of a direction's sounds the first with a tempo counts",
       direction("<sound dynamics=\"70\"/><sound tempo=\"75\"/><sound tempo=\"76\"/>") + sung,
       "tempo 0:7500"},
      {"marks that say no one tempo are not read",
       direction(metronome("<beat-unit>quarter</beat-unit><per-minute>c. 100</per-minute>")) +
           direction(metronome("<beat-unit>quarter</beat-unit><beat-unit>half</beat-unit>")) +
           direction(metronome("<beat-unit>crotchet</beat-unit><per-minute>100</per-minute>")) +
           direction(metronome("<per-minute>100</per-minute>")) + sung,
       "tempo 0:12000"},
      {"at one tick the later counts; a tempo after the start is moved by the pre-measures",
       "<sound tempo=\"60\"/><sound tempo=\"70\"/>" + Sung("C4", 2, Lyric("a")) + "<sound tempo=\"80\"/>" +
           Sung("D4", 2),
       "tempo 0:7000 8640:8000"},
  };
  for (const Case& c : cases) {
    const Sequence s = Read(OneMeasure(c.body));
    ASSERT_EQ(s.stop.stage, Stage::kComplete) << c.what << ": " << s.stop.reason;
    const std::string master = MasterOf(s);
    // Cuts off the signatures, which the test of the time line covers.
    EXPECT_EQ(master.substr(master.find("tempo")), c.tempos) << c.what;
  }
  // Tempos come from every part: at one tick the later part counts.
  const Sequence s =
      Read(Score(PartXml(Measure(Divisions(1) + "<sound tempo=\"60\"/>" + Sung("C4", 2, Lyric("a")) +
                                 "<sound tempo=\"61\"/>" + Sung("D4", 2))) +
                 PartXml(Measure(Divisions(2) + "<sound tempo=\"62\"/>" + Forward(4) +
                                 "<sound tempo=\"63\"/>" + Forward(1) + "<sound tempo=\"64\"/>"),
                         "P2")));
  // P2 has 2 divisions a quarter, so its 63 comes after 4 divisions at 7680 + 960 = 8640. That is
  // the tick of the 61 in P1, which it replaces, as the 62 replaces the 60 at the start. The 64
  // comes one division or 240 ticks later and has no rival.
  EXPECT_EQ(MasterOf(s), "sig 0:4/4 | tempo 0:6200 8640:6300 8880:6400");
}

TEST(ScoreReader, PartsAndTracks) {
  // Two score-parts have the id A, and the first gives the name. The tab and the line feed in it
  // become spaces. Around Alto the white space is trimmed inside the CDATA section as well as
  // outside it.
  const std::string list =
      "<part-list><score-part id=\"A\"><part-name>So\tpra\nno</part-name></score-part>"
      "<part-group type=\"start\"/><score-part id=\"B\"><part-name>Piano</part-name></score-part>"
      "<score-part id=\"A\"><part-name>Again</part-name></score-part>"
      "<score-part id=\"C\"><part-name>  <![CDATA[ Alto ]]> </part-name></score-part></part-list>";
  const std::string sung = Measure(Divisions(1) + Sung("C4", 4, Lyric("a")));
  // None of its notes has a lyric, so this part gives no track, and the tracks after it move up by
  // one.
  const std::string played = Measure(Divisions(1) + Sung("C3", 4));
  // D has no score-part and the part after it has no id at all; both are still sung, under an
  // empty name. Of the five parts B is silent, which leaves four tracks.
  const Sequence s = Read(Score(PartXml(sung, "A") + PartXml(played, "B") + PartXml(sung, "D") + "<part>" +
                                    sung + "</part>" + PartXml(sung, "C"),
                                list));
  ASSERT_EQ(s.stop.stage, Stage::kComplete) << s.stop.reason;
  // track_count is a field beside the tracks themselves, so it is checked apart from the list of
  // notes.
  EXPECT_EQ(s.track_count, 4u);
  EXPECT_EQ(NotesOf(s),
            "track \"So pra no\" 7680+1920: 0+1920 60 a [a]\n"
            "track \"\" 7680+1920: 0+1920 60 a [a]\n"
            "track \"\" 7680+1920: 0+1920 60 a [a]\n"
            "track \"Alto\" 7680+1920: 0+1920 60 a [a]");
  ExpectTwinModel(Score(PartXml(sung, "A") + PartXml(played, "B") + PartXml(sung, "C"), list));
}

TEST(ScoreReader, ValuesNotNamedPass) {
  // A pitch is judged where it is sung. Step H or octave x passes in another voice, on a grace
  // note and in a part without lyrics. A duration is not let off in this way, since it moves the
  // cursor and so bears on the length of the measure that all the parts share.
  const struct Case {
    const char* what;
    std::string score;
  } cases[] = {
      {"any voice text, overlapping notes, a tie on a rest",
       OneMeasure(Sung("C4", 2, VoiceXml(" soprano ") + Lyric("a")) + Backup(1) +
                  Sung("D4", 3, VoiceXml("soprano") + Lyric("i")) + Rest(0 + 1, kTieStart))},
      {"an empty part, a part with more measures, a repeated number",
       Score(PartXml(Measure(Divisions(1) + Sung("C4", 4, Lyric("a"))) + Measure(Sung("D4", 4, Lyric("i")))) +
             PartXml("", "P2"))},
      {"a broken pitch outside the sung voice, in another part and in a grace note",
       Score(
           PartXml(Measure(Divisions(1) + Sung("C4", 4, Lyric("a")) + Backup(4) +
                           NoteXml("<pitch><step>H</step></pitch><duration>4</duration>" + VoiceXml("2")) +
                           NoteXml("<grace/><pitch><step>H</step></pitch>"))) +
           PartXml(Measure(Divisions(1) +
                           NoteXml("<pitch><step>C</step><octave>x</octave></pitch><duration>4</duration>")),
                   "P2"))},
  };
  for (const Case& c : cases) {
    const Sequence s = Read(c.score);
    // Reading to the end is all that is asked here; the notes are not compared.
    EXPECT_EQ(s.stop.stage, Stage::kComplete) << c.what << ": " << s.stop.reason;
  }
}

TEST(ScoreReader, Refusals) {
  // Fills a 4/4 measure at one division a quarter, so that beside the fault under test the length
  // of the measure gives no reason of its own.
  const std::string sung = Sung("C4", 4, Lyric("a"));
  // A measure of 4/4 filled after the note in it, so that its length cannot fail first.
  const auto pitched = [](const std::string& pitch) {
    return OneMeasure(NoteXml("<pitch>" + pitch + "</pitch><duration>4</duration>" + Lyric("a")));
  };
  // 1020 quarters fill a measure of 255/1, which is 255 * 1920 = 489600 ticks. With 255 as the
  // most beats and 1 as the longest beat no signature lasts longer, so the tick limit is reached
  // with the fewest measures.
  std::string long_score = Measure(Divisions(1) + Time("255", "1") + Sung("C4", 1020, Lyric("a")));
  // An empty measure lasts its signature. The 4383 measures and the four pre-measures make 4387 *
  // 489600 = 2147875200 ticks, past the last one, 2147483647.
  for (int k = 2; k <= 4383; ++k) long_score += "<measure/>";
  // A reason names the part, the measure and the element for what one part says, the measure alone
  // for a length, since the parts share it, and none of them for the tick limit or a score without
  // a lyric. Elements are counted by kind within their measure, so a second backup is "backup 2"
  // whatever stands between.
  const struct Case {
    // Tempo limits apply to the rounded hundredths: 3.57499 gives 357, just under 358, and
    // 21474836.475 gives 2147483648, one too many. A dotted eighth at 4 is 0.75 * 4 = 3 quarters a
    // minute, or 300, and is refused as well.
    const char* what;
    // An alter counts with halves rounded upward: G9 is note 127, and an alter of 0.5 makes it
    // 128. At divisions 10000 one division is 0.048 ticks and rounds to none; Forward(39999)
    // completes the 40000 of a 4/4 measure, so that the short note is refused and not the measure.
    std::string score;
    // A measure has to be 1 to 255 units of a whole note divided by 1, 2, 4 and so on up to 128.
    // The smallest unit is 1920 / 128 = 15 ticks, which divides neither 160 nor 2080. 491520 ticks
    // are 256 whole notes, one more than the largest count allows.
    const char* reason;
  } cases[] = {
      {"divisions 0", Score(PartXml(Measure("<attributes><divisions>0</divisions></attributes>" + sung))),
       "part P1, measure 1: divisions \"0\" is not a number above 0"},
      {"divisions not a decimal",
       Score(PartXml(Measure("<attributes><divisions>1e2</divisions></attributes>"), "Q")),
       "part Q, measure 1: divisions \"1e2\" is not a number above 0"},
      {"a note without a duration", OneMeasure(NoteXml(Pitch("C4"))),
       "part P1, measure 1, note 1: it has no duration"},
      {"a duration of 0", OneMeasure(sung + NoteXml(Pitch("C4") + "<duration> 0 </duration>")),
       "part P1, measure 1, note 2: duration \"0\" is not a number above 0"},
      {"a negative duration in a backup", OneMeasure(sung + Backup(-1)),
       "part P1, measure 1, backup 1: duration \"-1\" is not a number above 0"},
      {"a forward without a duration", OneMeasure(sung + "<forward/>"),
       "part P1, measure 1, forward 1: it has no duration"},
      {"a duration before any divisions", Score(PartXml(Measure(sung, "7"))),
       "part P1, measure 7, note 1: duration \"4\" comes before any divisions of the part"},
      {"a backup before the start", OneMeasure(Sung("C4", 1, Lyric("a")) + Backup(1) + Backup(1)),
       "part P1, measure 1, backup 2: goes back before the start of the measure"},
      {"a measure without a number is named by its place",
       Score(PartXml(Measure(Divisions(1) + sung) + "<measure>" + Backup(1) + "</measure>")),
       "part P1, measure #2, backup 1: goes back before the start of the measure"},
      {"and one with an empty number", Score(PartXml(Measure(Divisions(1) + sung) + Measure(Backup(1), ""))),
       "part P1, measure #2, backup 1: goes back before the start of the measure"},
      {"beats not a whole number", Score(PartXml(Measure(Divisions(1) + Time("3.5", "4") + sung))),
       "part P1, measure 1: beats \"3.5\" is not a whole number or whole numbers joined by \"+\""},
      {"beats joined badly", Score(PartXml(Measure(Divisions(1) + Time("3+", "4") + sung))),
       "part P1, measure 1: beats \"3+\" is not a whole number or whole numbers joined by \"+\""},
      {"beats above 255", Score(PartXml(Measure(Divisions(1) + Time("200+56", "4") + sung))),
       "part P1, measure 1: beats \"200+56\" is outside 1 to 255"},
      {"beats 0", Score(PartXml(Measure(Divisions(1) + Time("0", "4") + sung))),
       "part P1, measure 1: beats \"0\" is outside 1 to 255"},
      {"a beat-type no power of two", Score(PartXml(Measure(Divisions(1) + Time("3", "6") + sung))),
       "part P1, measure 1: beat-type \"6\" is not 1, 2, 4, 8, 16, 32, 64 or 128"},
      {"a beat-type above 128", Score(PartXml(Measure(Divisions(1) + Time("3", "256") + sung))),
       "part P1, measure 1: beat-type \"256\" is not 1, 2, 4, 8, 16, 32, 64 or 128"},
      {"a sound tempo not a number", OneMeasure("<sound tempo=\"fast\"/>" + sung),
       "part P1, measure 1, sound 1: tempo \"fast\" is not a number"},
      {"a tempo of 0", OneMeasure("<direction><sound tempo=\"0\"/></direction>" + sung),
       "part P1, measure 1, direction 1: tempo \"0\" is out of range: times 100 and rounded it must be 358 "
       "to "
       "2147483647"},
      {"a tempo just too slow", OneMeasure("<sound tempo=\"3.57499\"/>" + sung),
       "part P1, measure 1, sound 1: tempo \"3.57499\" is out of range: times 100 and rounded it must be 358 "
       "to "
       "2147483647"},
      {"a tempo just too fast", OneMeasure("<sound tempo=\"21474836.475\"/>" + sung),
       "part P1, measure 1, sound 1: tempo \"21474836.475\" is out of range: times 100 and rounded it must "
       "be 358 "
       "to 2147483647"},
      {"a metronome mark too slow",
       OneMeasure("<direction><direction-type><metronome><beat-unit>eighth</beat-unit><beat-unit-dot/>"
                  "<per-minute>4</per-minute></metronome></direction-type></direction>" +
                  sung),
       "part P1, measure 1, direction 1: the metronome mark eighth. = 4 is out of range: times 100 and "
       "rounded it "
       "must be 358 to 2147483647"},
      {"a measure that no signature expresses",
       OneMeasure(Sung("C4", 4, Lyric("a")) + "<forward><duration>0.3333</duration></forward>"),
       "measure 1 lasts 2080 ticks, which no time signature can express"},
      {"a triplet-eighth pickup", Score(PartXml(Measure(Divisions(3) + Sung("C4", 1, Lyric("a")), "0"))),
       "measure 0 lasts 160 ticks, which no time signature can express"},
      {"a measure longer than 255 whole notes", OneMeasure(Sung("C4", 1024, Lyric("a"))),
       "measure 1 lasts 491520 ticks, which no time signature can express"},
      {"a measure that rounds to no tick",
       Score(PartXml(Measure(Divisions(4) + Sung("C4", 16, Lyric("a"))) +
                     Measure("<attributes><divisions>10000</divisions></attributes>" + Forward(1), "2"))),
       "measure 2 lasts 0 ticks, which no time signature can express"},
      {"the tick limit", Score(PartXml(long_score)),
       "the score passes tick 2147483647: with the pre-measures its end is tick 2147875200"},
      {"no step", pitched("<octave>4</octave>"), "part P1, measure 1, note 1: its pitch has no step"},
      {"a step not A to G", pitched("<step>c</step><octave>4</octave>"),
       "part P1, measure 1, note 1: step \"c\" is not one of A to G"},
      {"no octave", pitched("<step>C</step>"), "part P1, measure 1, note 1: its pitch has no octave"},
      {"an octave not whole", pitched("<step>C</step><octave>4.5</octave>"),
       "part P1, measure 1, note 1: octave \"4.5\" is not a whole number"},
      {"an alter not a number", pitched("<step>C</step><alter>sharp</alter><octave>4</octave>"),
       "part P1, measure 1, note 1: alter \"sharp\" is not a number"},
      {"a note number above 127", pitched("<step>G</step><alter>0.5</alter><octave>9</octave>"),
       "part P1, measure 1, note 1: its note number 128 is outside 0 to 127"},
      {"a note number below 0", pitched("<step>C</step><alter>-1</alter><octave>-1</octave>"),
       "part P1, measure 1, note 1: its note number -1 is outside 0 to 127"},
      {"a sung lyric with a line feed", OneMeasure(Sung("C4", 4, Lyric("a&#10;b"))),
       "part P1, measure 1, note 1: its lyric holds the character U+000A, which has no place in a sequence"},
      {"a sung note shorter than a tick",
       Score(PartXml(Measure("<attributes><divisions>10000</divisions></attributes>" +
                             Sung("C4", 1, Lyric("a")) + Forward(39999)))),
       "part P1, measure 1, note 1: the sung note lasts less than one tick"},
      {"no lyric anywhere", OneMeasure(Sung("C4", 4, "<lyric><text> </text></lyric>")),
       "the score has no note with a lyric"},
      {"no part", Score(""), "the score has no note with a lyric"},
      {"a first lyric note in a chord of another voice: no sung note either",
       OneMeasure(Sung("C4", 4, VoiceXml("2")) +
                  NoteXml("<chord/>" + Pitch("E4") + "<duration>4</duration>" + VoiceXml("1") + Lyric("a"))),
       "the score has no note with a lyric"},
      {"a timewise score", "<score-timewise><measure number=\"1\"/></score-timewise>",
       "only score-partwise scores are read, not score-timewise"},
      {"another root", "<opus/>", "the document is no MusicXML score: its root is not score-partwise"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.score), c.reason) << c.what;
  // One measure fewer keeps within the last tick.
  std::string within = Measure(Divisions(1) + Time("255", "1") + Sung("C4", 1020, Lyric("a")));
  // 4386 * 489600 = 2147385600 ticks with the pre-measures, which the limit still admits.
  for (int k = 2; k <= 4382; ++k) within += "<measure/>";
  EXPECT_EQ(Refusal(Score(PartXml(within))), "");
}

// The rows hold the reader to this order: each part in document order with its times, durations
// and tempos, then the lengths of the measures, then the tick limit, then the singing part by
// part, and last whether there was a sung note. Moving a check from one pass to another changes
// the reason of a score with two faults.
TEST(ScoreReader, TheFirstBrokenRuleIsReported) {
  const std::string sung = Sung("C4", 4, Lyric("a"));
  // H is no step, which comes out when the note is sung. The duration is right, so the passes
  // before that accept the note.
  const std::string bad_pitch =
      NoteXml("<pitch><step>H</step><octave>4</octave></pitch><duration>4</duration>" + Lyric("a"));
  const struct Case {
    const char* what;
    // Each score breaks two rules, and the reason is that of the one met first. At divisions 3 a 4
    // and a 1 make 5/3 of a quarter, 800 ticks, and 13 make 2080. Neither fits a signature, so the
    // measure is refused before its H is looked at.
    std::string score;
    // Within a chord the pitches of all its notes come first, then the lyric, then the length.
    // That is why the octave of note 2 is named before the tab in the lyric of note 1, and the tab
    // before a length of no tick.
    const char* reason;
  } cases[] = {
      {"parts in document order: an earlier part's later measure before a later part's first",
       Score(PartXml(Measure(Divisions(1) + sung) + Measure(Backup(5), "2")) +
             PartXml(Measure("<attributes><divisions>0</divisions></attributes>"), "P2")),
       "part P1, measure 2, backup 1: goes back before the start of the measure"},
      {"elements in document order: a tempo before a duration",
       OneMeasure("<sound tempo=\"1\"/>" + NoteXml(Pitch("C4") + "<duration>0</duration>")),
       "part P1, measure 1, sound 1: tempo \"1\" is out of range: times 100 and rounded it must be 358 to "
       "2147483647"},
      {"the time of the first part before a later duration in it",
       Score(PartXml(Measure(Divisions(1) + Time("0", "4") + NoteXml(Pitch("C4"))))),
       "part P1, measure 1: beats \"0\" is outside 1 to 255"},
      {"every part is read before the measures: a second part's duration before the first measure's length",
       Score(PartXml(Measure(Divisions(3) + Sung("C4", 1, Lyric("a")))) +
             PartXml(Measure(Divisions(1) + NoteXml(Pitch("C4"))), "P2")),
       "part P2, measure 1, note 1: it has no duration"},
      {"the measures before the tick limit and the singing",
       Score(PartXml(Measure(Divisions(3) + bad_pitch + Sung("C4", 1)))),
       "measure 1 lasts 800 ticks, which no time signature can express"},
      {"the measures and the tick limit before every sung part: a later part's pitch after the first's "
       "measure",
       Score(PartXml(Measure(Divisions(1) + bad_pitch)) +
             PartXml(Measure(Divisions(3) + Sung("C4", 13)), "P2")),
       "measure 1 lasts 2080 ticks, which no time signature can express"},
      {"sung parts in order",
       Score(PartXml(Measure(Divisions(1) + Sung("C4", 4, Lyric("a&#9;b")))) +
             PartXml(Measure(Divisions(1) + bad_pitch), "P0")),
       "part P1, measure 1, note 1: its lyric holds the character U+0009, which has no place in a sequence"},
      {"in a chord, every note's pitch before the lyric",
       OneMeasure(Sung("C4", 4, Lyric("a&#9;b")) +
                  NoteXml("<chord/><pitch><step>C</step><octave>x</octave></pitch><duration>4</duration>")),
       "part P1, measure 1, note 2: octave \"x\" is not a whole number"},
      {"the lyric before the length",
       Score(PartXml(Measure("<attributes><divisions>10000</divisions></attributes>" +
                             Sung("C4", 1, Lyric("a&#9;b")) + Forward(39999)))),
       "part P1, measure 1, note 1: its lyric holds the character U+0009, which has no place in a sequence"},
      {"no sung note last", Score(PartXml(Measure(Divisions(3) + Sung("C4", 1)))),
       "measure 1 lasts 160 ticks, which no time signature can express"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.score), c.reason) << c.what;
}

}  // namespace
}  // namespace quorvane
