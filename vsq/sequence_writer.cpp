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

// A master-track reason, placed as the reader would place a failed read there.
[[noreturn]] void AbandonInMaster(const Sequence& sequence, const std::string& reason, const char* element,
                                  std::size_t position) {
  AbandonConversion(reason + " of " + PlaceLevel(element, position) + " of " + sequence.words->master);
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
  MasterEventTable table;
  const auto add = [&](std::int32_t tick, std::int32_t event, const char* what, const char* element,
                       std::size_t position) {
    if (tick < 0) {
      AbandonInMaster(sequence,
                      std::string(what) + " falls at tick " + std::to_string(tick) + ", before the start",
                      element, position);
    }
    table[tick].push_back(event);
  };
  for (std::size_t i = 0; i < sequence.tempos.size(); ++i) {
    const Tempo& tempo = sequence.tempos[i];
    if (tempo.bpm <= 0) {
      AbandonInMaster(sequence, "a bpm of " + std::to_string(tempo.bpm) + " is no tempo", words.tempo, i + 1);
    }
    const double micros = std::trunc(6000000000.0 / tempo.bpm + 0.5);
    if (micros > kMaxTempo) {
      AbandonInMaster(sequence,
                      "a bpm of " + std::to_string(tempo.bpm) + " is slower than a MIDI tempo can express",
                      words.tempo, i + 1);
    }
    add(tempo.tick, -static_cast<std::int32_t>(micros), "the tempo change", words.tempo, i + 1);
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
    if (numerator < 0 || numerator > 255) {
      AbandonInMaster(sequence,
                      "a numerator of " + std::to_string(numerator) + " does not fit a time signature",
                      words.time_signature, i + 1);
    }
    if (denominator <= 0) {
      AbandonInMaster(sequence, "a denominator of " + std::to_string(denominator) + " is no time signature",
                      words.time_signature, i + 1);
    }
    add(tick, numerator * 256 + Exponent(denominator), "the time signature", words.time_signature, i + 1);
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
