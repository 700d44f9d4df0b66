#!/usr/bin/python3
# Builds the VOCALOID4 twin (root vsq4) of a MusicXML score (.musicxml, .xml,
# or a .mxl archive): the document whose conversion is, by definition, the
# score's VSQ file. Written from the score format's rules alone, apart from the
# C++ reader, so that reference_convert.py on the twin checks vsqx2vsq on the
# score. Standard library only; positions are exact fractions of a quarter
# note, never floats.
#
#   musicxml_to_vsq4.py [--tables DIR] IN OUT.vsqx
#
# Exit status 0 on success; 1 with the reason on stderr when the score has no
# twin (it must fail to convert), in which case OUT is not written; 2 for a
# usage error.

import os
import re
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lyric_phonemes  # noqa: E402
from musicxml_document import XML_SPACE, ScoreError, score_root  # noqa: E402
from twin_document import (NOTE_STYLE, PRE_MEASURES, UNNAMED_VOICE, builder_main, document,  # noqa: E402
                           element, head_lines, master_track_lines, note_lines, part_head_lines)
from ust_to_vsq4 import rounded  # noqa: E402

INT32_MAX = (1 << 31) - 1
TICKS_PER_QUARTER = 480
WHOLE_NOTE_TICKS = 1920
DEFAULT_TEMPO = 12000
SLOWEST_TEMPO = 358  # below it a quarter note lasts 2^24 us or more, which a MIDI tempo cannot say
VELOCITY = 64
DENOMINATORS = (1, 2, 4, 8, 16, 32, 64, 128)
MAX_NUMERATOR = 255
STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
# A metronome's beat-unit in quarter notes.
BEAT_UNITS = {"maxima": 32, "long": 16, "breve": 8, "whole": 4, "half": 2, "quarter": 1, "eighth": Fraction(1, 2),
              "16th": Fraction(1, 4), "32nd": Fraction(1, 8), "64th": Fraction(1, 16), "128th": Fraction(1, 32),
              "256th": Fraction(1, 64), "512th": Fraction(1, 128), "1024th": Fraction(1, 256)}
MEASURE_CONTENT = ("attributes", "note", "backup", "forward", "direction", "sound")
_FORBIDDEN_CHARACTER = re.compile("[\x00-\x1f]")


# --------------------------------------------------------------------------
# Numbers


_DECIMAL = re.compile(r"([+-]?)([0-9]+(?:\.[0-9]*)?|\.[0-9]+)")


def decimal(value):
    """The exact value of a decimal text (white space at its ends removed), or None."""
    match = _DECIMAL.fullmatch(value.strip(XML_SPACE))
    if match is None:
        return None
    sign, digits = match.groups()
    whole, _, fraction = digits.partition(".")
    result = Fraction(int((whole or "0") + fraction), 10 ** len(fraction))
    return -result if sign == "-" else result


def whole(value):
    exact = decimal(value)
    return int(exact) if exact is not None and exact.denominator == 1 else None


def ticks(position):
    """A position in quarter notes from the score's start as a tick."""
    return rounded(TICKS_PER_QUARTER * position)


# --------------------------------------------------------------------------
# Places in reasons


def measure_name(measure, index):
    """By its number as written, by its place when it has none (or an empty one)."""
    number = measure.attributes.get("number")
    return "measure %s" % (number if number else "#%d" % (index + 1))


def part_name_in_reasons(part, index):
    part_id = part.attributes.get("id")
    return "part %s" % (part_id if part_id is not None else "#%d" % (index + 1))


# --------------------------------------------------------------------------
# The time line of a part


class TimedNote:
    """A note that has a place in time (no grace note), in document order."""

    __slots__ = ("element", "measure", "where", "start", "duration", "joins_chord")

    def __init__(self, element, measure, where, start, duration, joins_chord):
        self.element, self.measure, self.where = element, measure, where
        self.start, self.duration, self.joins_chord = start, duration, joins_chord


