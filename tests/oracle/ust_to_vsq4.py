#!/usr/bin/python3
# Builds the VOCALOID4 twin (root vsq4) of an UTAU song (.ust): the document
# whose conversion is, by definition, the song's VSQ file. Written from the
# song format's rules alone, apart from the C++ reader, so that
# reference_convert.py on the twin checks vsqx2vsq on the song. Standard
# library only; numbers are exact fractions, never floats.
#
#   ust_to_vsq4.py [--tables DIR] IN.ust OUT.vsqx
#
# Exit status 0 on success; 1 with the reason on stderr when the song has no
# twin (it must fail to convert), in which case OUT is not written; 2 for a
# usage error.

import codecs
import os
import re
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lyric_phonemes  # noqa: E402
from twin_document import (NOTE_STYLE, PRE_MEASURES, UNNAMED_VOICE, builder_main, document,  # noqa: E402
                           element, head_lines, master_track_lines, note_lines, part_head_lines)

INT32_MAX = (1 << 31) - 1
SIZE_LIMIT = 64 << 20
DEFAULT_TEMPO = 12000
SLOWEST_TEMPO = 358  # below it a quarter note lasts 2^24 us or more, which a MIDI tempo cannot say
DEFAULT_VELOCITY = 64
BOM = b"\xef\xbb\xbf"


class SongError(Exception):
    """The song has no twin; the text is the reason."""


# --------------------------------------------------------------------------
# Which files are songs


_HEADER_BYTES = re.compile(rb"\[#(?:VERSION|SETTING|TRACKEND|[0-9]+)\]")


def byte_lines(data):
    """The file's lines as bytes, each without its LF and a CR before it."""
    lines = data.split(b"\n")
    if lines[-1] == b"":
        lines.pop()
    return [line[:-1] if line.endswith(b"\r") else line for line in lines]


def is_song(data):
    """A ZIP archive and an XML document are not songs; a file with a song's section
    header line is. A leading byte order mark is no part of the first line."""
    if data.startswith(b"PK\x03\x04"):
        return False
    body = data[len(BOM):] if data.startswith(BOM) else data
    if body.lstrip(b" \t\r\n").startswith(b"<"):
        return False
    return any(_HEADER_BYTES.fullmatch(line) for line in byte_lines(body))


# --------------------------------------------------------------------------
# The text


# The single bytes Windows' code page 932 gives characters; Python's codec has
# them too, and this keeps a codec without them from failing those files.
CP932_SINGLE_BYTES = {0x80: "\u0080", 0xA0: "\uf8f0", 0xFD: "\uf8f1", 0xFE: "\uf8f2", 0xFF: "\uf8f3"}


def _cp932_single_bytes(error):
    bad = error.object[error.start:error.end]
    if len(bad) == 1 and bad[0] in CP932_SINGLE_BYTES:
        return CP932_SINGLE_BYTES[bad[0]], error.end
    raise error


codecs.register_error("quorvane-cp932", _cp932_single_bytes)


def line_of(data, offset):
    return data.count(b"\n", 0, offset) + 1


def charset_says_utf8(data):
    """A Charset=UTF-8 line (any ASCII case) in a [#VERSION] or [#SETTING] section before [#TRACKEND]."""
    in_section = False
    for line in byte_lines(data):
        if line.startswith(b"["):
            if line == b"[#TRACKEND]":
                return False
            in_section = line in (b"[#VERSION]", b"[#SETTING]")
        elif in_section and line.lower() == b"charset=utf-8":
            return True
    return False


def encoding_of(data):
    """(codec, offset of the text) by the mark, the Charset line, the content, else code page 932."""
    if data.startswith(BOM):
        return "utf-8", len(BOM)
    if charset_says_utf8(data):
        return "utf-8", 0
    if any(b >= 0x80 for b in data):
        try:
            data.decode("utf-8")
            return "utf-8", 0
        except UnicodeDecodeError:
            pass
    return "cp932", 0


