// The sequence as a whole: header, master track, voice table, then every track.
#include "convert/sequence_reader.h"

#include <cmath>  // std::trunc

#include "convert/track_frame.h"

namespace quorvane {
namespace {

// Converts a loaded document into a VSQ file, chunk by chunk. The header needs the track count and
// resolution, so those are read first; the voice table and the master track's events follow, and
// then each track is converted with the voices at hand. Tempo changes and time signatures share
// one table keyed by tick, told apart by sign: tempos are negative, signatures are not. A failed
// write comes back as false, while unusable document content throws ConversionAbandoned.
constexpr std::int32_t kMaxTracks = 254;  // the header counts them, plus the master track, in one byte
constexpr std::int64_t kMaxTempo = (1 << 24) - 1;  // microseconds per quarter note in three bytes
constexpr std::int32_t kTicksPerWholeNote = 1920;

// The power of two in the denominator, rounded down: 4 gives 2, 8 gives 3, and 6 gives 2 as well.
// The argument must be positive, since a negative one never shifts down to 0.
std::int32_t Exponent(std::int32_t denominator) {
  std::int32_t exponent = 0;
  while ((denominator >> (exponent + 1)) != 0) ++exponent;
  return exponent;
}

// Events on the same tick keep the order they were added in, so tempos, read first, come before
// signatures.
void AddMasterEvent(MasterEventTable& table, std::int32_t tick, std::int32_t event,
                    const std::string& where) {
  if (tick < 0) AbandonConversion(where + " falls at tick " + std::to_string(tick) + ", before the start");
  table[tick].push_back(event);
}

}  // namespace

MasterEventTable ReadMasterEvents(const Node& master) {
  MasterEventTable table;
  try {
    ForEachCountedChild(master, "tempo", [&](const Node& tempo) {
      const std::int32_t tick = ReadChildInteger(tempo, "posTick");
      const std::int32_t bpm = ReadChildInteger(tempo, "bpm");
      // Rules out a division by zero and keeps the stored tempo negative.
      if (bpm <= 0) AbandonConversion("a bpm of " + std::to_string(bpm) + " is no tempo");
      // bpm is in hundredths: 12000 is 120 beats a minute and gives 500000 microseconds. Adding
      // 0.5 before truncating rounds to the nearest.
      const double micros = std::trunc(6000000000.0 / bpm + 0.5);
      // The slowest bpm that passes is 358; 357 gives about 16.8 million, over the limit.
      if (micros > kMaxTempo) {
        AbandonConversion("a bpm of " + std::to_string(bpm) + " is slower than a MIDI tempo can express");
      }
      AddMasterEvent(table, tick, -static_cast<std::int32_t>(micros), "the tempo change");
    });

    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    std::int32_t measure = 0;
    std::int32_t tick = 0;
    ForEachCountedChild(master, "timeSig", [&](const Node& signature) {
      const std::int32_t pos_mes = ReadChildInteger(signature, "posMes");
      // The measures since the last signature are counted in that signature's metre, so numerator
      // and denominator are replaced only afterwards. From 4/4 at measure 0 to measure 4 is 4 * 4
      // * 1920 / 4 = 7680 ticks; two measures of 3/4 after that add 2880.
      const std::int32_t span =
          WrapMultiply(WrapMultiply(WrapSubtract(pos_mes, measure), numerator), kTicksPerWholeNote) /
          denominator;
      tick = WrapAdd(tick, span);
      measure = pos_mes;
      numerator = ReadChildInteger(signature, "nume");
      denominator = ReadChildInteger(signature, "denomi");
      if (numerator < 0 || numerator > 255) {
        AbandonConversion("a numerator of " + std::to_string(numerator) + " does not fit a time signature");
      }
      // Needed before Exponent below and before the next signature divides by this value.
      if (denominator <= 0) {
        AbandonConversion("a denominator of " + std::to_string(denominator) + " is no time signature");
      }
      // Numerator in the high byte, exponent in the low one: 6/8 becomes 6 * 256 + 3 = 1539.
      AddMasterEvent(table, tick, numerator * 256 + Exponent(denominator), "the time signature");
    });
  } catch (ConversionAbandoned& failure) {
    failure.AddContext("<masterTrack>");
    throw;
  }
  return table;
}

VoiceTable ReadVoiceTable(const Node& voice_table) {
  VoiceTable voices;
  std::int32_t index = 0;
  ForEachCountedChild(voice_table, "vVoice", [&](const Node& voice) {
    const std::int32_t bs = ReadChildInteger(voice, "vBS");
    const std::int32_t pc = ReadChildInteger(voice, "vPC");
    std::u16string name = ReadChildText(voice, "vVoiceName");
    VoiceEntry& entry = voices[WrapAdd(WrapMultiply(bs, 256), pc)];
    // Counts vVoice elements, not distinct keys, so a replaced voice leaves a gap in the indexes.
    entry.index = index++;
    entry.name = std::move(name);
  });
  return voices;
}

bool WriteVsqSequence(SequenceDocument* document, OutputFile* file, const ConversionSettings& settings) {
  const Node root = RequireChild(DocumentNode(document), "vsq3");
  const Node master = RequireChild(root, "masterTrack");
  const NodeList tracks = SelectNodes(root, "vsTrack");
  if (tracks.size() > static_cast<std::size_t>(kMaxTracks)) {
    AbandonConversion("the document has " + std::to_string(tracks.size()) +
                      " vsTrack elements; a VSQ file holds at most " + std::to_string(kMaxTracks));
  }
  const std::int32_t pre_measure = ReadChildInteger(master, "preMeasure");
  const std::int32_t resolution = ReadChildInteger(master, "resolution");
  // Output begins here, so a document fault found further down is met with the header already
  // written.
  if (!WriteHeaderChunk(file, static_cast<std::int32_t>(tracks.size()), resolution)) return false;

  const VoiceTable voices = ReadVoiceTable(RequireChild(root, "vVoiceTable"));
  const MasterEventTable master_events = ReadMasterEvents(master);
  if (!WriteMasterTrackChunk(file, master_events)) return false;

  bool written = true;
  ForEachNode(tracks, "vsTrack", [&](const Node& track) {
    // A track that could not be written stops the file there.
    if (written) written = ConvertTrack(track, file, voices, pre_measure, settings);
  });
  return written;
}

}  // namespace quorvane