class PartTimeLine:
    def __init__(self, part, index):
        self.part = part
        self.name = part_name_in_reasons(part, index)
        self.measures = part.elements("measure")
        self.reaches = []  # per measure: the farthest point its content reaches, in quarter notes
        self.notes = []
        self.signatures = []  # first part only: the signature written for each measure


def checked_divisions(item, where):
    value = decimal(item.text())
    if value is None or value <= 0:
        raise ScoreError('%s: divisions "%s" is not a number above 0' % (where, item.text()))
    return value


def _beats(value):
    """The sum of a beats text: a whole number, or whole numbers joined by +."""
    single = whole(value)
    if single is not None:
        return single
    pieces = [whole(piece) for piece in value.split("+")]
    return None if None in pieces else sum(pieces)


def checked_signature(time, where):
    """(beats, beat-type) of a time element; None when it has none (senza-misura)."""
    beats, beat_type = time.first("beats"), time.first("beat-type")
    if beats is None or beat_type is None:
        return None
    numerator = _beats(beats.text())
    if numerator is None or not 1 <= numerator <= MAX_NUMERATOR:
        raise ScoreError('%s: time beats "%s" is not whole numbers (joined by +) from 1 to 255 in all'
                         % (where, beats.text()))
    denominator = decimal(beat_type.text())
    if denominator not in DENOMINATORS:
        raise ScoreError('%s: time beat-type "%s" is not 1, 2, 4, 8, 16, 32, 64 or 128' % (where, beat_type.text()))
    return numerator, int(denominator)


def checked_duration(item, where, divisions):
    """A note's, backup's or forward's duration in quarter notes."""
    found = item.first("duration")
    if found is None:
        raise ScoreError("%s: no duration" % where)
    value = decimal(found.text())
    if value is None or value <= 0:
        raise ScoreError('%s: duration "%s" is not a number above 0' % (where, found.text()))
    if divisions is None:
        raise ScoreError("%s: duration %s comes before any divisions of the part" % (where, found.text()))
    return value / divisions


def checked_tempo(bpm, where, what):
    """BPM x 100, rounded, within the range a MIDI tempo can say."""
    value = rounded(bpm * 100)
    if not SLOWEST_TEMPO <= value <= INT32_MAX:
        raise ScoreError("%s: %s gives %d after x 100, outside %d..%d" % (where, what, value, SLOWEST_TEMPO,
                                                                         INT32_MAX))
    return value


def sound_tempo(sound, where):
    """The tempo of a sound element, or None when it has no tempo attribute."""
    value = sound.attributes.get("tempo")
    if value is None:
        return None
    bpm = decimal(value)
    if bpm is None:
        raise ScoreError('%s: sound tempo "%s" is not a number' % (where, value))
    return checked_tempo(bpm, where, "sound tempo %s" % value)


def metronome_tempo(direction, where):
    """The tempo of a direction's first metronome mark, or None when it says none that is read."""
    metronome = next((m for d in direction.elements("direction-type") for m in d.elements("metronome")), None)
    if metronome is None:
        return None
    units, per_minute = metronome.elements("beat-unit"), metronome.first("per-minute")
    if len(units) != 1 or per_minute is None:
        return None  # a metric modulation, or a mark without a number
    count, unit = decimal(per_minute.text()), BEAT_UNITS.get(units[0].text())
    if count is None or unit is None:
        return None  # "c. 100", "80-90"
    dots = len(metronome.elements("beat-unit-dot"))
    bpm = count * unit * (2 - Fraction(1, 2 ** dots))
    return checked_tempo(bpm, where, "metronome %s per minute" % per_minute.text())


def direction_tempo(direction, where):
    """A direction's sound tempo, else its metronome's."""
    for sound in direction.elements("sound"):
        if "tempo" in sound.attributes:
            return sound_tempo(sound, where)
    return metronome_tempo(direction, where)