def decode(data):
    """The lines (number, text) of a song's bytes."""
    if len(data) > SIZE_LIMIT:
        raise SongError("the file is %d bytes, above the limit of 64 MiB (%d bytes)" % (len(data), SIZE_LIMIT))
    zero = data.find(b"\0")
    if zero >= 0:
        raise SongError("line %d: a zero byte (a binary file, or UTF-16 text)" % line_of(data, zero))
    codec, start = encoding_of(data)
    try:
        if codec == "utf-8":
            content = data[start:].decode("utf-8")
        else:
            content = data.decode("cp932", "quorvane-cp932")
    except UnicodeDecodeError as exc:
        name = "UTF-8" if codec == "utf-8" else "code page 932"
        raise SongError("line %d: not valid %s text" % (line_of(data, start + exc.start), name))
    lines = content.split("\n")
    if lines[-1] == "":
        lines.pop()
    return [(number, line[:-1] if line.endswith("\r") else line) for number, line in enumerate(lines, 1)]


# --------------------------------------------------------------------------
# Sections and keys


_SECTION_HEADER = re.compile(r"\[#([^\[\]]*)\]")
_DIGITS = re.compile(r"[0-9]+")


class Section:
    """A [#SETTING] gathering, or one note section: key -> (value, line); the later line counts."""

    def __init__(self, place, line):
        self.place = place  # "[#SETTING]" or "note [#0012]"
        self.line = line  # of the header
        self.keys = {}

    def at(self, line):
        return "%s (line %d)" % (self.place, line)

    def get(self, key):
        """(value, line), or None when absent; an empty value is absent, but for Lyric."""
        entry = self.keys.get(key)
        if entry is None or (entry[0] == "" and key != "Lyric"):
            return None
        return entry


def read_sections(lines):
    """(the [#SETTING] keys, the note sections in file order)."""
    settings = Section("[#SETTING]", 0)
    notes = []
    current = None  # the section whose keys are read, None for one skipped
    for number, line in lines:
        if line.startswith("["):
            header = _SECTION_HEADER.fullmatch(line)
            if header is None:
                raise SongError('line %d: "%s" is no section header' % (number, line))
            name = header.group(1)
            if name == "TRACKEND":
                break
            if name == "SETTING":
                current = settings
            elif _DIGITS.fullmatch(name):
                current = Section("note [#%s]" % name, number)
                notes.append(current)
            else:
                current = None  # [#VERSION] only speaks of the encoding; other names are skipped
            continue
        if current is not None and "=" in line:
            key, value = line.split("=", 1)
            current.keys[key] = (value, number)
    return settings, notes


# --------------------------------------------------------------------------
# Values


_NUMBER = re.compile(r"([+-]?)([0-9]+)(?:\.([0-9]+))?")
_FORBIDDEN_CHARACTER = re.compile("[\x00-\x1f\ufffe\uffff]")


def number(value):
    """The exact value of a number as written, or None."""
    match = _NUMBER.fullmatch(value)
    if match is None:
        return None
    sign, whole, fraction = match.groups()
    fraction = fraction or ""
    result = Fraction(int(whole + fraction), 10 ** len(fraction))
    return -result if sign == "-" else result


def rounded(value):
    """To the nearest whole number, halves upward."""
    half_up = value + Fraction(1, 2)
    return half_up.numerator // half_up.denominator


def scaled_percent(value):
    """A percentage where 100 is 64, rounded and limited to 0..127."""
    return max(0, min(127, rounded(value * 64 / 100)))


def checked_number(section, key):
    """The key's exact value, None when absent."""
    entry = section.get(key)
    if entry is None:
        return None
    value = number(entry[0])
    if value is None:
        raise SongError('%s: %s "%s" is not a number' % (section.at(entry[1]), key, entry[0]))
    return value


def checked_whole(section, key, low, high):
    """A required whole number within low..high."""
    entry = section.get(key)
    if entry is None:
        raise SongError("%s: no %s" % (section.at(section.line), key))
    value, line = entry
    exact = number(value)
    if exact is None or exact.denominator != 1:
        raise SongError('%s: %s "%s" is not a whole number' % (section.at(line), key, value))
    if not low <= exact <= high:
        raise SongError('%s: %s %s is out of range (%d..%d)' % (section.at(line), key, value, low, high))
    return int(exact)


