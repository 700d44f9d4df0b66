// Small songs built by hand for the writer's tests, filled through the reader kit as a reader fills them.
#pragma once

#include <cstdint>  // std::int32_t
#include <string>
#include <string_view>
#include <vector>

#include "sequence/sequence.h"
#include "sequence/sequence_builder.h"

namespace quorvane::testing {

// The words of a VOCALOID3 document, written out here, so that the writer's
// reasons read as in the tests that convert documents.
extern const SourceWords kDocumentWords;

// One song, built in the order a reader meets it. It starts as
// MakeDocument's defaults: one voice 0/0 "V0", pre-measure 1, resolution
// 480, no tempo, signature or track, nothing failed. A reference to a note or
// a vibrato lasts until the next one is added.
class SongBuilder {
 public:
  SongBuilder();
  SongBuilder(const SongBuilder&) = delete;
  SongBuilder& operator=(const SongBuilder&) = delete;

  SongBuilder& AddVoice(std::int32_t bank, std::int32_t program, std::u16string_view name);
  SongBuilder& AddTempo(std::int32_t tick, std::int32_t bpm);
  SongBuilder& AddSignature(std::int32_t measure, std::int32_t numerator, std::int32_t denominator);
  // A new track, counted in track_count; the parts that follow are its.
  SongBuilder& AddTrack(std::u16string_view name = u"T");
  // A new part of the last track, singing bank/program from singer_tick
  // after its start; the points and notes that follow are its.
  SongBuilder& AddPart(std::int32_t tick, std::int32_t play_time, std::int32_t bank = 0,
                       std::int32_t program = 0, std::int32_t singer_tick = 0);
  SongBuilder& AddPoint(CurveId curve, std::int32_t tick, std::int32_t value);
  // A new note of the last part, without a style.
  Note& AddNote(std::int32_t tick, std::int32_t duration, std::int32_t number = 60,
                std::u16string_view lyric = u"a", std::u16string_view phonemes = u"a");
  // A vibrato of the last note, which is styled from now on. Its first
  // position is that of the first point of depth, else of rate; its length unset.
  Vibrato& AddVibrato(std::int32_t type, const std::vector<VibratoPoint>& depth,
                      const std::vector<VibratoPoint>& rate);

  // The song so far, for what no method sets (the stop, a fault, track_count).
  Sequence& sequence() { return sequence_; }
  // The song as it stands; building may go on.
  Sequence Song();

 private:
  void EndPart();

  Sequence sequence_;
  SequenceBuilder out_;
  bool part_open_ = false;
};

}  // namespace quorvane::testing
