// The sequence model as reviewed text; a broken range shows as a line, never as a crash of the test.
#include "support/sequence_dump.h"

#include <cstdio>   // std::snprintf
#include <cstring>  // std::strlen
#include <vector>

namespace quorvane::testing {
namespace {

const char* const kCurveNames[kCurveCount] = {"BRE", "BRI", "CLE", "DYN", "GEN", "OPE", "PBS", "PIT", "POR"};

std::string Number(std::int64_t value) { return std::to_string(value); }

std::string Quoted(const Sequence& s, TextRef ref) {
  if (std::size_t{ref.offset} + ref.length > s.text.size()) {
    return "<text " + Number(ref.offset) + "+" + Number(ref.length) + " outside the pool>";
  }
  return "\"" + DumpText(TextOf(s, ref)) + "\"";
}

std::string Words(const SourceWords* words) {
  if (words == nullptr) return "words none\n";
  std::string line = "words";
  for (const char* word : {words->master, words->tempo, words->time_signature, words->track, words->part,
                           words->note, words->document, words->track_elements, words->no_voice}) {
    line += word == nullptr ? std::string(" null") : " \"" + std::string(word) + "\"";
  }
  return line + "\n";
}

std::string StageOf(const Stop& stop) {
  switch (stop.stage) {
    case Stage::kComplete:
      return "complete";
    case Stage::kRoot:
      return "root";
    case Stage::kHeader:
      return "header";
    case Stage::kVoices:
      return "voices";
    case Stage::kMaster:
      return "master";
    case Stage::kTrack:
      return "track " + Number(stop.track);
  }
  return "stage " + Number(static_cast<int>(stop.stage));
}

std::string FaultOf(FaultId fault) { return fault == kNoFault ? "" : ", fault " + Number(fault); }

// The six style values in the order the dump shows them.
std::string StyleValues(const Note& n) {
  return Number(n.accent) + "," + Number(n.bend_depth) + "," + Number(n.bend_length) + "," + Number(n.decay) +
         "," + Number(n.fall_portamento) + "," + Number(n.rise_portamento);
}

std::string VibratoPoints(const Track& track, std::uint32_t begin, std::uint32_t count) {
  std::string text;
  for (std::size_t i = begin; i < std::size_t{begin} + count && i < track.vibrato_points.size(); ++i) {
    text += " " + Number(track.vibrato_points[i].position) + ":" + Number(track.vibrato_points[i].value);
  }
  if (std::size_t{begin} + count > track.vibrato_points.size()) text += " <outside the list>";
  return text;
}

std::string VibratoLine(const Track& track, const Vibrato& v) {
  std::string line = "   vibrato " + Number(v.type);
  if (v.has_length) {
    line += " length " + Number(v.length_percent) + "%";
  } else if (v.length_percent != 0) {
    line += " unused length " + Number(v.length_percent) + "%";
  }
  if (v.has_first_position) {
    line += " first " + Number(v.first_position);
  } else if (v.first_position != 0) {
    line += " unused first " + Number(v.first_position);
  }
  if (v.depth_count != 0) line += " depth" + VibratoPoints(track, v.depth_begin, v.depth_count);
  if (v.rate_count != 0) line += " rate" + VibratoPoints(track, v.rate_begin, v.rate_count);
  return line + FaultOf(v.curves_fault) + "\n";
}

std::string NoteLines(const Sequence& s, const Track& track, const Note& n) {
  std::string line = "  note " + Number(n.tick) + "+" + Number(n.duration) + " n" + Number(n.number) + " v" +
                     Number(n.velocity) + " " + Quoted(s, n.lyric) + " " + Quoted(s, n.phonemes);
  const bool styled = n.accent != 0 || n.bend_depth != 0 || n.bend_length != 0 || n.decay != 0 ||
                      n.fall_portamento != 0 || n.rise_portamento != 0;
  if (n.has_style) {
    line += " style " + StyleValues(n);
  } else if (styled) {
    line += " unused style " + StyleValues(n);
  }
  if (n.has_opening) {
    line += " opening " + Number(n.opening);
  } else if (n.opening != 0) {
    line += " unused opening " + Number(n.opening);
  }
  if (n.vibrato >= 0) line += " vibrato " + Number(n.vibrato);
  line += FaultOf(n.text_fault) + "\n";
  if (n.vibrato >= 0) {
    if (static_cast<std::size_t>(n.vibrato) < track.vibratos.size()) {
      line += VibratoLine(track, track.vibratos[static_cast<std::size_t>(n.vibrato)]);
    } else {
      line += "   vibrato <outside the list>\n";
    }
  }
  return line;
}

// Whether ranges, taken in order, cover a list of size entries exactly.
struct Coverage {
  std::size_t next = 0;
  bool exact = true;
  std::string ranges;
  void Add(std::uint32_t begin, std::uint32_t count) {
    ranges += " " + Number(begin) + "+" + Number(count);
    if (count == 0) return;  // an empty range may start anywhere
    if (begin != next) exact = false;
    next = std::size_t{begin} + count;
  }
};

std::string PointLine(const ControlPoint& p) {
  const std::size_t curve = static_cast<std::size_t>(p.curve);
  return "  point " + std::string(curve < kCurveCount ? kCurveNames[curve] : "?") + " " + Number(p.tick) +
         " " + Number(p.value) + "\n";
}

std::string TrackLines(const Sequence& s, const Track& track) {
  std::string lines = "track " + Quoted(s, track.name) + "\n";
  Coverage notes, points, vibratos, vibrato_points;
  std::vector<bool> note_shown(track.notes.size()), point_shown(track.points.size());
  for (const Part& part : track.parts) {
    lines += " part " + Number(part.tick) + "+" + Number(part.play_time) + " singer " +
             Number(part.singer_tick) + " " + Number(part.singer_bank) + "/" + Number(part.singer_program) +
             FaultOf(part.singer_fault) + "\n";
    points.Add(part.points_begin, part.points_count);
    notes.Add(part.notes_begin, part.notes_count);
    for (std::size_t i = part.points_begin; i < std::size_t{part.points_begin} + part.points_count; ++i) {
      if (i >= track.points.size()) break;
      lines += PointLine(track.points[i]);
      point_shown[i] = true;
    }
    for (std::size_t i = part.notes_begin; i < std::size_t{part.notes_begin} + part.notes_count; ++i) {
      if (i >= track.notes.size()) break;
      lines += NoteLines(s, track, track.notes[i]);
      note_shown[i] = true;
    }
  }
  // The vibratos, and their points, belong to the notes in list order.
  for (const Note& n : track.notes) {
    if (n.vibrato < 0) continue;
    vibratos.Add(static_cast<std::uint32_t>(n.vibrato), 1);
    if (static_cast<std::size_t>(n.vibrato) >= track.vibratos.size()) continue;
    const Vibrato& v = track.vibratos[static_cast<std::size_t>(n.vibrato)];
    vibrato_points.Add(v.depth_begin, v.depth_count);
    vibrato_points.Add(v.rate_begin, v.rate_count);
  }
  const auto exact = [](const Coverage& c, std::size_t size) { return c.exact && c.next == size; };
  if (exact(notes, track.notes.size()) && exact(points, track.points.size()) &&
      exact(vibratos, track.vibratos.size()) && exact(vibrato_points, track.vibrato_points.size())) {
    return lines;
  }
  // What no part's range shows, so that nothing of the track is hidden.
  lines += " ranges notes" + notes.ranges + " of " + Number(track.notes.size()) + ", points" + points.ranges +
           " of " + Number(track.points.size()) + ", vibratos" + vibratos.ranges + " of " +
           Number(track.vibratos.size()) + ", vibrato points" + vibrato_points.ranges + " of " +
           Number(track.vibrato_points.size()) + "\n";
  for (std::size_t i = 0; i < track.points.size(); ++i) {
    if (!point_shown[i]) lines += PointLine(track.points[i]);
  }
  for (std::size_t i = 0; i < track.notes.size(); ++i) {
    if (!note_shown[i]) lines += NoteLines(s, track, track.notes[i]);
  }
  return lines;
}

}  // namespace

std::string DumpText(const std::u16string& text) {
  std::string out;
  for (const char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(unit));
      out += code;
    }
  }
  return out;
}