def checked_tempo(section):
    """The tempo in BPM x 100, None when absent."""
    bpm = checked_number(section, "Tempo")
    if bpm is None:
        return None
    value, line = section.get("Tempo")
    tempo = rounded(bpm * 100)
    if tempo < SLOWEST_TEMPO:
        raise SongError("%s: Tempo %s is out of range: below 3.575 BPM a quarter note lasts 2^24 us or more, "
                        "which a MIDI tempo cannot say" % (section.at(line), value))
    if tempo > INT32_MAX:
        raise SongError("%s: Tempo %s is out of range: above 21474836.47 BPM" % (section.at(line), value))
    return tempo


def checked_text(section, key):
    """A text value; '' when absent."""
    entry = section.get(key)
    if entry is None:
        return ""
    value, line = entry
    bad = _FORBIDDEN_CHARACTER.search(value)
    if bad:
        raise SongError("%s: %s holds the character U+%04X, which has no place in a sequence"
                        % (section.at(line), key, ord(bad.group())))
    return value


_SIGNATURES = re.compile(r"\([0-9]+/[0-9]+/[0-9]+\)(?:,\([0-9]+/[0-9]+/[0-9]+\))*,?")
_GROUP = re.compile(r"\(([0-9]+)/([0-9]+)/([0-9]+)\)")


def time_signatures(settings):
    """(pre-measure length L, [(m, numer, denom)] as the twin writes them)."""
    entry = settings.get("TimeSignatures")
    groups = []
    if entry is not None:
        value, line = entry
        where = settings.at(line)
        if _SIGNATURES.fullmatch(value) is None:
            raise SongError('%s: TimeSignatures "%s" is not a list of (numerator/denominator/bar)' % (where, value))
        previous = 0
        for place, match in enumerate(_GROUP.finditer(value), 1):
            numer, denom, bar = (int(g) for g in match.groups())
            if not 1 <= numer <= 255:
                raise SongError("%s: TimeSignatures: time signature %d has the numerator %d, outside 1..255"
                                % (where, place, numer))
            if not 1 <= denom <= INT32_MAX:
                raise SongError("%s: TimeSignatures: time signature %d has the denominator %d, outside 1..%d"
                                % (where, place, denom, INT32_MAX))
            if bar > INT32_MAX - PRE_MEASURES:
                raise SongError("%s: TimeSignatures: time signature %d starts at bar %d, above %d"
                                % (where, place, bar, INT32_MAX - PRE_MEASURES))
            if bar < previous:
                raise SongError("%s: TimeSignatures: time signature %d starts at bar %d, before bar %d "
                                "of the one before it" % (where, place, bar, previous))
            previous = bar
            groups.append((bar, numer, denom, place))
    at_start = [g for g in groups if g[0] == 0]
    numer, denom = (at_start[-1][1], at_start[-1][2]) if at_start else (4, 4)
    if 1920 * numer % denom:
        raise SongError("%s: TimeSignatures: time signature %d, %d/%d at bar 0, gives no whole-tick bar length"
                        % (settings.at(entry[1]), at_start[-1][3], numer, denom))
    out = [] if at_start else [(0, 4, 4)]
    out += [(0 if bar == 0 else bar + PRE_MEASURES, n, d) for bar, n, d, _ in groups]
    return PRE_MEASURES * 1920 * numer // denom, out


# --------------------------------------------------------------------------
# Lyrics


_SUFFIX = re.compile("[A-Za-z0-9#_\u2190-\u2193]+\\Z")


def reduce_lyric(alias):
    """The sung syllable of a voicebank alias."""
    if " " in alias:
        alias = alias.split(" ", 1)[1]
    alias = alias.lstrip("?!")
    suffix = _SUFFIX.search(alias)
    if suffix and suffix.start() > 0 and ord(alias[suffix.start() - 1]) >= 0x80:
        alias = alias[: suffix.start()]
    return alias


def is_rest(reduced):
    return reduced in ("", "R", "r")


