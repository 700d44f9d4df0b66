// The twin rules for a song: 4 pre-measures before it, one voice, one track named by the project, one part
// that holds every note section, a dynamics point where the intensity changes, phonemes from the lyrics.
//
// The text is walked twice: once for what may fail before any note section
// does (the section headers, the settings, wherever they stand), then once
// for the note sections in file order, which fill the model as they come.
#include "ust/ust_reader.h"

#include <cstdint>  // std::int32_t, std::int64_t, std::uint32_t
#include <cstdio>   // std::snprintf
#include <cstring>  // std::memchr
#include <new>      // std::bad_alloc
#include <string>
#include <vector>

#include "phonemes/lyric_phonemes.h"
#include "sequence/pre_measures.h"
#include "sequence/sequence_builder.h"
#include "sequence/voice_table.h"
#include "ust/lyric_reduction.h"
#include "ust/song_decoder.h"
#include "ust/song_number.h"
#include "ust/song_sections.h"
#include "ust/song_text.h"

namespace quorvane {
namespace {

const SourceWords kSongWords{"[#SETTING]", "Tempo",  "time signature",       "track", "part", "note",
                             "the song",   "tracks", "the song has no voice"};

constexpr std::int32_t kInt32Max = 2147483647;
constexpr std::int64_t kSlowestTempo = 358;    // below it a quarter note outlasts a MIDI tempo (0xFFFFFF us)
constexpr std::int32_t kDefaultDynamics = 64;  // what a VSQ track starts with
constexpr std::size_t kShownCharacters = 40;

struct SettingKeys {
  KeyValue project_name, tempo, time_signatures;
};

struct NoteKeys {
  KeyValue length, lyric, tempo, note_number, velocity, intensity;
};

void StoreNoteKey(NoteKeys* keys, std::string_view key, std::string_view value) {
  switch (key.size()) {
    case 5:
      if (key == "Lyric") StoreKey(&keys->lyric, value, true);
      if (key == "Tempo") StoreKey(&keys->tempo, value);
      break;
    case 6:
      if (key == "Length") StoreKey(&keys->length, value);
      break;
    case 7:
      if (key == "NoteNum") StoreKey(&keys->note_number, value);
      break;
    case 8:
      if (key == "Velocity") StoreKey(&keys->velocity, value);
      break;
    case 9:
      if (key == "Intensity") StoreKey(&keys->intensity, value);
      break;
    default:
      break;
  }
}

// A character no Lyric or ProjectName may hold; each is one UTF-16 unit.
bool IsBarredUnit(char16_t unit) { return unit <= 0x1F || unit == 0xFFFE || unit == 0xFFFF; }

std::string CodePointName(char16_t unit) {
  char name[8];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(unit));
  return name;
}

// A number as written, for a reason about its value: cut when long.
std::string Shown(std::string_view number) {
  if (number.size() <= kShownCharacters) return std::string(number);
  return std::string(number.substr(0, kShownCharacters)) + "...";
}

// The sections whose keys a reason names.
enum class Section : std::uint8_t { kSetting, kNote };

// One read of one song: the checks in the order in which their failures win,
// and the model filled as the twin's read would fill it.
class SongReader {
 public:
  SongReader(std::string_view text, SongEncoding encoding, Sequence* sequence)
      : text_(text), decoder_(encoding), out_(sequence, &kSongWords), sequence_(*sequence) {}

  // False with the reason when the song has no twin.
  bool Read() {
    if (!ScanSections() || !ReadSettings()) return false;
    if (note_sections_ == 0) return Fail("the file has no note section");
    StartPart();
    if (!ReadNotes()) return false;
    FinishPart();
    return true;
  }

  const std::string& failure() const { return failure_; }

  // The song's failures are the twin's absence: nothing of the song counts.
  void Refuse() { out_.Refuse(failure_); }

 private:
  bool Fail(std::string reason) {
    failure_ = std::move(reason);
    return false;
  }

  // The line of a stretch of the text, counted only for a reason.
  std::size_t LineOf(std::string_view within) const {
    return LineOfOffset(text_, static_cast<std::size_t>(within.data() - text_.data()));
  }
  // A reason's start: the section ([#SETTING], or the note section being read) and the line of at.
  std::string Place(Section section, std::string_view at) const {
    const std::string name =
        section == Section::kSetting ? std::string("[#SETTING]") : "note [#" + std::string(note_name_) + "]";
    return name + " (line " + std::to_string(LineOf(at)) + "): ";
  }

