// The MusicXML reader. The score is read in three passes, because a note's tick depends on every part:
// the parts as written (time line, signatures, tempos, and each note as it stands), then the measures
// (where each starts, its signature, the tick limit), then the singing of each part with a lyric.
#include "musicxml/score_reader.h"

#include <algorithm>  // std::max, std::min
#include <cstdint>    // std::int64_t, std::uint32_t
#include <cstdio>     // std::snprintf
#include <map>
#include <new>  // std::bad_alloc
#include <string>
#include <string_view>
#include <vector>

#include "musicxml/score_number.h"
#include "phonemes/lyric_phonemes.h"
#include "sequence/pre_measures.h"
#include "sequence/sequence_builder.h"
#include "sequence/voice_table.h"
#include "text/unicode.h"

namespace quorvane {
namespace {

const SourceWords kScoreWords{
    "the master track", "tempo",      "time signature",        "track", "part", "note",
    "the score",        "sung parts", "the score has no voice"};

constexpr std::int64_t kLastTick = 2147483647;
constexpr std::int64_t kSlowestTempo = 358;  // below it a quarter note outlasts a MIDI tempo (0xFFFFFF us)
constexpr std::size_t kQuotedUnits = 64;     // of a value quoted in a reason

// ---- Text -----------------------------------------------------------------

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// An element's text: all its character data, white space removed at both ends, CDATA or not.
std::u16string ElementText(const Node& element) {
  std::u16string text;
  AppendCharacterData(element, &text);
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && IsBlank(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

// Text of the score for a reason, in UTF-8; a lone surrogate half (no XML text holds one) as U+FFFD.
std::string Utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += CharacterUnits(text, i)) {
    const char32_t unit = text[i];
    if (IsHighSurrogate(unit) && CharacterUnits(text, i) == 2) {
      AppendUtf8(CombineSurrogates(unit, text[i + 1]), &out);
    } else {
      AppendUtf8(IsSurrogate(unit) ? U'\uFFFD' : unit, &out);
    }
  }
  return out;
}

// A value as a reason quotes it; a long one is cut.
std::string Quoted(std::u16string_view value) {
  if (value.size() <= kQuotedUnits) return "\"" + Utf8(value) + "\"";
  std::size_t cut = kQuotedUnits;
  if (IsHighSurrogate(value[cut - 1])) --cut;
  return "\"" + Utf8(value.substr(0, cut)) + "...\"";
}

std::u16string AttributeOr(const Node& element, const char* name, bool* present) {
  std::u16string value;
  *present = FindAttribute(element, name, &value);
  return value;
}

// ---- What the first pass keeps ---------------------------------------------

// A note as written (grace notes are not kept: they have no place in time).
struct ScoreNote {
  std::uint32_t measure = 0;  // from 0
  std::uint32_t place = 0;    // among the notes of its measure, from 1
  Fraction start, end;        // in the measure, in quarter notes
  std::int64_t start_tick = 0, end_tick = 0;
  std::uint32_t voice = 0;        // into ScorePart::voices
  std::int32_t number = 0;        // when pitched and its pitch reads
  std::uint32_t pitch_fault = 0;  // 0, or ScorePart::pitch_faults[i - 1]
  std::uint32_t lyrics_begin = 0, lyrics_count = 0;
  bool joins_chord = false;  // a chord note after another note of its measure
  bool cue = false, rest = false, pitched = false, tie_start = false, tie_stop = false;
};

struct ScoreLyric {
  std::uint32_t line = 0;  // into ScorePart::lines
  std::u16string syllable;
};

struct ScoreTempo {
  std::uint32_t measure = 0;
  Fraction at;
  std::int64_t tick = 0;
  std::int32_t value = 0;  // bpm × 100
};

struct ScorePart {
  std::string name;   // "part P1", for reasons
  std::u16string id;  // matched with part-list
  bool has_id = false;
  std::vector<std::string> measures;  // "measure 12", "measure #3"
  std::vector<ScoreNote> notes;
  std::vector<ScoreLyric> lyrics;
  std::vector<std::u16string> voices;
  std::vector<std::u16string> lines;  // lyric numbers as written; lines[0] stands for none
  std::vector<ScoreTempo> tempos;
  std::vector<std::string> pitch_faults;
};

struct Signature {
  std::int32_t beats = 4;
  std::int32_t beat_type = 4;
  std::int64_t Ticks() const { return kTicksPerWholeNote * beats / beat_type; }
};

struct Score {
  std::map<std::u16string, std::u16string> part_names;  // the first score-part of an id
  std::vector<ScorePart> parts;
  std::vector<Fraction> reach;   // of each measure's content, in any part
  std::vector<bool> has_time;    // in the first part
  std::vector<Signature> time;   // the last there
  std::vector<Fraction> starts;  // of each measure, and the end of the last
};

// Where an element of a measure stands, for a reason: "part P1, measure 12, note 3".
struct ScorePlace {
  const ScorePart* part;
  std::size_t measure;  // from 0
  const char* kind;     // null for the measure itself
  std::size_t number;   // among the measure's children of that kind, from 1
};

std::string Where(const ScorePlace& at) {
  std::string where = at.part->name + ", " + at.part->measures[at.measure];
  if (at.kind != nullptr) where += std::string(", ") + at.kind + " " + std::to_string(at.number);
  return where;
}

[[noreturn]] void Fail(const ScorePlace& at, const std::string& what) {
  AbandonConversion(Where(at) + ": " + what);
}

[[noreturn]] void Uncountable(const ScorePlace& at) {
  Fail(at, "its time line needs fractions too fine to be counted exactly");
}

std::uint32_t Intern(std::vector<std::u16string>& values, const std::u16string& value, std::size_t from) {
  for (std::size_t i = from; i < values.size(); ++i) {
    if (values[i] == value) return static_cast<std::uint32_t>(i);
  }
  values.push_back(value);
  return static_cast<std::uint32_t>(values.size() - 1);
}

// ---- The first pass --------------------------------------------------------

// The lists one element's children are sorted into, reused from element to element.
struct Lists {
  std::vector<Node> of[9];
  void Clear(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) of[i].clear();
  }
};

// A part's walk through its measures.
struct PartWalk {
  PartWalk(Score& of_score, ScorePart& of_part, bool is_first)
      : score(of_score), part(of_part), first_part(is_first) {}
  Score& score;
  ScorePart& part;
  bool first_part;
  bool has_divisions = false;
  Fraction divisions;
  // The measure being read.
  std::size_t measure = 0;
  Fraction cursor;
  Fraction reach;
  bool has_note = false;  // a note other than a grace note so far in the measure
  Fraction last_start;    // of that note
  Lists lists;
};

void Reach(PartWalk& walk, const Fraction& point) {
  if (Compare(point, walk.reach) > 0) walk.reach = point;
}

// A duration's text in quarter notes, by the divisions in force.
Fraction ReadDuration(PartWalk& walk, const Node* element, const ScorePlace& at) {
  if (element == nullptr) Fail(at, "it has no duration");
  const std::u16string text = ElementText(*element);
  Decimal decimal;
  Fraction value;
  if (!ParseDecimal(text, &decimal) || decimal.negative || IsZero(decimal)) {
    Fail(at, "duration " + Quoted(text) + " is not a number above 0");
  }
  if (!walk.has_divisions) Fail(at, "duration " + Quoted(text) + " comes before any divisions of the part");
  Fraction quarters;
  if (!FractionOf(decimal, &value) || !Divide(value, walk.divisions, &quarters)) Uncountable(at);
  return quarters;
}

Fraction Advanced(const Fraction& from, const Fraction& by, const ScorePlace& at) {
  Fraction to;
  if (!Add(from, by, &to)) Uncountable(at);
  return to;
}

void ReadDivisions(PartWalk& walk, const Node& element, const ScorePlace& at) {
  const std::u16string text = ElementText(element);
  Decimal decimal;
  if (!ParseDecimal(text, &decimal) || decimal.negative || IsZero(decimal)) {
    Fail(at, "divisions " + Quoted(text) + " is not a number above 0");
  }
  if (!FractionOf(decimal, &walk.divisions)) Uncountable(at);
  walk.has_divisions = true;
}

// beats: a whole number, or whole numbers joined by '+', added; 1 to 255 in all.
std::int32_t ReadBeats(const Node& element, const ScorePlace& at) {
  const std::u16string text = ElementText(element);
  const auto refuse = [&] {
    Fail(at, "beats " + Quoted(text) + " is not a whole number or whole numbers joined by \"+\"");
  };
  const std::u16string_view all(text);
  Decimal decimal;
  const bool single = ParseDecimal(all, &decimal);
  std::int64_t sum = 0;
  for (std::size_t from = 0; from <= all.size();) {
    const std::size_t plus = single ? std::u16string_view::npos : all.find(u'+', from);
    const std::u16string_view piece = single ? all : all.substr(from, plus - from);
    if (!ParseDecimal(piece, &decimal) || !IsWhole(decimal)) refuse();
    // Terms and sum are kept within 2^61, far beyond 255 either way.
    const std::int64_t limit = std::int64_t{1} << 61;
    const std::int64_t term = std::max(-limit, std::min(limit, RoundedDecimal(decimal, 0)));
    sum = std::max(-limit, std::min(limit, sum + term));
    if (plus == std::u16string_view::npos) break;
    from = plus + 1;
  }
  if (sum < 1 || sum > 255) Fail(at, "beats " + Quoted(text) + " is outside 1 to 255");
  return static_cast<std::int32_t>(sum);
}

std::int32_t ReadBeatType(const Node& element, const ScorePlace& at) {
  const std::u16string text = ElementText(element);
  Decimal decimal;
  if (ParseDecimal(text, &decimal) && IsWhole(decimal)) {
    const std::int64_t value = RoundedDecimal(decimal, 0);
    for (std::int64_t power = 1; power <= 128; power *= 2) {
      if (value == power) return static_cast<std::int32_t>(value);
    }
  }
  Fail(at, "beat-type " + Quoted(text) + " is not 1, 2, 4, 8, 16, 32, 64 or 128");
}

void ReadTime(PartWalk& walk, const Node& element, const ScorePlace& at) {
  const char* const fields[] = {"beats", "beat-type"};
  Node found[2];
  SelectFirstChildren(element, fields, 2, found);
  // A time without them (senza-misura) leaves the signature in force.
  if (!found[0] || !found[1]) return;
  Signature signature;
  signature.beats = ReadBeats(found[0], at);
  signature.beat_type = ReadBeatType(found[1], at);
  walk.score.has_time[walk.measure] = true;
  walk.score.time[walk.measure] = signature;
}

void ReadAttributes(PartWalk& walk, const Node& element) {
  const char* const kinds[] = {"divisions", "time"};
  std::vector<Node> children;
  std::vector<std::uint8_t> kind;
  SelectChildSequence(element, kinds, 2, &children, &kind);
  const ScorePlace at{&walk.part, walk.measure, nullptr, 0};
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (kind[i] == 0) {
      ReadDivisions(walk, children[i], at);
    } else if (walk.first_part) {
      ReadTime(walk, children[i], at);
    }
  }
}