# --------------------------------------------------------------------------
# The song


class Note:
    def __init__(self, pos, length, number, velocity, dynamics, lyric):
        self.pos, self.length, self.number = pos, length, number
        self.velocity, self.dynamics, self.lyric = velocity, dynamics, lyric
        self.phonemes = None


def read_song(data):
    """(project name, L, time signatures, tempos [(t, v)], song length, sung notes)."""
    if len(data) <= SIZE_LIMIT and not is_song(data):
        raise SongError("no line is a song's section header ([#SETTING], [#0000], ...): not a song")
    settings, sections = read_sections(decode(data))
    name = checked_text(settings, "ProjectName")
    tempo = checked_tempo(settings)
    bar_length, signatures = time_signatures(settings)
    if not sections:
        raise SongError("the file has no note section")
    tempos = [[0, DEFAULT_TEMPO if tempo is None else tempo]]
    notes = []
    pos = 0
    for section in sections:
        length = checked_whole(section, "Length", 1, INT32_MAX)
        if pos + length + bar_length > INT32_MAX:
            raise SongError("%s: the song passes tick %d" % (section.at(section.get("Length")[1]), INT32_MAX))
        if section.get("Lyric") is None:
            raise SongError("%s: no Lyric" % section.at(section.line))
        lyric = reduce_lyric(checked_text(section, "Lyric"))
        tempo = checked_tempo(section)
        if tempo is not None:
            if pos == 0:
                tempos[0][1] = tempo
            else:
                tempos.append([pos + bar_length, tempo])
        if not is_rest(lyric):
            key = checked_whole(section, "NoteNum", 0, 127)
            velocity = checked_number(section, "Velocity")
            intensity = checked_number(section, "Intensity")
            notes.append(Note(pos, length, key,
                              DEFAULT_VELOCITY if velocity is None else scaled_percent(velocity),
                              DEFAULT_VELOCITY if intensity is None else scaled_percent(intensity), lyric))
        pos += length
    return name, bar_length, signatures, tempos, pos, notes


# --------------------------------------------------------------------------
# The document


def dynamics_points(notes):
    """(t, value) where a note's dynamics differ from the one in force, from 64."""
    points = []
    current = DEFAULT_VELOCITY
    for note in notes:
        if note.dynamics != current:
            points.append((note.pos, note.dynamics))
            current = note.dynamics
    return points


def make_twin(data, tables=None):
    """The twin document (UTF-8 bytes) of a .ust file's bytes; SongError when it has none."""
    name, bar_length, signatures, tempos, song_length, notes = read_song(data)
    for note, phonemes in zip(notes, lyric_phonemes.sung_phonemes([n.lyric for n in notes], tables)):
        note.phonemes = phonemes
    lines = head_lines([UNNAMED_VOICE]) + master_track_lines("", signatures, tempos)
    lines += ["\t<vsTrack>", "\t\t<tNo>0</tNo>", "\t\t" + element("name", name)]
    lines += part_head_lines(bar_length, song_length)
    lines += ['\t\t\t<cc><t>%d</t><v id="D">%d</v></cc>' % point for point in dynamics_points(notes)]
    for note in notes:
        lines += note_lines(note.pos, note.length, note.number, note.velocity, note.lyric, note.phonemes, NOTE_STYLE)
    lines += ["\t\t</vsPart>", "\t</vsTrack>"]
    return document(lines)


USAGE = "usage: ust_to_vsq4.py [--tables DIR] IN.ust OUT.vsqx"
DESCRIPTION = ("Writes the VOCALOID4 twin of the UTAU song IN to OUT: the document whose conversion\n"
               "is the song's VSQ file. DIR holds kana.tsv, romaji.tsv and nasal.tsv (default: %s).\n"
               "Exit status 0 when written; 1 when the song has no twin (the reason on stderr, OUT\n"
               "not written); 2 for a usage error.")


def main(argv):
    return builder_main(argv, USAGE, DESCRIPTION % lyric_phonemes.DEFAULT_TABLES_DIR, make_twin, SongError,
                        lyric_phonemes)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
