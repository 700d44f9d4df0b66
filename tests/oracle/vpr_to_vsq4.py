#!/usr/bin/python3
# Builds the VOCALOID4 twin (root vsq4) of a VOCALOID5/6 project (.vpr): the
# document whose conversion is, by definition, the project's VSQ file. Written
# from the project format's rules alone, apart from the C++ reader, so that
# reference_convert.py on the twin checks vsqx2vsq on the project. Standard
# library only.
#
#   vpr_to_vsq4.py IN.vpr OUT.vsqx
#
# Exit status 0 on success; 1 with the reason on stderr when the project has no
# twin (it must fail to convert), in which case OUT is not written; 2 for a
# usage error.

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from twin_document import (PRE_MEASURES, builder_main, document, element, head_lines,  # noqa: E402
                           master_track_lines, note_lines, part_head_lines)
from vpr_archive import INT32_MAX, Number, ProjectError, read_project  # noqa: E402

DEFAULT_TEMPO = 12000
SLOWEST_TEMPO = 358  # below it a quarter note lasts longer than a MIDI tempo can say

CONTROLLER_LETTERS = {
    "dynamics": "D", "pitchBend": "P", "pitchBendSens": "S", "breathiness": "B", "brightness": "R",
    "clearness": "C", "character": "G", "portamento": "T", "growl": "W", "xSynth": "X",
}
CHARACTER_OFFSET = 64  # -64..63 becomes the gender factor's 0..127

# exp key -> (nStyle id, value when absent)
EXPRESSION = [
    ("accent", "accent", 50), ("bendDepth", "bendDep", 0), ("bendLength", "bendLen", 0),
    ("decay", "decay", 50), ("opening", "opening", 127),
]

_FORBIDDEN_CHARACTER = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]")

REQUIRED = object()


# --------------------------------------------------------------------------
# Typed access to the document


def _describe(value):
    if isinstance(value, Number):
        return value.text
    if isinstance(value, bool):
        return "true" if value else "false"
    if value is None:
        return "null"
    if isinstance(value, str):
        return "a string"
    return "an object" if isinstance(value, dict) else "an array"


def checked(value, kind, what):
    """value as a kind (integer, string, boolean, object, array); what names it in a reason."""
    if kind == "integer":
        if not isinstance(value, Number):
            raise ProjectError("%s is %s, not an integer" % (what, _describe(value)))
        number, problem = value.integer()
        if problem:
            raise ProjectError("%s is %s, %s" % (what, value.text, problem))
        return number
    expected = {"string": str, "boolean": bool, "object": dict, "array": list}[kind]
    if not isinstance(value, expected):
        article = "an" if kind[0] in "aeiou" else "a"
        raise ProjectError("%s is %s, not %s %s" % (what, _describe(value), article, kind))
    if kind == "string":
        bad = _FORBIDDEN_CHARACTER.search(value)
        if bad:
            raise ProjectError("%s holds U+%04X, a character a VSQX document cannot carry" % (what, ord(bad.group())))
    return value


def field(container, key, kind, place, default=REQUIRED):
    """The key of an object in its kind; an absent key is its default (an absent array is empty)."""
    if key not in container:
        if default is REQUIRED:
            raise ProjectError('missing "%s" in %s' % (key, place))
        return [] if kind == "array" and default is None else default
    return checked(container[key], kind, '"%s" in %s' % (key, place))


def entries(container, key, place, entry_place):
    """The objects of an array key, each with its place (entry_place % number from 1)."""
    for number, entry in enumerate(field(container, key, "array", place, None), 1):
        yield checked(entry, "object", entry_place % number), entry_place % number


def _shifted(value, offset, what):
    if value + offset > INT32_MAX:
        raise ProjectError("%s is %d, outside the signed 32-bit range once moved by %d" % (what, value, offset))
    return value + offset


# --------------------------------------------------------------------------
# The master track


