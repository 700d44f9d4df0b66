// The .vsqx reader: small documents of both revisions into the same model, up to the exact stop, with the
// deferred faults.
#include "vsqx/vsqx_reader.h"

#include <gtest/gtest.h>

#include <cstring>  // std::strlen
#include <map>
#include <string>
#include <utility>  // std::pair
#include <vector>

#include "support/complete_song.h"
#include "support/sequence_dump.h"

namespace quorvane {
namespace {

using testing::DumpSequence;

// The dump of a document read, or the reason it did not load.
std::string ReadDump(const std::string& xml, const ConversionSettings& settings = {}) {
  std::string reason;
  SequenceDocument* document = LoadSequenceDocumentFromMemory(xml.data(), xml.size(), &reason);
  // The refusal is returned as text, so a test document that does not load shows up as a mismatch
  // with its cause in view.
  if (document == nullptr) return "not loaded: " + reason;
  // The dump is plain text made before the release, so the result does not depend on whether the
  // model still refers to the document.
  const std::string dump = DumpSequence(ReadVsqxSequence(document, settings));
  ReleaseSequenceDocument(document);
  return dump;
}

// The model without the words, which a revision decides.
std::string Model(const std::string& dump) { return dump.substr(dump.find('\n') + 1); }

// The vsq4 names of the vsq3 elements the reader reads, by parent; the rest keep their names.
const std::map<std::pair<std::string, std::string>, std::string> kVsq4Names = {
    {{"", "vsq3"}, "vsq4"},
    {{"vVoice", "vBS"}, "bs"},
    {{"vVoice", "vPC"}, "pc"},
    {{"vVoice", "vVoiceName"}, "name"},
    {{"tempo", "posTick"}, "t"},
    {{"tempo", "bpm"}, "v"},
    {{"timeSig", "posMes"}, "m"},
    {{"timeSig", "nume"}, "nu"},
    {{"timeSig", "denomi"}, "de"},
    {{"vsTrack", "trackName"}, "name"},
    {{"vsTrack", "musicalPart"}, "vsPart"},
    {{"musicalPart", "posTick"}, "t"},
    {{"musicalPart", "mCtrl"}, "cc"},
    {{"musicalPart", "sCtrl"}, "cc"},
    {{"singer", "posTick"}, "t"},
    {{"singer", "vBS"}, "bs"},
    {{"singer", "vPC"}, "pc"},
    {{"mCtrl", "posTick"}, "t"},
    {{"mCtrl", "attr"}, "v"},
    {{"sCtrl", "posTick"}, "t"},
    {{"sCtrl", "attr"}, "v"},
    {{"note", "posTick"}, "t"},
    {{"note", "durTick"}, "dur"},
    {{"note", "noteNum"}, "n"},
    {{"note", "velocity"}, "v"},
    {{"note", "lyric"}, "y"},
    {{"note", "phnms"}, "p"},
    {{"note", "noteStyle"}, "nStyle"},
    {{"noteStyle", "attr"}, "v"},
    {{"noteStyle", "seqAttr"}, "seq"},
    {{"seqAttr", "elem"}, "cc"},
    {{"elem", "posNrm"}, "p"},
    {{"elem", "elv"}, "v"},
};

// Applied only to <attr> below mCtrl and sCtrl. Style entries of a note are <attr> elements too,
// and their ids stay as written.
const std::map<std::string, std::string> kVsq4ControllerIds = {
    {"DYN", "D"}, {"PIT", "P"}, {"PBS", "S"}, {"BRE", "B"},
    {"BRI", "R"}, {"CLE", "C"}, {"GEN", "G"}, {"POR", "T"},
};

// The same document as vsq4: its elements renamed by their parents, its controller ids by letter.
std::string Vsq4Of(const std::string& vsq3) {
  std::string out;
  std::vector<std::pair<std::string, std::string>> open;  // each open element's vsq3 and vsq4 names
  std::size_t at = 0;
  // Copies text as it stands and rewrites one tag per round. For example, an <mCtrl> in a part
  // holding <posTick>5</posTick> and <attr id="PIT">-5</attr> becomes a <cc> holding <t>5</t> and
  // <v id="P">-5</v>.
  while (at < vsq3.size()) {
    const std::size_t tag = vsq3.find('<', at);
    // Text up to the next tag is copied unchanged; with no further tag, the rest of the document
    // is copied and the loop ends.
    out.append(vsq3, at, tag == std::string::npos ? std::string::npos : tag - at);
    if (tag == std::string::npos) break;
    // CDATA sections and processing instructions may contain "<" or ">", so they are skipped as a
    // whole. XML comments are not covered and would be taken for a start tag, so the documents
    // given here must not contain them.
    for (const auto& [start, end] : {std::pair{"<![CDATA[", "]]>"}, std::pair{"<?", "?>"}}) {
      if (vsq3.compare(tag, std::strlen(start), start) == 0) at = vsq3.find(end, tag) + std::strlen(end);
    }
    // at is beyond tag only when one of the two forms above matched, and that piece is then copied
    // untouched.
    if (at > tag) {
      out.append(vsq3, tag, at - tag);
      continue;
    }
    // The tag ends at the first ">", so attribute values must not contain that character.
    const std::size_t close = vsq3.find('>', tag);
    if (vsq3[tag + 1] == '/') {
      // The end tag is written from the stack and not from its own text, which keeps it equal to
      // the start tag whatever name that was given. This needs balanced input, since the stack
      // must not be empty here.
      out += "</" + open.back().second + ">";
      open.pop_back();
      at = close + 1;
      continue;
    }
    // The name ends at a blank, a slash or ">". For <noteStyle/> the name is noteStyle and the
    // rest is "/"; for <vVoice> the rest is empty.
    const std::size_t name_end = vsq3.find_first_of(" />", tag + 1);
    const std::string name = vsq3.substr(tag + 1, name_end - tag - 1);
    // The parent is looked up by its vsq3 name, because the table's keys are vsq3 names on both
    // sides; the root has an empty parent. The parent is needed because one name can have several
    // translations: velocity becomes v, and so does bpm, while <attr> changes only in the places
    // listed.
    const std::string parent = open.empty() ? "" : open.back().first;
    const auto renamed = kVsq4Names.find({parent, name});
    const std::string written = renamed == kVsq4Names.end() ? name : renamed->second;
    std::string rest = vsq3.substr(name_end, close - name_end);
    if (name == "attr" && (parent == "mCtrl" || parent == "sCtrl")) {
      for (const auto& [id, letter] : kVsq4ControllerIds) {
        // The quotes are part of the search, so only a whole id is exchanged. Ids outside the
        // table, such as XYZ or the lower-case dyn, pass through unchanged and can be used to test
        // unknown controllers in both revisions.
        const std::string written_id = "id=\"" + id + "\"";
        const std::size_t found = rest.find(written_id);
        if (found != std::string::npos) rest.replace(found, written_id.size(), "id=\"" + letter + "\"");
      }
    }
    out += "<" + written + rest + ">";
    // A self-closing tag has no end tag to take its entry off again, so it is not put on the
    // stack.
    if (rest.empty() || rest.back() != '/') open.emplace_back(name, written);
    at = close + 1;
  }
  return out;
}

std::string Document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vsq3>" + body + "</vsq3>\n";
}

// A voice table of voice 0/0 "V0" and the given vVoice elements.
std::string Voices(const std::string& more = "") {
  // Further voices go after 0/0, so the first one passed in is vVoice 2 in a failure message.
  return "<vVoiceTable><vVoice><vBS>0</vBS><vPC>0</vPC><vVoiceName>V0</vVoiceName></vVoice>" + more +
         "</vVoiceTable>";
}
// Has neither tempo nor time signature, which the reader accepts: the expected dumps for Song have
// no such lines and still end in "stop complete".
const char kMaster[] = "<masterTrack><preMeasure>1</preMeasure><resolution>480</resolution></masterTrack>";
const char kSinger[] = "<singer><posTick>0</posTick><vBS>0</vBS><vPC>0</vPC></singer>";

// A document of one voice, no tempo or signature, and the given tracks.
std::string Song(const std::string& tracks) { return Document(Voices() + kMaster + tracks); }

// The name is inserted as markup, so a test can pass a CDATA section as well as plain text.
std::string Track(const std::string& parts, const std::string& name = "T") {
  return "<vsTrack><trackName>" + name + "</trackName>" + parts + "</vsTrack>";
}

// The singer stands before the body. A test passes its own singer to leave out one of the elements
// in it.
std::string Part(const std::string& body, const std::string& singer = kSinger) {
  return "<musicalPart><posTick>0</posTick><playTime>480</playTime>" + singer + body + "</musicalPart>";
}

// A note at 0 for 480 ticks, number 60, velocity 90, "a" and "a", and the given style.
std::string Note(const std::string& style = "") {
  return "<note><posTick>0</posTick><durTick>480</durTick><noteNum>60</noteNum><velocity>90</velocity>"
         "<lyric>a</lyric><phnms>a</phnms>" +
         style + "</note>";
}

// Serves for controller points and for style entries alike, since both use <attr> in vsq3.
std::string Attr(const char* id, int value) {
  return std::string("<attr id=\"") + id + "\">" + std::to_string(value) + "</attr>";
}

std::string Curve(const char* id, const std::string& points) {
  return std::string("<seqAttr id=\"") + id + "\">" + points + "</seqAttr>";
}

std::string Elem(int position, int value) {
  return "<elem><posNrm>" + std::to_string(position) + "</posNrm><elv>" + std::to_string(value) +
         "</elv></elem>";
}

// What Song gives before its tracks.
const std::string kHead = "header tracks 1, pre-measure 1, resolution 480\nvoice 0/0 \"V0\"\n";
// The lines for one Track with one default Part, up to where points and notes begin.
const std::string kTrack = "track \"T\"\n part 0+480 singer 0 0/0\n";
// Shows v0 although Note writes a velocity of 90, because velocity is read only with ImportVEL.
// There is no line break at the end, so a test can append a style or a fault to the same line.
const std::string kNote = "  note 0+480 n60 v0 \"a\" \"a\"";

// One document and the model expected from it. The vsq4 document is not stored, as it is derived
// from vsq3 by renaming.
struct Case {
  const char* what;
  std::string vsq3;
  std::string model;  // the dump without its words
  // The vsq4 twin's model where it differs beyond the word for a part
  // ("vsPart" for "musicalPart"), the one SourceWords difference.
  std::string vsq4_model = "";
  bool import_vel = false;
};

void ExpectBothRevisions(const std::vector<Case>& cases) {
  for (const Case& test : cases) {
    ConversionSettings settings;
    settings.import_vel = test.import_vel;
    EXPECT_EQ(Model(ReadDump(test.vsq3, settings)), test.model) << test.what;
    std::string vsq4_model = test.vsq4_model;
    // An empty vsq4_model stands for the vsq3 model with the part's word exchanged. In the
    // playTime case, "in <musicalPart> of musicalPart 1" turns into "in <vsPart> of vsPart 1".
    // Where another element name in a message changes as well, the case has to give its vsq4 model
    // in full.
    if (vsq4_model.empty()) {
      vsq4_model = test.model;
      // Searches from the start in each round; this ends because the replacement does not contain
      // the word looked for. The 11 is the length of "musicalPart".
      for (std::size_t at; (at = vsq4_model.find("musicalPart")) != std::string::npos;) {
        vsq4_model.replace(at, 11, "vsPart");
      }
    }
    EXPECT_EQ(Model(ReadDump(Vsq4Of(test.vsq3), settings)), vsq4_model) << test.what << " as vsq4";
  }
}

TEST(VsqxReader, SpeaksInTheWordsOfTheRevision) {
  // The words both revisions share. Between them only the word for a part differs: musicalPart or
  // vsPart.
  const std::string after =
      "\"note\" \"the document\" \"vsTrack elements\" "
      "\"<vVoiceTable> holds no vVoice, so the track has no initial singer\"\n";
  const std::string vsq3 =
      "words \"<masterTrack>\" \"tempo\" \"timeSig\" \"vsTrack\" \"musicalPart\" " + after;
  const std::string vsq4 = "words \"<masterTrack>\" \"tempo\" \"timeSig\" \"vsTrack\" \"vsPart\" " + after;
  const std::string song = Song("");
  // Takes only the words line of the dump, the one that Model cuts off in the other tests.
  EXPECT_EQ(testing::DumpLines(ReadDump(song), {"words"}), vsq3);
  EXPECT_EQ(testing::DumpLines(ReadDump(Vsq4Of(song)), {"words"}), vsq4);
  // Before the root is known, the words are vsq3's.
  EXPECT_EQ(testing::DumpLines(ReadDump("<?xml version=\"1.0\"?><vsq5/>"), {"words"}), vsq3);
}

// The two revisions of the complete song, each written by hand (vsq4's with
// the elements only it has), give one model.
TEST(VsqxReader, ReadsTheCompleteSongAlikeInBothRevisions) {
  const std::string model =
      "header tracks 1, pre-measure 1, resolution 480\n"
      "voice 0/0 \"V0\"\n"
      "tempo 0 12000\n"
      "signature 0 4/4\n"
      "track \"T\"\n"
      " part 1920+3840 singer 1 0/0\n"
      "  point DYN 2 64\n"
      "  point POR 3 60\n"
      "  note 4+480 n60 v90 \"a\" \"a\" style 50,0,0,0,0,0 opening 127 vibrato 0\n"
      "   vibrato 1 length 50% first 0 depth 0:64 32768:80 rate 0:50\n"
      "stop complete\n";
  // ImportVEL is on so that the note's velocity is part of the comparison; the expected line has
  // v90 where it would otherwise have v0.
  ConversionSettings settings;
  settings.import_vel = true;
  EXPECT_EQ(Model(ReadDump(testing::kCompleteSong3, settings)), model);
  EXPECT_EQ(Model(ReadDump(testing::kCompleteSong4, settings)), model);
  // Checks Vsq4Of itself against the hand-written vsq4 song. The tests below take their vsq4
  // documents from it, so an error in the renaming shows here first.
  EXPECT_EQ(Model(ReadDump(Vsq4Of(testing::kCompleteSong3), settings)), model) << "the test's own renaming";
}

TEST(VsqxReader, ReadsSongsAlikeInBothRevisions) {
  // Two tracks, the first with two parts. The second part names voice 1/2, which is not in the
  // voice table, and the model still carries 1/2: the reader takes the numbers over without
  // looking the voice up. The second track has no parts and is kept with its name.
  const std::string two_parts =
      Track(Part("<mCtrl><posTick>5</posTick>" + Attr("PIT", -5) + "</mCtrl>" + Note()) +
                "<musicalPart><posTick>960</posTick><playTime>10</playTime>"
                "<singer><posTick>3</posTick><vBS>1</vBS><vPC>2</vPC></singer></musicalPart>",
            "<![CDATA[ Lead ]]>") +
      Track("", " Back ");
  // Order matters in these cases. Tempos and signatures are listed separately, each in document
  // order, although the file mixes them. Of two accent entries the later wins, 1 over 30, while
  // "Accent" and "accent " are ignored. Two vibRate curves are joined and not sorted: 5:50 1:51
  // 0:52. The vibrato's first point comes from the first curve even under the id "other", hence
  // 100. If that first curve is empty, the later ones are not read, so the missing <elv> there
  // raises no fault.
  ExpectBothRevisions({
      {"tracks and parts in order, CDATA whole, plain text trimmed", Song(two_parts),
       "header tracks 2, pre-measure 1, resolution 480\nvoice 0/0 \"V0\"\n"
       "track \" Lead \"\n part 0+480 singer 0 0/0\n  point PIT 5 -5\n" +
           kNote + "\n part 960+10 singer 3 1/2\ntrack \"Back\"\nstop complete\n"},
      {"every value of the master track, in document order",
       Document(Voices("<vVoice><vBS>1</vBS><vPC>5</vPC><vVoiceName>V15</vVoiceName></vVoice>") +
                "<masterTrack><preMeasure>2</preMeasure><resolution>960</resolution>"
                "<timeSig><posMes>0</posMes><nume>3</nume><denomi>4</denomi></timeSig>"
                "<tempo><posTick>0</posTick><bpm>12000</bpm></tempo>"
                "<timeSig><posMes>4</posMes><nume>6</nume><denomi>8</denomi></timeSig>"
                "<tempo><posTick>-1</posTick><bpm>0</bpm></tempo></masterTrack>"),
       "header tracks 0, pre-measure 2, resolution 960\nvoice 0/0 \"V0\"\nvoice 1/5 \"V15\"\n"
       "tempo 0 12000\ntempo -1 0\nsignature 0 3/4\nsignature 4 6/8\nstop complete\n"},
      {"the note's fields; its velocity only with ImportVEL", Song(Track(Part(Note()))),
       kHead + kTrack + kNote + "\nstop complete\n"},
      {"with ImportVEL", Song(Track(Part(Note()))),
       kHead + kTrack + "  note 0+480 n60 v90 \"a\" \"a\"\nstop complete\n", "", true},
      {"every style entry; of one id the last, of others none",
       Song(
           Track(Part(Note("<noteStyle>" + Attr("accent", 30) + Attr("bendDep", 2) + Attr("bendLen", 3) +
                           Attr("decay", 4) + Attr("fallPort", 5) + Attr("risePort", 6) + Attr("opening", 7) +
                           Attr("accent", 1) + Attr("Accent", 9) + Attr("accent ", 9) + "</noteStyle>")))),
       kHead + kTrack + kNote + " style 1,2,3,4,5,6 opening 7\nstop complete\n"},
      {"a style without entries", Song(Track(Part(Note("<noteStyle/>")))),
       kHead + kTrack + kNote + " style 0,0,0,0,0,0\nstop complete\n"},
      {"no vibrato without a type above 0",
       Song(Track(Part(Note("<noteStyle>" + Attr("vibLen", 50) + Attr("vibType", 0) +
                            Curve("vibDep", Elem(0, 1)) + "</noteStyle>")))),
       kHead + kTrack + kNote + " style 0,0,0,0,0,0\nstop complete\n"},
      {"a vibrato without curves",
       Song(Track(Part(Note("<noteStyle>" + Attr("vibType", 2) + "</noteStyle>")))),
       kHead + kTrack + kNote + " style 0,0,0,0,0,0 vibrato 0\n   vibrato 2\nstop complete\n"},
      {"the first point of the first curve, whatever its id, and the curves by id in read order",
       Song(Track(Part(Note("<noteStyle>" + Attr("vibType", 1) + Attr("vibLen", 40) +
                            Curve("other", Elem(100, 9)) + Curve("vibRate", Elem(5, 50) + Elem(1, 51)) +
                            Curve("vibDep", Elem(7, 60)) + Curve("vibRate", Elem(0, 52)) + "</noteStyle>")))),
       kHead + kTrack + kNote +
           " style 0,0,0,0,0,0 vibrato 0\n   vibrato 1 length 40% first 100 depth 7:60 rate 5:50 1:51 0:52\n"
           "stop complete\n"},
      {"no curves read when the first curve has no first point",
       Song(Track(Part(Note("<noteStyle>" + Attr("vibType", 1) + Curve("vibDep", "") +
                            Curve("vibRate", "<elem><posNrm>0</posNrm></elem>") + "</noteStyle>")))),
       kHead + kTrack + kNote + " style 0,0,0,0,0,0 vibrato 0\n   vibrato 1\nstop complete\n"},
      {"points of the curves the file has, mCtrl before sCtrl",
       Song(Track(Part("<mCtrl><posTick>1</posTick>" + Attr("DYN", 64) +
                       "</mCtrl><mCtrl><posTick>2</posTick>" + Attr("XYZ", 1) +
                       "</mCtrl><mCtrl><posTick>3</posTick>" + Attr("dyn", 2) +
                       "</mCtrl><mCtrl><posTick>4</posTick>" + Attr("GEN", 3) +
                       "</mCtrl><sCtrl><posTick>0</posTick>" + Attr("POR", 4) + "</sCtrl>"))),
       kHead + kTrack + "  point DYN 1 64\n  point GEN 4 3\n  point POR 0 4\nstop complete\n"},
      {"vsq3 reads every mCtrl before any sCtrl; vsq4 its points in document order",
       Song(Track(Part("<sCtrl><posTick>0</posTick>" + Attr("POR", 4) +
                       "</sCtrl><mCtrl><posTick>1</posTick>" + Attr("DYN", 64) + "</mCtrl>"))),
       kHead + kTrack + "  point DYN 1 64\n  point POR 0 4\nstop complete\n",
       kHead + kTrack + "  point POR 0 4\n  point DYN 1 64\nstop complete\n"},
  });
}

// The model is the part of the document read before its first failure, and
// the stop's stage says where the writer meets it. Failures the writer meets
// later than the reader are filed whole, and reading goes on.
TEST(VsqxReader, StopsAtTheFirstFailureAndFilesTheDeferredOnes) {
  // The part the reader stopped in has no end: its notes and points show after the track's ranges.
  const auto stopped = [](int notes, int points) {
    // The ranges of a part are filled in when its end is reached. After a stop inside a part they
    // remain 0+0, while the totals already count what was read: stopped(2, 1) prints "notes 0+0 of
    // 2, points 0+0 of 1". A stop before the notes and points, as with a singer without a tick,
    // prints no such line.
    return " ranges notes 0+0 of " + std::to_string(notes) + ", points 0+0 of " + std::to_string(points) +
           ", vibratos of 0, vibrato points of 0\n";
  };
  // Only <durTick> is missing. The expected note keeps tick 5 but has number 0 and empty texts,
  // although those elements are present, because reading ends at the missing one.
  const std::string broken_note =
      "<note><posTick>5</posTick><noteNum>60</noteNum><lyric>a</lyric><phnms>a</phnms></note>";
  // The stage counts tracks from 0 and the message from 1, so "stop track 1" goes with "vsTrack
  // 2". The position reads from the innermost item outwards. Tempos are read before signatures, so
  // a tempo without <bpm> leaves the signature out although it stands earlier in the file. In the
  // last case reading goes on to the end: each deferred fault gets a number, which is repeated on
  // the singer, note or vibrato it belongs to. The note with fault 2 loses its lyric too, as its
  // texts are kept together or not at all.
  ExpectBothRevisions({
      {"no root", "<?xml version=\"1.0\"?><vsq5/>",
       "header tracks 0, pre-measure 0, resolution 0\nstop root: missing root element <vsq3> or <vsq4>\n"},
      {"no master track", Document(Voices() + Track("")),
       "header tracks 0, pre-measure 0, resolution 0\nstop root: missing element <masterTrack> in <vsq3>\n",
       "header tracks 0, pre-measure 0, resolution 0\nstop root: missing element <masterTrack> in <vsq4>\n"},
      {"no resolution",
       Document(Voices() + "<masterTrack><preMeasure>1</preMeasure></masterTrack>" + Track("")),
       "header tracks 1, pre-measure 1, resolution 0\nstop header: missing element <resolution> in "
       "<masterTrack>\n"},
      {"no voice table", Document(kMaster + Track("")),
       "header tracks 1, pre-measure 1, resolution 480\nstop voices: missing element <vVoiceTable> in "
       "<vsq3>\n",
       "header tracks 1, pre-measure 1, resolution 480\nstop voices: missing element <vVoiceTable> in "
       "<vsq4>\n"},
      {"a voice without a name", Document(Voices("<vVoice><vBS>1</vBS><vPC>0</vPC></vVoice>") + kMaster),
       "header tracks 0, pre-measure 1, resolution 480\nvoice 0/0 \"V0\"\n"
       "stop voices: missing element <vVoiceName> in <vVoice> of vVoice 2\n",
       "header tracks 0, pre-measure 1, resolution 480\nvoice 0/0 \"V0\"\n"
       "stop voices: missing element <name> in <vVoice> of vVoice 2\n"},
      {"a tempo without bpm: the tempos before it kept, no signature read",
       Document(Voices() + std::string("<masterTrack><preMeasure>1</preMeasure><resolution>480</resolution>"
                                       "<timeSig><posMes>0</posMes><nume>4</nume><denomi>4</denomi></timeSig>"
                                       "<tempo><posTick>0</posTick><bpm>12000</bpm></tempo>"
                                       "<tempo><posTick>5</posTick></tempo></masterTrack>")),
       "header tracks 0, pre-measure 1, resolution 480\nvoice 0/0 \"V0\"\ntempo 0 12000\n"
       "stop master: missing element <bpm> in <tempo> of tempo 2 of <masterTrack>\n",
       "header tracks 0, pre-measure 1, resolution 480\nvoice 0/0 \"V0\"\ntempo 0 12000\n"
       "stop master: missing element <v> in <tempo> of tempo 2 of <masterTrack>\n"},
      {"a part without playTime in track 2 of 3: every track counted, track 2 as far as read",
       Song(Track(Part(Note())) +
            Track("<musicalPart><posTick>7</posTick>" + std::string(kSinger) + "</musicalPart>") + Track("")),
       "header tracks 3, pre-measure 1, resolution 480\nvoice 0/0 \"V0\"\n" + kTrack + kNote +
           "\ntrack \"T\"\n part 7+0 singer 0 0/0\n"
           "stop track 1: missing element <playTime> in <musicalPart> of musicalPart 1 of vsTrack 2\n"},
      {"a note without durTick: the points and notes before it kept",
       Song(Track(Part("<mCtrl><posTick>1</posTick>" + Attr("DYN", 64) + "</mCtrl>" + Note() + broken_note))),
       kHead + kTrack + stopped(2, 1) + "  point DYN 1 64\n" + kNote +
           "\n  note 5+0 n0 v0 \"\" \"\"\n"
           "stop track 0: missing element <durTick> in <note> of note 2 of musicalPart 1 of vsTrack 1\n",
       kHead + kTrack + stopped(2, 1) + "  point DYN 1 64\n" + kNote +
           "\n  note 5+0 n0 v0 \"\" \"\"\n"
           "stop track 0: missing element <dur> in <note> of note 2 of vsPart 1 of vsTrack 1\n"},
      {"no velocity with ImportVEL",
       Song(Track(Part("<note><posTick>0</posTick><durTick>1</durTick><noteNum>60</noteNum></note>"))),
       kHead + kTrack + stopped(1, 0) +
           "  note 0+1 n60 v0 \"\" \"\"\n"
           "stop track 0: missing element <velocity> in <note> of note 1 of musicalPart 1 of vsTrack 1\n",
       kHead + kTrack + stopped(1, 0) +
           "  note 0+1 n60 v0 \"\" \"\"\n"
           "stop track 0: missing element <v> in <note> of note 1 of vsPart 1 of vsTrack 1\n",
       true},
      {"a singer without a tick", Song(Track(Part(Note(), "<singer><vBS>0</vBS><vPC>0</vPC></singer>"))),
       kHead + "track \"T\"\n part 0+480 singer 0 0/0\n"
               "stop track 0: missing element <posTick> in <singer> of musicalPart 1 of vsTrack 1\n",
       kHead + "track \"T\"\n part 0+480 singer 0 0/0\n"
               "stop track 0: missing element <t> in <singer> of vsPart 1 of vsTrack 1\n"},
      {"deferred: a singer's voice, a note's text (none of it kept), a vibrato's curves",
       Song(Track(Part(Note() +
                           "<note><posTick>1</posTick><durTick>1</durTick><noteNum>61</noteNum>"
                           "<velocity>1</velocity><lyric>lost</lyric></note>" +
                           Note("<noteStyle>" + Attr("vibType", 1) + Curve("vibDep", Elem(0, 1)) +
                                Curve("vibRate", "<elem><posNrm>0</posNrm></elem>") + "</noteStyle>"),
                       "<singer><posTick>0</posTick><vPC>0</vPC></singer>"))),
       kHead + "track \"T\"\n part 0+480 singer 0 0/0, fault 1\n" + kNote +
           "\n  note 1+1 n61 v0 \"\" \"\", fault 2\n" + kNote +
           " style 0,0,0,0,0,0 vibrato 0\n   vibrato 1 first 0, fault 3\n"
           "fault 1: missing element <vBS> in <singer> of musicalPart 1 of vsTrack 1\n"
           "fault 2: missing element <phnms> in <note> of note 2 of musicalPart 1 of vsTrack 1\n"
           "fault 3: missing element <elv> in <elem> of elem 1 of seqAttr 2 of note 3 of musicalPart 1 of "
           "vsTrack 1\n"
           "stop complete\n",
       kHead + "track \"T\"\n part 0+480 singer 0 0/0, fault 1\n" + kNote +
           "\n  note 1+1 n61 v0 \"\" \"\", fault 2\n" + kNote +
           " style 0,0,0,0,0,0 vibrato 0\n   vibrato 1 first 0, fault 3\n"
           "fault 1: missing element <bs> in <singer> of vsPart 1 of vsTrack 1\n"
           "fault 2: missing element <p> in <note> of note 2 of vsPart 1 of vsTrack 1\n"
           "fault 3: missing element <v> in <cc> of cc 1 of seq 2 of note 3 of vsPart 1 of vsTrack 1\n"
           "stop complete\n"},
  });
}

}  // namespace
}  // namespace quorvane
