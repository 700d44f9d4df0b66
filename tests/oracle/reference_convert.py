#!/usr/bin/env python3
# Reference converter from .vsqx (VOCALOID3, root vsq3, or VOCALOID4, root
# vsq4) to .vsq, written apart from the C++ converter so that the two can be
# compared byte for byte on real files. Standard library only; slow and plain
# on purpose.
#
#   reference_convert.py [--import-ope] [--import-vel] [--codepage 932] IN.vsqx OUT.vsq
#
# Exit status 0 on success; 1 with a message on stderr when the conversion
# fails, in which case OUT.vsq is not written at all.

import argparse
import codecs
import struct
import sys
import xml.dom
import xml.dom.expatbuilder
from xml.parsers.expat import ExpatError

INT32_MIN = -(1 << 31)
INT32_MAX = (1 << 31) - 1


class ConversionError(Exception):
    """Any reason to abandon the whole conversion."""


# --------------------------------------------------------------------------
# 32-bit integer helpers


def i32(value):
    """Wraps an integer to signed 32-bit, as C int arithmetic does here."""
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


def div_trunc(a, b):
    """Integer division truncating toward zero (C semantics)."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


# --------------------------------------------------------------------------
# Text encoding: UTF-16 document text to the 8-bit code page


def _glibc_cp932_overrides():
    """Where glibc's CP932 (and Windows) differ from Python's cp932 encoder.

    Python encodes the IBM extension kanji and symbols to the NEC-selected rows
    0xED/0xEE; glibc and Windows pick the IBM rows 0xFA-0xFC for the same
    characters. glibc also has three one-way mappings Python lacks, and lacks
    the four single-byte extras Python accepts."""
    table = {}
    for lead in range(0xFA, 0xFD):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            raw = bytes([lead, trail])
            try:
                ch = raw.decode("cp932")
            except UnicodeDecodeError:
                continue
            if ch.encode("cp932")[0] in (0xED, 0xEE):
                table[ch] = raw
    table["\u00a5"] = b"\x5c"
    table["\u203e"] = b"\x7e"
    table["\u2014"] = b"\x81\x5c"
    for ch in ("\u0080", "\uf8f0", "\uf8f1", "\uf8f2", "\uf8f3"):
        table[ch] = None  # unencodable
    return table


def _question_mark_per_utf16_unit(error):
    """What a code page cannot hold becomes '?' per UTF-16 code unit: '??' for a
    character beyond U+FFFF (an emoji), as the platforms' converters write it."""
    lost = error.object[error.start : error.end]
    return "".join("??" if ord(ch) > 0xFFFF else "?" for ch in lost), error.end


codecs.register_error("quorvane-utf16-units", _question_mark_per_utf16_unit)


class TextEncoder:
    """Converts document strings to the code page; what it cannot hold is '?' per UTF-16 unit."""

    def __init__(self, codepage, python_codec_only=False):
        self.codec = "cp%d" % codepage
        codecs.lookup(self.codec)  # fails early on an unknown code page
        self.overrides = {}
        if codepage == 932 and not python_codec_only:
            self.overrides = _glibc_cp932_overrides()

    def encode_line(self, text):
        """Text that stands inside one metatext line: CR and LF become blanks."""
        return self.encode(text.replace("\r", " ").replace("\n", " "))

    def encode_cut(self, text, limit):
        """encode_line, cut to at most limit bytes between characters."""
        whole = self.encode_line(text)
        if len(whole) <= limit:
            return whole
        out = b""
        for ch in text:
            piece = self.encode_line(ch)
            if len(out) + len(piece) > limit:
                break
            out += piece
        return out

    def encode(self, text):
        if not self.overrides:
            return text.encode(self.codec, "quorvane-utf16-units")
        out = bytearray()
        for ch in text:
            if ch in self.overrides:
                mapped = self.overrides[ch]
                out += mapped if mapped is not None else b"?"
            else:
                out += ch.encode(self.codec, "quorvane-utf16-units")
        return bytes(out)


