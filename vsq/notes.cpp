// Anote events: one per note, with its expression lines and handle references.
#include "vsq/notes.h"

#include "vsq/curves.h"
#include "vsq/piece_builder.h"
#include "vsq/vibrato.h"

namespace quorvane {
namespace {

// Turns a note into its Anote text and records the event's tick and number in the context for
// later use. Event and handle numbers come from counters in that context, so the order of calls
// decides the numbering.
constexpr std::int32_t kDefaultDynamics = 64;

}  // namespace

void WriteNoteEvent(TrackContext& context, const Note& note) {
  const std::int32_t tick = WrapAdd(context.part_start_tick, note.tick);
  const std::int32_t dynamics = context.settings->import_vel ? note.velocity : kDefaultDynamics;
  const std::int32_t event = context.next_event++;
  PieceBuilder piece(context.stream);
  piece << "[ID#";
  piece.Decimal(event, 4) << "]\nType=Anote\nLength=";
  piece.Decimal(note.duration) << "\nNote#=";
  piece.Decimal(note.number) << "\nDynamics=";
  piece.Decimal(dynamics) << "\n";

  // Negative means no vibrato; 0 is a valid delay and still gets a handle.
  std::int64_t vibrato_delay = -1;
  if (note.has_style) {
    if (note.has_opening && context.settings->import_ope)
      AddCurvePoint(context, CurveId::kOPE, tick, note.opening);
    // Fall is bit 1 and rise bit 0: fall alone gives 2, both give 3.
    const int portamento = ((note.fall_portamento & 1) << 1) | (note.rise_portamento & 1);
    piece << "PMBendDepth=";
    piece.Decimal(note.bend_depth) << "\nPMBendLength=";
    piece.Decimal(note.bend_length) << "\nPMbPortamentoUse=";
    piece.Decimal(portamento) << "\nDEMdecGainRate=";
    piece.Decimal(note.decay) << "\nDEMaccent=";
    piece.Decimal(note.accent) << "\n";
    vibrato_delay = VibratoDelay(context, note);
  }

  // The lyric takes its number before the vibrato. WriteLyricHandle draws on the same counter, so
  // handles must be written in this order to match.
  piece << "LyricHandle=h#";
  piece.Decimal(context.next_handle++, 4) << "\n";
  if (vibrato_delay >= 0) {
    piece << "VibratoHandle=h#";
    piece.Decimal(context.next_handle++, 4) << "\nVibratoDelay=";
    piece.Decimal(vibrato_delay) << "\n";
  }
  piece.Finish();
  context.events.push_back({tick, event});
}

}  // namespace quorvane
