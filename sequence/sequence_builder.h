// What every reader fills the model through: the text pool, ranges, tracks that can be dropped, stages and
// stops, deferred faults.
#pragma once

#include <cstddef>  // std::size_t
#include <string>
#include <string_view>

#include "sequence/place.h"
#include "sequence/sequence.h"

namespace quorvane {

// Fills one sequence in read order. Tracks, parts, points and notes are
// added where the reader meets them; the ranges a part keeps into its
// track's lists are the builder's. A reader's failure ends the read with
// Stop at the stage reached, or, where the writer meets it later than the
// reader, is filed with Defer and reading goes on.
class SequenceBuilder {
 public:
  // The sequence starts empty and speaks of its source in words.
  SequenceBuilder(Sequence* sequence, const SourceWords* words);

  Sequence& sequence() { return sequence_; }
  // Where the source's kind is known only once reading starts (the revision of a document).
  void SetWords(const SourceWords* words) { sequence_.words = words; }

  // ---- the text pool

  TextRef Text(std::u16string_view units);
  // Song text (a name, a lyric, phonemes) by the one rule for it: no
  // character an XML document cannot carry (U+0000-U+0008, U+000B, U+000C,
  // U+000E-U+001F, U+FFFE, U+FFFF), so that a song converts as its twin
  // document would. False, with the first such character in *barred and
  // nothing pooled.
  bool SongText(std::u16string_view units, TextRef* ref, char32_t* barred);
  // For a reader that appends to the pool in place: the pool, where it ends
  // now, what was appended since, and a rollback to there.
  std::u16string& pool() { return sequence_.text; }
  std::size_t TextMark() const { return sequence_.text.size(); }
  TextRef TextSince(std::size_t mark) const;
  void DropTextSince(std::size_t mark) { sequence_.text.resize(mark); }

  // ---- tracks, parts, points and notes

  // A new track at the end of the model, open until the next; its text starts here.
  Track& BeginTrack();
  Track& track() { return sequence_.tracks.back(); }
  // The track begun last goes again, with its parts, notes, points and text.
  void DropTrack();

  // A new part of the open track: the points and notes added until EndPart are its.
  Part& BeginPart();
  Part& part() { return sequence_.tracks.back().parts.back(); }
  void AddPoint(const ControlPoint& point) { track().points.push_back(point); }
  // A new note of the open part, value-initialised (DefaultNoteStyle() to start from the twin's defaults).
  Note& AddNote();
  void EndPart();

  // The open track, part and note, counted from 1 as the model holds them;
  // 0 for a level not open.
  Place At() const;

  // ---- stages, stops and deferred faults

  // The writer's next stage: a stop from here on is raised where the writer reaches it.
  void Reach(Stage stage) { stage_ = stage; }
  // Ends the read with reason at the stage reached; in kTrack, in the track begun last.
  void Stop(std::string reason);
  // Ends it with reason where the writer reaches track `index` (0-based), which was read whole.
  void StopInTrack(std::size_t index, std::string reason);
  // The source as a whole is refused: nothing of it counts, and the writer
  // raises reason before it checks or writes anything.
  void Refuse(std::string reason);

  // Files a failure the writer meets later than the reader, worded with its place.
  FaultId Defer(std::string reason, const Place& at);

 private:
  Sequence& sequence_;
  Stage stage_ = Stage::kRoot;
  std::size_t track_text_begin_ = 0;
  bool part_open_ = false;
};

}  // namespace quorvane