// A tempo in bpm × 100, 358 to 2147483647 (the twin's conversion refuses others).
void AddTempo(PartWalk& walk, std::int64_t value, const ScorePlace& at, const std::string& what) {
  if (value < kSlowestTempo || value > kLastTick) {
    Fail(at, what + " is out of range: times 100 and rounded it must be 358 to 2147483647");
  }
  ScoreTempo tempo;
  tempo.measure = static_cast<std::uint32_t>(walk.measure);
  tempo.at = walk.cursor;
  tempo.value = static_cast<std::int32_t>(value);
  walk.part.tempos.push_back(tempo);
}

// sound/@tempo; false when the element has none.
bool ReadSoundTempo(PartWalk& walk, const Node& sound, const ScorePlace& at) {
  bool present = false;
  const std::u16string text = AttributeOr(sound, "tempo", &present);
  if (!present) return false;
  Decimal decimal;
  if (!ParseDecimal(text, &decimal)) Fail(at, "tempo " + Quoted(text) + " is not a number");
  AddTempo(walk, RoundedDecimal(decimal, 2), at, "tempo " + Quoted(text));
  return true;
}

// The length of a beat-unit in quarter notes; false for a name MusicXML does not give one.
bool BeatUnit(const std::u16string& name, Fraction* quarters) {
  static const struct {
    const char16_t* name;
    std::int64_t numerator, denominator;
  } kUnits[] = {{u"maxima", 32, 1}, {u"long", 16, 1},   {u"breve", 8, 1},  {u"whole", 4, 1},
                {u"half", 2, 1},    {u"quarter", 1, 1}, {u"eighth", 1, 2}, {u"16th", 1, 4},
                {u"32nd", 1, 8},    {u"64th", 1, 16},   {u"128th", 1, 32}, {u"256th", 1, 64},
                {u"512th", 1, 128}, {u"1024th", 1, 256}};
  for (const auto& unit : kUnits) {
    if (name == unit.name) {
      *quarters = Fraction{unit.numerator, unit.denominator};
      return true;
    }
  }
  return false;
}

