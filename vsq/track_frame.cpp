// One track into one track chunk: the frame that orders every section of its metatext.
#include "vsq/track_frame.h"

#include <cstring>  // std::memcpy
#include <memory>

#include "text/text_encoding.h"
#include "text/unicode.h"
#include "vsq/curves.h"
#include "vsq/lyrics.h"
#include "vsq/midi_file.h"
#include "vsq/notes.h"
#include "vsq/piece_builder.h"
#include "vsq/singers.h"
#include "vsq/vibrato.h"

namespace quorvane {
namespace {

// The first of the host's track colours. The host itself would move on to the
// next per track; this converter never does, so every track takes this one,
// as the host's own files of one track do.
struct Colour {
  int red, green, blue;
};
constexpr Colour kTrackColour = {181, 162, 123};

struct StreamCloser {
  void operator()(MetatextStream* stream) const { CloseMetatextStream(stream); }
};

// The track's name in the output's code page, cut to the 31 bytes the host
// keeps. The cut falls between characters: a lead byte left alone before the
// line end would make the host read the line end as its trail byte.
void SetTrackName(TrackContext& context, const std::u16string& name) {
  constexpr std::size_t kLimit = sizeof context.track_name - 1;
  const int code_page = context.settings->code_page;
  std::string bytes = EncodeLineText(name, code_page);
  if (bytes.size() > kLimit) {
    bytes.clear();
    std::size_t i = 0;
    while (i < name.size()) {
      const std::size_t units = CharacterUnits(name, i);
      const std::string character = EncodeLineText(name.substr(i, units), code_page);
      if (bytes.size() + character.size() > kLimit) break;
      bytes += character;
      i += units;
    }
  }
  std::memcpy(context.track_name, bytes.data(), bytes.size());
  context.track_name[bytes.size()] = '\0';
}

void WriteEventList(TrackContext& context) {
  PieceBuilder piece(context.stream);
  piece << "[EventList]\n";
  SortByTick(context.events);
  const EventList& events = context.events;
  for (std::size_t i = 0; i < events.size(); ++i) {
    // One line per tick: the first entry there opens it, the last closes it.
    const bool first = i == 0 || events[i - 1].tick != events[i].tick;
    if (first) {
      piece.Decimal(events[i].tick) << "=";
    } else {
      piece << ",";
    }
    if (events[i].event == kEndOfSequence) {
      piece << "EOS";
    } else {
      piece << "ID#";
      piece.Decimal(events[i].event, 4);
    }
    if (i + 1 == events.size() || events[i + 1].tick != events[i].tick) piece << "\n";
  }
  piece.Finish();
}

// Room for what the first pass collects, known from the model: every note's
// event, each part's singer event, the two events of the frame, and the points
// of each curve, so that no list grows point by point.
void ReserveRoom(TrackContext& context) {
  const Track& track = *context.track;
  context.events.reserve(context.events.size() + track.notes.size() + track.parts.size() + 1);
  std::size_t points[kCurveCount] = {};
  for (const ControlPoint& point : track.points) ++points[static_cast<std::size_t>(point.curve)];
  // A note's opening is a point too.
  points[static_cast<std::size_t>(CurveId::kOPE)] += track.notes.size();
  for (std::size_t id = 0; id < kCurveCount; ++id) context.curves[id].reserve(points[id]);
}

// The first pass writes the events: each part's singer event, then its notes'
// Anote events, and collects the controller points, kind by kind, then the
// notes' openings; it numbers the handles the events point to.
void WriteEvents(TrackContext& context) {
  const Track& track = *context.track;
  ReserveRoom(context);
  for (const Part& part : track.parts) {
    context.part_start_tick = part.tick;
    const std::int32_t part_end = WrapAdd(part.tick, part.play_time);
    if (part_end > context.end_tick) context.end_tick = part_end;
    WritePartSingerEvent(context, part);
    for (std::uint32_t i = 0; i < part.points_count; ++i) {
      const ControlPoint& point = track.points[part.points_begin + i];
      AddCurvePoint(context, point.curve, WrapAdd(part.tick, point.tick), point.value);
    }
    for (std::uint32_t i = 0; i < part.notes_count; ++i)
      WriteNoteEvent(context, track.notes[part.notes_begin + i]);
  }
}

// The second pass writes the handles in the order the first numbered them:
// the initial singer's, then per part its singer's and per note its lyric's
// and, where the note has one, its vibrato's. The reader's deferred faults
// are raised where their handle would be written.
void WriteHandles(TrackContext& context) {
  const Track& track = *context.track;
  WriteInitialSingerHandle(context);
  context.next_handle = 1;
  LyricScratch scratch;
  for (std::size_t p = 0; p < track.parts.size(); ++p) {
    const Part& part = track.parts[p];
    context.place.part = p + 1;
    context.place.note = 0;
    WritePartSingerHandle(context, part);
    scratch.carried.clear();
    for (std::uint32_t n = 0; n < part.notes_count; ++n) {
      const Note& note = track.notes[part.notes_begin + n];
      context.place.note = n + 1;
      RaiseFault(*context.sequence, note.text_fault);
      WriteLyricHandle(context, scratch, note);
      if (HasVibrato(context, note)) WriteVibratoHandle(context, note);
    }
  }
  context.place.part = 0;
  context.place.note = 0;
}

}  // namespace

void AbandonAt(const TrackContext& context, const std::string& reason) {
  AbandonConversion(Placed(reason, context.place, *context.sequence->words));
}

void RaiseFault(const Sequence& sequence, FaultId fault) {
  if (fault != kNoFault) AbandonConversion(sequence.faults[fault - 1]);
}

bool ConvertTrack(std::size_t index, OutputFile* file, const TrackSource& source) {
  const Sequence& sequence = *source.sequence;
  TrackContext context;
  context.sequence = source.sequence;
  context.track = &sequence.tracks[index];
  context.voices = source.voices;
  context.settings = source.settings;
  context.place.track = index + 1;
  std::unique_ptr<MetatextStream, StreamCloser> stream(CreateMetatextStream());
  if (!stream) AbandonAt(context, "out of memory for the track's text");
  context.stream = stream.get();
  // The reader stopped inside this track: nothing of it reaches the file.
  if (sequence.stop.stage == Stage::kTrack && sequence.stop.track == index) {
    AbandonConversion(sequence.stop.reason);
  }

  SetTrackName(context, TextOf(sequence, context.track->name));

  StreamPrintf(context.stream,
               "[Common]\nVersion=DSB301\nName=%s\nColor=%d,%d,%d\nDynamicsMode=1\nPlayMode=1\n",
               context.track_name, kTrackColour.red, kTrackColour.green, kTrackColour.blue);
  StreamPrintf(context.stream, "[Master]\nPreMeasure=%d\n", sequence.pre_measure);

  WriteInitialSingerEvent(context);
  context.events.push_back({0, 0});
  context.end_tick = 0;
  context.next_event = 1;
  context.next_handle = 1;

  WriteEvents(context);
  context.events.push_back({context.end_tick, kEndOfSequence});
  WriteEventList(context);
  WriteHandles(context);
  WriteCurves(context);

  return WriteTrackChunk(context.stream, context.track_name, file);
}

}  // namespace quorvane