def read_time_line(part, index, tempos):
    """A part's notes and measure reaches, checked element by element in document order;
    its tempos go to tempos as (measure, position in it, value)."""
    line = PartTimeLine(part, index)
    first_part = index == 0
    divisions = None
    signature = (4, 4)
    for k, measure in enumerate(line.measures):
        cursor = reach = Fraction(0)
        previous_start = None  # of the note before, grace notes left out
        counts = dict.fromkeys(MEASURE_CONTENT, 0)
        for item in measure.elements():
            if item.name not in counts:
                continue
            counts[item.name] += 1
            where = "%s, %s, %s %d" % (line.name, measure_name(measure, k), item.name, counts[item.name])
            if item.name == "attributes":
                for entry in item.elements():
                    if entry.name == "divisions":
                        divisions = checked_divisions(entry, where)
                    elif entry.name == "time" and first_part:
                        signature = checked_signature(entry, where) or signature
            elif item.name == "note":
                if item.has("grace"):
                    continue
                duration = checked_duration(item, where, divisions)
                chord = item.has("chord")
                start = previous_start if chord and previous_start is not None else cursor
                line.notes.append(TimedNote(item, k, where, start, duration, chord and previous_start is not None))
                if not chord:
                    cursor += duration
                previous_start = start
                reach = max(reach, start + duration)
            elif item.name == "backup":
                duration = checked_duration(item, where, divisions)
                if cursor - duration < 0:
                    raise ScoreError("%s: goes back before the start of the measure" % where)
                cursor -= duration
            elif item.name == "forward":
                cursor += checked_duration(item, where, divisions)
            else:
                tempo = direction_tempo(item, where) if item.name == "direction" else sound_tempo(item, where)
                if tempo is not None:
                    tempos.append((k, cursor, tempo))
            reach = max(reach, cursor)
        line.reaches.append(reach)
        line.signatures.append(signature)
    return line


# --------------------------------------------------------------------------
# Measures


class Measures:
    """Every measure's start and written signature, across all parts; the twin's signatures."""

    def __init__(self, lines):
        count = max((len(line.measures) for line in lines), default=0)
        first = lines[0].signatures if lines else []
        self.written = [first[k] if k < len(first) else (first[-1] if first else (4, 4)) for k in range(count)]
        opening = self.written[0] if self.written else (4, 4)
        self.pre_measure_length = PRE_MEASURES * WHOLE_NOTE_TICKS * opening[0] // opening[1]
        self.starts = [Fraction(0)]
        self.time_signatures = [(0,) + opening]
        for k in range(count):
            reach = max((line.reaches[k] for line in lines if k < len(line.reaches)), default=0)
            beats, beat_type = self.written[k]
            length = reach if reach > 0 else Fraction(4 * beats, beat_type)
            self.starts.append(self.starts[-1] + length)
            signature = self.signature(k, lines)
            if signature != self.time_signatures[-1][1:]:
                self.time_signatures.append((k + 1 + PRE_MEASURES - 1,) + signature)
        self.end = ticks(self.starts[-1])
        if self.pre_measure_length + self.end > INT32_MAX:
            raise ScoreError("the score passes tick %d" % INT32_MAX)

    def signature(self, k, lines):
        """The measure signature of measure k from its length in ticks."""
        length = ticks(self.starts[k + 1]) - ticks(self.starts[k])
        beats, beat_type = self.written[k]
        if length == WHOLE_NOTE_TICKS * beats // beat_type:
            return beats, beat_type
        for denominator in DENOMINATORS:
            if denominator >= beat_type and length * denominator % WHOLE_NOTE_TICKS == 0:
                numerator = length * denominator // WHOLE_NOTE_TICKS
                if 1 <= numerator <= MAX_NUMERATOR:
                    return numerator, denominator
                break
        holder = next(line.measures[k] for line in lines if k < len(line.measures))
        raise ScoreError("%s lasts %d ticks, which no time signature can express" % (measure_name(holder, k), length))

    def tick(self, measure, position):
        return ticks(self.starts[measure] + position)


