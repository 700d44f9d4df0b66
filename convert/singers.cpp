// Singer events (first pass) and singer handles (second pass) of a track.
#include "convert/singers.h"

namespace quorvane {
namespace {

// A voice's position in the table is added to this, so position 3 is written as $07010003.
constexpr std::uint32_t kSingerIconBase = 0x07010000;  // 117506048

}  // namespace

// A null part stands for the track's initial singer: it uses number 0 for event and handle, leaves
// both counters alone and adds nothing to the event list.
void WriteSingerEvent(TrackContext& context, const Node& part) {
  if (!part) {
    StreamPrintf(context.stream, "[ID#%04d]\nType=Singer\nIconHandle=h#%04d\n", 0, 0);
    return;
  }
  const Node singer = RequireChild(part, "singer");
  // posTick counts from the start of the part: 480 in a part that starts at 7680 gives 7920 + 240
  // = 8160.
  const std::int32_t tick = WrapAdd(context.part_start_tick, ReadChildInteger(singer, "posTick"));
  const std::int32_t event = context.next_event++;
  StreamPrintf(context.stream, "[ID#%04d]\nType=Singer\nIconHandle=h#%04d\n", event, context.next_handle++);
  context.events.push_back({tick, event});
}

// Handles are numbered afresh from next_handle, so parts must come in the order WriteSingerEvent
// saw them, or an event's IconHandle would name another singer.
void WriteSingerHandle(TrackContext& context, const Node& part) {
  if (!part) {
    if (context.voices->empty()) {
      AbandonConversion("<vVoiceTable> holds no vVoice, so the track has no initial singer");
    }
    // The map is ordered by key, so begin() is the lowest; key 258 (0x0102) gives Language=1 and
    // Program=2.
    const auto& [key, voice] = *context.voices->begin();
    StreamPrintf(
        context.stream,
        "[h#%04d]\nIconID=$07010000\nIDS=%s\nOriginal=0\nCaption=\nLength=1\nLanguage=%d\nProgram=%d\n", 0,
        Encode(context, voice.name).c_str(), (key >> 8) & 0xFF, key & 0xFF);
    return;
  }
  const Node singer = RequireChild(part, "singer");
  const std::int32_t bs = ReadChildInteger(singer, "vBS");
  const std::int32_t pc = ReadChildInteger(singer, "vPC");
  // A voice the table does not list sings as voice 0 with no name; the table stays as it is.
  const auto found = context.voices->find(WrapAdd(WrapMultiply(bs, 256), pc));
  const std::int32_t index = found != context.voices->end() ? found->second.index : 0;
  const std::string name =
      found != context.voices->end() ? Encode(context, found->second.name) : std::string();
  StreamPrintf(context.stream,
               "[h#%04d]\nIconID=$%08x\nIDS=%s\nOriginal=0\nCaption=\nLength=1\nLanguage=%d\nProgram=%d\n",
               context.next_handle++, kSingerIconBase + static_cast<std::uint32_t>(index), name.c_str(), bs,
               pc);
}

}  // namespace quorvane
