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
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vpr_archive import INT32_MAX, Number, ProjectError, read_project  # noqa: E402

PRE_MEASURES = 4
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
# XML text


def text(value):
    """A string as a CDATA section. XML reads a CR there as LF (CR LF as one LF); the
    conversion writes each as a blank, so every CR goes in as one LF to keep the count."""
    return "<![CDATA[%s]]>" % value.replace("\r", "\n").replace("]]>", "]]]]><![CDATA[>")


def element(name, value):
    return "<%s>%s</%s>" % (name, text(value) if isinstance(value, str) else "%d" % value, name)


# --------------------------------------------------------------------------
# The master track


def read_master_track(project):
    """(pre-measure length L, timeSig lines, tempo lines)."""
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

    sig_lines = [] if at_start else ["<timeSig><m>0</m><nu>4</nu><de>4</de></timeSig>"]
    for bar, numer, denom, place in signatures:
        m = 0 if bar == 0 else _shifted(bar, PRE_MEASURES, '"bar" in ' + place)
        sig_lines.append("<timeSig><m>%d</m><nu>%d</nu><de>%d</de></timeSig>" % (m, numer, denom))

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
    tempo_lines = ["<tempo><t>%d</t><v>%d</v></tempo>" % (t, v) for t, v, _ in events]
    return bar_length, sig_lines, tempo_lines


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

    def lines(self):
        out = ["\t<vVoiceTable>"]
        for comp_id, lang_id, pc in self.pairs:
            out += [
                "\t\t<vVoice>",
                "\t\t\t%s" % element("bs", lang_id),
                "\t\t\t%s" % element("pc", pc),
                "\t\t\t%s" % element("id", comp_id),
                "\t\t\t%s" % element("name", self.names.get(comp_id, comp_id)),
                "\t\t\t<vPrm><bre>0</bre><bri>0</bri><cle>0</cle><gen>0</gen><ope>0</ope></vPrm>",
                "\t\t</vVoice>",
            ]
        return out + ["\t</vVoiceTable>"]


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


def note_lines(note, place):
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
    out = ["\t\t\t<note>"]
    out += ["\t\t\t\t%s" % element(name, value) for name, value in (("t", pos), ("dur", duration), ("n", number),
                                                                      ("v", velocity), ("y", lyric))]
    out.append('\t\t\t\t<p lock="%d">%s</p>' % (lock, text(phoneme)))
    out.append("\t\t\t\t<nStyle>")
    out += ['\t\t\t\t\t<v id="%s">%d</v>' % (ident, style[ident]) for ident in order]
    return out + ["\t\t\t\t</nStyle>", "\t\t\t</note>"]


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
    out = [
        "\t\t<vsPart>",
        "\t\t\t%s" % element("t", _shifted(pos, bar_length, '"pos" in ' + place)),
        "\t\t\t%s" % element("playTime", duration),
        "\t\t\t%s" % element("name", name),
        "\t\t\t<singer><t>0</t><bs>%d</bs><pc>%d</pc></singer>" % (bs, pc),
    ]
    out += controller_lines(part, place)
    for note, note_place in entries(part, "notes", place, "note %%d of %s" % place):
        out += note_lines(note, note_place)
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

HEADER = """<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<vsq4 xmlns="http://www.yamaha.co.jp/vocaloid/schema/vsq4/"
      xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
      xsi:schemaLocation="http://www.yamaha.co.jp/vocaloid/schema/vsq4/ vsq4.xsd">"""


def make_twin(data):
    """The twin document (UTF-8 bytes) of a .vpr file's bytes; ProjectError when it has none."""
    project = read_project(data)
    title = field(project, "title", "string", "the project", "")
    bar_length, sig_lines, tempo_lines = read_master_track(project)
    voices = VoiceTable(project)
    field(project, "tracks", "array", "the project")
    tracks, converted = track_lines(project, bar_length, voices)
    if converted and not voices.pairs:
        raise ProjectError("the project has no part that sings")
    lines = [HEADER, "\t<vender><![CDATA[Yamaha corporation]]></vender>", "\t<version><![CDATA[4.0.0.3]]></version>"]
    lines += voices.lines()
    lines += ["\t<masterTrack>", "\t\t" + element("seqName", title), "\t\t" + element("comment", ""),
              "\t\t<resolution>480</resolution>", "\t\t<preMeasure>%d</preMeasure>" % PRE_MEASURES]
    lines += ["\t\t" + line for line in sig_lines + tempo_lines]
    lines.append("\t</masterTrack>")
    lines += tracks
    lines.append("</vsq4>\n")
    return "\n".join(lines).encode("utf-8")


def write_atomically(path, data):
    """Writes the whole file or nothing: a temporary file beside it, renamed into place."""
    folder = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(prefix=".vpr_to_vsq4-", dir=folder)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


USAGE = "usage: vpr_to_vsq4.py IN.vpr OUT.vsqx"


def main(argv):
    if len(argv) == 1 and argv[0] in ("-h", "--help"):
        print(USAGE)
        print("Writes the VOCALOID4 twin of the VOCALOID5/6 project IN to OUT: the document whose\n"
              "conversion is the project's VSQ file. Exit status 0 when written; 1 when the\n"
              "project has no twin (the reason on stderr, OUT not written); 2 for a usage error.")
        return 0
    if len(argv) != 2 or any(a.startswith("-") and a != "-" for a in argv):
        print(USAGE + "\n(--help for more)", file=sys.stderr)
        return 2
    source, target = argv
    try:
        with open(source, "rb") as f:
            twin = make_twin(f.read())
        write_atomically(target, twin)
    except ProjectError as exc:
        print("vpr_to_vsq4.py: %s: %s" % (source, exc), file=sys.stderr)
        return 1
    except OSError as exc:
        print("vpr_to_vsq4.py: %s" % exc, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