def read_master_track(project):
    """(pre-measure length L, time signatures (m, nu, de), tempos (t, v))."""
    master = field(project, "masterTrack", "object", "the project")
    signatures = []
    time_sig = field(master, "timeSig", "object", "masterTrack", {})
    for sig, place in entries(time_sig, "events", '"timeSig" of masterTrack', "time signature %d of masterTrack"):
        bar = field(sig, "bar", "integer", place)
        numer = field(sig, "numer", "integer", place)
        denom = field(sig, "denom", "integer", place)
        if bar < 0:
            raise ProjectError('"bar" in %s is %d, below 0' % (place, bar))
        if not 1 <= numer <= 255:
            raise ProjectError('"numer" in %s is %d, outside 1..255' % (place, numer))
        if denom < 1:
            raise ProjectError('"denom" in %s is %d, below 1' % (place, denom))
        signatures.append((bar, numer, denom, place))

    at_start = [s for s in signatures if s[0] == 0]
    numer, denom, place = at_start[-1][1:] if at_start else (4, 4, None)
    if 1920 * numer % denom:
        raise ProjectError("%s: %d/%d gives no whole-tick bar length" % (place, numer, denom))
    bar_length = PRE_MEASURES * 1920 * numer // denom

    time_sigs = [] if at_start else [(0, 4, 4)]
    for bar, numer, denom, place in signatures:
        m = 0 if bar == 0 else _shifted(bar, PRE_MEASURES, '"bar" in ' + place)
        time_sigs.append((m, numer, denom))

    tempo = field(master, "tempo", "object", "masterTrack", {})
    events = []
    for event, place in entries(tempo, "events", '"tempo" of masterTrack', "tempo %d of masterTrack"):
        pos = field(event, "pos", "integer", place)
        value = field(event, "value", "integer", place)
        if pos < 0:
            raise ProjectError('"pos" in %s is %d, below 0' % (place, pos))
        events.append((0 if pos == 0 else _shifted(pos, bar_length, '"pos" in ' + place), value, place))
    if not any(t == 0 for t, _, _ in events):
        where = '"tempo" of masterTrack'
        tempo_global = field(tempo, "global", "object", where, {})
        value = field(tempo_global, "value", "integer", '"global" of ' + where, DEFAULT_TEMPO)
        events.insert(0, (0, value, '"global" of ' + where))
    for _, value, place in events:
        if value <= 0:
            raise ProjectError('"value" in %s is %d: no tempo' % (place, value))
        if value < SLOWEST_TEMPO:
            raise ProjectError('"value" in %s is %d, slower than a MIDI tempo can hold' % (place, value))
    return bar_length, time_sigs, [(t, v) for t, v, _ in events]


# --------------------------------------------------------------------------
# Voices


class VoiceTable:
    """One entry per (compID, langID) pair in order of first use."""

    def __init__(self, project):
        self.names = {}
        for voice, place in entries(project, "voices", "the project", 'voice %d of "voices"'):
            comp_id = field(voice, "compID", "string", place)
            name = field(voice, "name", "string", place)
            self.names.setdefault(comp_id, name)
        self.pairs = []  # (compID, langID, pc)

    def program(self, comp_id, lang_id):
        """(bs, pc) of a pair, entered on first use."""
        for known_id, known_lang, pc in self.pairs:
            if (known_id, known_lang) == (comp_id, lang_id):
                return lang_id, pc
        pc = sum(1 for _, lang, _ in self.pairs if lang == lang_id)
        self.pairs.append((comp_id, lang_id, pc))
        return lang_id, pc

    def table(self):
        """(bs, pc, compID, name) of each pair, for the voice table."""
        return [(lang_id, pc, comp_id, self.names.get(comp_id, comp_id)) for comp_id, lang_id, pc in self.pairs]


def part_voice(part, place):
    """(compID, langID) that sings a part."""
    if "voice" in part:
        where = '"voice" of ' + place
        voice = field(part, "voice", "object", place)
        return field(voice, "compID", "string", where), field(voice, "langID", "integer", where)
    if "aiVoice" in part:
        where = '"aiVoice" of ' + place
        voice = field(part, "aiVoice", "object", place)
        comp_id = field(voice, "compID", "string", where)
        langs = list(entries(voice, "langIDs", where, 'entry %%d of "langIDs" of %s' % where))
        return comp_id, field(langs[0][0], "langID", "integer", langs[0][1]) if langs else 0
    raise ProjectError('%s has neither "voice" nor "aiVoice"' % place)


# --------------------------------------------------------------------------
# Tracks, parts, notes and controller points


