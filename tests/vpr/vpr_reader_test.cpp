// The .vpr reader: the twin rules as the model shows them, the JSON rules, and every refusal with its place.
#include "vpr/vpr_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sequence_dump.h"
#include "support/zip_builder.h"

namespace quorvane {
namespace {

using testing::DumpLines;
using testing::DumpSequence;
using testing::DumpText;

// Packs the JSON into a project archive first, so these tests go through the ZIP layer too. The
// archive is gone when the function returns, so the Sequence must not point into its bytes.
Sequence Read(const std::string& json) {
  const std::string archive = testing::ProjectZip(json);
  return ReadVprSequence(archive.data(), archive.size());
}

// A project in the editors' key order, with pieces replaced per case.
std::string Project(const std::string& tracks, const std::string& master = R"({"tempo":{"events":[{"pos":0,"value":12000}]},"timeSig":{"events":[{"bar":0,"numer":4,"denom":4}]}})",
                    const std::string& voices = R"([{"compID":"V1","name":"One"}])") {
  // The text starts with the brace at index 0; tests rely on this to put keys of their own in
  // front with insert(1, ...), ending them with a comma. The arguments are pasted in as they are,
  // so a case can pass broken JSON.
  return R"({"title":"t","masterTrack":)" + master + R"(,"voices":)" + voices + R"(,"tracks":)" + tracks + "}";
}

// parts holds the array's elements without brackets, so several are joined by commas. A non-empty
// extra must begin with its own comma.
std::string SingingTrack(const std::string& parts, const std::string& extra = "") {
  return R"({"type":0,"name":"Vox")" + extra + R"(,"parts":[)" + parts + "]}";
}

// Empty notes give a part without notes, which still reads. The part sits at position 0, so its
// tick in a dump equals the length of the pre-measures. A non-empty extra brings its own leading
// comma.
std::string PartWith(const std::string& notes, const std::string& extra = "") {
  return R"({"pos":0,"duration":1920,"voice":{"compID":"V1","langID":0})" + extra + R"(,"notes":[)" + notes + "]}";
}

const char kNote[] = R"({"lyric":"a","phoneme":"a","pos":0,"duration":480,"number":60})";

// The note is left open after number for note_keys, which begin with a comma when not empty.
// Failures in them are placed in note 1 of part 1 of track 1.
std::string OneNote(const std::string& note_keys) {
  return Project("[" + SingingTrack(PartWith(R"({"lyric":"a","phoneme":"a","pos":0,"duration":480,"number":60)" +
                                              note_keys + "}")) +
                 "]");
}

// The reader puts 4 bars before the song and moves positions by their length L, which is 4 bars of
// the signature in force at bar 0, at 480 ticks a quarter. A 12/8 bar has 12 * 240 = 2880 ticks,
// so L = 11520; a 2/4 bar has 960, so L = 3840.
TEST(VprReader, MovesPositionsByThePreMeasuresOfTheSignatureAtBarZero) {
  struct Case {
    const char* what;
    std::string master;
    std::string expected;  // the master track, then the part
  };
  // A tempo or signature at 0 stays there and covers the pre-measures, while later ones move: the
  // tempo at 960 goes to 960 + 11520 = 12480 and bar 2 to bar 6. If nothing stands at 0, a start
  // is made up: the global tempo or else 12000, and 4/4. Two signatures at bar 0 are both kept,
  // yet the second sets L.
  const Case cases[] = {
      {"12/8: L = 11520, later bars + 4",
       R"({"timeSig":{"events":[{"bar":0,"numer":12,"denom":8},{"bar":2,"numer":11,"denom":8},{"bar":3,"numer":1,"denom":8}]},"tempo":{"events":[{"pos":0,"value":12000},{"pos":960,"value":13000}]}})",
       "tempo 0 12000\ntempo 12480 13000\nsignature 0 12/8\nsignature 6 11/8\nsignature 7 1/8\n part 11520+1920 singer 0 0/0\n"},
      {"1/8: L = 960", R"({"timeSig":{"events":[{"bar":0,"numer":1,"denom":8}]},"tempo":{"events":[{"pos":0,"value":9000}]}})",
       "tempo 0 9000\nsignature 0 1/8\n part 960+1920 singer 0 0/0\n"},
      {"the last signature at bar 0 counts",
       R"({"timeSig":{"events":[{"bar":0,"numer":3,"denom":4},{"bar":0,"numer":2,"denom":4}]}})",
       "tempo 0 12000\nsignature 0 3/4\nsignature 0 2/4\n part 3840+1920 singer 0 0/0\n"},
      {"neither tempo nor signature", "{}", "tempo 0 12000\nsignature 0 4/4\n part 7680+1920 singer 0 0/0\n"},
      {"no signature at bar 0: a 4/4 first",
       R"({"timeSig":{"events":[{"bar":3,"numer":3,"denom":4}]},"tempo":{"global":{"value":9000},"events":[{"pos":1920,"value":15000}]}})",
       "tempo 0 9000\ntempo 9600 15000\nsignature 0 4/4\nsignature 7 3/4\n part 7680+1920 singer 0 0/0\n"},
      {"a tempo at 0 makes the global one unused",
       R"({"tempo":{"global":{"value":9000,"isEnabled":true},"events":[{"pos":0,"value":15000}]}})",
       "tempo 0 15000\nsignature 0 4/4\n part 7680+1920 singer 0 0/0\n"},
      {"global without value", R"({"tempo":{"global":{}}})",
       "tempo 0 12000\nsignature 0 4/4\n part 7680+1920 singer 0 0/0\n"},
  };
  for (const Case& test : cases) {
    const std::string dump = DumpSequence(Read(Project("[" + SingingTrack(PartWith("")) + "]", test.master)));
    ASSERT_EQ(DumpLines(dump, {"stop"}), "stop complete\n") << test.what;
    EXPECT_EQ(DumpLines(dump, {"header"}), "header tracks 1, pre-measure 4, resolution 480\n") << test.what;
    EXPECT_EQ(DumpLines(dump, {"tempo", "signature", "part"}), test.expected) << test.what;
  }
}

// A voice line starts with language/number: the language is the part's langID, and the number
// counts voices within that language by first use. A and B in language 0 give 0/0 and 0/1; A in
// language 1 gets an entry of its own, 1/0. A repeated pair reuses its entry.
TEST(VprReader, BuildsTheVoiceTableFromThePartsOfConvertedTracks) {
  // A is listed twice and its first name, Alto, is used. C and D are not listed, so their compID
  // becomes their name.
  const std::string voices = R"([{"compID":"A","name":"Alto"},{"compID":"B","name":"Bass"},{"compID":"A","name":"Later"}])";
  const auto part = [](const std::string& singer) {
    return R"({"pos":0,"duration":10,)" + singer + "}";
  };
  // The type 1 track adds neither a track nor its voice Z. The last track gives its type after its
  // parts, so these are met before it is known whether they count. For aiVoice the first langIDs
  // entry decides: C takes language 1 and the "x" after it does no harm. Without langIDs, D falls
  // to language 0. E has a voice beside its aiVoice; the voice wins and E gets no entry.
  const std::string tracks =
      "[" + SingingTrack(part(R"("voice":{"compID":"A","langID":0})") + "," + part(R"("voice":{"compID":"B","langID":0})")) +
      R"(,{"type":1,"parts":[)" + part(R"("voice":{"compID":"Z","langID":0})") + "]}," +
      R"({"parts":[)" + part(R"("voice":{"compID":"A","langID":1})") + "," +
      part(R"("aiVoice":{"compID":"C","langIDs":[{"langID":1},{"langID":"x"}]})") + "," +
      part(R"("aiVoice":{"compID":"D"})") + "," +
      part(R"("aiVoice":{"compID":"E","langIDs":[]},"voice":{"compID":"A","langID":0})") + R"(],"type":2})" + "]";
  EXPECT_EQ(DumpLines(DumpSequence(Read(Project(tracks, "{}", voices))), {"header", "voice", "track", "part", "stop"}),
            "header tracks 2, pre-measure 4, resolution 480\n"
            "voice 0/0 \"Alto\"\nvoice 0/1 \"Bass\"\nvoice 1/0 \"Alto\"\nvoice 1/1 \"C\"\nvoice 0/2 \"D\"\n"
            "track \"Vox\"\n part 7680+10 singer 0 0/0\n part 7680+10 singer 0 0/1\n"
            "track \"\"\n part 7680+10 singer 0 1/0\n part 7680+10 singer 0 1/1\n part 7680+10 singer 0 0/2\n"
            " part 7680+10 singer 0 0/0\n"
            "stop complete\n");
}

// The vibrato length is the share of the note in whole percent: 240 of 480 is 50%, and 160 of 480
// is 33.3, cut to 33%. The result is held within 0..100, so 5000 gives 100% and -5 gives 0%. A
// type of 0 or below means no vibrato, whatever its duration.
TEST(VprReader, FillsNotesWithTheirDefaultsStylesAndVibratoLength) {
  struct Case {
    const char* keys;
    std::string expected;  // the note's lines
  };
  // The note as it reads with defaults alone. Keys in exp replace their values one by one, so
  // opening 64.0 changes the last number and leaves the style as it was.
  const char plain[] = "  note 0+480 n60 v64 \"a\" \"a\" style 50,0,0,50,0,0 opening 127";
  const std::string vibrato = std::string(plain) + " vibrato 0\n   vibrato ";
  const Case cases[] = {
      {"", "  note 0+480 n60 v64 \"a\" \"a\" style 50,0,0,50,0,0 opening 127\n"},
      {R"(,"velocity":25,"isProtected":true,"exp":{"accent":1,"bendDepth":2,"bendLength":3,"decay":4,"opening":5})",
       "  note 0+480 n60 v25 \"a\" \"a\" style 1,2,3,4,0,0 opening 5\n"},
      {R"(,"exp":{"opening":64.0})", "  note 0+480 n60 v64 \"a\" \"a\" style 50,0,0,50,0,0 opening 64\n"},
      {R"(,"vibrato":{"type":1,"duration":240})", vibrato + "1 length 50%\n"},
      {R"(,"vibrato":{"type":3,"duration":160})", vibrato + "3 length 33%\n"},
      {R"(,"vibrato":{"type":1,"duration":5000})", vibrato + "1 length 100%\n"},
      {R"(,"vibrato":{"type":1,"duration":-5})", vibrato + "1 length 0%\n"},
      {R"(,"vibrato":{"type":1})", vibrato + "1 length 0%\n"},
      {R"(,"vibrato":{"type":0,"duration":480})", std::string(plain) + "\n"},
      {R"(,"vibrato":{"type":-2,"duration":480})", std::string(plain) + "\n"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(DumpLines(DumpSequence(Read(OneNote(test.keys))), {"track", "part", "note", "vibrato", "stop"}),
              "track \"Vox\"\n part 7680+1920 singer 0 0/0\n" + test.expected + "stop complete\n")
        << test.keys;
  }
  // A note of no length has no vibrato length.
  const Sequence zero = Read(Project("[" + SingingTrack(PartWith(
      R"({"lyric":"","phoneme":"","pos":-5,"duration":0,"number":200,"vibrato":{"type":1,"duration":10}})")) + "]"));
  // A duration of 0 cannot be divided by, so the length is 0%. The position -5 and the number 200
  // come through without clamping, and the pre-measures are not added because note positions count
  // from the part.
  EXPECT_EQ(DumpLines(DumpSequence(zero), {"track", "part", "note", "vibrato", "stop"}),
            "track \"Vox\"\n part 7680+1920 singer 0 0/0\n"
            "  note -5+0 n200 v64 \"\" \"\" style 50,0,0,50,0,0 opening 127 vibrato 0\n   vibrato 1 length 0%\n"
            "stop complete\n");
}

// Names are matched exactly, so Dynamics with a capital is unknown. An unknown controller is
// dropped with its contents, even the events of air and exciter, which would be refused under a
// known name. A pitchBend without events adds no points.
TEST(VprReader, MapsControllerNamesToCurvesAndSkipsUnknownOnesWhole) {
  // The values of character are shifted by 64, from -64..63 to 0..127; the other curves keep
  // theirs. Its events stand before its name, so their meaning is open until the name is read. Two
  // dynamics events at position 0 both survive, in order.
  const std::string controllers =
      R"(,"controllers":[{"name":"dynamics","events":[{"pos":0,"value":64},{"pos":0,"value":70}]},)"
      R"({"name":"pitchBend","events":[{"pos":5,"value":-8192}]},{"name":"pitchBendSens","events":[{"pos":5,"value":2}]},)"
      R"({"name":"breathiness","events":[{"pos":1,"value":1}]},{"name":"brightness","events":[{"pos":1,"value":2}]},)"
      R"({"name":"clearness","events":[{"pos":1,"value":3}]},{"events":[{"pos":1,"value":-64},{"pos":2,"value":63}],"name":"character"},)"
      R"({"name":"portamento","events":[{"pos":1,"value":4}]},{"name":"growl","events":[{"pos":1,"value":5}]},)"
      R"({"name":"xSynth","events":[{"pos":1,"value":6}]},{"name":"Dynamics","events":[{"pos":1,"value":7}]},)"
      R"({"events":[{"pos":"bad"}],"name":"air"},{"name":"exciter","events":"bad"},{"name":"pitchBend"}])";
  EXPECT_EQ(DumpLines(DumpSequence(Read(Project("[" + SingingTrack(PartWith("", controllers)) + "]"))),
                      {"track", "part", "point", "stop"}),
            "track \"Vox\"\n part 7680+1920 singer 0 0/0\n  point DYN 0 64\n  point DYN 0 70\n  point PIT 5 -8192\n"
            "  point PBS 5 2\n  point BRE 1 1\n  point BRI 1 2\n  point CLE 1 3\n  point GEN 1 0\n  point GEN 2 127\n"
            "  point POR 1 4\nstop complete\n");
}

TEST(VprReader, ReadsTextAndKeysAsJsonHasThem) {
  struct Case {
    const char* what;
    std::string json;
    const char* lyric;
  };
  const std::string bom = "\xEF\xBB\xBF";
  // The second project has its keys in alphabetical order, so a track's type and a part's voice
  // come after the parts and notes they govern. It has no voices list. Its busNo of 1e300 is no
  // obstacle because that key is not read, while langID 6.4e1 reads as the integer 64.
  const Case cases[] = {
      {"BOM", bom + OneNote(""), "a"},
      {"sorted keys, unknown values of any kind",
       R"({"masterTrack":{"loop":[1,{"x":null}],"tempo":{"ara":{"isEnabled":true}}},"title":"","tracks":[{"busNo":1e300,"name":"N","parts":[{"aiExp":[[[]]],"duration":1,"notes":[{"duration":480,"lyric":"\ud83c\udfb5","number":60,"phoneme":"x","pos":0}],"pos":0,"voice":{"compID":"V","langID":6.4e1}}],"type":0}],"version":{"major":5}})",
       "\\uD83C\\uDFB5"},
  };
  for (const Case& test : cases) {
    const Sequence s = Read(test.json);
    // A refused read may leave no tracks or notes, so the reason is checked before the model is
    // indexed.
    ASSERT_EQ(s.stop.reason, "") << test.what;
    EXPECT_EQ(DumpText(TextOf(s, s.tracks.at(0).notes.at(0).lyric)), test.lyric) << test.what;
  }
  const Sequence escaped = Read(Project("[" + SingingTrack(PartWith(
      R"({"lyric":"\u3042\"\\\/\n\t","phoneme":"\ud83c\udfb5","pos":0,"duration":480,"number":60})")) + "]"));
  ASSERT_EQ(escaped.stop.reason, "");
  EXPECT_EQ(DumpText(TextOf(escaped, escaped.tracks[0].notes[0].lyric)), "\\u3042\"\\/\\u000A\\u0009");
  EXPECT_EQ(DumpText(TextOf(escaped, escaped.tracks[0].notes[0].phonemes)), "\\uD83C\\uDFB5");
}

// Nested(3) is [[[]]], three levels. An object around it adds one more, so 255 is the deepest
// argument that fits the limit of 256 there.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// reason is compared as the exact message. Cases that leave stage out expect kRoot; those refused
// at kHeader name it as the fourth value.
struct RefusalCase {
  const char* what;
  std::string json;
  std::string reason;
  Stage stage = Stage::kRoot;
};

void ExpectRefusals(const std::vector<RefusalCase>& cases) {
  for (const RefusalCase& test : cases) {
    const Sequence s = Read(test.json);
    EXPECT_EQ(s.stop.reason, test.reason) << test.what;
    EXPECT_EQ(static_cast<int>(s.stop.stage), static_cast<int>(test.stage)) << test.what;
  }
}

TEST(VprReader, RefusesDocumentsThatAreNotJsonByTheRules) {
  // This prefix marks text that breaks the JSON rules. A top-level 5 or [] is sound JSON of the
  // wrong shape, so its message has no prefix and no byte.
  const std::string prefix = "sequence.json is not readable JSON: ";
  // A string or key that breaks a rule is placed at its opening quote.
  const std::string note = OneNote("");
  // Offsets count bytes from 0: in {"tracks":[],} the closing brace is byte 13. A lone low half is
  // placed at the quote, byte 9, but a high half without its partner at the escape, byte 10. With
  // 257 levels the innermost bracket opens at byte 260 and the place given is 261, just past it.
  // The NUL case passes its length, 14, since a string built from the bare literal would end at
  // the NUL.
  ExpectRefusals({
      {"empty", "", prefix + "it holds no value at byte 0"},
      {"top level array", "[]", "sequence.json holds an array, not an object"},
      {"top level number", "5", "sequence.json holds 5, not an object"},
      {"trailing comma", R"({"tracks":[],})", prefix + "an object member without a name at byte 13"},
      {"NaN", R"({"tracks":NaN})", prefix + "a value that is not JSON at byte 10"},
      {"comment", "{/* c */}", prefix + "an object member without a name at byte 1"},
      {"raw control character", "{\"title\":\"a\tb\"}", prefix + "an unknown escape or a raw control character in a string at byte 11"},
      {"NUL byte", std::string("{\"title\":\"a\0\"}", 14), prefix + "a NUL byte at byte 11"},
      {"not UTF-8", "{\"title\":\"\xC3\x28\"}", prefix + "text that is not UTF-8 at byte 10"},
      {"high half alone", R"({"title":"\ud83c"})", prefix + "half a surrogate pair at byte 10"},
      {"high half before another", R"({"title":"\ud83c\u0041"})", prefix + "half a surrogate pair at byte 10"},
      {"low half alone", R"({"title":"\udfb5"})", prefix + "half a surrogate pair at byte 9"},
      {"low half in a key", R"({"\udfb5":1})", prefix + "half a surrogate pair at byte 1"},
      {"duplicate key", R"({"tracks":[],"x":1,"tracks":[]})", prefix + "a key given twice in one object at byte 19"},
      {"duplicate key deep", R"({"a":{"b":[{"c":1,"c":2}]}})", prefix + "a key given twice in one object at byte 18"},
      {"257 levels", R"({"x":)" + Nested(256) + "}", prefix + "nesting deeper than 256 at byte 261"},
      {"after the BOM, offsets count it", "\xEF\xBB\xBF{,}", prefix + "an object member without a name at byte 4"},
      {"more after the value", note + "{}", prefix + "more follows its value at byte " + std::to_string(note.size())},
  });
  // 256 levels are read.
  EXPECT_EQ(Read(Project("[]").insert(1, R"("x":)" + Nested(255) + ",")).stop.reason, "");
}

// Places are named from the inside out. Faults inside a track count the converted tracks; faults
// of the entry itself, such as a missing type, count positions in the "tracks" array, since
// without a type it is unknown whether the track converts.
TEST(VprReader, RefusesValuesOfTheWrongKindNamingTheKeyAndItsPlace) {
  const std::string audio = R"({"type":1,"parts":[{"pos":"audio parts are never read"}]})";
  // The faulty note is the third note of the third entry, but the audio entry is not counted, so
  // the message says track 2.
  const auto second_track_note = [&](const std::string& keys) {
    return Project("[" + audio + "," + SingingTrack(PartWith("")) + "," +
                   SingingTrack(PartWith(std::string(kNote) + "," + kNote + ",{" + keys + "}")) + "]");
  };
  // A key given as null is present with the wrong kind, unlike an absent one, which takes its
  // default or is reported missing. U+0001 and U+FFFE are legal as JSON escapes; they are refused
  // when the name is taken as song text. Unknown controllers still count, so dynamics is
  // controller 2. Where parts and type are both bad, the type is reported, because whether the
  // parts matter depends on it.
  ExpectRefusals({
      {"missing pos, counted among converted tracks",
       second_track_note(R"("lyric":"a","phoneme":"a","duration":480,"number":60)"),
       "missing \"pos\" in note 3 of part 1 of track 2"},
      {"64.5", OneNote(R"(,"velocity":64.5)"), "\"velocity\" in note 1 of part 1 of track 1 is 64.5, not a whole number"},
      {"a string", OneNote(R"(,"velocity":"64")"), "\"velocity\" in note 1 of part 1 of track 1 is a string, not an integer"},
      {"null is not absent", OneNote(R"(,"velocity":null)"), "\"velocity\" in note 1 of part 1 of track 1 is null, not an integer"},
      {"true", OneNote(R"(,"velocity":true)"), "\"velocity\" in note 1 of part 1 of track 1 is true, not an integer"},
      {"2^31", OneNote(R"(,"velocity":2147483648)"),
       "\"velocity\" in note 1 of part 1 of track 1 is 2147483648, outside the signed 32-bit range"},
      {"boolean", OneNote(R"(,"isProtected":1)"), "\"isProtected\" in note 1 of part 1 of track 1 is 1, not a boolean"},
      {"exp", OneNote(R"(,"exp":{"decay":0.5})"), "\"decay\" in \"exp\" of note 1 of part 1 of track 1 is 0.5, not a whole number"},
      {"vibrato", OneNote(R"(,"vibrato":[])"), "\"vibrato\" in note 1 of part 1 of track 1 is an array, not an object"},
      {"barred character", Project(R"([{"type":0,"name":"a\u0001b"}])"),
       "\"name\" in track 1 holds U+0001, a character the text of a song cannot hold"},
      {"barred noncharacter", Project(R"([{"type":0,"name":"\uFFFE"}])"),
       "\"name\" in track 1 holds U+FFFE, a character the text of a song cannot hold"},
      {"no masterTrack", R"({"tracks":[]})", "missing \"masterTrack\" in the project"},
      {"no tracks", R"({"masterTrack":{}})", "missing \"tracks\" in the project"},
      {"tracks of the wrong kind", R"({"masterTrack":{},"tracks":{}})", "\"tracks\" in the project is an object, not an array"},
      {"title", R"({"masterTrack":{},"tracks":[],"title":7})", "\"title\" in the project is 7, not a string"},
      {"track without type", Project(R"([{"type":0},{"name":"x"}])"), "missing \"type\" in entry 2 of \"tracks\""},
      {"track type of the wrong kind", Project(R"([{"parts":[{}],"type":"0"}])"),
       "\"type\" in entry 1 of \"tracks\" is a string, not an integer"},
      {"track entry not an object", Project(R"([{"type":1},3])"), "entry 2 of \"tracks\" is 3, not an object"},
      {"voice entry", Project("[]", "{}", R"([{"compID":"A"}])"), "missing \"name\" in voice 1 of \"voices\""},
      {"voice name", Project("[]", "{}", R"([{"compID":"A","name":"x"},{"compID":"B","name":false}])"),
       "\"name\" in voice 2 of \"voices\" is false, not a string"},
      {"signature", Project("[]", R"({"timeSig":{"events":[{"bar":0,"numer":4}]}})"),
       "missing \"denom\" in time signature 1 of masterTrack"},
      {"tempo", Project("[]", R"({"tempo":{"events":[{"pos":0,"value":12000},{"value":1}]}})"),
       "missing \"pos\" in tempo 2 of masterTrack"},
      {"global", Project("[]", R"({"tempo":{"global":{"value":"fast"}}})"),
       "\"value\" in \"global\" of \"tempo\" of masterTrack is a string, not an integer"},
      {"part voice", Project("[" + SingingTrack(R"({"pos":0,"duration":1,"voice":{"compID":"A"}})") + "]"),
       "missing \"langID\" in \"voice\" of part 1 of track 1"},
      {"neither voice", Project("[" + SingingTrack(R"({"pos":0,"duration":1})") + "]"),
       "part 1 of track 1 has neither \"voice\" nor \"aiVoice\""},
      {"aiVoice without voice", Project("[" + SingingTrack(R"({"pos":0,"duration":1,"aiVoice":{"langIDs":[{"langID":1}]}})") + "]"),
       "missing \"compID\" in \"aiVoice\" of part 1 of track 1"},
      {"aiVoice language", Project("[" + SingingTrack(R"({"pos":0,"duration":1,"aiVoice":{"compID":"A","langIDs":[{"langID":1.5}]}})") + "]"),
       "\"langID\" in entry 1 of \"langIDs\" of \"aiVoice\" of part 1 of track 1 is 1.5, not a whole number"},
      {"event", Project("[" + SingingTrack(PartWith("", R"(,"controllers":[{"name":"x"},{"name":"dynamics","events":[{"pos":0,"value":1},{"pos":1}]}])")) + "]"),
       "missing \"value\" in event 2 of controller 2 of part 1 of track 1"},
      {"controller without name", Project("[" + SingingTrack(PartWith("", R"(,"controllers":[{"events":[]}])")) + "]"),
       "missing \"name\" in controller 1 of part 1 of track 1"},
  });
}

// Numbers of any size JSON allows: under a key never read they are nothing;
// under a key that is read the integer rule decides from the text.
TEST(VprReader, NumbersOfAnySizeFollowTheIntegerRule) {
  const std::string zeros(400, '0');
  // 310 digits: the message quotes the first 40 characters and then three dots, which keeps it
  // short however long the number is.
  const std::string long_integer = "1" + std::string(309, '0');
  const std::string place = "\"velocity\" in note 1 of part 1 of track 1 is ";
  struct Case {
    std::string number;
    std::string reason;  // as "velocity"; empty when it reads
    const char* velocity;
  };
  // Messages repeat the number as written, so -1E+400 keeps its capital E and plus sign. 1e-400
  // must be refused as not whole; a double would turn it into 0 and let it pass.
  const Case cases[] = {
      {"1e309", place + "1e309, outside the signed 32-bit range", nullptr},
      {"-1E+400", place + "-1E+400, outside the signed 32-bit range", nullptr},
      {long_integer, place + long_integer.substr(0, 40) + "..., outside the signed 32-bit range", nullptr},
      {"0e400", "", "v0"},
      {"-0.0e99999999999999999999", "", "v0"},
      {"6" + zeros + "e-400", "", "v6"},
      {"0." + std::string(399, '0') + "6e400", "", "v6"},
      {"1e-400", place + "1e-400, not a whole number", nullptr},
  };
  for (const Case& test : cases) {
    // A key of the note, one of its track and one of the project that are never read.
    const Sequence unread =
        Read(Project("[" +
                     SingingTrack(PartWith(std::string(kNote).insert(1, "\"langID\":" + test.number + ",")),
                                  ",\"busNo\":" + test.number) +
                     "]")
                 .insert(1, "\"samplingRate\":[" + test.number + "],"));
    EXPECT_EQ(unread.stop.reason, "") << test.number;
    const Sequence read = Read(OneNote(",\"velocity\":" + test.number));
    EXPECT_EQ(read.stop.reason, test.reason) << test.number;
    if (test.velocity != nullptr) {
      EXPECT_EQ(DumpLines(DumpSequence(read), {"track", "part", "note"}),
                std::string("track \"Vox\"\n part 7680+1920 singer 0 0/0\n  note 0+480 n60 ") + test.velocity +
                    " \"a\" \"a\" style 50,0,0,50,0,0 opening 127\n")
          << test.number;
    }
  }
  // The kind is checked before the size: a number where a boolean belongs is reported as not a
  // boolean, not as out of range.
  EXPECT_EQ(Read(OneNote(",\"isProtected\":1e309")).stop.reason,
            "\"isProtected\" in note 1 of part 1 of track 1 is 1e309, not a boolean");
  EXPECT_EQ(Read(Project(R"([{"type":0,"name":-1e400}])")).stop.reason,
            "\"name\" in track 1 is -1e400, not a string");
}

// Values outside their own range, or outside 32 bits once moved, are refused at kRoot; tempo
// values and the tick of a signature are refused at kHeader. The numbers in messages count the
// project's own events, so a made-up start tempo or 4/4 does not shift them.
TEST(VprReader, RefusesValuesTheTwinCannotHoldNamingThePlace) {
  const auto with_master = [](const std::string& master) {
    return Project("[" + SingingTrack(PartWith("")) + "]", master);
  };
  // A sound 4/4 at bar 0 comes first, so the event under test is time signature 2 and L is 7680.
  const auto signature = [&](const std::string& event) {
    return with_master(R"({"timeSig":{"events":[{"bar":0,"numer":4,"denom":4},)" + event + "]}}");
  };
  const auto character = [](const std::string& value) {
    return Project("[" + SingingTrack(PartWith("", R"(,"controllers":[{"name":"character","events":[{"pos":0,"value":)" +
                                                        value + "}]}]")) +
                   "]");
  };
  // Bar 2147483644 + 4 is one above the 32-bit limit, and a 1/7 bar would need 1920 / 7 ticks.
  // Tempo is in hundredths of a beat per minute, and a MIDI tempo holds microseconds per quarter
  // in 24 bits: 6000000000 / 357 is about 16806722, above 16777215, while 358 gives about
  // 16759776. The wrapped signature lies 999999 bars after bar 5: 999999 * 4 * 1920 wraps in 32
  // bits to -909942272, a quarter of that is -227485568, and the 9600 ticks of bar 5 make it
  // -227475968.
  ExpectRefusals({
      {"negative bar", signature(R"({"bar":-1,"numer":4,"denom":4})"), "\"bar\" in time signature 2 of masterTrack is -1, below 0"},
      {"numer 0", signature(R"({"bar":1,"numer":0,"denom":4})"), "\"numer\" in time signature 2 of masterTrack is 0, outside 1..255"},
      {"numer 256", signature(R"({"bar":1,"numer":256,"denom":4})"), "\"numer\" in time signature 2 of masterTrack is 256, outside 1..255"},
      {"denom 0", signature(R"({"bar":1,"numer":3,"denom":0})"), "\"denom\" in time signature 2 of masterTrack is 0, below 1"},
      {"bar + 4", signature(R"({"bar":2147483644,"numer":3,"denom":4})"),
       "\"bar\" in time signature 2 of masterTrack is 2147483644; moved by 4 pre-measures it is outside the signed 32-bit range"},
      {"no whole-tick bar", with_master(R"({"timeSig":{"events":[{"bar":0,"numer":1,"denom":7}]}})"),
       "time signature 1 of masterTrack, 1/7 at bar 0, has no whole-tick bar length"},
      {"negative tempo position", with_master(R"({"tempo":{"events":[{"pos":-1,"value":12000}]}})"),
       "\"pos\" in tempo 1 of masterTrack is -1, below 0"},
      {"tempo + L", with_master(R"({"tempo":{"events":[{"pos":0,"value":12000},{"pos":2147480000,"value":12000}]}})"),
       "\"pos\" in tempo 2 of masterTrack is 2147480000; moved by the pre-measures' 7680 ticks it is outside the signed 32-bit range"},
      {"part + L", Project("[" + SingingTrack(R"({"pos":2147480000,"duration":1,"voice":{"compID":"V","langID":0}})") + "]"),
       "\"pos\" in part 1 of track 1 is 2147480000; moved by the pre-measures' 7680 ticks it is outside the signed 32-bit range"},
      {"character + 64", character("2147483600"),
       "\"value\" in event 1 of controller 1 of part 1 of track 1 is 2147483600; plus 64 it is outside the signed 32-bit range"},
      {"tempo 0", with_master(R"({"tempo":{"events":[{"pos":0,"value":12000},{"pos":10,"value":0}]}})"),
       "\"value\" in tempo 2 of masterTrack is 0, which is no tempo", Stage::kHeader},
      {"tempo 357, counted as the project counts", with_master(R"({"tempo":{"events":[{"pos":10,"value":357}]}})"),
       "\"value\" in tempo 1 of masterTrack is 357, slower than a MIDI tempo can express", Stage::kHeader},
      {"global tempo", with_master(R"({"tempo":{"global":{"value":-5},"events":[{"pos":10,"value":358}]}})"),
       "\"value\" in \"global\" of \"tempo\" of masterTrack is -5, which is no tempo", Stage::kHeader},
      {"a signature whose tick wraps below 0, the made-up 4/4 not counted",
       with_master(R"({"timeSig":{"events":[{"bar":1,"numer":4,"denom":4},{"bar":1000000,"numer":4,"denom":4}]}})"),
       "time signature 2 of masterTrack falls at tick -227475968, before the start", Stage::kHeader},
  });
  // The slowest tempo a MIDI file holds, and the character's range.
  EXPECT_EQ(Read(with_master(R"({"tempo":{"events":[{"pos":0,"value":358}]}})")).stop.reason, "");
  // 2147483583 + 64 = 2147483647, the highest value that still fits.
  EXPECT_EQ(Read(character("2147483583")).stop.reason, "");
}

// A failure inside what turns out not to count is no failure: a track's type,
// a controller's name or a part's voice may come after it.
TEST(VprReader, FailuresInsideWhatDoesNotCountAreNoFailures) {
  const std::string broken_part = R"({"pos":"x"})";
  const std::string broken_events = R"("events":[{"pos":0}])";
  // The part has no voice of its own, so keys must bring one or the read is refused for the lack
  // of it.
  const auto part_with = [](const std::string& keys) {
    return Project("[" + SingingTrack(R"({"pos":0,"duration":1)" + keys + "}") + "]");
  };
  struct Case {
    const char* what;
    std::string json;
    std::string reason;
  };
  // A fault cannot be reported as soon as it is met, because a later key may show that its
  // surroundings do not count. It is dropped with a type 1 track, an unknown controller or an
  // aiVoice beside a voice, even an aiVoice that is just 7. Of two faults that count, the first in
  // the text is reported: the missing voice comes before the name 5. Dropping reaches inward too:
  // a known controller's fault goes away with its audio track.
  const Case cases[] = {
      {"audio track, type last", Project(R"([{"parts":[)" + broken_part + R"(],"type":1}])"), ""},
      {"singing track, type last", Project(R"([{"parts":[)" + broken_part + R"(],"type":0}])"),
       "\"pos\" in part 1 of track 1 is a string, not an integer"},
      {"AI track, type last, two faults: the first counts",
       Project(R"([{"parts":[{"pos":0,"duration":1}],"name":5,"type":2}])"),
       "part 1 of track 1 has neither \"voice\" nor \"aiVoice\""},
      {"unknown controller, name last", part_with(R"(,"voice":{"compID":"V","langID":0},"controllers":[{)" + broken_events + R"(,"name":"air"}])"), ""},
      {"known controller, name last", part_with(R"(,"voice":{"compID":"V","langID":0},"controllers":[{)" + broken_events + R"(,"name":"dynamics"}])"),
       "missing \"value\" in event 1 of controller 1 of part 1 of track 1"},
      {"known controller in a track decided later",
       Project(R"([{"parts":[{"pos":0,"duration":1,"voice":{"compID":"V","langID":0},"controllers":[{)" + broken_events + R"(,"name":"dynamics"}]}],"type":1}])"),
       ""},
      {"broken aiVoice before a voice", part_with(R"(,"aiVoice":{"langIDs":[{}]},"voice":{"compID":"V","langID":0})"), ""},
      {"broken aiVoice after a voice", part_with(R"(,"voice":{"compID":"V","langID":0},"aiVoice":7)"), ""},
      {"broken aiVoice alone", part_with(R"(,"aiVoice":{"compID":"A","langIDs":[{}]})"),
       "missing \"langID\" in entry 1 of \"langIDs\" of \"aiVoice\" of part 1 of track 1"},
  };
  for (const Case& test : cases) EXPECT_EQ(Read(test.json).stop.reason, test.reason) << test.what;
  // What a dropped track held is not in the model.
  const Sequence s = Read(Project(R"([{"name":"audio","parts":[{"pos":0,"duration":1,"voice":{"compID":"Q","langID":3}}],"type":1}])"));
  // The track's name and its voice Q stand before the type that rules them out, so neither may
  // linger in the voice table or the text once the track is dropped.
  EXPECT_EQ(s.tracks.size(), 0u);
  EXPECT_EQ(s.voices.size(), 0u);
  EXPECT_EQ(s.text, u"");
}

TEST(VprReader, RefusesABrokenArchiveWithItsReason) {
  // Bare JSON instead of an archive: the refusal speaks of the ZIP layer and not of the missing
  // masterTrack.
  const std::string text = "{\"tracks\":[]}";
  EXPECT_EQ(ReadVprSequence(text.data(), text.size()).stop.reason, "not a ZIP archive");
  std::string archive = testing::ProjectZip(OneNote(""));
  // A ZIP end record without a comment takes 22 bytes, so cutting 30 removes it whole and a little
  // of what precedes it.
  archive.resize(archive.size() - 30);
  const Sequence s = ReadVprSequence(archive.data(), archive.size());
  EXPECT_EQ(s.stop.reason, "the archive is truncated: it has no end record");
  EXPECT_EQ(static_cast<int>(s.stop.stage), static_cast<int>(Stage::kRoot));
  // A refused read still returns a Sequence with words set, so code that uses it after a failure
  // finds no null there.
  EXPECT_NE(s.words, nullptr);
}

}  // namespace
}  // namespace quorvane
