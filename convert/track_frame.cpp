// One vsTrack into one track chunk: the frame that orders every section of its metatext.
#include "convert/track_frame.h"

#include <cstring>  // std::strncpy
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

const Colour kTrackColours[16] = {
    {181, 162, 123}, {179, 181, 123}, {157, 181, 123}, {135, 181, 123}, {123, 181, 133}, {123, 181, 154},
    {123, 181, 176}, {123, 164, 181}, {123, 142, 181}, {125, 123, 181}, {169, 123, 181}, {181, 123, 171},
    {181, 123, 149}, {181, 123, 127}, {181, 140, 123}, {181, 126, 123},
};

// Nothing moves it on, so every track takes the first colour.
const int kTrackColourIndex = 0;

struct StreamReleaser {
  void operator()(MetatextStream* stream) const { ReleaseMetatextStream(stream); }
};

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

void FirstPass(TrackContext& context, const NodeList& parts) {
  ForEachNode(parts, "musicalPart", [&](const Node& part) {
    context.part_start_tick = ReadChildInteger(part, "posTick");
    const std::int32_t play_time = ReadChildInteger(part, "playTime");
    const std::int32_t part_end = WrapAdd(context.part_start_tick, play_time);
    if (part_end > context.end_tick) context.end_tick = part_end;
    WriteSingerEvent(context, part);
    ReadControllerPoints(context, part);
    ForEachCountedChild(part, "note", [&](const Node& note) { WriteNoteEvent(context, note); });
  });
}

void SecondPass(TrackContext& context, const NodeList& parts) {
  WriteSingerHandle(context, Node());
  context.next_handle = 1;
  std::size_t note_index = 0;
  ForEachNode(parts, "musicalPart", [&](const Node& part) {
    WriteSingerHandle(context, part);
    std::u16string carried;
    ForEachCountedChild(part, "note", [&](const Node& note) {
      WriteLyricHandle(context, note, carried);
      if (context.note_has_vibrato[note_index++]) {
        WriteVibratoHandle(context, RequireChild(note, "noteStyle"), ReadChildInteger(note, "durTick"));
      }
    });
  });
}

}  // namespace

std::string Encode(const TrackContext& context, const std::u16string& text) {
  return EncodeText(text, context.settings->code_page);
}

bool SameText(const std::u16string& text, const char* constant) {
  std::size_t i = 0;
  for (; constant[i] != '\0'; ++i) {
    if (i >= text.size() || text[i] != static_cast<unsigned char>(constant[i])) return false;
  }
  return i == text.size();
}

bool ConvertTrack(const Node& track, OutputFile* file, const VoiceTable& voices, std::int32_t pre_measure,
                  const ConversionSettings& settings) {
  std::unique_ptr<MetatextStream, StreamReleaser> stream(CreateMetatextStream());
  if (!stream) AbandonConversion("out of memory for the track's text");
  TrackContext context;
  context.stream = stream.get();
  context.voices = &voices;
  context.settings = &settings;

  const std::string name = Encode(context, ReadChildText(track, "trackName"));
  std::strncpy(context.track_name, name.c_str(), sizeof context.track_name - 1);
  context.track_name[sizeof context.track_name - 1] = '\0';
  const NodeList parts = SelectNodes(track, "musicalPart");

  const Colour& colour = kTrackColours[kTrackColourIndex % 16];
  StreamPrintf(context.stream,
               "[Common]\nVersion=DSB301\nName=%s\nColor=%d,%d,%d\nDynamicsMode=1\nPlayMode=1\n",
               context.track_name, colour.red, colour.green, colour.blue);
  StreamPrintf(context.stream, "[Master]\nPreMeasure=%d\n", pre_measure);

  WriteSingerEvent(context, Node());
  context.events.push_back({0, 0});
  context.end_tick = 0;
  context.next_event = 1;
  context.next_handle = 1;

  FirstPass(context, parts);
  context.events.push_back({context.end_tick, kEndOfSequence});
  WriteEventList(context);
  SecondPass(context, parts);
  WriteCurves(context);

  return WriteTrackChunk(context.stream, context.track_name, file);
}

}  // namespace quorvane
