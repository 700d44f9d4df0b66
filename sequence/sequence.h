// The song as every reader hands it to the VSQ writer: values as read, in read order, no DOM in it.
//
// The one idea behind it: the model is the prefix of the source that was read
// before its first failure, and that failure travels in it, as the stop (or a
// deferred fault) marked with the point of the writer's own work where a
// conversion of the twin document would meet it. The writer raises it when
// its work reaches that point, so the bytes written before it and the reason
// are the same whichever format came in. Readers fill it through
// SequenceBuilder (sequence/sequence_builder.h).
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t, std::uint32_t
#include <string>
#include <vector>

namespace quorvane {

// A stretch of Sequence::text, the one pool of UTF-16 text (names, lyrics, phonemes).
struct TextRef {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// A failure a reader met in a read that the writer reaches later than the
// reader (a part's singer bank and program, a note's lyric and phonemes, a
// vibrato's curves): 0 for none, else Sequence::faults[id - 1], the reason
// whole, with its place. The writer raises it where it arrives.
using FaultId = std::uint32_t;
constexpr FaultId kNoFault = 0;

// The curves a VSQ file has, in the order their sections are written. Points
// of other controllers are read and dropped: they are never written.
enum class CurveId : std::uint8_t { kBRE, kBRI, kCLE, kDYN, kGEN, kOPE, kPBS, kPIT, kPOR };
constexpr std::size_t kCurveCount = 9;

// One voice table entry as read; of two with one key (bank * 256 + program) the later wins.
struct Voice {
  std::int32_t bank = 0;
  std::int32_t program = 0;
  TextRef name;
};

// A tempo change at an absolute tick; bpm is beats per minute times 100.
// source_number counts it as its source does, from 1, for the writer's
// reasons. 0: the reader made it up (SourceWords::made_tempo says from
// what) or its source counts none, and the writer counts the model's.
struct Tempo {
  std::int32_t tick = 0;
  std::int32_t bpm = 0;
  std::uint32_t source_number = 0;
};

// A time signature from a measure on; source_number as for a tempo.
struct TimeSignature {
  std::int32_t measure = 0;
  std::int32_t numerator = 0;
  std::int32_t denominator = 0;
  std::uint32_t source_number = 0;
};

// One controller point, at a tick relative to its part.
struct ControlPoint {
  std::int32_t tick = 0;
  std::int32_t value = 0;
  CurveId curve = CurveId::kDYN;
};

// One point of a vibrato's depth or rate curve: position in 1/65536 of the note.
struct VibratoPoint {
  std::int32_t position = 0;
  std::int32_t value = 0;
};

// A note style's vibrato (type above 0). first_position is the position of
// the first point of its first curve, which decides the vibrato's delay and
// whether the note has one; depth and rate are its curves' points in read
// order (ranges into Track::vibrato_points).
struct Vibrato {
  std::int32_t type = 0;
  std::int32_t length_percent = 0;
  bool has_length = false;
  bool has_first_position = false;
  std::int32_t first_position = 0;
  std::uint32_t depth_begin = 0, depth_count = 0;
  std::uint32_t rate_begin = 0, rate_count = 0;
  FaultId curves_fault = kNoFault;
};

// One note; tick relative to its part. The style values count only when
// has_style; the opening only when has_opening (its last entry).
struct Note {
  std::int32_t tick = 0;
  std::int32_t duration = 0;
  std::int32_t number = 0;
  std::int32_t velocity = 0;  // read only when the settings import velocities
  std::int32_t accent = 0;
  std::int32_t bend_depth = 0;
  std::int32_t bend_length = 0;
  std::int32_t decay = 0;
  std::int32_t fall_portamento = 0;
  std::int32_t rise_portamento = 0;
  std::int32_t opening = 0;
  std::int32_t vibrato = -1;  // index into Track::vibratos, -1 for none
  bool has_style = false;
  bool has_opening = false;
  TextRef lyric;
  TextRef phonemes;
  FaultId text_fault = kNoFault;  // lyric or phonemes could not be read
};

// A note with the style and velocity of a twin note whose source says nothing
// of them (a .vpr note without "exp", a song's note): velocity 64, accent 50,
// decay 50, opening 127, every other value 0.
inline Note DefaultNoteStyle() {
  Note note;
  note.velocity = 64;
  note.accent = 50;
  note.decay = 50;
  note.opening = 127;
  note.has_style = true;
  note.has_opening = true;
  return note;
}

// One part: its singer (tick relative to the part), its controller points in
// read order and its notes (ranges into the track's lists).
struct Part {
  std::int32_t tick = 0;
  std::int32_t play_time = 0;
  std::int32_t singer_tick = 0;
  std::int32_t singer_bank = 0;
  std::int32_t singer_program = 0;
  FaultId singer_fault = kNoFault;  // bank or program could not be read
  std::uint32_t points_begin = 0, points_count = 0;
  std::uint32_t notes_begin = 0, notes_count = 0;
};

struct Track {
  TextRef name;
  std::vector<Part> parts;
  std::vector<Note> notes;
  std::vector<ControlPoint> points;
  std::vector<Vibrato> vibratos;
  std::vector<VibratoPoint> vibrato_points;
};

// How far a reader got: everything before the stage was read whole; the
// writer raises reason where its own work reaches the stage. The stages are
// in the order the writer meets them.
enum class Stage : std::uint8_t {
  kComplete,  // nothing failed
  kRoot,      // before anything is checked or written (the root, the master track element, a broken project)
  kHeader,    // after the track count is checked, before the header chunk (pre-measure, resolution)
  kVoices,    // after the header chunk: the voice table
  kMaster,    // after the voice table: tempos and time signatures (those read are kept)
  kTrack,     // in track `track` (0-based); the tracks before it were read whole
};

struct Stop {
  Stage stage = Stage::kComplete;
  std::size_t track = 0;
  std::string reason;
};

// How the writer words a master-track value it cannot write: {value}
// stands for the value, {place} for where the source has it ("tempo 2 of
// <masterTrack>"). The writer's own words are a .vsqx document's; a reader
// whose source says it otherwise gives its own, so that one copy of the
// writer's arithmetic words every format's reasons.
struct MasterReasonForms {
  // A tempo of 0 or less.
  const char* no_tempo = "a bpm of {value} is no tempo of {place}";
  // One slower than a MIDI tempo, whose quarter note takes at most 0xFFFFFF microseconds.
  const char* slow_tempo = "a bpm of {value} is slower than a MIDI tempo can express of {place}";
  // A tempo change before tick 0.
  const char* tempo_before_start = "the tempo change falls at tick {value}, before the start of {place}";
  // A numerator outside 0..255, a denominator of 0 or less.
  const char* bad_numerator = "a numerator of {value} does not fit a time signature of {place}";
  const char* bad_denominator = "a denominator of {value} is no time signature of {place}";
  // A time signature whose measures, counted from the signature before it, put it before tick 0.
  const char* signature_before_start =
      "the time signature falls at tick {value}, before the start of {place}";
};

// The words the writer's own reasons use for the places of the source, so
// that a reason names what the user's file holds ("note 2 of musicalPart 1 of
// vsTrack 1", "note 2 of part 1 of track 1").
struct SourceWords {
  const char* master;          // context of master-track reasons: "<masterTrack>", "masterTrack"
  const char* tempo;           // "tempo"
  const char* time_signature;  // "timeSig", "time signature"
  const char* track;           // "vsTrack", "track"
  const char* part;            // "musicalPart", "vsPart", "part"
  const char* note;            // "note"
  const char* document;        // "the document", "the project"
  const char* track_elements;  // what the track count counts: "vsTrack elements", "converted tracks"
  const char* no_voice;        // the reason when no voice is listed but a track needs its initial singer
  MasterReasonForms master_reasons = {};
  // Where the master-track entries a reader made up (source_number 0) come
  // from ("\"global\" of \"tempo\" of masterTrack"); null for a source
  // whose reader makes none up.
  const char* made_tempo = nullptr;
  const char* made_time_signature = nullptr;
};

struct Sequence {
  std::size_t track_count = 0;  // every track of the source, also those past the stop
  std::int32_t pre_measure = 0;
  std::int32_t resolution = 0;
  std::vector<Voice> voices;
  std::vector<Tempo> tempos;
  std::vector<TimeSignature> time_signatures;
  std::vector<Track> tracks;
  std::u16string text;
  std::vector<std::string> faults;
  const SourceWords* words = nullptr;
  Stop stop;
};

// Appends text to the pool and returns where it went.
inline TextRef AddText(Sequence& sequence, const char16_t* units, std::size_t count) {
  const TextRef ref{static_cast<std::uint32_t>(sequence.text.size()), static_cast<std::uint32_t>(count)};
  sequence.text.append(units, count);
  return ref;
}
inline TextRef AddText(Sequence& sequence, const std::u16string& text) {
  return AddText(sequence, text.data(), text.size());
}

// The text a TextRef names.
inline std::u16string TextOf(const Sequence& sequence, TextRef ref) {
  return sequence.text.substr(ref.offset, ref.length);
}

// Files a deferred failure and returns its id.
inline FaultId AddFault(Sequence& sequence, std::string reason) {
  sequence.faults.push_back(std::move(reason));
  return static_cast<FaultId>(sequence.faults.size());
}

}  // namespace quorvane