// A metronome mark with one beat-unit and a per-minute decimal; other marks are not read.
void ReadMetronome(PartWalk& walk, const Node& metronome, const ScorePlace& at) {
  Lists& lists = walk.lists;
  lists.Clear(3);
  const char* const kinds[] = {"beat-unit", "beat-unit-dot", "per-minute"};
  SelectChildLists(metronome, kinds, 3, lists.of);
  if (lists.of[0].size() != 1 || lists.of[2].empty()) return;
  const std::u16string unit_name = ElementText(lists.of[0].front());
  const std::u16string per_minute = ElementText(lists.of[2].front());
  const std::size_t dots = lists.of[1].size();
  Fraction unit;
  Decimal decimal;
  if (!BeatUnit(unit_name, &unit) || !ParseDecimal(per_minute, &decimal)) return;
  // per-minute × the unit × (2 - 1/2^dots), times 100.
  Fraction rate, bpm;
  bool exact = FractionOf(decimal, &rate) && dots < 62 && Multiply(rate, unit, &bpm);
  if (exact) {
    const std::int64_t power = std::int64_t{1} << dots;
    exact = Multiply(bpm, Fraction{2 * power - 1, power}, &bpm) && Multiply(bpm, Fraction{100, 1}, &bpm);
  }
  if (!exact) Uncountable(at);
  AddTempo(walk, Rounded(bpm), at,
           "the metronome mark " + Utf8(unit_name) + std::string(dots, '.') + " = " + Utf8(per_minute));
}

