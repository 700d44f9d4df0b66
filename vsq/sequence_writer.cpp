// The whole sequence written: header, master track, voice table, then every track.
#include "vsq/sequence_writer.h"

#include <cmath>  // std::trunc
#include <vector>

#include "sequence/place.h"
#include "vsq/track_frame.h"

namespace quorvane {
namespace {

constexpr std::int32_t kMaxTracks = 254;  // the header counts them, plus the master track, in one byte
constexpr std::int64_t kMaxTempo = (1 << 24) - 1;  // microseconds per quarter note in three bytes
constexpr std::int32_t kTicksPerWholeNote = 1920;

std::int32_t Exponent(std::int32_t denominator) {
  std::int32_t exponent = 0;
  while ((denominator >> (exponent + 1)) != 0) ++exponent;
  return exponent;
}

// Raises the reader's stop when the writing has reached its stage.
void RaiseStopAt(const Sequence& sequence, Stage stage) {
  if (sequence.stop.stage == stage) AbandonConversion(sequence.stop.reason);
}

// Where the source has a master-track entry (the index-th of the model's):
// by the source's own count; one its reader made up by what it was made
// from; where the reader counts none, by its place in the model.
std::string MasterPlace(const SourceWords& words, const char* element, std::uint32_t source_number,
                        const char* made, std::size_t index) {
  if (source_number == 0 && made != nullptr) return made;
  return PlaceLevel(element, source_number != 0 ? source_number : index + 1) + " of " + words.master;
}

// A master-track value the file cannot hold, worded by the source's form for it.
[[noreturn]] void AbandonInMaster(const char* form, std::int32_t value, const std::string& place) {
  AbandonConversion(FillReason(form, std::to_string(value), place));
}

// A write failed: the file knows why.
[[noreturn]] void AbandonWrite(const OutputFile* file) { AbandonConversion(OutputFailure(file)); }

VoiceTable BuildVoiceTable(const Sequence& sequence) {
  VoiceTable voices;
  std::int32_t index = 0;
  for (const Voice& voice : sequence.voices) {
    VoiceEntry& entry = voices[VoiceKey(voice.bank, voice.program)];
    entry.index = index++;
    entry.name = voice.name;
  }
  return voices;
}

}  // namespace

MasterEventTable MasterEvents(const Sequence& sequence) {
  const SourceWords& words = *sequence.words;
  const MasterReasonForms& forms = words.master_reasons;
  MasterEventTable table;
  for (std::size_t i = 0; i < sequence.tempos.size(); ++i) {
    const Tempo& tempo = sequence.tempos[i];
    const auto refuse = [&](const char* form, std::int32_t value) {
      AbandonInMaster(form, value, MasterPlace(words, words.tempo, tempo.source_number, words.made_tempo, i));
    };
    if (tempo.bpm <= 0) refuse(forms.no_tempo, tempo.bpm);
    const double micros = std::trunc(6000000000.0 / tempo.bpm + 0.5);
    if (micros > kMaxTempo) refuse(forms.slow_tempo, tempo.bpm);
    if (tempo.tick < 0) refuse(forms.tempo_before_start, tempo.tick);
    table[tempo.tick].push_back(-static_cast<std::int32_t>(micros));
  }

  std::int32_t numerator = 4;
  std::int32_t denominator = 4;
  std::int32_t measure = 0;
  std::int32_t tick = 0;
  for (std::size_t i = 0; i < sequence.time_signatures.size(); ++i) {
    const TimeSignature& signature = sequence.time_signatures[i];
    const std::int32_t span =
        WrapMultiply(WrapMultiply(WrapSubtract(signature.measure, measure), numerator), kTicksPerWholeNote) /
        denominator;
    tick = WrapAdd(tick, span);
    measure = signature.measure;
    numerator = signature.numerator;
    denominator = signature.denominator;
    const auto refuse = [&](const char* form, std::int32_t value) {
      AbandonInMaster(
          form, value,
          MasterPlace(words, words.time_signature, signature.source_number, words.made_time_signature, i));
    };
    if (numerator < 0 || numerator > 255) refuse(forms.bad_numerator, numerator);
    if (denominator <= 0) refuse(forms.bad_denominator, denominator);
    if (tick < 0) refuse(forms.signature_before_start, tick);
    table[tick].push_back(numerator * 256 + Exponent(denominator));
  }
  return table;
}

void WriteVsqSequence(const Sequence& sequence, OutputFile* file, const ConversionSettings& settings) {
  const SourceWords& words = *sequence.words;
  RaiseStopAt(sequence, Stage::kRoot);
  // The track count goes into the header before any track is written.
  if (sequence.track_count > static_cast<std::size_t>(kMaxTracks)) {
    AbandonConversion(std::string(words.document) + " has " + std::to_string(sequence.track_count) + " " +
                      words.track_elements + "; a VSQ file holds at most " + std::to_string(kMaxTracks));
  }
  RaiseStopAt(sequence, Stage::kHeader);
  if (!WriteHeaderChunk(file, static_cast<std::int32_t>(sequence.track_count), sequence.resolution)) {
    AbandonWrite(file);
  }

  RaiseStopAt(sequence, Stage::kVoices);
  const VoiceTable voices = BuildVoiceTable(sequence);
  const MasterEventTable master_events = MasterEvents(sequence);
  RaiseStopAt(sequence, Stage::kMaster);
  if (!WriteMasterTrackChunk(file, master_events)) AbandonWrite(file);

  const TrackSource source{&sequence, &voices, &settings};
  for (std::size_t track = 0; track < sequence.tracks.size(); ++track) {
    // A track that could not be written stops the file there.
    if (!ConvertTrack(track, file, source)) AbandonWrite(file);
  }
  // The reader stopped before the track it would have read next.
  RaiseStopAt(sequence, Stage::kTrack);
}

}  // namespace quorvane