std::string DumpSequence(const Sequence& s) {
  std::string out = Words(s.words);
  out += "header tracks " + Number(s.track_count) + ", pre-measure " + Number(s.pre_measure) +
         ", resolution " + Number(s.resolution) + "\n";
  for (const Voice& v : s.voices) {
    out += "voice " + Number(v.bank) + "/" + Number(v.program) + " " + Quoted(s, v.name) + "\n";
  }
  for (const Tempo& t : s.tempos) out += "tempo " + Number(t.tick) + " " + Number(t.bpm) + "\n";
  for (const TimeSignature& t : s.time_signatures) {
    out += "signature " + Number(t.measure) + " " + Number(t.numerator) + "/" + Number(t.denominator) + "\n";
  }
  for (const Track& track : s.tracks) out += TrackLines(s, track);
  for (std::size_t i = 0; i < s.faults.size(); ++i)
    out += "fault " + Number(i + 1) + ": " + s.faults[i] + "\n";
  out += "stop " + StageOf(s.stop);
  if (s.stop.stage != Stage::kComplete || !s.stop.reason.empty()) out += ": " + s.stop.reason;
  return out + "\n";
}

std::string DumpLines(const std::string& dump, std::initializer_list<const char*> kinds) {
  std::string kept;
  std::size_t start = 0;
  while (start < dump.size()) {
    const std::size_t end = dump.find('\n', start);
    const std::size_t stop = end == std::string::npos ? dump.size() : end + 1;
    const std::size_t word = dump.find_first_not_of(' ', start);
    for (const char* kind : kinds) {
      const std::size_t length = std::strlen(kind);
      if (word < stop && dump.compare(word, length, kind) == 0 &&
          (word + length == stop || dump[word + length] == ' ' || dump[word + length] == '\n')) {
        kept.append(dump, start, stop - start);
        break;
      }
    }
    start = stop;
  }
  return kept;
}

}  // namespace quorvane::testing