void ReadDirection(PartWalk& walk, const Node& direction, const ScorePlace& at) {
  std::vector<Node> sounds, types;
  {
    Lists& lists = walk.lists;
    lists.Clear(2);
    const char* const kinds[] = {"sound", "direction-type"};
    SelectChildLists(direction, kinds, 2, lists.of);
    sounds.swap(lists.of[0]);
    types.swap(lists.of[1]);
  }
  // The first sound with a tempo says it; one without says nothing.
  for (const Node& sound : sounds) {
    if (ReadSoundTempo(walk, sound, at)) return;
  }
  for (const Node& type : types) {
    const Node metronome = SelectSingleNode(type, "metronome");
    if (metronome) {
      ReadMetronome(walk, metronome, at);
      return;
    }
  }
}

// A pitch read to its note number; a fault is kept for the notes that are sung.
void ReadPitch(ScorePart& part, ScoreNote& note, const Node& pitch, const ScorePlace& at) {
  const char* const fields[] = {"step", "alter", "octave"};
  Node found[3];
  SelectFirstChildren(pitch, fields, 3, found);
  std::string fault;
  std::int64_t number = 0;
  const std::u16string step = found[0] ? ElementText(found[0]) : std::u16string();
  static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A to G
  if (!found[0]) {
    fault = "its pitch has no step";
  } else if (step.size() != 1 || step[0] < u'A' || step[0] > u'G') {
    fault = "step " + Quoted(step) + " is not one of A to G";
  } else if (!found[2]) {
    fault = "its pitch has no octave";
  } else {
    const std::u16string octave_text = ElementText(found[2]);
    Decimal octave, alter;
    std::u16string alter_text;
    if (!ParseDecimal(octave_text, &octave) || !IsWhole(octave)) {
      fault = "octave " + Quoted(octave_text) + " is not a whole number";
    } else if (found[1] && !ParseDecimal(alter_text = ElementText(found[1]), &alter)) {
      fault = "alter " + Quoted(alter_text) + " is not a number";
    } else {
      // Each term is within 2^62; beyond 0..127 the sum stays so however it is cut.
      const std::int64_t octave_value = RoundedDecimal(octave, 0);
      const std::int64_t alter_value = found[1] ? RoundedDecimal(alter, 0) : 0;
      const std::int64_t limit = std::int64_t{1} << 40;
      const auto clamp = [&](std::int64_t v) { return v > limit ? limit : v < -limit ? -limit : v; };
      number = 12 * (clamp(octave_value) + 1) + kSteps[step[0] - u'A'] + clamp(alter_value);
      if (number < 0 || number > 127)
        fault = "its note number " + std::to_string(number) + " is outside 0 to 127";
    }
  }
  if (!fault.empty()) {
    part.pitch_faults.push_back(Where(at) + ": " + fault);
    note.pitch_fault = static_cast<std::uint32_t>(part.pitch_faults.size());
  } else {
    note.number = static_cast<std::int32_t>(number);
  }
}

void ReadLyric(ScorePart& part, const Node& lyric) {
  ScoreLyric read;
  bool numbered = false;
  const std::u16string number = AttributeOr(lyric, "number", &numbered);
  if (numbered) {
    // lines[0] is the line without a number: none is ever interned there.
    if (part.lines.empty()) part.lines.emplace_back();
    read.line = Intern(part.lines, number, 1);
  }
  // Its syllable: the text of its text elements joined with nothing between (elisions not read).
  VisitChildElements(
      lyric, "text",
      [](void* syllable, const Node& text) {
        static_cast<std::u16string*>(syllable)->append(ElementText(text));
      },
      &read.syllable);
  part.lyrics.push_back(std::move(read));
}

