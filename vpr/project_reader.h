// What the .vpr reader's kinds of object share: the context of one read, and the rows that one file's
// kinds name in another's (vpr_reader.cpp tells how they read the project).
#pragma once

#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t
#include <map>
#include <string>
#include <vector>

#include "sequence/pre_measures.h"  // kTwinTempo
#include "sequence/sequence.h"
#include "sequence/sequence_builder.h"
#include "sequence/voice_table.h"
#include "vpr/json_rows.h"

namespace quorvane::vpr_project {

extern const SourceWords kProjectWords;

// The singer a part names, entered in the voice table once its track is known to convert.
struct SingerKey {
  std::string component;
  std::int32_t language = 0;
};

// One read of one project: the model it fills, and what the open objects
// have read so far that only their end puts into the model.
struct ProjectReader {
  ProjectReader(Sequence* sequence, std::size_t point_bound);

  SequenceBuilder out;
  JsonRowReader<ProjectReader> json;
  const std::size_t point_bound;  // about the most control points the document can hold

  // masterTrack
  std::int32_t global_tempo = kTwinTempo;
  Tempo tempo;
  std::int32_t bar = 0;
  TimeSignature signature;
  // "voices": the names from the list, the table from the parts that sing.
  std::string voice_component;
  std::u16string voice_name;
  std::map<std::string, std::u16string> voice_names;
  VoiceTableBuilder voice_table;
  // The open track, part, note, controller and point.
  std::vector<SingerKey> track_singers;  // of each part
  SingerKey part_singer, ai_singer;
  bool part_has_voice = false;
  Note* note = nullptr;  // the track's last, while open
  std::int32_t vibrato_type = 0, vibrato_duration = 0;
  std::size_t controller_begin = 0;  // its first point in the track's list
  bool controller_written = false;
  CurveId controller_curve = CurveId::kDYN;
  ControlPoint* point = nullptr;  // the track's last, while open
};

using Row = JsonRow<ProjectReader>;
using KeyRule = JsonKey<ProjectReader>;
using Kind = JsonKind;

// The kinds of object that others hold across files, each defined in its file.
namespace master {  // project_master.cpp
extern const Row kRow;
}
namespace voice_entry {  // project_master.cpp
extern const Row kRow;
}
namespace track {  // project_tracks.cpp
extern const Row kRow;
}

}  // namespace quorvane::vpr_project