# --------------------------------------------------------------------------
# Singing


class SungNote:
    def __init__(self, start, end, number, lyric, tied_open):
        self.start, self.end, self.number, self.lyric, self.tied_open = start, end, number, lyric, tied_open
        self.phonemes = None


def is_pitched(note):
    return note.has("pitch") and not note.has("rest")


def voice_of(note):
    voice = note.first("voice")
    return (voice.text() if voice is not None else "") or "1"


def syllable(lyric):
    return "".join(t.text() for t in lyric.elements("text"))


def lyric_of_line(note, line):
    """The syllable of a note's first lyric of the lyric line ('' when it has none)."""
    lyric = next((l for l in note.elements("lyric") if l.attributes.get("number") == line), None)
    return syllable(lyric) if lyric is not None else ""


def first_lyric_note(line):
    """(sung voice, lyric line) of a part, or None when it has no first lyric note."""
    for timed in line.notes:
        note = timed.element
        if not is_pitched(note) or note.has("cue"):
            continue
        lyric = next((l for l in note.elements("lyric") if syllable(l)), None)
        if lyric is not None:
            return voice_of(note), lyric.attributes.get("number")
    return None


def note_number(note, where):
    pitch = note.first("pitch")
    step, octave, alter = pitch.first("step"), pitch.first("octave"), pitch.first("alter")
    if step is None:
        raise ScoreError("%s: the pitch has no step" % where)
    if step.text() not in STEPS:
        raise ScoreError('%s: step "%s" is not one of A to G' % (where, step.text()))
    if octave is None:
        raise ScoreError("%s: the pitch has no octave" % where)
    octave_value = whole(octave.text())
    if octave_value is None:
        raise ScoreError('%s: octave "%s" is not a whole number' % (where, octave.text()))
    alter_value = 0
    if alter is not None:
        exact = decimal(alter.text())
        if exact is None:
            raise ScoreError('%s: alter "%s" is not a number' % (where, alter.text()))
        alter_value = rounded(exact)
    number = 12 * (octave_value + 1) + STEPS[step.text()] + alter_value
    if not 0 <= number <= 127:
        raise ScoreError("%s: the pitch gives the note number %d, outside 0..127" % (where, number))
    return number


def chords(line, voice):
    """The chords of one voice, in document order: lists of timed notes."""
    groups = []
    for timed in line.notes:
        if timed.joins_chord and groups:
            groups[-1].append(timed)
        else:
            groups.append([timed])
    return [group for group in groups if voice_of(group[0].element) == voice]


def has_tie(note, kind):
    return any(tie.attributes.get("type") == kind for tie in note.elements("tie"))


def sung_notes(line, measures):
    """The sung notes of a part, or None when it has no first lyric note."""
    found = first_lyric_note(line)
    if found is None:
        return None
    voice, lyric_line = found
    sung = []
    tied_open = False
    for chord in chords(line, voice):
        head = chord[0].element
        if not is_pitched(head) or head.has("cue"):
            tied_open = False  # a silent chord ends an open tie
            continue
        top, top_number = None, None
        for timed in chord:
            if is_pitched(timed.element):
                number = note_number(timed.element, timed.where)
                if top is None or number > top_number:
                    top, top_number = timed, number
        lyric_holder = next((t for t in chord if lyric_of_line(t.element, lyric_line)), None)
        lyric = lyric_of_line(lyric_holder.element, lyric_line) if lyric_holder else None
        if lyric is not None:
            bad = _FORBIDDEN_CHARACTER.search(lyric)
            if bad:
                raise ScoreError("%s: the lyric holds the character U+%04X, which has no place in a sequence"
                                 % (lyric_holder.where, ord(bad.group())))
        start = measures.tick(top.measure, top.start)
        end = measures.tick(top.measure, top.start + top.duration)
        opens = has_tie(top.element, "start")
        previous = sung[-1] if sung else None
        if (previous is not None and tied_open and lyric is None and has_tie(top.element, "stop")
                and top_number == previous.number and start == previous.end):
            previous.end = end
            tied_open = opens
            continue
        if lyric is None:
            if previous is None or start != previous.end:
                continue  # after a rest or a gap: an instrumental fill, not sung
            lyric = "-"  # a melisma: the syllable before goes on
        if end - start < 1:
            raise ScoreError("%s: lasts %d ticks after rounding; a sung note lasts at least one tick"
                             % (top.where, end - start))
        sung.append(SungNote(start, end, top_number, lyric, opens))
        tied_open = opens
    return sung


