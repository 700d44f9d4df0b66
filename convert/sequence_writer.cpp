// The whole sequence written: header, master track, voice table, then every track.
#include "convert/sequence_writer.h"

#include <cmath>  // std::trunc
#include <vector>

#include "convert/track_frame.h"

namespace quorvane {
namespace {

// Writes a loaded document out as a VSQ file, with element names taken from the vocabulary that
// goes with its root element. Tracks are walked twice, once to count them for the header and once
// to convert them, so they need not be held in a list. In between, the voice table and the master
// track's events are read, and the master chunk is written ahead of the tracks. Tempos and
// signatures travel in one table by tick, tempos as negative numbers. Write failures return false;
// content that cannot be used throws ConversionAbandoned.
constexpr std::int32_t kMaxTracks = 254;  // the header counts them, plus the master track, in one byte
constexpr std::int64_t kMaxTempo = (1 << 24) - 1;  // microseconds per quarter note in three bytes
constexpr std::int32_t kTicksPerWholeNote = 1920;

// Finds the highest set bit: 1 gives 0, 16 gives 4, and a value between powers, such as 12, gives
// the lower one's 3. Callers must rule out negative values, for which the loop has no end.
std::int32_t Exponent(std::int32_t denominator) {
  std::int32_t exponent = 0;
  while ((denominator >> (exponent + 1)) != 0) ++exponent;
  return exponent;
}

// Appends, so a tempo and a signature on one tick both survive, the tempo first because tempos are
// read first.
void AddMasterEvent(MasterEventTable& table, std::int32_t tick, std::int32_t event,
                    const std::string& where) {
  if (tick < 0) AbandonConversion(where + " falls at tick " + std::to_string(tick) + ", before the start");
  table[tick].push_back(event);
}

}  // namespace

MasterEventTable ReadMasterEvents(const Node& master, const Vocabulary& names) {
  MasterEventTable table;
  try {
    ForEachChild(master, names.tempo, [&](const Node& tempo) {
      const char* const fields[] = {names.tempo_tick, names.tempo_bpm};
      const FirstChildren<2> found(tempo, fields);
      // The indexes passed to found follow the order of fields, here and in the lookups below;
      // reordering one means changing the other.
      const std::int32_t tick = found.Integer(0);
      const std::int32_t bpm = found.Integer(1);
      // The division below needs a bpm other than 0, and a negative one would undo the sign that
      // marks a tempo.
      if (bpm <= 0) AbandonConversion("a bpm of " + std::to_string(bpm) + " is no tempo");
      // Microseconds per quarter note from hundredths of a beat per minute, rounded to the
      // nearest: 9000, or 90 beats, gives 666667. Even the largest 32-bit bpm gives 3, so a tempo
      // is never stored as 0.
      const double micros = std::trunc(6000000000.0 / bpm + 0.5);
      if (micros > kMaxTempo) {
        AbandonConversion("a bpm of " + std::to_string(bpm) + " is slower than a MIDI tempo can express");
      }
      AddMasterEvent(table, tick, -static_cast<std::int32_t>(micros), "the tempo change");
    });

    // The metre is 4/4 from measure 0 until the first signature says otherwise.
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    std::int32_t measure = 0;
    std::int32_t tick = 0;
    ForEachChild(master, names.time_signature, [&](const Node& signature) {
      const char* const fields[] = {names.signature_measure, names.numerator, names.denominator};
      const FirstChildren<3> found(signature, fields);
      const std::int32_t pos_mes = found.Integer(0);
      // Uses the metre in force up to this signature, not its own. With 3/4 set at measure 0 and
      // the next signature at measure 2, the span is 2 * 3 * 1920 / 4 = 2880 ticks. A signature at
      // an earlier measure than the one before it gives a negative span and moves the tick back.
      const std::int32_t span =
          WrapMultiply(WrapMultiply(WrapSubtract(pos_mes, measure), numerator), kTicksPerWholeNote) /
          denominator;
      tick = WrapAdd(tick, span);
      measure = pos_mes;
      numerator = found.Integer(1);
      denominator = found.Integer(2);
      // The numerator has one byte in the packed event below.
      if (numerator < 0 || numerator > 255) {
        AbandonConversion("a numerator of " + std::to_string(numerator) + " does not fit a time signature");
      }
      if (denominator <= 0) {
        AbandonConversion("a denominator of " + std::to_string(denominator) + " is no time signature");
      }
      // 3/4 is packed as 3 * 256 + 2 = 770, never negative, which keeps it distinct from a tempo.
      AddMasterEvent(table, tick, numerator * 256 + Exponent(denominator), "the time signature");
    });
  } catch (ConversionAbandoned& failure) {
    // Added last, so the message names the master track after any inner place.
    failure.AddContext("<" + std::string(names.master_track) + ">");
    throw;
  }
  return table;
}

VoiceTable ReadVoiceTable(const Node& voice_table, const Vocabulary& names) {
  VoiceTable voices;
  std::int32_t index = 0;
  ForEachChild(voice_table, names.voice, [&](const Node& voice) {
    const char* const fields[] = {names.voice_bank, names.voice_program, names.voice_name};
    const FirstChildren<3> found(voice, fields);
    const std::int32_t bs = found.Integer(0);
    const std::int32_t pc = found.Integer(1);
    std::u16string name = Text(found.Require(2));
    // Bank and program make one key: bank 1 with program 2 is 258. A repeated key overwrites the
    // entry, index included, and the index still advances for it.
    VoiceEntry& entry = voices[WrapAdd(WrapMultiply(bs, 256), pc)];
    entry.index = index++;
    entry.name = std::move(name);
  });
  return voices;
}

bool WriteVsqSequence(SequenceDocument* document, OutputFile* file, const ConversionSettings& settings) {
  const Vocabulary* vocabulary = nullptr;
  // Also sets vocabulary, which the next line dereferences; all names below depend on it.
  const Node root = SelectRootElement(document, &vocabulary);
  const Vocabulary& names = *vocabulary;
  const Node master = RequireChild(root, names.master_track);

  // The track count goes into the header before any track is read.
  std::size_t track_count = 0;
  ForEachChild(root, names.track, [&](const Node&) { ++track_count; });
  if (track_count > static_cast<std::size_t>(kMaxTracks)) {
    AbandonConversion("the document has " + std::to_string(track_count) + " " + names.track +
                      " elements; a VSQ file holds at most " + std::to_string(kMaxTracks));
  }
  const char* const master_fields[] = {names.pre_measure, names.resolution};
  const FirstChildren<2> master_found(master, master_fields);
  const std::int32_t pre_measure = master_found.Integer(0);
  const std::int32_t resolution = master_found.Integer(1);
  // The count must be final by now, since the header is written before the tracks are converted.
  if (!WriteHeaderChunk(file, static_cast<std::int32_t>(track_count), resolution)) return false;

  const VoiceTable voices = ReadVoiceTable(RequireChild(root, names.voice_table), names);
  const MasterEventTable master_events = ReadMasterEvents(master, names);
  if (!WriteMasterTrackChunk(file, master_events)) return false;

  // Holds pointers to the locals above and to settings, so these must outlive the track loop.
  TrackSource source{&voices, pre_measure, &settings, &names};
  bool written = true;
  ForEachChild(root, names.track, [&](const Node& track) {
    // A track that could not be written stops the file there.
    if (written) written = ConvertTrack(track, file, source);
  });
  return written;
}

}  // namespace quorvane