  // A value of the song as a reason shows it: quoted, cut when long, a control character as '?'.
  std::string Quoted(std::string_view value) {
    std::u16string& units = scratch_;
    units.clear();
    decoder_.Append(value, &units);
    const bool cut = units.size() > kShownCharacters;
    if (cut) units.resize(kShownCharacters);
    for (char16_t& unit : units) {
      if (unit < 0x20 || unit == 0x7F) unit = u'?';
    }
    return "\"" + Utf8Of(units) + (cut ? "...\"" : "\"");
  }

  // The first walk: every section header before [#TRACKEND] is checked in
  // file order, the settings' keys gathered and the note sections counted.
  bool ScanSections() {
    SongLines lines(text_);
    std::string_view line, name, key, value;
    SectionKind section = SectionKind::kSkipped;  // the lines before the first header are no section's
    while (lines.Next(&line)) {
      if (!line.empty() && line[0] == '[') {
        if (!ReadSectionHeader(line, decoder_, &scratch_, &section, &name)) {
          return Fail("line " + std::to_string(LineOf(line)) + ": " + Quoted(line) + " is no section header");
        }
        if (section == SectionKind::kTrackEnd) break;
        if (section == SectionKind::kNote) ++note_sections_;
      } else if (section == SectionKind::kSetting && SplitKeyLine(line, &key, &value)) {
        if (key == "ProjectName") StoreKey(&settings_.project_name, value);
        if (key == "Tempo") StoreKey(&settings_.tempo, value);
        if (key == "TimeSignatures") StoreKey(&settings_.time_signatures, value);
      }
      // Only the settings' lines are read here.
      if (section != SectionKind::kSetting) lines.SkipToBracketLine();
    }
    return true;
  }

  // Decodes a Lyric or ProjectName onto the text pool; false with the reason,
  // and nothing pooled, when it holds a character no song text may hold.
  bool PoolText(const KeyValue& key, const char* name, Section section, TextRef* ref) {
    const std::size_t mark = out_.TextMark();
    std::u16string& pool = out_.pool();
    decoder_.Append(key.value, &pool);
    for (std::size_t i = mark; i < pool.size(); ++i) {
      if (IsBarredUnit(pool[i])) {
        const char16_t unit = pool[i];
        out_.DropTextSince(mark);
        return Fail(Place(section, key.value) + name + " holds the character " + CodePointName(unit) +
                    ", which has no place in a sequence");
      }
    }
    *ref = out_.TextSince(mark);
    return true;
  }

  // A tempo in BPM as the model's bpm * 100; false with the reason.
  bool ReadTempo(const KeyValue& key, Section section, std::int32_t* bpm) {
    SongNumber number;
    if (!ReadSongNumber(key.value, &number))
      return Fail(Place(section, key.value) + "Tempo " + Quoted(key.value) + " is not a number");
    const std::int64_t value = HundredthsRounded(number);
    if (value < kSlowestTempo) {
      return Fail(Place(section, key.value) + "Tempo " + Shown(key.value) +
                  " is out of range: below 3.575 BPM a quarter note lasts longer than a MIDI tempo can say");
    }
    if (value > kInt32Max) {
      return Fail(Place(section, key.value) + "Tempo " + Shown(key.value) +
                  " is out of range: from 21474836.475 BPM on it does not fit a sequence");
    }
    *bpm = static_cast<std::int32_t>(value);
    return true;
  }

  bool ReadSettings() {
    Track& track = out_.BeginTrack();
    const KeyValue& name = settings_.project_name;
    if (name.present() && !PoolText(name, "ProjectName", Section::kSetting, &track.name)) return false;
    const KeyValue& tempo = settings_.tempo;
    if (tempo.present() && !ReadTempo(tempo, Section::kSetting, &start_tempo_)) return false;
    return ReadTimeSignatures();
  }

