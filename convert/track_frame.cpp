// One vsTrack into one track chunk: the frame that orders every section of its metatext.
#include "convert/track_frame.h"

#include <cstring>  // std::memcpy
#include <memory>

#include "convert/curves.h"
#include "convert/lyrics.h"
#include "convert/notes.h"
#include "convert/singers.h"
#include "convert/text_encoding.h"
#include "convert/vibrato.h"
#include "vsq/midi_file.h"

namespace quorvane {
namespace {

struct Colour {
  int red, green, blue;
};

// The host's sixteen track colours. The host itself would move the index on
// per track; this converter never does, so every track takes the first colour,
// as the host's own files of one track do. The table stays whole so that the
// colours can be told apart if that ever changes.
const Colour kTrackColours[16] = {
    {181, 162, 123}, {179, 181, 123}, {157, 181, 123}, {135, 181, 123}, {123, 181, 133}, {123, 181, 154},
    {123, 181, 176}, {123, 164, 181}, {123, 142, 181}, {125, 123, 181}, {169, 123, 181}, {181, 123, 171},
    {181, 123, 149}, {181, 123, 127}, {181, 140, 123}, {181, 126, 123},
};
const int kTrackColourIndex = 0;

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
      // A surrogate pair is one character.
      const bool pair = name[i] >= 0xD800 && name[i] <= 0xDBFF && i + 1 < name.size() &&
                        name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF;
      const std::size_t units = pair ? 2 : 1;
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
  StreamPrintf(context.stream, "[EventList]\n");
  SortByTick(context.events);
  const EventList& events = context.events;
  for (std::size_t i = 0; i < events.size(); ++i) {
    // One line per tick: the first entry there opens it, the last closes it.
    const bool first = i == 0 || events[i - 1].tick != events[i].tick;
    if (first) StreamPrintf(context.stream, "%d=", events[i].tick);
    const char* separator = first ? "" : ",";
    if (events[i].event == kEndOfSequence) {
      StreamPrintf(context.stream, "%sEOS", separator);
    } else {
      StreamPrintf(context.stream, "%sID#%04d", separator, events[i].event);
    }
    if (i + 1 == events.size() || events[i + 1].tick != events[i].tick) StreamPrintf(context.stream, "\n");
  }
}

// The first pass writes the events: each part's singer event, then its notes'
// Anote events, and collects the controller points, kind by kind; it numbers
// the handles the events point to, and keeps what the second pass needs.
void WriteEvents(TrackContext& context, const Node& track) {
  const Vocabulary& names = *context.names;
  // The part's children sorted by kind in one walk: points of each kind, then notes.
  const char* kinds[3];
  std::size_t kind_count = 0;
  for (const char* kind : names.controller_points) {
    if (kind != nullptr) kinds[kind_count++] = kind;
  }
  const std::size_t notes = kind_count;
  kinds[kind_count++] = names.note;

  ForEachChild(track, names.part, [&](const Node& part) {
    const char* const fields[] = {names.part_tick, names.play_time, names.singer};
    FirstChildren<3> found(part, fields);
    context.part_start_tick = found.Integer(0);
    const std::int32_t play_time = found.Integer(1);
    const std::int32_t part_end = WrapAdd(context.part_start_tick, play_time);
    if (part_end > context.end_tick) context.end_tick = part_end;
    WritePartSingerEvent(context, found.Require(2));

    std::vector<Node> children[3];
    SelectChildLists(part, kinds, kind_count, children);
    for (std::size_t kind = 0; kind < notes; ++kind) {
      ForEachListed(children[kind], kinds[kind], [&](Node& point) { ReadControllerPoint(context, point); });
    }
    ForEachListed(children[notes], names.note, [&](Node& note) { WriteNoteEvent(context, std::move(note)); });
    context.parts.push_back({found.Take(2), children[notes].size()});
  });
}

// The second pass writes the handles in the order the first numbered them:
// the initial singer's, then per part its singer's and per note its lyric's
// and, where the note has one, its vibrato's. It reads only what the first
// pass kept, and names what is missing as a walk over the document would.
void WriteHandles(TrackContext& context) {
  const Vocabulary& names = *context.names;
  WriteInitialSingerHandle(context);
  context.next_handle = 1;
  std::size_t first_note = 0;
  for (std::size_t p = 0; p < context.parts.size(); ++p) {
    const KeptPart& part = context.parts[p];
    try {
      WritePartSingerHandle(context, part.singer);
      std::u16string carried;
      for (std::size_t n = 0; n < part.note_count; ++n) {
        KeptNote& note = context.notes[first_note + n];
        try {
          const Node& lyric = Required(note.lyric, note.note, names.lyric);
          const Node& phonemes = Required(note.phonemes, note.note, names.phonemes);
          WriteLyricHandle(context, lyric, phonemes, carried);
          if (note.has_vibrato) WriteVibratoHandle(context, note.vibrato, note.dur_tick);
        } catch (ConversionAbandoned& failure) {
          RethrowWithPosition(failure, names.note, n + 1);
        }
      }
    } catch (ConversionAbandoned& failure) {
      RethrowWithPosition(failure, names.part, p + 1);
    }
    first_note += part.note_count;
  }
}

}  // namespace

bool ConvertTrack(const Node& track, OutputFile* file, const TrackSource& source) {
  std::unique_ptr<MetatextStream, StreamCloser> stream(CreateMetatextStream());
  if (!stream) AbandonConversion("out of memory for the track's text");
  TrackContext context;
  context.stream = stream.get();
  context.voices = source.voices;
  context.settings = source.settings;
  context.names = source.names;

  SetTrackName(context, ReadChildText(track, context.names->track_name));

  const Colour& colour = kTrackColours[kTrackColourIndex % 16];
  StreamPrintf(context.stream,
               "[Common]\nVersion=DSB301\nName=%s\nColor=%d,%d,%d\nDynamicsMode=1\nPlayMode=1\n",
               context.track_name, colour.red, colour.green, colour.blue);
  StreamPrintf(context.stream, "[Master]\nPreMeasure=%d\n", source.pre_measure);

  WriteInitialSingerEvent(context);
  context.events.push_back({0, 0});
  context.end_tick = 0;
  context.next_event = 1;
  context.next_handle = 1;

  WriteEvents(context, track);
  context.events.push_back({context.end_tick, kEndOfSequence});
  WriteEventList(context);
  WriteHandles(context);
  WriteCurves(context);

  return WriteTrackChunk(context.stream, context.track_name, file);
}

}  // namespace quorvane