void ReadNote(PartWalk& walk, const Node& element, const ScorePlace& at) {
  enum { kGrace, kCue, kChord, kRest, kPitch, kDuration, kTie, kVoice, kLyric, kKinds };
  const char* const kinds[kKinds] = {"grace",    "cue", "chord", "rest", "pitch",
                                     "duration", "tie", "voice", "lyric"};
  Lists& lists = walk.lists;
  lists.Clear(kKinds);
  SelectChildLists(element, kinds, kKinds, lists.of);
  // A grace note has no place in time: nothing of it is read.
  if (!lists.of[kGrace].empty()) return;
  const std::vector<Node>* found = lists.of;
  const Fraction length =
      ReadDuration(walk, found[kDuration].empty() ? nullptr : &found[kDuration].front(), at);

  ScorePart& part = walk.part;
  ScoreNote note;
  note.measure = static_cast<std::uint32_t>(walk.measure);
  note.place = static_cast<std::uint32_t>(at.number);
  // A chord note starts with the note before it (at the cursor when it is the
  // measure's first) and never moves the cursor.
  const bool chord = !found[kChord].empty();
  note.joins_chord = chord && walk.has_note;
  note.start = note.joins_chord ? walk.last_start : walk.cursor;
  if (!chord) {
    walk.cursor = Advanced(walk.cursor, length, at);
    Reach(walk, walk.cursor);
  }
  note.end = Advanced(note.start, length, at);
  Reach(walk, note.end);
  walk.has_note = true;
  walk.last_start = note.start;

  note.cue = !found[kCue].empty();
  note.rest = !found[kRest].empty();
  note.pitched = !found[kPitch].empty();
  for (const Node& tie : found[kTie]) {
    std::u16string type;
    if (!FindAttribute(tie, "type", &type)) continue;
    if (type == u"start") note.tie_start = true;
    if (type == u"stop") note.tie_stop = true;
  }
  std::u16string voice = found[kVoice].empty() ? std::u16string() : ElementText(found[kVoice].front());
  if (voice.empty()) voice.push_back(u'1');  // no voice is voice 1
  note.voice = Intern(part.voices, voice, 0);
  if (note.pitched) ReadPitch(part, note, found[kPitch].front(), at);
  note.lyrics_begin = static_cast<std::uint32_t>(part.lyrics.size());
  for (const Node& lyric : found[kLyric]) ReadLyric(part, lyric);
  note.lyrics_count = static_cast<std::uint32_t>(part.lyrics.size() - note.lyrics_begin);
  part.notes.push_back(note);
}

void ReadShift(PartWalk& walk, const Node& element, const ScorePlace& at, bool back) {
  const Node duration = SelectSingleNode(element, "duration");
  const Fraction length = ReadDuration(walk, duration ? &duration : nullptr, at);
  if (back) {
    Fraction to;
    if (!Subtract(walk.cursor, length, &to)) Uncountable(at);
    if (to.numerator < 0) Fail(at, "goes back before the start of the measure");
    walk.cursor = to;
  } else {
    walk.cursor = Advanced(walk.cursor, length, at);
  }
  Reach(walk, walk.cursor);
}

void ReadMeasure(PartWalk& walk, const Node& measure) {
  Score& score = walk.score;
  if (score.reach.size() <= walk.measure) {
    score.reach.resize(walk.measure + 1);
    score.has_time.resize(walk.measure + 1);
    score.time.resize(walk.measure + 1);
  }
  walk.cursor = Fraction();
  walk.reach = Fraction();
  walk.has_note = false;
  enum { kAttributes, kNote, kBackup, kForward, kDirection, kSound, kKinds };
  const char* const kinds[kKinds] = {"attributes", "note", "backup", "forward", "direction", "sound"};
  std::vector<Node> children;
  std::vector<std::uint8_t> kind;
  SelectChildSequence(measure, kinds, kKinds, &children, &kind);
  std::size_t counts[kKinds] = {};
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ScorePlace at{&walk.part, walk.measure, kinds[kind[i]], ++counts[kind[i]]};
    switch (kind[i]) {
      case kAttributes:
        ReadAttributes(walk, children[i]);
        break;
      case kNote:
        ReadNote(walk, children[i], at);
        break;
      case kBackup:
        ReadShift(walk, children[i], at, true);
        break;
      case kForward:
        ReadShift(walk, children[i], at, false);
        break;
      case kDirection:
        ReadDirection(walk, children[i], at);
        break;
      case kSound:
        ReadSoundTempo(walk, children[i], at);
        break;
    }
  }
  if (Compare(walk.reach, score.reach[walk.measure]) > 0) score.reach[walk.measure] = walk.reach;
}