  // The twin's time signatures, at its measures, with the pre-measures' length they give.
  bool ReadTimeSignatures() {
    const KeyValue& key = settings_.time_signatures;
    TimeSignature first{0, 4, 4};  // the one in force at bar 0
    if (key.present()) {
      const std::string place = Place(Section::kSetting, key.value) + "TimeSignatures";
      std::size_t group = 0;
      std::int64_t previous_bar = 0;
      bool failed = false;
      const auto read_group = [&](std::string_view numerator, std::string_view denominator,
                                  std::string_view bar) {
        const std::string which = place + ": time signature " + std::to_string(++group) + " has the ";
        const std::int64_t nu = DigitsValue(numerator), de = DigitsValue(denominator), at = DigitsValue(bar);
        TimeSignature signature{0, static_cast<std::int32_t>(nu), static_cast<std::int32_t>(de)};
        if (nu < 1 || nu > 255) {
          failed = !Fail(which + "numerator " + Shown(numerator) + ", outside 1..255");
        } else if (de < 1 || de > kInt32Max) {
          failed = !Fail(which + "denominator " + Shown(denominator) + ", outside 1..2147483647");
        } else if (at > kInt32Max || !TwinMeasure(static_cast<std::int32_t>(at), &signature.measure)) {
          failed = !Fail(which + "bar " + Shown(bar) + ", above " +
                         std::to_string(kInt32Max - kTwinPreMeasures) + ": moved by the " +
                         std::to_string(kTwinPreMeasures) + " pre-measures it would pass 2147483647");
        } else if (at < previous_bar) {
          failed = !Fail(which + "bar " + Shown(bar) + ", below the bar " + std::to_string(previous_bar) +
                         " of time signature " + std::to_string(group - 1));
        }
        if (failed) return false;
        previous_bar = at;
        if (at == 0) {
          first = signature;
          first_signature_group_ = group;
        }
        sequence_.time_signatures.push_back(signature);
        return true;
      };
      if (!ForEachSignatureGroup(key.value, read_group))
        return Fail(place + " " + Quoted(key.value) + " is not a list of (numerator/denominator/bar)");
      if (failed) return false;
      if (kTicksPerWholeNote * first.numerator % first.denominator != 0) {
        return Fail(place + ": time signature " + std::to_string(first_signature_group_) + ", " +
                    std::to_string(first.numerator) + "/" + std::to_string(first.denominator) +
                    " at bar 0, has no whole-tick bar length");
      }
    }
    pre_measure_ticks_ = kTwinPreMeasures * (kTicksPerWholeNote * first.numerator / first.denominator);
    return true;
  }

  // The one part, at the song's start (the pre-measures come before it at the end), sung by the one voice.
  void StartPart() {
    // Room for every note section's note, so that the list never grows by copying.
    out_.track().notes.reserve(note_sections_);
    Part& part = out_.BeginPart();
    const Voice& voice = voices_.VoiceFor(std::string(), 0, sequence_);  // Japanese, the first program
    part.singer_bank = voice.bank;
    part.singer_program = voice.program;
  }

  // The second walk: the note sections in file order, each read when the next header ends it.
  bool ReadNotes() {
    SongLines lines(text_);
    std::string_view line, name, key, value;
    SectionKind section = SectionKind::kSkipped;
    NoteKeys keys;
    while (lines.Next(&line)) {
      if (!line.empty() && line[0] == '[') {
        if (section == SectionKind::kNote && !ReadNote(keys)) return false;
        ReadSectionHeader(line, decoder_, &scratch_, &section, &name);  // the first walk checked it
        if (section == SectionKind::kTrackEnd) return true;
        keys = NoteKeys();
        note_name_ = name;
        note_header_ = line;
      } else if (section == SectionKind::kNote && SplitKeyLine(line, &key, &value)) {
        StoreNoteKey(&keys, key, value);
      }
      // Only the note sections' lines are read here.
      if (section != SectionKind::kNote) lines.SkipToBracketLine();
    }
    return section != SectionKind::kNote || ReadNote(keys);
  }

  // A whole number within lowest..highest; false with the reason.
  bool ReadWhole(const KeyValue& key, const char* name, std::int64_t lowest, std::int64_t highest,
                 std::int64_t* value) {
    if (!key.present()) return Fail(Place(Section::kNote, note_header_) + "no " + name);
    SongNumber number;
    if (!ReadSongNumber(key.value, &number) || !WholeValue(number, value))
      return Fail(Place(Section::kNote, key.value) + name + " " + Quoted(key.value) +
                  " is not a whole number");
    if (*value < lowest || *value > highest) {
      return Fail(Place(Section::kNote, key.value) + name + " " + Shown(key.value) + " is out of range " +
                  std::to_string(lowest) + ".." + std::to_string(highest));
    }
    return true;
  }

