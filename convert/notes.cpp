// Anote events: one per note, with its expression lines and handle references.
#include "convert/notes.h"

#include <vector>

#include "convert/curves.h"
#include "convert/vibrato.h"

namespace quorvane {
namespace {

// Turns one note element into an event section of the track's text and keeps what its handles
// refer to. The note's fields come from one lookup of its children; a style, where there is one,
// adds the bend, portamento, decay and accent lines and decides whether a vibrato follows. The
// shared context hands out the running event and handle numbers, so notes must arrive in the order
// they are to be numbered. A finished call has added one entry to context.events and one to
// context.notes.
constexpr std::int32_t kDefaultDynamics = 64;

// A number the style does not give stays 0 and is written as 0.
struct NoteStyle {
  std::int32_t accent = 0;
  std::int32_t bend_depth = 0;
  std::int32_t bend_length = 0;
  std::int32_t decay = 0;
  std::int32_t fall_portamento = 0;
  std::int32_t rise_portamento = 0;
  KeptVibrato vibrato;
};

// The attr ids a note style reads, in the order of StyleId.
const char* const kStyleIds[] = {"accent",   "bendDep", "bendLen", "decay", "fallPort",
                                 "risePort", "vibType", "opening", "vibLen"};
// MatchAttribute returns an index into kStyleIds, so a new id needs the same place in both lists.
enum StyleId {
  kAccent,
  kBendDepth,
  kBendLength,
  kDecay,
  kFallPortamento,
  kRisePortamento,
  kVibratoType,
  kOpening,
  kVibratoLength
};

// Applies the style's entries; the last of an id wins. Openings go to the
// OPE curve when ImportOPE is on. One walk finds the entries and the vibrato
// curves, which are kept for the vibrato's handle.
NoteStyle ReadNoteStyle(TrackContext& context, const Node& style, std::int32_t tick) {
  NoteStyle values;
  const char* const kinds[] = {context.names->style_entry, context.names->vibrato_curve};
  std::vector<Node> children[2];
  SelectChildLists(style, kinds, 2, children);
  values.vibrato.curves = std::move(children[1]);
  ForEachListed(children[0], kinds[0], [&](const Node& attr) {
    const int id = MatchAttribute(attr, "id", kStyleIds);
    const std::int32_t value = ReadInteger(attr);
    switch (id) {
      case kAccent:
        values.accent = value;
        break;
      case kBendDepth:
        values.bend_depth = value;
        break;
      case kBendLength:
        values.bend_length = value;
        break;
      case kDecay:
        values.decay = value;
        break;
      case kFallPortamento:
        values.fall_portamento = value;
        break;
      case kRisePortamento:
        values.rise_portamento = value;
        break;
      case kVibratoType:
        values.vibrato.type = value;
        break;
      case kVibratoLength:
        // Keeps a given vibLen of 0 apart from a style that has none.
        values.vibrato.has_length = true;
        values.vibrato.length_percent = value;
        break;
      case kOpening:
        // Passed on at once at the note's own tick, so unlike the other entries it leaves nothing
        // in values.
        if (context.settings->import_ope) AddCurvePoint(context, u"OPE", tick, value);
        break;
      default:
        break;
    }
  });
  return values;
}

}  // namespace

void WriteNoteEvent(TrackContext& context, Node note) {
  const Vocabulary& names = *context.names;
  enum { kTick, kDuration, kNumber, kVelocity, kStyle, kLyric, kPhonemes, kFieldCount };
  const char* const fields[kFieldCount] = {names.note_tick, names.duration,   names.note_number,
                                           names.velocity,  names.note_style, names.lyric,
                                           names.phonemes};
  FirstChildren<kFieldCount> found(note, fields);
  // The document counts from the start of the part: a part at 7680 with a note at 480 gives 8160.
  const std::int32_t tick = WrapAdd(context.part_start_tick, found.Integer(kTick));
  const std::int32_t dur_tick = found.Integer(kDuration);
  const std::int32_t note_number = found.Integer(kNumber);
  const std::int32_t dynamics = context.settings->import_vel ? found.Integer(kVelocity) : kDefaultDynamics;
  const std::int32_t event = context.next_event++;
  StreamPrintf(context.stream, "[ID#%04d]\nType=Anote\nLength=%d\nNote#=%d\nDynamics=%d\n", event, dur_tick,
               note_number, dynamics);

  // 0 is a valid delay, so -1 stands for no vibrato.
  std::int64_t vibrato_delay = -1;
  KeptVibrato vibrato;
  const Node& style = found.Optional(kStyle);
  if (style) {
    NoteStyle values = ReadNoteStyle(context, style, tick);
    // Fall goes to bit 1 and rise to bit 0: fall 1 with rise 0 gives 2, both give 3. Only the
    // lowest bit of each counts, so an entry of 2 acts as 0.
    const int portamento = ((values.fall_portamento & 1) << 1) | (values.rise_portamento & 1);
    StreamPrintf(context.stream,
                 "PMBendDepth=%d\nPMBendLength=%d\nPMbPortamentoUse=%d\nDEMdecGainRate=%d\nDEMaccent=%d\n",
                 values.bend_depth, values.bend_length, portamento, values.decay, values.accent);
    // Must come before the move below, which takes the curves away. A type of 0 or less, or a
    // negative result, leaves the note without a vibrato.
    if (values.vibrato.type > 0) vibrato_delay = ReadVibratoDelay(context, values.vibrato.curves, dur_tick);
    vibrato = std::move(values.vibrato);
  }

  // The lyric takes its number before the vibrato: with next_handle at 5 they get 5 and 6, and the
  // next note starts at 7. Without a vibrato it starts at 6.
  StreamPrintf(context.stream, "LyricHandle=h#%04d\n", context.next_handle++);
  const bool has_vibrato = vibrato_delay >= 0;
  if (has_vibrato) {
    StreamPrintf(context.stream, "VibratoHandle=h#%04d\nVibratoDelay=%lld\n", context.next_handle++,
                 static_cast<long long>(vibrato_delay));
  }
  context.events.push_back({tick, event});

  KeptNote kept;
  kept.lyric = found.Take(kLyric);
  kept.phonemes = found.Take(kPhonemes);
  if (has_vibrato) kept.vibrato = std::move(vibrato);
  kept.note = std::move(note);
  kept.dur_tick = dur_tick;
  kept.has_vibrato = has_vibrato;
  context.notes.push_back(std::move(kept));
}

}  // namespace quorvane