def cut_utf16(text, units):
    """The first `units` UTF-16 code units of text; a split pair stays a lone
    surrogate, which encodes as '?'."""
    raw = text.encode("utf-16-le", "surrogatepass")
    if len(raw) <= 2 * units:
        return text
    return raw[: 2 * units].decode("utf-16-le", "surrogatepass")


def utf16_key(text):
    """Sort key: UTF-16 code units as unsigned 16-bit numbers."""
    return text.encode("utf-16-be", "surrogatepass")


def parse_integer(raw):
    """strtol base 10 on the converted bytes, clamped to signed 32-bit."""
    i = 0
    n = len(raw)
    while i < n and raw[i] in b" \t\n\v\f\r":
        i += 1
    sign = 1
    if i < n and raw[i] in b"+-":
        sign = -1 if raw[i] == 0x2D else 1
        i += 1
    value = 0
    while i < n and 0x30 <= raw[i] <= 0x39:
        value = value * 10 + (raw[i] - 0x30)
        if value > (1 << 32):  # already past any clamp; stop growing
            value = 1 << 32
        i += 1
    value *= sign
    return max(INT32_MIN, min(INT32_MAX, value))


# --------------------------------------------------------------------------
# Document access: children by written name, text, attributes

XML_SPACE = " \t\r\n"


def load_document(path):
    # The non-namespace builder keeps every name as written and attributes in
    # document order (xmlns declarations included), like the platform DOM.
    try:
        return xml.dom.expatbuilder.parse(path, namespaces=False)
    except (ExpatError, OSError) as exc:
        raise ConversionError("cannot load %s: %s" % (path, exc))


def describe(node):
    if node.nodeType == xml.dom.Node.DOCUMENT_NODE:
        return "the document"
    return "<%s>" % node.tagName


def child_elements(node, name):
    return [
        c
        for c in node.childNodes
        if c.nodeType == xml.dom.Node.ELEMENT_NODE and c.tagName == name
    ]


def select_single(node, name):
    """The first child element of that name, or None."""
    for c in node.childNodes:
        if c.nodeType == xml.dom.Node.ELEMENT_NODE and c.tagName == name:
            return c
    return None


def require_child(node, name):
    child = select_single(node, name)
    if child is None:
        raise ConversionError("missing element <%s> in %s" % (name, describe(node)))
    return child


def node_text(node):
    """Descendant text in document order: plain text runs trimmed of XML white
    space at both ends, CDATA sections whole."""
    parts = []
    for c in node.childNodes:
        if c.nodeType == xml.dom.Node.TEXT_NODE:
            parts.append(c.data.strip(XML_SPACE))
        elif c.nodeType == xml.dom.Node.CDATA_SECTION_NODE:
            parts.append(c.data)
        elif c.nodeType == xml.dom.Node.ELEMENT_NODE:
            parts.append(node_text(c))
    return "".join(parts)


def read_child_text(node, name):
    return node_text(require_child(node, name))


def read_child_integer(node, name, enc):
    return parse_integer(enc.encode(read_child_text(node, name)))


def get_attribute(element, name):
    attr = element.getAttributeNode(name)
    if attr is None:
        raise ConversionError("missing attribute %s of %s" % (name, describe(element)))
    return attr.value


def first_attribute_text(element):
    attrs = element.attributes
    if attrs is None or attrs.length == 0:
        raise ConversionError("%s has no attribute" % describe(element))
    return attrs.item(0).value


# --------------------------------------------------------------------------
# Element names of the two revisions: the same tree, other names. The root
# element decides which table a document is read with.

