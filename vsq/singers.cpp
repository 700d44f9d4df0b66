// Singer events (first pass) and singer handles (second pass) of a track.
#include "vsq/singers.h"

#include "text/text_encoding.h"

namespace quorvane {
namespace {

constexpr std::uint32_t kSingerIconBase = 0x07010000;  // 117506048

}  // namespace

// Both numbers are fixed at 0; neither the counters nor context.events change here, so placing
// this event in the list is left to the caller.
void WriteInitialSingerEvent(TrackContext& context) {
  StreamPrintf(context.stream, "[ID#%04d]\nType=Singer\nIconHandle=h#%04d\n", 0, 0);
}

// The handle number is only promised here: WritePartSingerHandle must draw the same one in the
// second pass, so both passes have to take handles in the same order from the same start.
void WritePartSingerEvent(TrackContext& context, const Part& part) {
  const std::int32_t tick = WrapAdd(context.part_start_tick, part.singer_tick);
  const std::int32_t event = context.next_event++;
  StreamPrintf(context.stream, "[ID#%04d]\nType=Singer\nIconHandle=h#%04d\n", event, context.next_handle++);
  context.events.push_back({tick, event});
}

void WriteInitialSingerHandle(TrackContext& context) {
  if (context.voices->empty()) AbandonAt(context, context.sequence->words->no_voice);
  // The map is ordered by key, so its first entry has the lowest. The key splits back into bank
  // and program: 517 is bank 2, program 5.
  const auto& [key, voice] = *context.voices->begin();
  StreamPrintf(
      context.stream,
      "[h#%04d]\nIconID=$07010000\nIDS=%s\nOriginal=0\nCaption=\nLength=1\nLanguage=%d\nProgram=%d\n", 0,
      EncodeLineText(TextOf(*context.sequence, voice.name), context.settings->code_page).c_str(),
      (key >> 8) & 0xFF, key & 0xFF);
}

void WritePartSingerHandle(TrackContext& context, const Part& part) {
  // Raised before the bank and program are used and before a handle number is taken.
  RaiseFault(*context.sequence, part.singer_fault);
  const std::int32_t bs = part.singer_bank;
  const std::int32_t pc = part.singer_program;
  // A voice the table does not list sings as voice 0 with no name; the table stays as it is.
  const auto found_voice = context.voices->find(VoiceKey(bs, pc));
  const bool listed = found_voice != context.voices->end();
  const std::int32_t index = listed ? found_voice->second.index : 0;
  const std::string name = listed ? EncodeLineText(TextOf(*context.sequence, found_voice->second.name),
                                                   context.settings->code_page)
                                  : "";
  // The icon follows the voice's position in the table, so index 3 gives $07010003; bank and
  // program are the part's own even when the voice is unlisted.
  StreamPrintf(context.stream,
               "[h#%04d]\nIconID=$%08x\nIDS=%s\nOriginal=0\nCaption=\nLength=1\nLanguage=%d\nProgram=%d\n",
               context.next_handle++, kSingerIconBase + static_cast<std::uint32_t>(index), name.c_str(), bs,
               pc);
}

}  // namespace quorvane
