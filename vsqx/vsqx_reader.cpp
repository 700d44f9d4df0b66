// The .vsqx reader: a loaded document of either revision into the sequence model.
#include "vsqx/vsqx_reader.h"

#include <new>  // std::bad_alloc
#include <vector>

#include "sequence/sequence_builder.h"
#include "vsqx/vocabulary.h"

namespace quorvane {
namespace {

// What every read of one document shares, and lists reused from one element to the next.
struct Reader {
  SequenceBuilder& out;
  const Vocabulary& names;
  const ConversionSettings& settings;
  CurveIdTable curve_ids = {};
  // Three lists are enough for the two controller kinds a vocabulary can name plus the notes;
  // another kind needs a longer array here and in ReadPart.
  std::vector<Node> part_children[3] = {};
  std::vector<Node> style_children[2] = {};
  // Scratch space for the vibrato being read. The finished points are copied into the track, so
  // nothing may rely on these between notes.
  std::vector<VibratoPoint> depth = {};
  std::vector<VibratoPoint> rate = {};
};

// Clearing a vector keeps its capacity, so the lists of one part or note style reuse the storage
// of the one before.
void ClearLists(std::vector<Node>* lists, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) lists[i].clear();
}

// Files a failure the writer meets later than the reader, with the place a
// walk over the document would have named: the element being read.
FaultId Defer(Reader& reader, const ConversionAbandoned& failure) {
  // The caller stores the returned id in the fault field of the note, part or vibrato and carries
  // on, so one bad element does not end the read.
  return reader.out.Defer(failure.what(), reader.out.At());
}

void ReadVoices(Reader& reader, const Node& voice_table) {
  const Vocabulary& names = reader.names;
  ForEachChild(voice_table, names.voice, [&](const Node& element) {
    const char* const fields[] = {names.voice_bank, names.voice_program, names.voice_name};
    // The index given to Integer or Require is a position in fields, so the array and the reads
    // below must change together.
    const FirstChildren<3> found(element, fields);
    Voice voice;
    voice.bank = found.Integer(0);
    voice.program = found.Integer(1);
    voice.name = reader.out.Text(Text(found.Require(2)));
    reader.out.sequence().voices.push_back(voice);
  });
}

void ReadMasterEvents(Reader& reader, const Node& master) {
  const Vocabulary& names = reader.names;
  // Both loops share this try, so a failure in a tempo or a time signature gets the same context.
  // Events already pushed stay in the sequence.
  try {
    ForEachChild(master, names.tempo, [&](const Node& element) {
      const char* const fields[] = {names.tempo_tick, names.tempo_bpm};
      const FirstChildren<2> found(element, fields);
      Tempo tempo;
      tempo.tick = found.Integer(0);
      tempo.bpm = found.Integer(1);
      reader.out.sequence().tempos.push_back(tempo);
    });
    ForEachChild(master, names.time_signature, [&](const Node& element) {
      const char* const fields[] = {names.signature_measure, names.numerator, names.denominator};
      const FirstChildren<3> found(element, fields);
      TimeSignature signature;
      signature.measure = found.Integer(0);
      signature.numerator = found.Integer(1);
      signature.denominator = found.Integer(2);
      reader.out.sequence().time_signatures.push_back(signature);
    });
  } catch (ConversionAbandoned& failure) {
    failure.AddContext("<" + std::string(names.master_track) + ">");
    // A bare throw passes on the same object that AddContext has just extended, and
    // ReadVsqxSequence then stops on it.
    throw;
  }
}

void ReadControllerPoint(Reader& reader, const Node& element) {
  const Vocabulary& names = reader.names;
  const char* const fields[] = {names.point_tick, names.point_value};
  const FirstChildren<2> found(element, fields);
  ControlPoint point;
  point.tick = found.Integer(0);
  const Node& value = found.Require(1);
  const CurveIdTable& ids = reader.curve_ids;
  // The match is a position in the id table, not yet a curve. With the VSQ4 names "D" is entry 0
  // and curves[0] is 3, the place of "DYN" in the curve order; with the VSQ3 names there are no
  // aliases and "DYN" is itself entry 3.
  const int match = MatchFirstAttribute(value, ids.ids.data(), ids.ids.size());
  // The test for a negative match must come first, since -1 cast to size_t would index far outside
  // the table. An id that matches can still have curve -1.
  const bool known = match >= 0 && ids.curves[static_cast<std::size_t>(match)] >= 0;
  if (known) point.curve = static_cast<CurveId>(ids.curves[static_cast<std::size_t>(match)]);
  // The value is read before the point is judged, so a failure here ends the read even for a curve
  // that would be dropped.
  point.value = ReadInteger(value);
  // A curve the host has no name for is never written.
  if (known) reader.out.AddPoint(point);
}

// The attr ids a note style reads, in the order of StyleId.
const char* const kStyleIds[] = {"accent",   "bendDep", "bendLen", "decay", "fallPort",
                                 "risePort", "vibType", "opening", "vibLen"};
// Each enumerator equals the position of its id in kStyleIds: "vibType" stands at 6, and so does
// kVibratoType. A new id has to go into both at the same place.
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

// The vibrato's curves, which the writer walks when it writes the handle:
// depth points then rate points, each in read order.
void ReadVibratoCurves(Reader& reader, Track& track, Vibrato& vibrato, std::vector<Node>& curves) {
  const Vocabulary& names = reader.names;
  std::vector<VibratoPoint>& depth = reader.depth;
  std::vector<VibratoPoint>& rate = reader.rate;
  // The lists still hold the points of the previous vibrato, or part of them if its read failed.
  depth.clear();
  rate.clear();
  ForEachListed(curves, names.vibrato_curve, [&](const Node& sequence) {
    const char* const ids[] = {"vibDep", "vibRate"};
    const int id = MatchAttribute(sequence, "id", ids);
    // Several sequences with the same id add to one list, and a sequence with any other id is
    // skipped.
    std::vector<VibratoPoint>* curve = id == 0 ? &depth : id == 1 ? &rate : nullptr;
    if (curve == nullptr) return;
    ForEachChild(sequence, names.vibrato_point, [&](const Node& element) {
      const char* const fields[] = {names.vibrato_position, names.vibrato_value};
      const FirstChildren<2> found(element, fields);
      VibratoPoint point;
      point.position = found.Integer(0);
      point.value = found.Integer(1);
      curve->push_back(point);
    });
  });
  // Points reach the track only after every curve was read, so a failure above leaves the track's
  // points as they were. If the track holds 10 points and this vibrato has 3 depth and 2 rate
  // points, depth_begin is 10 and rate_begin 13, taken after the depth points went in.
  vibrato.depth_begin = static_cast<std::uint32_t>(track.vibrato_points.size());
  vibrato.depth_count = static_cast<std::uint32_t>(depth.size());
  track.vibrato_points.insert(track.vibrato_points.end(), depth.begin(), depth.end());
  vibrato.rate_begin = static_cast<std::uint32_t>(track.vibrato_points.size());
  vibrato.rate_count = static_cast<std::uint32_t>(rate.size());
  track.vibrato_points.insert(track.vibrato_points.end(), rate.begin(), rate.end());
}

// The style's entries, the last of an id winning, and its vibrato.
void ReadNoteStyle(Reader& reader, Track& track, Note& note, const Node& style) {
  const Vocabulary& names = reader.names;
  note.has_style = true;
  const char* const kinds[] = {names.style_entry, names.vibrato_curve};
  std::vector<Node>* children = reader.style_children;
  ClearLists(children, 2);
  SelectChildLists(style, kinds, 2, children);
  // Gathered locally because the type may come after the other entries; it joins the track only
  // once the type proves positive.
  Vibrato vibrato;
  ForEachListed(children[0], kinds[0], [&](const Node& entry) {
    const int id = MatchAttribute(entry, "id", kStyleIds);
    // Read before the id is looked at, so an entry with an unknown id must still hold a readable
    // value.
    const std::int32_t value = ReadInteger(entry);
    switch (id) {
      case kAccent:
        note.accent = value;
        break;
      case kBendDepth:
        note.bend_depth = value;
        break;
      case kBendLength:
        note.bend_length = value;
        break;
      case kDecay:
        note.decay = value;
        break;
      case kFallPortamento:
        note.fall_portamento = value;
        break;
      case kRisePortamento:
        note.rise_portamento = value;
        break;
      case kVibratoType:
        vibrato.type = value;
        break;
      case kVibratoLength:
        vibrato.has_length = true;
        vibrato.length_percent = value;
        break;
      case kOpening:
        note.has_opening = true;
        note.opening = value;
        break;
      default:
        break;
    }
  });
  // Without a positive type the length is dropped too, and note.vibrato keeps its initial value.
  if (vibrato.type <= 0) return;

  // The first point of the first curve, whatever its id, decides the delay.
  std::vector<Node>& curves = children[1];
  if (!curves.empty()) {
    const Node point = SelectSingleNode(curves.front(), names.vibrato_point);
    const Node position = point ? SelectSingleNode(point, names.vibrato_position) : Node();
    if (position) {
      vibrato.has_first_position = true;
      // This read lies outside the try below, so a failure here is not deferred but ends the whole
      // read.
      vibrato.first_position = ReadInteger(position);
    }
  }
  // Only a vibrato with a first point is ever written, so only its curves are read.
  if (vibrato.has_first_position) {
    try {
      ReadVibratoCurves(reader, track, vibrato, curves);
    } catch (ConversionAbandoned& failure) {
      vibrato.curves_fault = Defer(reader, failure);
    }
  }
  // The index is taken before the push: with 4 vibratos in the track, the new one is number 4. A
  // vibrato whose curves failed is added as well, carrying its fault.
  note.vibrato = static_cast<std::int32_t>(track.vibratos.size());
  track.vibratos.push_back(vibrato);
}

void ReadNote(Reader& reader, Track& track, const Node& element) {
  const Vocabulary& names = reader.names;
  enum { kTick, kDuration, kNumber, kVelocity, kStyle, kLyric, kPhonemes, kFieldCount };
  const char* const fields[kFieldCount] = {names.note_tick, names.duration,   names.note_number,
                                           names.velocity,  names.note_style, names.lyric,
                                           names.phonemes};
  const FirstChildren<kFieldCount> found(element, fields);
  Note& note = reader.out.AddNote();
  note.tick = found.Integer(kTick);
  note.duration = found.Integer(kDuration);
  note.number = found.Integer(kNumber);
  // Without import_vel the velocity is never converted, and the note keeps its initial one.
  if (reader.settings.import_vel) note.velocity = found.Integer(kVelocity);
  const Node& style = found.Optional(kStyle);
  if (style) ReadNoteStyle(reader, track, note, style);
  SequenceBuilder& out = reader.out;
  const std::size_t start = out.TextMark();
  try {
    // Both elements are required before any text is appended, so a missing one is noticed while
    // the pool is still untouched.
    const Node& lyric = found.Require(kLyric);
    const Node& phonemes = found.Require(kPhonemes);
    AppendTextTo(lyric, &out.pool());
    note.lyric = out.TextSince(start);
    // The phonemes follow the lyric directly in the pool, so this second mark is both the end of
    // the one and the start of the other.
    const std::size_t middle = out.TextMark();
    AppendTextTo(phonemes, &out.pool());
    note.phonemes = out.TextSince(middle);
  } catch (ConversionAbandoned& failure) {
    out.DropTextSince(start);  // a lyric read before its phonemes failed belongs to no note
    note.text_fault = Defer(reader, failure);
  }
}

void ReadPart(Reader& reader, Track& track, const Node& element) {
  const Vocabulary& names = reader.names;
  const char* const fields[] = {names.part_tick, names.play_time, names.singer};
  const FirstChildren<3> found(element, fields);
  Part& part = reader.out.BeginPart();
  part.tick = found.Integer(0);
  part.play_time = found.Integer(1);
  const Node& singer = found.Require(2);
  // The singer's tick is read outside the try, so its failure ends the read, while a bad bank or
  // program is only deferred.
  part.singer_tick = ReadChildInteger(singer, names.singer_tick);
  try {
    const char* const singer_fields[] = {names.singer_bank, names.singer_program};
    const FirstChildren<2> voice(singer, singer_fields);
    part.singer_bank = voice.Integer(0);
    part.singer_program = voice.Integer(1);
  } catch (ConversionAbandoned& failure) {
    part.singer_fault = Defer(reader, failure);
  }

  // The part's children sorted by kind in one walk: points of each kind, then notes.
  const char* kinds[3];
  std::size_t kind_count = 0;
  for (const char* kind : names.controller_points) {
    if (kind != nullptr) kinds[kind_count++] = kind;
  }
  // The notes' list comes right after the controller kinds. With the VSQ3 names the kinds are
  // mCtrl, sCtrl and note, so notes is 2; with the VSQ4 names they are cc and note, so notes is 1
  // and kinds[2] stays unset and unused.
  const std::size_t notes = kind_count;
  kinds[kind_count++] = names.note;
  std::vector<Node>* children = reader.part_children;
  ClearLists(children, 3);
  SelectChildLists(element, kinds, kind_count, children);

  // Every point of the first kind is handed on before any of the second, wherever they stand in
  // the part.
  for (std::size_t kind = 0; kind < notes; ++kind) {
    ForEachListed(children[kind], kinds[kind],
                  [&](const Node& point) { ReadControllerPoint(reader, point); });
  }
  ForEachListed(children[notes], names.note, [&](const Node& note) { ReadNote(reader, track, note); });
  reader.out.EndPart();
}

void ReadTrack(Reader& reader, const Node& element) {
  const Vocabulary& names = reader.names;
  Track& track = reader.out.BeginTrack();
  track.name = reader.out.Text(ReadChildText(element, names.track_name));
  ForEachChild(element, names.part, [&](const Node& part) { ReadPart(reader, track, part); });
}

}  // namespace

