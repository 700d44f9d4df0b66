// Anote events: one per note, with its expression lines and handle references.
#include "vsq/notes.h"

#include "vsq/curves.h"
#include "vsq/vibrato.h"

namespace quorvane {
namespace {

constexpr std::int32_t kDefaultDynamics = 64;

}  // namespace

void WriteNoteEvent(TrackContext& context, const Note& note) {
  const std::int32_t tick = WrapAdd(context.part_start_tick, note.tick);
  const std::int32_t dynamics = context.settings->import_vel ? note.velocity : kDefaultDynamics;
  const std::int32_t event = context.next_event++;
  StreamPrintf(context.stream, "[ID#%04d]\nType=Anote\nLength=%d\nNote#=%d\nDynamics=%d\n", event,
               note.duration, note.number, dynamics);

  std::int64_t vibrato_delay = -1;
  if (note.has_style) {
    if (note.has_opening && context.settings->import_ope)
      AddCurvePoint(context, CurveId::kOPE, tick, note.opening);
    const int portamento = ((note.fall_portamento & 1) << 1) | (note.rise_portamento & 1);
    StreamPrintf(context.stream,
                 "PMBendDepth=%d\nPMBendLength=%d\nPMbPortamentoUse=%d\nDEMdecGainRate=%d\nDEMaccent=%d\n",
                 note.bend_depth, note.bend_length, portamento, note.decay, note.accent);
    vibrato_delay = VibratoDelay(context, note);
  }

  StreamPrintf(context.stream, "LyricHandle=h#%04d\n", context.next_handle++);
  if (vibrato_delay >= 0) {
    StreamPrintf(context.stream, "VibratoHandle=h#%04d\nVibratoDelay=%lld\n", context.next_handle++,
                 static_cast<long long>(vibrato_delay));
  }
  context.events.push_back({tick, event});
}

}  // namespace quorvane
