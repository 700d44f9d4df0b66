// The model filled in read order: ranges, text, stops and faults kept by one rule for every reader.
#include "sequence/sequence_builder.h"

#include <utility>  // std::move

namespace quorvane {
namespace {

// A character no text of a song may hold: an XML document cannot carry it.
// Every one of them is a single UTF-16 unit.
bool IsBarredUnit(char16_t unit) {
  // Tab, line feed and carriage return pass, and so do surrogates.
  return unit <= 0x08 || unit == 0x0B || unit == 0x0C || (unit >= 0x0E && unit <= 0x1F) || unit == 0xFFFE ||
         unit == 0xFFFF;
}

}  // namespace

SequenceBuilder::SequenceBuilder(Sequence* sequence, const SourceWords* words) : sequence_(*sequence) {
  // Clears whatever the caller's sequence held, its words included, so the words are set
  // afterwards. The builder keeps a reference: the sequence must outlive it.
  sequence_ = Sequence();
  sequence_.words = words;
}

TextRef SequenceBuilder::Text(std::u16string_view units) {
  return AddText(sequence_, units.data(), units.size());
}

bool SequenceBuilder::SongText(std::u16string_view units, TextRef* ref, char32_t* barred) {
  // Scans all units before pooling, so a refusal leaves the pool as it was.
  for (const char16_t unit : units) {
    if (IsBarredUnit(unit)) {
      *barred = unit;
      return false;
    }
  }
  *ref = Text(units);
  return true;
}

TextRef SequenceBuilder::TextSince(std::size_t mark) const {
  return TextRef{static_cast<std::uint32_t>(mark), static_cast<std::uint32_t>(sequence_.text.size() - mark)};
}

Track& SequenceBuilder::BeginTrack() {
  // Only the latest track's mark is kept, so DropTrack can undo just the track begun last. The
  // reference returned lasts until another track is added.
  track_text_begin_ = sequence_.text.size();
  part_open_ = false;
  return sequence_.tracks.emplace_back();
}

void SequenceBuilder::DropTrack() {
  sequence_.tracks.pop_back();
  // Only the text goes back to the mark; faults already filed stay, and their ids remain valid.
  sequence_.text.resize(track_text_begin_);  // whatever its content was, it is not in the model
  part_open_ = false;
}

Part& SequenceBuilder::BeginPart() {
  Track& open = track();
  Part& part = open.parts.emplace_back();
  // A part owns a contiguous stretch of the track's lists, so parts cannot nest. With 5 notes
  // already in the track, notes_begin is 5, and 3 more make EndPart store a count of 3.
  part.points_begin = static_cast<std::uint32_t>(open.points.size());
  part.notes_begin = static_cast<std::uint32_t>(open.notes.size());
  part_open_ = true;
  return part;
}

Note& SequenceBuilder::AddNote() { return track().notes.emplace_back(); }

void SequenceBuilder::EndPart() {
  Track& open = track();
  Part& part = open.parts.back();
  part.points_count = static_cast<std::uint32_t>(open.points.size() - part.points_begin);
  part.notes_count = static_cast<std::uint32_t>(open.notes.size() - part.notes_begin);
  part_open_ = false;
}

Place SequenceBuilder::At() const {
  Place at;
  at.track = sequence_.tracks.size();
  if (part_open_) {
    const Track& open = sequence_.tracks.back();
    at.part = open.parts.size();
    // Counted from the part's own start: 7 notes in the track with notes_begin 5 is note 2. The
    // part's notes_count is not filled until EndPart.
    at.note = open.notes.size() - open.parts.back().notes_begin;
  }
  return at;
}

void SequenceBuilder::Stop(std::string reason) {
  // With no track begun there is no last index to take, so 0 is used. What was read so far stays
  // in the model.
  const bool in_track = stage_ == Stage::kTrack && !sequence_.tracks.empty();
  sequence_.stop = {stage_, in_track ? sequence_.tracks.size() - 1 : 0, std::move(reason)};
}

void SequenceBuilder::StopInTrack(std::size_t index, std::string reason) {
  sequence_.stop = {Stage::kTrack, index, std::move(reason)};
}

void SequenceBuilder::Refuse(std::string reason) {
  // Saved across the reset, which would null it; Defer dereferences the words.
  const SourceWords* const words = sequence_.words;
  sequence_ = Sequence();
  sequence_.words = words;
  sequence_.stop = {Stage::kRoot, 0, std::move(reason)};
  stage_ = Stage::kRoot;
  part_open_ = false;
}

FaultId SequenceBuilder::Defer(std::string reason, const Place& at) {
  // The id is the list's size after the append, so the first fault gets 1 and 0 stays free for
  // none.
  return AddFault(sequence_, Placed(std::move(reason), at, *sequence_.words));
}

}  // namespace quorvane