Sequence ReadVsqxSequence(SequenceDocument* document, const ConversionSettings& settings) {
  Sequence sequence;
  // The revision is unknown until the root is found, so the builder starts with the VSQ3 words; a
  // missing root is reported with those.
  SequenceBuilder out(&sequence, kVsq3Vocabulary.words);
  // A failure ends the read where it happened: the stage says how far the writer gets before it.
  try {
    const Vocabulary* vocabulary = nullptr;
    const Node root = SelectRootElement(document, &vocabulary);
    const Vocabulary& names = *vocabulary;
    out.SetWords(names.words);
    Reader reader{out, names, settings, MakeCurveIdTable(names)};
    const Node master = RequireChild(root, names.master_track);
    // Counted ahead of the stages, so the total stands even if the read later stops partway
    // through a track.
    ForEachChild(root, names.track, [&](const Node&) { ++sequence.track_count; });

    // Each stage is announced before its first read, so a failure is filed under the stage it
    // happened in.
    out.Reach(Stage::kHeader);
    const char* const master_fields[] = {names.pre_measure, names.resolution};
    const FirstChildren<2> master_found(master, master_fields);
    sequence.pre_measure = master_found.Integer(0);
    sequence.resolution = master_found.Integer(1);

    out.Reach(Stage::kVoices);
    ReadVoices(reader, RequireChild(root, names.voice_table));

    out.Reach(Stage::kMaster);
    ReadMasterEvents(reader, master);

    out.Reach(Stage::kTrack);
    ForEachChild(root, names.track, [&](const Node& track) { ReadTrack(reader, track); });
  } catch (const ConversionAbandoned& failure) {
    out.Stop(failure.what());
  } catch (const std::bad_alloc&) {
    // The inner handlers catch only ConversionAbandoned, so running out of memory inside a note or
    // part comes straight here and is never deferred.
    out.Stop("out of memory");
  }
  // After a stop the caller still gets the sequence with what was read so far, not an exception.
  return sequence;
}

}  // namespace quorvane