void ReadPart(Score& score, ScorePart& part, const Node& element, bool first_part) {
  std::vector<Node> measures;
  const char* const kinds[] = {"measure"};
  SelectChildLists(element, kinds, 1, &measures);
  for (std::size_t k = 0; k < measures.size(); ++k) {
    bool numbered = false;
    const std::u16string number = AttributeOr(measures[k], "number", &numbered);
    // Named by its number as written; by its place where it has none, or an empty one.
    part.measures.push_back(!number.empty() ? "measure " + Utf8(number)
                                            : "measure #" + std::to_string(k + 1));
  }
  PartWalk walk(score, part, first_part);
  for (std::size_t k = 0; k < measures.size(); ++k) {
    walk.measure = k;
    ReadMeasure(walk, measures[k]);
  }
}

void ReadPartList(Score& score, const Node& list) {
  ForEachChild(list, "score-part", [&](const Node& entry) {
    std::u16string id;
    if (!FindAttribute(entry, "id", &id) || score.part_names.count(id) != 0) return;
    const Node name = SelectSingleNode(entry, "part-name");
    std::u16string text = name ? ElementText(name) : std::u16string();
    for (char16_t& c : text) {
      if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    }
    score.part_names.emplace(std::move(id), std::move(text));
  });
}

// ---- The second pass: measures ------------------------------------------

// The name of measure k for a reason: the first part that has it names it.
const std::string& MeasureName(const Score& score, std::size_t k) {
  for (const ScorePart& part : score.parts) {
    if (part.measures.size() > k) return part.measures[k];
  }
  return score.parts.front().measures[k];  // some part has every measure there is
}

// Each measure's start, and each note's and tempo's tick from them.
void PlaceMeasures(Score& score, const std::vector<Signature>& written) {
  const std::size_t count = score.reach.size();
  score.starts.assign(count + 1, Fraction());
  for (std::size_t k = 0; k < count; ++k) {
    Fraction length = score.reach[k];
    // A measure that holds no duration lasts its written signature.
    if (length.numerator == 0) length = Fraction{4 * written[k].beats, written[k].beat_type};
    if (!Add(score.starts[k], length, &score.starts[k + 1])) {
      AbandonConversion(MeasureName(score, k) +
                        ": its time line needs fractions too fine to be counted exactly");
    }
  }
  for (ScorePart& part : score.parts) {
    for (ScoreNote& note : part.notes) {
      Fraction start, end;
      if (!Add(score.starts[note.measure], note.start, &start) ||
          !Add(score.starts[note.measure], note.end, &end)) {
        Uncountable(ScorePlace{&part, note.measure, "note", note.place});
      }
      note.start_tick = TicksOf(start);
      note.end_tick = TicksOf(end);
    }
    for (ScoreTempo& tempo : part.tempos) {
      Fraction at;
      if (!Add(score.starts[tempo.measure], tempo.at, &at)) {
        AbandonConversion(part.name + ", " + part.measures[tempo.measure] +
                          ": its time line needs fractions too fine to be counted exactly");
      }
      tempo.tick = TicksOf(at);
    }
  }
}

// A measure's signature: the written one when it lasts that, else T × d / 1920 over d.
Signature MeasureSignature(const Score& score, std::size_t k, std::int64_t ticks, const Signature& written) {
  if (ticks == written.Ticks()) return written;
  const auto refuse = [&]() {
    AbandonConversion(MeasureName(score, k) + " lasts " + std::to_string(ticks) +
                      " ticks, which no time signature can express");
  };
  // Over 255 × 1920 ticks even a whole note's numerator passes 255.
  if (ticks < 1 || ticks > 255 * kTicksPerWholeNote) refuse();
  for (std::int32_t d = written.beat_type; d <= 128; d *= 2) {
    if (ticks * d % kTicksPerWholeNote == 0) {
      const std::int64_t numerator = ticks * d / kTicksPerWholeNote;
      if (numerator > 255) refuse();
      return Signature{static_cast<std::int32_t>(numerator), d};
    }
  }
  refuse();
  return written;
}

// ---- The third pass: singing ----------------------------------------------

struct SungNote {
  std::int64_t start = 0, end = 0;
  std::int32_t number = 0;
  const std::u16string* lyric = nullptr;  // null for a melisma
};

constexpr std::u16string_view kMelisma = u"-";

// The first lyric of the note on the line, when its syllable is not empty.
const ScoreLyric* LyricOn(const ScorePart& part, const ScoreNote& note, std::uint32_t line) {
  for (std::uint32_t i = 0; i < note.lyrics_count; ++i) {
    const ScoreLyric& lyric = part.lyrics[note.lyrics_begin + i];
    if (lyric.line == line) return lyric.syllable.empty() ? nullptr : &lyric;
  }
  return nullptr;
}