# --------------------------------------------------------------------------
# The score


def track_names(root):
    """id -> part-name text of the first score-part of each id."""
    names = {}
    part_list = root.first("part-list")
    for score_part in part_list.elements("score-part") if part_list is not None else []:
        part_id = score_part.attributes.get("id")
        if part_id is not None and part_id not in names:
            name = score_part.first("part-name")
            names[part_id] = re.sub("[\t\n\r]", " ", name.text()) if name is not None else ""
    return names


def read_score(data, tables=None):
    """(measures, tempos [(t, v)], tracks [(name, sung notes)]) of a score's bytes."""
    root = score_root(data)
    placed_tempos = []
    lines = [read_time_line(part, index, placed_tempos) for index, part in enumerate(root.elements("part"))]
    measures = Measures(lines)
    at_tick = {}
    for k, position, value in placed_tempos:
        at_tick[measures.tick(k, position)] = value  # the last at one tick counts
    tempos = [(0, at_tick.pop(0, DEFAULT_TEMPO))]
    tempos += [(tick + measures.pre_measure_length, value) for tick, value in sorted(at_tick.items())]
    names = track_names(root)
    tracks = []
    for line in lines:
        notes = sung_notes(line, measures)
        if notes:
            tracks.append((names.get(line.part.attributes.get("id"), ""), notes))
    if not tracks:
        raise ScoreError("the score has no note with a lyric")
    for _, notes in tracks:
        for note, phonemes in zip(notes, lyric_phonemes.sung_phonemes([n.lyric for n in notes], tables)):
            note.phonemes = phonemes
    return measures, tempos, tracks


# --------------------------------------------------------------------------
# The document


def make_twin(data, tables=None):
    """The twin document (UTF-8 bytes) of a score file's bytes; ScoreError when it has none."""
    measures, tempos, tracks = read_score(data, tables)
    lines = head_lines([UNNAMED_VOICE]) + master_track_lines("", measures.time_signatures, tempos)
    for number, (name, notes) in enumerate(tracks):
        lines += ["\t<vsTrack>", "\t\t<tNo>%d</tNo>" % number, "\t\t" + element("name", name)]
        lines += part_head_lines(measures.pre_measure_length, measures.end)
        for note in notes:
            lines += note_lines(note.start, note.end - note.start, note.number, VELOCITY, note.lyric, note.phonemes,
                                NOTE_STYLE)
        lines += ["\t\t</vsPart>", "\t</vsTrack>"]
    return document(lines)


USAGE = "usage: musicxml_to_vsq4.py [--tables DIR] IN OUT.vsqx"
DESCRIPTION = ("Writes the VOCALOID4 twin of the MusicXML score IN (.musicxml, .xml or .mxl) to OUT:\n"
               "the document whose conversion is the score's VSQ file. DIR holds kana.tsv, romaji.tsv\n"
               "and nasal.tsv (default: %s).\n"
               "Exit status 0 when written; 1 when the score has no twin (the reason on stderr, OUT\n"
               "not written); 2 for a usage error.")


def main(argv):
    return builder_main(argv, USAGE, DESCRIPTION % lyric_phonemes.DEFAULT_TABLES_DIR, make_twin, ScoreError,
                        lyric_phonemes)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