VSQ3_NAMES = {
    "root": "vsq3",
    "master": "masterTrack", "pre_measure": "preMeasure", "resolution": "resolution",
    "tempo": "tempo", "tempo_tick": "posTick", "tempo_bpm": "bpm",
    "time_sig": "timeSig", "sig_measure": "posMes", "sig_nume": "nume", "sig_denomi": "denomi",
    "voice_table": "vVoiceTable", "voice": "vVoice",
    "voice_bs": "vBS", "voice_pc": "vPC", "voice_name": "vVoiceName",
    "track": "vsTrack", "track_name": "trackName",
    "part": "musicalPart", "part_tick": "posTick", "play_time": "playTime",
    "singer": "singer", "singer_tick": "posTick", "singer_bs": "vBS", "singer_pc": "vPC",
    "controllers": ("mCtrl", "sCtrl"), "ctrl_tick": "posTick", "ctrl_value": "attr",
    "note": "note", "note_tick": "posTick", "note_dur": "durTick", "note_num": "noteNum",
    "velocity": "velocity", "lyric": "lyric", "phonemes": "phnms",
    "note_style": "noteStyle", "style_entry": "attr",
    "vib_curve": "seqAttr", "vib_point": "elem", "vib_pos": "posNrm", "vib_value": "elv",
    "controller_ids": {},
}

VSQ4_NAMES = {
    "root": "vsq4",
    "master": "masterTrack", "pre_measure": "preMeasure", "resolution": "resolution",
    "tempo": "tempo", "tempo_tick": "t", "tempo_bpm": "v",
    "time_sig": "timeSig", "sig_measure": "m", "sig_nume": "nu", "sig_denomi": "de",
    "voice_table": "vVoiceTable", "voice": "vVoice",
    "voice_bs": "bs", "voice_pc": "pc", "voice_name": "name",
    "track": "vsTrack", "track_name": "name",
    "part": "vsPart", "part_tick": "t", "play_time": "playTime",
    "singer": "singer", "singer_tick": "t", "singer_bs": "bs", "singer_pc": "pc",
    # One list of points in document order; vsq4 has no second kind.
    "controllers": ("cc",), "ctrl_tick": "t", "ctrl_value": "v",
    "note": "note", "note_tick": "t", "note_dur": "dur", "note_num": "n",
    "velocity": "v", "lyric": "y", "phonemes": "p",
    "note_style": "nStyle", "style_entry": "v",
    "vib_curve": "seq", "vib_point": "cc", "vib_pos": "p", "vib_value": "v",
    # Single letters become the vsq3 ids before they reach the curve table;
    # any other id (X, W, ...) is kept as written.
    "controller_ids": {
        "D": "DYN", "P": "PIT", "S": "PBS", "B": "BRE",
        "R": "BRI", "C": "CLE", "G": "GEN", "T": "POR",
    },
}

REVISIONS = (VSQ3_NAMES, VSQ4_NAMES)


# --------------------------------------------------------------------------
# Metatext stream


class MetatextStream:
    """The track's text, appended piece by piece (one piece per printf call)."""

    PIECE_LIMIT = 4095

    def __init__(self):
        self.pieces = []
        self.long_pieces = 0

    def printf(self, fmt, *args):
        piece = fmt % args if args else fmt
        if len(piece) > self.PIECE_LIMIT:
            self.long_pieces += 1  # written whole; see the report
        self.pieces.append(piece)

    def getvalue(self):
        return b"".join(self.pieces)


# --------------------------------------------------------------------------
# MIDI container


def vlq(value):
    value &= 0xFFFFFFFF
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def header_chunk(track_count, resolution):
    return b"MThd" + struct.pack(">IHBBH", 6, 1, 0, (track_count + 1) % 256, resolution & 0xFFFF)