  // A percentage as 0..127 (100 gives 64); absent, *value stays. False with the reason.
  bool ReadPercent(const KeyValue& key, const char* name, std::int32_t* value) {
    if (!key.present()) return true;
    SongNumber number;
    if (!ReadSongNumber(key.value, &number))
      return Fail(Place(Section::kNote, key.value) + name + " " + Quoted(key.value) + " is not a number");
    *value = PercentOf64(number);
    return true;
  }

  // The lyric reduced to its sung syllable, pooled where the alias went; a rest's leaves nothing.
  bool ReadLyric(const KeyValue& key, TextRef* sung) {
    if (!key.present()) return Fail(Place(Section::kNote, note_header_) + "no Lyric");
    TextRef alias;
    if (!PoolText(key, "Lyric", Section::kNote, &alias)) return false;
    std::u16string& pool = out_.pool();
    const std::u16string_view reduced =
        ReduceLyric(std::u16string_view(pool).substr(alias.offset, alias.length));
    const std::size_t kept = IsRestLyric(reduced) ? 0 : reduced.size();
    pool.erase(alias.offset, static_cast<std::size_t>(reduced.data() - pool.data()) - alias.offset);
    pool.resize(alias.offset + kept);
    *sung = out_.TextSince(alias.offset);
    return true;
  }

  bool ReadNote(const NoteKeys& keys) {
    std::int64_t length = 0;
    if (!ReadWhole(keys.length, "Length", 1, kInt32Max, &length)) return false;
    const std::int64_t end = position_ + length;
    if (end + pre_measure_ticks_ > kInt32Max) {
      return Fail(Place(Section::kNote, keys.length.value) + "Length " + Shown(keys.length.value) +
                  " takes the song to tick " + std::to_string(end + pre_measure_ticks_) + " with the " +
                  std::to_string(pre_measure_ticks_) + " ticks of the pre-measures, past tick 2147483647");
    }
    TextRef lyric;
    if (!ReadLyric(keys.lyric, &lyric)) return false;
    if (keys.tempo.present()) {
      std::int32_t bpm = 0;
      if (!ReadTempo(keys.tempo, Section::kNote, &bpm)) return false;
      // At the song's tick: the first section's replaces the song's own at 0.
      sequence_.tempos.push_back(Tempo{static_cast<std::int32_t>(position_), bpm});
    }
    const std::int32_t tick = static_cast<std::int32_t>(position_);
    position_ = end;
    if (lyric.length == 0) return true;  // a rest

    std::int64_t number = 0;
    std::int32_t velocity = kDefaultDynamics, dynamics = kDefaultDynamics;
    if (!ReadWhole(keys.note_number, "NoteNum", 0, 127, &number) ||
        !ReadPercent(keys.velocity, "Velocity", &velocity) ||
        !ReadPercent(keys.intensity, "Intensity", &dynamics))
      return false;
    Note& note = out_.AddNote();
    note = DefaultNoteStyle();
    note.tick = tick;
    note.duration = static_cast<std::int32_t>(length);
    note.number = static_cast<std::int32_t>(number);
    note.velocity = velocity;
    note.lyric = lyric;
    if (dynamics != dynamics_in_force_) {
      out_.AddPoint(ControlPoint{tick, dynamics, CurveId::kDYN});
      dynamics_in_force_ = dynamics;
    }
    return true;
  }

  // The part spans the song; the phonemes come from the sung notes in order;
  // then the song moves behind the pre-measures.
  void FinishPart() {
    out_.EndPart();
    Track& track = out_.track();
    track.parts.back().play_time = static_cast<std::int32_t>(position_);
    AddPhonemes(track);
    sequence_.track_count = 1;
    // Nothing can fail here: the bar length and every tick were checked above.
    AddPreMeasures(sequence_, start_tempo_);
    CheckSignatureTicks();
  }

