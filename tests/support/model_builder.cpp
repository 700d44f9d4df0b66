// Songs built by hand through the reader kit: the ranges are the kit's, as in every reader.
#include "support/model_builder.h"

namespace quorvane::testing {

const SourceWords kDocumentWords{
    "<masterTrack>",
    "tempo",
    "timeSig",
    "vsTrack",
    "musicalPart",
    "note",
    "the document",
    "vsTrack elements",
    "<vVoiceTable> holds no vVoice, so the track has no initial singer",
};

SongBuilder::SongBuilder() : out_(&sequence_, &kDocumentWords) {
  sequence_.pre_measure = 1;
  sequence_.resolution = 480;
  AddVoice(0, 0, u"V0");
}

SongBuilder& SongBuilder::AddVoice(std::int32_t bank, std::int32_t program, std::u16string_view name) {
  sequence_.voices.push_back({bank, program, out_.Text(name)});
  return *this;
}

SongBuilder& SongBuilder::AddTempo(std::int32_t tick, std::int32_t bpm) {
  Tempo tempo;
  tempo.tick = tick;
  tempo.bpm = bpm;
  sequence_.tempos.push_back(tempo);
  return *this;
}

SongBuilder& SongBuilder::AddSignature(std::int32_t measure, std::int32_t numerator,
                                       std::int32_t denominator) {
  TimeSignature signature;
  signature.measure = measure;
  signature.numerator = numerator;
  signature.denominator = denominator;
  sequence_.time_signatures.push_back(signature);
  return *this;
}

SongBuilder& SongBuilder::AddTrack(std::u16string_view name) {
  EndPart();
  // Begun first: the right side of an assignment runs before its left, and the
  // name must be pooled after the track's text mark so that dropping it goes too.
  Track& track = out_.BeginTrack();
  track.name = out_.Text(name);
  ++sequence_.track_count;
  return *this;
}

SongBuilder& SongBuilder::AddPart(std::int32_t tick, std::int32_t play_time, std::int32_t bank,
                                  std::int32_t program, std::int32_t singer_tick) {
  EndPart();
  Part& part = out_.BeginPart();
  part_open_ = true;
  part.tick = tick;
  part.play_time = play_time;
  part.singer_tick = singer_tick;
  part.singer_bank = bank;
  part.singer_program = program;
  return *this;
}

SongBuilder& SongBuilder::AddPoint(CurveId curve, std::int32_t tick, std::int32_t value) {
  ControlPoint point;
  point.tick = tick;
  point.value = value;
  point.curve = curve;
  out_.AddPoint(point);
  return *this;
}

Note& SongBuilder::AddNote(std::int32_t tick, std::int32_t duration, std::int32_t number,
                           std::u16string_view lyric, std::u16string_view phonemes) {
  const TextRef lyric_text = out_.Text(lyric);
  const TextRef phoneme_text = out_.Text(phonemes);
  Note& note = out_.AddNote();
  note.tick = tick;
  note.duration = duration;
  note.number = number;
  note.lyric = lyric_text;
  note.phonemes = phoneme_text;
  return note;
}

Vibrato& SongBuilder::AddVibrato(std::int32_t type, const std::vector<VibratoPoint>& depth,
                                 const std::vector<VibratoPoint>& rate) {
  Track& track = out_.track();
  Vibrato vibrato;
  vibrato.type = type;
  const std::vector<VibratoPoint>& first = depth.empty() ? rate : depth;
  vibrato.has_first_position = !first.empty();
  if (!first.empty()) vibrato.first_position = first.front().position;
  vibrato.depth_begin = static_cast<std::uint32_t>(track.vibrato_points.size());
  vibrato.depth_count = static_cast<std::uint32_t>(depth.size());
  track.vibrato_points.insert(track.vibrato_points.end(), depth.begin(), depth.end());
  vibrato.rate_begin = static_cast<std::uint32_t>(track.vibrato_points.size());
  vibrato.rate_count = static_cast<std::uint32_t>(rate.size());
  track.vibrato_points.insert(track.vibrato_points.end(), rate.begin(), rate.end());
  Note& note = track.notes.back();
  note.has_style = true;
  note.vibrato = static_cast<std::int32_t>(track.vibratos.size());
  return track.vibratos.emplace_back(vibrato);
}

Sequence SongBuilder::Song() {
  // The kit's end of a part only counts what the part holds, so the part may go on after.
  if (part_open_) out_.EndPart();
  return sequence_;
}

void SongBuilder::EndPart() {
  if (!part_open_) return;
  out_.EndPart();
  part_open_ = false;
}

}  // namespace quorvane::testing