// The part's first lyric note: its index, and its lyric's line; false when it has none.
bool FirstLyricNote(const ScorePart& part, std::size_t* index, std::uint32_t* line) {
  for (std::size_t i = 0; i < part.notes.size(); ++i) {
    const ScoreNote& note = part.notes[i];
    if (!note.pitched || note.rest || note.cue) continue;
    for (std::uint32_t k = 0; k < note.lyrics_count; ++k) {
      const ScoreLyric& lyric = part.lyrics[note.lyrics_begin + k];
      if (!lyric.syllable.empty()) {
        *index = i;
        *line = lyric.line;
        return true;
      }
    }
  }
  return false;
}

void CheckLyric(const ScorePart& part, const ScoreNote& note, const std::u16string& syllable) {
  for (const char16_t c : syllable) {
    if (c < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      Fail(ScorePlace{&part, note.measure, "note", note.place},
           std::string("its lyric holds the character ") + code + ", which has no place in a sequence");
    }
  }
}

// The sung notes of the part's sung voice, chord by chord in document order.
std::vector<SungNote> SingPart(const ScorePart& part, std::uint32_t voice, std::uint32_t line) {
  std::vector<SungNote> sung;
  bool tied_open = false;
  for (std::size_t first = 0; first < part.notes.size();) {
    std::size_t last = first + 1;
    while (last < part.notes.size() && part.notes[last].joins_chord) ++last;
    const ScoreNote& lead = part.notes[first];
    const std::size_t begin = first;
    first = last;
    if (lead.voice != voice) continue;
    if (lead.rest || lead.cue || !lead.pitched) {
      tied_open = false;
      continue;
    }
    const ScoreNote* top = nullptr;
    for (std::size_t i = begin; i < last; ++i) {
      const ScoreNote& note = part.notes[i];
      if (!note.pitched || note.rest) continue;
      if (note.pitch_fault != 0) AbandonConversion(part.pitch_faults[note.pitch_fault - 1]);
      if (top == nullptr || note.number > top->number) top = &note;
    }
    const ScoreLyric* lyric = nullptr;
    const ScoreNote* holder = nullptr;
    for (std::size_t i = begin; i < last && lyric == nullptr; ++i) {
      lyric = LyricOn(part, part.notes[i], line);
      holder = &part.notes[i];
    }
    if (lyric != nullptr) CheckLyric(part, *holder, lyric->syllable);
    const bool follows = !sung.empty() && top->start_tick == sung.back().end;
    if (lyric == nullptr && tied_open && top->tie_stop && top->number == sung.back().number && follows) {
      sung.back().end = top->end_tick;
      tied_open = top->tie_start;
      continue;
    }
    if (lyric == nullptr && !follows) continue;
    if (top->end_tick - top->start_tick < 1) {
      Fail(ScorePlace{&part, top->measure, "note", top->place}, "the sung note lasts less than one tick");
    }
    sung.push_back(
        SungNote{top->start_tick, top->end_tick, top->number, lyric != nullptr ? &lyric->syllable : nullptr});
    tied_open = top->tie_start;
  }
  return sung;
}

// ---- The model -------------------------------------------------------------

// One track per part with a sung note: one part behind the pre-measures, its notes with the twin's style.
void AddTrack(SequenceBuilder& out, const Score& score, const ScorePart& part,
              const std::vector<SungNote>& sung, std::int64_t play_time) {
  Track& track = out.BeginTrack();
  const auto named = part.has_id ? score.part_names.find(part.id) : score.part_names.end();
  track.name = out.Text(named != score.part_names.end() ? std::u16string_view(named->second) : u"");
  Part& model_part = out.BeginPart();
  model_part.play_time = static_cast<std::int32_t>(play_time);  // its tick moves by the pre-measures

  std::vector<std::u16string_view> lyrics;
  lyrics.reserve(sung.size());
  for (const SungNote& note : sung) lyrics.emplace_back(note.lyric != nullptr ? *note.lyric : kMelisma);
  std::vector<std::string_view> phonemes(sung.size());
  PhonemesOfSungNotes(lyrics.data(), lyrics.size(), phonemes.data());
  track.notes.reserve(sung.size());
  std::u16string units;
  for (std::size_t i = 0; i < sung.size(); ++i) {
    Note& note = out.AddNote();
    note = DefaultNoteStyle();
    note.tick = static_cast<std::int32_t>(sung[i].start);
    note.duration = static_cast<std::int32_t>(sung[i].end - sung[i].start);
    note.number = sung[i].number;
    note.lyric = out.Text(lyrics[i]);
    units.assign(phonemes[i].begin(), phonemes[i].end());
    note.phonemes = out.Text(units);
  }
  out.EndPart();
}