def master_track_chunk(master_events):
    """master_events: tick -> list of ('tempo', us) / ('timesig', num, exp)."""
    body = bytearray(b"\x00\xff\x03\x0cMaster Track")
    previous = 0
    for tick in sorted(master_events):
        if tick < 0:
            raise ConversionError("master event at negative tick %d" % tick)
        for event in master_events[tick]:
            body += vlq(tick - previous)
            previous = tick
            if event[0] == "tempo":
                us = event[1]
                body += b"\xff\x51\x03" + bytes([(us >> 16) & 0xFF, (us >> 8) & 0xFF, us & 0xFF])
            else:
                body += b"\xff\x58\x04" + bytes([event[1] & 0xFF, event[2] & 0xFF, 0x18, 0x08])
    body += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def track_chunk_length(size, name_len):
    pieces = (size + 118) // 119
    if pieces <= 10000:
        return size + name_len + 12 * pieces + 8
    return (size + name_len + 16 * ((size - 1189886) // 115) + 120008) & 0xFFFFFFFF


def track_chunk(metatext, name):
    body = bytearray(b"\x00\xff\x03" + bytes([len(name) & 0xFF]) + name)
    pos = 0
    k = 0
    while pos < len(metatext):
        if k < 10000:
            prefix = b"DM:%04d:" % k
            piece = metatext[pos : pos + 119]
        else:
            prefix = b"DM:%08d:" % k
            piece = metatext[pos : pos + 115]
        body += b"\x00\xff\x01" + bytes([len(prefix) + len(piece)]) + prefix + piece
        pos += len(piece)
        k += 1
    body += b"\x00\xff\x2f\x00"
    expected = track_chunk_length(len(metatext), len(name))
    assert expected == len(body), (expected, len(body))
    return b"MTrk" + struct.pack(">I", expected) + bytes(body)


# --------------------------------------------------------------------------
# Track conversion

COLOURS = [
    (181, 162, 123), (179, 181, 123), (157, 181, 123), (135, 181, 123),
    (123, 181, 133), (123, 181, 154), (123, 181, 176), (123, 164, 181),
    (123, 142, 181), (125, 123, 181), (169, 123, 181), (181, 123, 171),
    (181, 123, 149), (181, 123, 127), (181, 140, 123), (181, 126, 123),
]
COLOUR_INDEX = 0  # module-wide, never changed

CURVE_NAMES = {
    "PIT": b"PitchBendBPList",
    "PBS": b"PitchBendSensBPList",
    "DYN": b"DynamicsBPList",
    "BRE": b"EpRResidualBPList",
    "BRI": b"EpRESlopeBPList",
    "CLE": b"EpRESlopeDepthBPList",
    "GEN": b"GenderFactorBPList",
    "POR": b"PortamentoTimingBPList",
    "OPE": b"OpeningBPList",
}

CONSONANTS = [
    "k", "k'", "g", "g'", "N", "N'", "s", "S", "z", "Z", "dz", "dZ", "t", "t'",
    "ts", "tS", "d", "d'", "n", "J", "h", "h\\", "C", "p\\", "p\\'", "b", "b'",
    "p", "p'", "m", "m'", "j", "4", "4'",
    "w", "N\\", "w", "j", "b", "d", "g", "bh", "dh", "gh", "dZ", "v", "D", "z",
    "Z", "m", "n", "N", "r", "l", "l0", "p", "t", "k", "ph", "th", "kh", "tS",
    "f", "T", "s", "S", "h", "Sil", "Asp",
]
assert len(CONSONANTS) == 69

VIBRATO_TYPES = {}
for _t in range(1, 17):
    _kind, _caption = [("normal", "Normal"), ("extreme", "Extreme"), ("fast", "Fast"), ("slight", "Slight")][(_t - 1) // 4]
    VIBRATO_TYPES[_t] = (_kind.encode(), ("[%s] Type %d" % (_caption, (_t - 1) % 4 + 1)).encode())

NOTE_STYLE_IDS = ("accent", "bendDep", "bendLen", "decay", "fallPort", "risePort", "vibLen", "vibType", "opening")


class TrackContext:
    def __init__(self, enc, settings, names):
        self.enc = enc
        self.settings = settings
        self.names = names
        self.stream = MetatextStream()
        self.next_event = 0
        self.next_handle = 0
        self.event_list = {}
        self.end_tick = 0
        self.part_start = 0
        self.curves = {}
        # per note, first pass -> second pass: does it have a vibrato handle
        self.vibrato_notes = set()

    def add_event(self, tick, number):
        self.event_list.setdefault(tick, []).append(number)

    def add_curve_point(self, cid, tick, value):
        self.curves.setdefault(cid, {})[tick] = value


# Singers ------------------------------------------------------------------


def write_initial_singer_event(ctx):
    ctx.stream.printf(b"[ID#%04d]\nType=Singer\nIconHandle=h#%04d\n", 0, 0)


def write_part_singer_event(ctx, part):
    n = ctx.names
    singer = require_child(part, n["singer"])
    tick = i32(ctx.part_start + read_child_integer(singer, n["singer_tick"], ctx.enc))
    number = ctx.next_event
    ctx.stream.printf(b"[ID#%04d]\nType=Singer\nIconHandle=h#%04d\n", number, ctx.next_handle)
    ctx.next_handle += 1
    ctx.next_event += 1
    ctx.add_event(tick, number)


def write_initial_singer_handle(ctx, voices):
    if not voices:
        raise ConversionError("the voice table is empty")
    key = min(voices)
    name = ctx.enc.encode_line(voices[key][1])
    ctx.stream.printf(
        b"[h#%04d]\nIconID=$07010000\nIDS=%s\nOriginal=0\nCaption=\nLength=1\nLanguage=%d\nProgram=%d\n",
        0, name, (key >> 8) & 0xFF, key & 0xFF,
    )


def write_part_singer_handle(ctx, part, voices):
    n = ctx.names
    singer = require_child(part, n["singer"])
    vbs = read_child_integer(singer, n["singer_bs"], ctx.enc)
    vpc = read_child_integer(singer, n["singer_pc"], ctx.enc)
    index, name = voices.get(i32(vbs * 256 + vpc), (0, ""))  # unknown voice: index 0, empty IDS
    ctx.stream.printf(
        b"[h#%04d]\nIconID=$%08x\nIDS=%s\nOriginal=0\nCaption=\nLength=1\nLanguage=%d\nProgram=%d\n",
        ctx.next_handle, (117506048 + index) & 0xFFFFFFFF, ctx.enc.encode_line(name), vbs, vpc,
    )
    ctx.next_handle += 1


# Curves -------------------------------------------------------------------


def read_controller_points(ctx, part):
    n = ctx.names
    for kind in n["controllers"]:
        for element in child_elements(part, kind):
            tick = i32(ctx.part_start + read_child_integer(element, n["ctrl_tick"], ctx.enc))
            attr = require_child(element, n["ctrl_value"])
            cid = first_attribute_text(attr)
            cid = n["controller_ids"].get(cid, cid)
            value = read_child_integer(element, n["ctrl_value"], ctx.enc)
            ctx.add_curve_point(cid, tick, value)


def write_curves(ctx):
    for cid in sorted(ctx.curves, key=utf16_key):
        name = CURVE_NAMES.get(cid)
        if name is None:
            continue  # no section for an id outside the name table
        ctx.stream.printf(b"[%s]\n", name)
        curve = ctx.curves[cid]
        for tick in sorted(curve):
            ctx.stream.printf(b"%d=%d\n", tick, curve[tick])


# Notes --------------------------------------------------------------------


def read_vibrato_delay(style, dur, enc, n):
    """The delay in ticks, or None when the note has no vibrato."""
    seq_attrs = child_elements(style, n["vib_curve"])
    if not seq_attrs:
        return None
    elems = child_elements(seq_attrs[0], n["vib_point"])
    if not elems:
        return None
    if select_single(elems[0], n["vib_pos"]) is None:
        return None
    pos = read_child_integer(elems[0], n["vib_pos"], enc)
    delay = div_trunc(pos * dur + 32767, 65536)  # exact, 64-bit
    return delay if delay >= 0 else None


def write_note_event(ctx, note, note_key):
    enc, n = ctx.enc, ctx.names
    tick = i32(ctx.part_start + read_child_integer(note, n["note_tick"], enc))
    dur = read_child_integer(note, n["note_dur"], enc)
    note_num = read_child_integer(note, n["note_num"], enc)
    dynamics = read_child_integer(note, n["velocity"], enc) if ctx.settings.import_vel else 64
    number = ctx.next_event
    ctx.stream.printf(b"[ID#%04d]\nType=Anote\nLength=%d\nNote#=%d\nDynamics=%d\n", number, dur, note_num, dynamics)

    delay = None
    style = select_single(note, n["note_style"])
    if style is not None:
        values = dict.fromkeys(NOTE_STYLE_IDS, 0)
        for attr in child_elements(style, n["style_entry"]):
            aid = get_attribute(attr, "id")
            value = parse_integer(enc.encode(node_text(attr)))
            if aid == "opening":
                if ctx.settings.import_ope:
                    ctx.add_curve_point("OPE", tick, value)
            elif aid in values and aid != "vibLen":
                values[aid] = value
        port = ((values["fallPort"] & 1) << 1) | (values["risePort"] & 1)
        ctx.stream.printf(
            b"PMBendDepth=%d\nPMBendLength=%d\nPMbPortamentoUse=%d\nDEMdecGainRate=%d\nDEMaccent=%d\n",
            values["bendDep"], values["bendLen"], port, values["decay"], values["accent"],
        )
        if values["vibType"] > 0:
            delay = read_vibrato_delay(style, dur, enc, n)
            if delay is not None and values["vibType"] > 16:
                raise ConversionError("vibrato type %d above 16" % values["vibType"])

    ctx.stream.printf(b"LyricHandle=h#%04d\n", ctx.next_handle)
    ctx.next_handle += 1
    if delay is not None:
        ctx.stream.printf(b"VibratoHandle=h#%04d\nVibratoDelay=%d\n", ctx.next_handle, delay)
        ctx.next_handle += 1
        ctx.vibrato_notes.add(note_key)
    ctx.add_event(tick, number)
    ctx.next_event += 1


# Lyrics -------------------------------------------------------------------


def write_lyric_handle(ctx, note, carried):
    """Writes one lyric handle; returns the new carried phoneme."""
    lyric = read_child_text(note, ctx.names["lyric"])
    phonemes = read_child_text(note, ctx.names["phonemes"])
    if phonemes == "-":
        phonemes = carried
    else:
        carried = cut_utf16(phonemes.rsplit(" ", 1)[-1], 63)
    raw_phonemes = ctx.enc.encode_line(phonemes)
    ctx.stream.printf(b'[h#%04d]\nL0="%s","%s",1.000000', ctx.next_handle, ctx.enc.encode_line(lyric), raw_phonemes)
    ctx.next_handle += 1
    consonants = {c.encode("ascii") for c in CONSONANTS}
    for token in raw_phonemes.split(b" "):
        if token:
            ctx.stream.printf(b",%d", 64 if token in consonants else 0)
    ctx.stream.printf(b",0\n")
    return carried


# Vibrato ------------------------------------------------------------------


def write_vibrato_handle(ctx, note):
    enc, n = ctx.enc, ctx.names
    style = require_child(note, n["note_style"])
    dur = read_child_integer(note, n["note_dur"], enc)
    length = 0
    vib_type = 0
    for attr in child_elements(style, n["style_entry"]):
        aid = get_attribute(attr, "id")
        value = parse_integer(enc.encode(node_text(attr)))
        if aid == "vibLen":
            length = div_trunc(i32(i32(dur * value) + 50), 100)
        elif aid == "vibType":
            vib_type = value
    curves = {"vibDep": {}, "vibRate": {}}
    for seq in child_elements(style, n["vib_curve"]):
        curve = curves.get(get_attribute(seq, "id"))
        if curve is None:
            continue
        for elem in child_elements(seq, n["vib_point"]):
            pos = read_child_integer(elem, n["vib_pos"], enc)
            curve[pos] = read_child_integer(elem, n["vib_value"], enc)
    depth, rate = curves["vibDep"], curves["vibRate"]
    if not depth or not rate:
        raise ConversionError("a vibrato without %s points" % ("depth" if not depth else "rate"))
    ids, caption = VIBRATO_TYPES[vib_type]
    s = ctx.stream
    s.printf(b"[h#%04d]\nIconID=$%08x\nIDS=%s\nOriginal=1\nCaption=%s\n", ctx.next_handle, 0x04040001 + vib_type, ids, caption)
    depth_keys, rate_keys = sorted(depth), sorted(rate)
    s.printf(b"Length=%d\nStartDepth=%d\nStartRate=%d\n", length, depth[depth_keys[0]], rate[rate_keys[0]])
    for label, curve, keys in ((b"Depth", depth, depth_keys), (b"Rate", rate, rate_keys)):
        s.printf(b"%sBPNum=%d\n", label, len(keys) - 1)
        if len(keys) > 1:
            s.printf(b"%sBPX=", label)
            s.printf(b",".join(b"%0.6f" % (k / 65536.0) for k in keys[1:]))
            s.printf(b"\n%sBPY=", label)
            s.printf(b",".join(b"%d" % curve[k] for k in keys[1:]))
            s.printf(b"\n")
    ctx.next_handle += 1


# Track frame --------------------------------------------------------------


def write_event_list(ctx):
    ctx.stream.printf(b"[EventList]\n")
    for tick in sorted(ctx.event_list):
        refs = [b"EOS" if n == -1 else b"ID#%04d" % n for n in ctx.event_list[tick]]
        ctx.stream.printf(b"%d=%s\n", tick, b",".join(refs))


def convert_track(track, voices, pre_measure, enc, settings, names):
    """Returns the track chunk bytes."""
    ctx = TrackContext(enc, settings, names)
    name = enc.encode_cut(read_child_text(track, names["track_name"]), 31)
    parts = child_elements(track, names["part"])
    r, g, b = COLOURS[COLOUR_INDEX % 16]
    ctx.stream.printf(b"[Common]\nVersion=DSB301\nName=%s\nColor=%d,%d,%d\nDynamicsMode=1\nPlayMode=1\n", name, r, g, b)
    ctx.stream.printf(b"[Master]\nPreMeasure=%d\n", pre_measure)
    write_initial_singer_event(ctx)
    ctx.add_event(0, 0)
    ctx.end_tick, ctx.next_event, ctx.next_handle = 0, 1, 1

    for p, part in enumerate(parts):
        ctx.part_start = read_child_integer(part, names["part_tick"], enc)
        play_time = read_child_integer(part, names["play_time"], enc)
        end = i32(ctx.part_start + play_time)
        if end > ctx.end_tick:
            ctx.end_tick = end
        write_part_singer_event(ctx, part)
        read_controller_points(ctx, part)
        for k, note in enumerate(child_elements(part, names["note"])):
            write_note_event(ctx, note, (p, k))

    ctx.add_event(ctx.end_tick, -1)
    write_event_list(ctx)

    write_initial_singer_handle(ctx, voices)
    ctx.next_handle = 1
    for p, part in enumerate(parts):
        write_part_singer_handle(ctx, part, voices)
        carried = ""
        for k, note in enumerate(child_elements(part, names["note"])):
            carried = write_lyric_handle(ctx, note, carried)
            if (p, k) in ctx.vibrato_notes:
                write_vibrato_handle(ctx, note)

    write_curves(ctx)
    if ctx.stream.long_pieces:
        print("warning: %d metatext piece(s) over 4095 bytes written whole" % ctx.stream.long_pieces, file=sys.stderr)
    return track_chunk(ctx.stream.getvalue(), name)


# Sequence -----------------------------------------------------------------


def read_master_events(master, enc, n):
    events = {}
    for tempo in child_elements(master, n["tempo"]):
        tick = read_child_integer(tempo, n["tempo_tick"], enc)
        bpm = read_child_integer(tempo, n["tempo_bpm"], enc)
        if bpm <= 0:
            raise ConversionError("tempo bpm %d is not positive" % bpm)
        us = int(6000000000 / bpm + 0.5)
        if us >= 1 << 24:
            raise ConversionError("tempo of %d us per quarter does not fit 3 bytes" % us)
        events.setdefault(tick, []).append(("tempo", us))
    num, den, measure, tick = 4, 4, 0, 0
    for sig in child_elements(master, n["time_sig"]):
        pos_mes = read_child_integer(sig, n["sig_measure"], enc)
        tick = i32(tick + div_trunc(i32(i32(i32(pos_mes - measure) * num) * 1920), den))
        measure = pos_mes
        nume = read_child_integer(sig, n["sig_nume"], enc)
        denomi = read_child_integer(sig, n["sig_denomi"], enc)
        if not 0 <= nume <= 255:
            raise ConversionError("time signature numerator %d outside 0..255" % nume)
        if denomi <= 0:
            raise ConversionError("time signature denominator %d is not positive" % denomi)
        events.setdefault(tick, []).append(("timesig", nume, denomi.bit_length() - 1))
        num, den = nume, denomi
    return events


def read_voice_table(root, enc, n):
    voices = {}
    table = require_child(root, n["voice_table"])
    for index, voice in enumerate(child_elements(table, n["voice"])):
        vbs = read_child_integer(voice, n["voice_bs"], enc)
        vpc = read_child_integer(voice, n["voice_pc"], enc)
        name = read_child_text(voice, n["voice_name"])
        voices[i32(vbs * 256 + vpc)] = (index, name)
    return voices


def document_revision(doc):
    """The names table and root element of the document's revision."""
    for names in REVISIONS:
        root = select_single(doc, names["root"])
        if root is not None:
            return names, root
    raise ConversionError("missing root element %s" % " or ".join("<%s>" % n["root"] for n in REVISIONS))


def convert_document(doc, enc, settings):
    names, root = document_revision(doc)
    master = require_child(root, names["master"])
    tracks = child_elements(root, names["track"])
    if len(tracks) > 254:
        raise ConversionError("%d tracks; at most 254 fit the header" % len(tracks))
    pre_measure = read_child_integer(master, names["pre_measure"], enc)
    resolution = read_child_integer(master, names["resolution"], enc)
    out = bytearray(header_chunk(len(tracks), resolution))
    voices = read_voice_table(root, enc, names)
    out += master_track_chunk(read_master_events(master, enc, names))
    for track in tracks:
        out += convert_track(track, voices, pre_measure, enc, settings, names)
    return bytes(out)


def main():
    ap = argparse.ArgumentParser(description="Reference .vsqx to .vsq converter")
    ap.add_argument("--import-ope", action="store_true")
    ap.add_argument("--import-vel", action="store_true")
    ap.add_argument("--codepage", type=int, default=932)
    ap.add_argument("--python-codec", action="store_true", help="use Python's cp932 as is, without the glibc differences")
    ap.add_argument("input")
    ap.add_argument("output")
    args = ap.parse_args()
    try:
        enc = TextEncoder(args.codepage, args.python_codec)
        data = convert_document(load_document(args.input), enc, args)
    except (ConversionError, LookupError) as exc:
        print("error: %s" % exc, file=sys.stderr)
        return 1
    with open(args.output, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