def vibrato_style(note, duration, place):
    """(vibLen, vibType) of a note."""
    vibrato = field(note, "vibrato", "object", place, {})
    where = '"vibrato" of ' + place
    kind = field(vibrato, "type", "integer", where, 0)
    length = field(vibrato, "duration", "integer", where, 0)
    if kind <= 0:
        return 0, 0
    if length <= 0 or duration <= 0:
        return 0, kind
    return min(100, length * 100 // duration), kind


def sung_note_lines(note, place):
    pos = field(note, "pos", "integer", place)
    duration = field(note, "duration", "integer", place)
    number = field(note, "number", "integer", place)
    velocity = field(note, "velocity", "integer", place, 64)
    lyric = field(note, "lyric", "string", place)
    phoneme = field(note, "phoneme", "string", place)
    lock = 1 if field(note, "isProtected", "boolean", place, False) else 0
    exp = field(note, "exp", "object", place, {})
    style = {ident: field(exp, key, "integer", '"exp" of ' + place, default) for key, ident, default in EXPRESSION}
    style["fallPort"] = style["risePort"] = 0
    style["vibLen"], style["vibType"] = vibrato_style(note, duration, place)
    order = ("accent", "bendDep", "bendLen", "decay", "fallPort", "opening", "risePort", "vibLen", "vibType")
    return note_lines(pos, duration, number, velocity, lyric, phoneme, [(ident, style[ident]) for ident in order],
                      lock)


def controller_lines(part, place):
    out = []
    for controller, where in entries(part, "controllers", place, "controller %%d of %s" % place):
        letter = CONTROLLER_LETTERS.get(field(controller, "name", "string", where))
        if letter is None:
            continue
        for event, event_place in entries(controller, "events", where, "event %%d of %s" % where):
            pos = field(event, "pos", "integer", event_place)
            value = field(event, "value", "integer", event_place)
            if letter == "G":
                value = _shifted(value, CHARACTER_OFFSET, '"value" in ' + event_place)
            out.append('\t\t\t<cc><t>%d</t><v id="%s">%d</v></cc>' % (pos, letter, value))
    return out


def part_lines(part, place, bar_length, voices):
    pos = field(part, "pos", "integer", place)
    duration = field(part, "duration", "integer", place)
    name = field(part, "name", "string", place, "")
    bs, pc = voices.program(*part_voice(part, place))
    out = part_head_lines(_shifted(pos, bar_length, '"pos" in ' + place), duration, name, bs, pc)
    out += controller_lines(part, place)
    for note, note_place in entries(part, "notes", place, "note %%d of %s" % place):
        out += sung_note_lines(note, note_place)
    return out + ["\t\t</vsPart>"]


def track_lines(project, bar_length, voices):
    """The vsTrack lines of the singing and AI tracks."""
    out = []
    converted = 0
    for track, entry_place in entries(project, "tracks", "the project", 'entry %d of "tracks"'):
        if field(track, "type", "integer", entry_place) not in (0, 2):
            continue
        place = "track %d" % (converted + 1)
        out += ["\t<vsTrack>", "\t\t%s" % element("tNo", converted),
                "\t\t%s" % element("name", field(track, "name", "string", place, ""))]
        for part, part_place in entries(track, "parts", place, "part %%d of %s" % place):
            out += part_lines(part, part_place, bar_length, voices)
        out.append("\t</vsTrack>")
        converted += 1
    return out, converted


# --------------------------------------------------------------------------
# The document


def make_twin(data):
    """The twin document (UTF-8 bytes) of a .vpr file's bytes; ProjectError when it has none."""
    project = read_project(data)
    title = field(project, "title", "string", "the project", "")
    bar_length, time_sigs, tempos = read_master_track(project)
    voices = VoiceTable(project)
    field(project, "tracks", "array", "the project")
    tracks, converted = track_lines(project, bar_length, voices)
    if converted and not voices.pairs:
        raise ProjectError("the project has no part that sings")
    lines = head_lines(voices.table()) + master_track_lines(title, time_sigs, tempos) + tracks
    return document(lines)


USAGE = "usage: vpr_to_vsq4.py IN.vpr OUT.vsqx"
DESCRIPTION = ("Writes the VOCALOID4 twin of the VOCALOID5/6 project IN to OUT: the document whose\n"
               "conversion is the project's VSQ file. Exit status 0 when written; 1 when the\n"
               "project has no twin (the reason on stderr, OUT not written); 2 for a usage error.")


def main(argv):
    return builder_main(argv, USAGE, DESCRIPTION, make_twin, ProjectError)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