  void AddPhonemes(Track& track) {
    std::vector<std::string_view> phonemes(track.notes.size());
    {
      std::vector<std::u16string_view> lyrics;
      lyrics.reserve(track.notes.size());
      const std::u16string_view pool(out_.pool());
      for (const Note& note : track.notes)
        lyrics.push_back(pool.substr(note.lyric.offset, note.lyric.length));
      PhonemesOfSungNotes(lyrics.data(), lyrics.size(), phonemes.data());
    }  // the views go before the pool grows
    for (std::size_t i = 0; i < phonemes.size(); ++i) {
      const std::size_t mark = out_.TextMark();
      out_.pool().append(phonemes[i].begin(), phonemes[i].end());  // ASCII
      track.notes[i].phonemes = out_.TextSince(mark);
    }
  }

  // The twin's conversion refuses a time signature whose tick comes out
  // before the start, after its header chunk; the reason names the song's own
  // group (a 4/4 the twin adds first is none of them) and line.
  void CheckSignatureTicks() {
    std::size_t index = 0;
    std::int32_t tick = 0;
    if (!FindSignatureBeforeStart(sequence_.time_signatures, &index, &tick)) return;
    const std::size_t added = first_signature_group_ == 0 ? 1 : 0;
    out_.Reach(Stage::kVoices);
    out_.Stop(Place(Section::kSetting, settings_.time_signatures.value) + "TimeSignatures: time signature " +
              std::to_string(index + 1 - added) + " falls at tick " + std::to_string(tick) +
              ", before the start");
  }

  const std::string_view text_;
  SongDecoder decoder_;
  SequenceBuilder out_;
  Sequence& sequence_;
  VoiceTableBuilder voices_;
  std::string failure_;
  std::u16string scratch_;

  SettingKeys settings_;
  std::size_t note_sections_ = 0;
  std::int32_t start_tempo_ = kTwinTempo;
  std::int32_t pre_measure_ticks_ = 0;
  std::size_t first_signature_group_ = 0;  // 0: no group at bar 0

  // The note section being read.
  std::string_view note_name_;  // as written: [#0012] is "0012"
  std::string_view note_header_;
  std::int64_t position_ = 0;
  std::int32_t dynamics_in_force_ = kDefaultDynamics;
};

Sequence Refused(std::string reason) {
  Sequence sequence;
  SequenceBuilder(&sequence, &kSongWords).Refuse(std::move(reason));
  return sequence;
}

// The reason of the first byte that makes the text fail as a song's: a zero
// byte (which wins over the encoding, as a UTF-16 file would fail that too),
// else a byte invalid in its encoding; empty when there is none.
std::string CheckBytes(const SongText& song, SongEncoding* encoding) {
  const std::string_view text = song.text;
  const void* zero = std::memchr(text.data(), '\0', text.size());
  if (zero != nullptr) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(zero) - text.data());
    return "line " + std::to_string(LineOfOffset(text, at)) +
           ": a zero byte, which no song's text holds (UTF-16 text or a binary file)";
  }
  bool checked = false;
  *encoding = DecideEncoding(song, &checked);
  const std::size_t invalid = checked ? std::string_view::npos : SongDecoder(*encoding).FindInvalid(text);
  if (invalid != std::string_view::npos) {
    return "line " + std::to_string(LineOfOffset(text, invalid)) + ": not valid " + EncodingName(*encoding) +
           " text";
  }
  return std::string();
}

}  // namespace

bool ClaimsUstSong(std::string_view bytes) { return HasSongSectionLine(bytes); }

std::string UstSizeReason(std::uint64_t size) {
  return "the song is " + std::to_string(size) + " bytes; one above 64 MiB (" +
         std::to_string(kLargestUstSong) + " bytes) is not read";
}

Sequence ReadUstSequence(std::string_view bytes) {
  try {
    if (bytes.size() > kLargestUstSong) return Refused(UstSizeReason(bytes.size()));
    const SongText song = TextOfSong(bytes);
    SongEncoding encoding = SongEncoding::kCodePage932;
    std::string failure = CheckBytes(song, &encoding);
    if (!failure.empty()) return Refused(std::move(failure));
    Sequence sequence;
    SongReader reader(song.text, encoding, &sequence);
    if (!reader.Read()) reader.Refuse();
    return sequence;
  } catch (const std::bad_alloc&) {
    return Refused("out of memory");
  }
}

}  // namespace quorvane