void Read(SequenceDocument* document, SequenceBuilder& out) {
  const Node top = DocumentNode(document);
  if (SelectSingleNode(top, kTimewiseRoot)) {
    AbandonConversion("only score-partwise scores are read, not score-timewise");
  }
  const Node root = SelectSingleNode(top, kPartwiseRoot);
  if (!root) AbandonConversion("the document is no MusicXML score: its root is not score-partwise");

  Score score;
  std::vector<Node> children[2];
  const char* const kinds[] = {"part-list", "part"};
  SelectChildLists(root, kinds, 2, children);
  if (!children[0].empty()) ReadPartList(score, children[0].front());
  score.parts.resize(children[1].size());
  for (std::size_t p = 0; p < children[1].size(); ++p) {
    ScorePart& part = score.parts[p];
    part.id = AttributeOr(children[1][p], "id", &part.has_id);
    part.name = part.has_id ? "part " + Utf8(part.id) : "part #" + std::to_string(p + 1);
  }
  for (std::size_t p = 0; p < children[1].size(); ++p) {
    ReadPart(score, score.parts[p], children[1][p], p == 0);
  }

  // The signature written for each measure: the last time of the first part there or before, 4/4 before any.
  const std::size_t measures = score.reach.size();
  std::vector<Signature> written(measures);
  Signature in_force;
  for (std::size_t k = 0; k < measures; ++k) {
    if (score.has_time[k]) in_force = score.time[k];
    written[k] = in_force;
  }
  PlaceMeasures(score, written);
  const Signature first = measures > 0 ? written[0] : Signature();
  Sequence& sequence = out.sequence();
  sequence.time_signatures.push_back(TimeSignature{0, first.beats, first.beat_type});
  for (std::size_t k = 0; k < measures; ++k) {
    const std::int64_t ticks = TicksOf(score.starts[k + 1]) - TicksOf(score.starts[k]);
    const Signature signature = MeasureSignature(score, k, ticks, written[k]);
    const TimeSignature& before = sequence.time_signatures.back();
    if (signature.beats != before.numerator || signature.beat_type != before.denominator) {
      sequence.time_signatures.push_back(TimeSignature{static_cast<std::int32_t>(k + kTwinPreMeasures),
                                                       signature.beats, signature.beat_type});
    }
  }
  const std::int64_t length = kTwinPreMeasures * first.Ticks();
  const std::int64_t end = TicksOf(score.starts[measures]);
  if (end > kLastTick - length) {
    AbandonConversion("the score passes tick 2147483647: with the pre-measures its end is tick " +
                      std::to_string(length + end));
  }

  // At one tick the last tempo counts, parts in order, then document order.
  std::map<std::int64_t, std::int32_t> tempos;
  for (const ScorePart& part : score.parts) {
    for (const ScoreTempo& tempo : part.tempos) tempos[tempo.tick] = tempo.value;
  }
  for (const auto& [tick, value] : tempos)
    sequence.tempos.push_back(Tempo{static_cast<std::int32_t>(tick), value});

  VoiceTableBuilder voices;
  voices.VoiceFor(std::string(), 0, sequence);  // one Japanese voice, id and name empty

  for (const ScorePart& part : score.parts) {
    std::size_t index = 0;
    std::uint32_t line = 0;
    if (!FirstLyricNote(part, &index, &line)) continue;
    const std::vector<SungNote> sung = SingPart(part, part.notes[index].voice, line);
    if (!sung.empty()) AddTrack(out, score, part, sung, end);
  }
  // A silent file would look like a broken conversion: a score read by mistake (a piano piece) is told so.
  if (sequence.tracks.empty()) AbandonConversion("the score has no note with a lyric");
  sequence.track_count = sequence.tracks.size();
  // Within the last tick, checked above: nothing of the score can fail to move.
  AddPreMeasures(sequence, kTwinTempo);
}

const char* const kScoreRoots[] = {kPartwiseRoot, kTimewiseRoot};

}  // namespace

const DoctypeRule kScoreDoctypeRule{kScoreRoots, 2, false};

bool IsMusicXmlScore(SequenceDocument* document) {
  const Node top = DocumentNode(document);
  return SelectSingleNode(top, kPartwiseRoot) || SelectSingleNode(top, kTimewiseRoot);
}

Sequence ReadMusicXmlScore(SequenceDocument* document) {
  Sequence sequence;
  SequenceBuilder out(&sequence, &kScoreWords);
  try {
    Read(document, out);
  } catch (const ConversionAbandoned& failure) {
    out.Refuse(failure.what());
  } catch (const std::bad_alloc&) {
    out.Refuse("out of memory");
  }
  return sequence;
}

}  // namespace quorvane
