// The element names of the two document revisions, VOCALOID3 (root vsq3) and VOCALOID4 (root vsq4).
#pragma once

#include <cstddef>  // std::size_t
#include <string>
#include <vector>

#include "vsqx/document_access.h"
#include "sequence/sequence.h"

namespace quorvane {

// A controller id of the document and the id the conversion knows it by.
struct ControllerAlias {
  const char* written;
  const char* known_as;
};

// Every name the conversion reads. The revision differs only in these: the
// readers are the same for both, and each asks this table for what it reads.
struct Vocabulary {
  const char* root;

  const char* voice_table;
  const char* voice;
  const char* voice_bank;
  const char* voice_program;
  const char* voice_name;

  const char* master_track;
  const char* pre_measure;
  const char* resolution;
  const char* tempo;
  const char* tempo_tick;
  const char* tempo_bpm;
  const char* time_signature;
  const char* signature_measure;
  const char* numerator;
  const char* denominator;

  const char* track;
  const char* track_name;
  const char* part;
  const char* part_tick;
  const char* play_time;

  const char* singer;
  const char* singer_tick;
  const char* singer_bank;
  const char* singer_program;

  // The kinds of controller point a part holds, read kind by kind in this
  // order; null ends the list early.
  const char* controller_points[2];
  const char* point_tick;
  const char* point_value;
  // Ids taken as another before they enter the curve table; others stay as written.
  const ControllerAlias* controller_aliases;
  std::size_t controller_alias_count;

  const char* note;
  const char* note_tick;
  const char* duration;
  const char* note_number;
  const char* velocity;
  const char* lyric;
  const char* phonemes;
  const char* note_style;
  const char* style_entry;  // an id="..." entry of a note style

  const char* vibrato_curve;  // id="vibDep" or "vibRate", in a note style
  const char* vibrato_point;
  const char* vibrato_position;  // in 1/65536 of the note's length
  const char* vibrato_value;

  // The words the writer's reasons use for the places of this revision.
  const SourceWords* words;
};

extern const Vocabulary kVsq3Vocabulary;
extern const Vocabulary kVsq4Vocabulary;

// The root element of the document and the names of its revision; abandons
// when the root is neither.
Node SelectRootElement(SequenceDocument* document, const Vocabulary** vocabulary);

// Every controller id a revision writes, with the curve it names: the aliases
// first, then the curves' own ids. ids[i] names curves[i], or no curve in a
// VSQ file when curves[i] is -1; an id that is none of them names no curve.
struct CurveIdTable {
  std::vector<const char*> ids;
  std::vector<int> curves;
};
CurveIdTable MakeCurveIdTable(const Vocabulary& vocabulary);

}  // namespace quorvane
