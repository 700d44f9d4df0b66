#!/usr/bin/python3
# Writes the VOCALOID4 twin of a VOCALOID3 document: the same tree with every
# element that the conversion reads under its vsq4 name, so that both must
# convert to the same bytes. Only tag names, controller ids and the root's
# namespace change; every other byte (text, CDATA, white space, comments, line
# ends) is copied as it stands. The one move: a part's former sCtrl points go
# after its former mCtrl points, since vsq3 reads all mCtrl before all sCtrl
# and vsq4 reads its one list of cc points in document order.
#
#   vsq3_to_vsq4.py IN.vsqx OUT.vsqx
#
# Exit status 0 on success; 1 with a message when IN is no vsq3 document this
# tool can rename faithfully (OUT is then not written).

import re
import sys

# Parent element (as a path of vsq3 names from the root) -> its children's
# vsq3 name -> vsq4 name.
_PART = ("vsq3", "vsTrack", "musicalPart")
_NOTE = _PART + ("note",)
RENAMES = {
    (): {"vsq3": "vsq4"},
    ("vsq3",): {"seTrack": "monoTrack", "karaokeTrack": "stTrack"},
    ("vsq3", "vVoiceTable", "vVoice"): {
        "vBS": "bs", "vPC": "pc", "compID": "id", "vVoiceName": "name", "vVoiceParam": "vPrm",
    },
    ("vsq3", "masterTrack", "tempo"): {"posTick": "t", "bpm": "v"},
    ("vsq3", "masterTrack", "timeSig"): {"posMes": "m", "nume": "nu", "denomi": "de"},
    ("vsq3", "vsTrack"): {"vsTrackNo": "tNo", "trackName": "name", "musicalPart": "vsPart"},
    _PART: {
        "posTick": "t", "partName": "name", "stylePlugin": "sPlug", "partStyle": "pStyle",
        "mCtrl": "cc", "sCtrl": "cc",
    },
    _PART + ("partStyle",): {"attr": "v"},
    _PART + ("singer",): {"posTick": "t", "vBS": "bs", "vPC": "pc"},
    _PART + ("mCtrl",): {"posTick": "t", "attr": "v"},
    _PART + ("sCtrl",): {"posTick": "t", "attr": "v"},
    _NOTE: {
        "posTick": "t", "durTick": "dur", "noteNum": "n", "velocity": "v", "lyric": "y",
        "phnms": "p", "noteStyle": "nStyle",
    },
    _NOTE + ("noteStyle",): {"attr": "v", "seqAttr": "seq"},
    _NOTE + ("noteStyle", "seqAttr"): {"elem": "cc"},
    _NOTE + ("noteStyle", "seqAttr", "elem"): {"posNrm": "p", "elv": "v"},
}

# Controller ids, written as the first attribute of a controller point's value.
CONTROLLER_IDS = {
    "DYN": "D", "PIT": "P", "PBS": "S", "BRE": "B", "BRI": "R", "CLE": "C", "GEN": "G", "POR": "T",
}
CONTROLLER_VALUES = {_PART + ("mCtrl", "attr"), _PART + ("sCtrl", "attr")}

NAMESPACES = [
    (b"http://www.yamaha.co.jp/vocaloid/schema/vsq3/", b"http://www.yamaha.co.jp/vocaloid/schema/vsq4/"),
    (b"vsq3.xsd", b"vsq4.xsd"),
]


class TwinError(Exception):
    pass


class Element:
    def __init__(self, name, start_tag, path, line):
        self.name = name
        self.start_tag = start_tag  # raw bytes of "<name ...>" or "<name .../>"
        self.end_tag = b""  # raw bytes of "</name>", empty for an empty-element tag
        self.path = path  # vsq3 names from the root, this element included
        self.line = line
        self.items = []  # raw bytes and child Elements, in document order
        self.begin = self.end = 0  # byte span of the whole element


_NAME = re.compile(rb"[^\s/>=<]+")
_ATTRIBUTE = re.compile(rb"\s*([^\s/>=]+)\s*=\s*(\"[^\"]*\"|'[^']*')")


def _skip(data, at, end_marker, what):
    found = data.find(end_marker, at)
    if found < 0:
        raise TwinError("unterminated %s at byte %d" % (what, at))
    return found + len(end_marker)


def _start_tag_end(data, at):
    """The index just past the '>' of the start tag whose name ends at `at`."""
    while True:
        m = _ATTRIBUTE.match(data, at)
        if not m:
            break
        at = m.end()
    m = re.compile(rb"\s*(/?)>").match(data, at)
    if not m:
        raise TwinError("malformed start tag near byte %d" % at)
    return m.end(), m.group(1) == b"/"


def parse(data):
    """The document as a top-level Element (name None) holding raw bytes and elements."""
    top = Element(None, b"", (), 0)
    stack = [top]
    at = 0
    raw_start = 0

    def flush(upto):
        if upto > raw_start:
            stack[-1].items.append(data[raw_start:upto])

    while True:
        lt = data.find(b"<", at)
        if lt < 0:
            break
        if data.startswith(b"<!--", lt):
            at = _skip(data, lt + 4, b"-->", "comment")
        elif data.startswith(b"<![CDATA[", lt):
            at = _skip(data, lt + 9, b"]]>", "CDATA section")
        elif data.startswith(b"<?", lt):
            at = _skip(data, lt + 2, b"?>", "processing instruction")
        elif data.startswith(b"<!", lt):
            raise TwinError("document type declarations are not supported (byte %d)" % lt)
        elif data.startswith(b"</", lt):
            m = _NAME.match(data, lt + 2)
            end = _skip(data, lt + 2, b">", "end tag")
            name = m.group(0).decode("utf-8") if m else ""
            if len(stack) < 2 or stack[-1].name != name:
                raise TwinError("end tag </%s> does not close the open element (byte %d)" % (name, lt))
            flush(lt)
            element = stack.pop()
            element.end_tag = data[lt:end]
            element.end = end
            raw_start = at = end
        else:
            m = _NAME.match(data, lt + 1)
            if not m:
                raise TwinError("malformed tag at byte %d" % lt)
            end, empty = _start_tag_end(data, m.end())
            flush(lt)
            parent = stack[-1]
            name = m.group(0).decode("utf-8")
            element = Element(name, data[lt:end], parent.path + (name,), data.count(b"\n", 0, lt) + 1)
            element.begin, element.end = lt, end
            parent.items.append(element)
            if not empty:
                stack.append(element)
            raw_start = at = end
    if len(stack) != 1:
        raise TwinError("element <%s> is never closed" % stack[-1].name)
    flush(len(data))
    return top


def _rename_tag(tag, old, new, closing):
    head = len(b"</" if closing else b"<")
    assert tag[head : head + len(old)] == old
    return tag[:head] + new + tag[head + len(old) :]


def _first_attribute_value(tag, name_length):
    """(start, end) of the first attribute's value inside a start tag, quotes excluded."""
    m = _ATTRIBUTE.match(tag, 1 + name_length)
    if not m:
        return None
    return m.start(2) + 1, m.end(2) - 1


def _check_no_collision(element, renames):
    """A child the tool leaves alone must not take a vsq4 name read in the same parent."""
    taken = set(renames.values())
    for child in element.items:
        if isinstance(child, Element) and child.name not in renames and child.name in taken:
            raise TwinError(
                "line %d: <%s> in <%s> would be read as the renamed element" % (child.line, child.name, element.name)
            )


def _controllers_last(items):
    """The items with every sCtrl (and the text before it) moved after the last mCtrl."""
    groups = []  # (leading raw bytes, element or None)
    lead = []
    for item in items:
        if isinstance(item, Element):
            groups.append((lead, item))
            lead = []
        else:
            lead.append(item)
    names = [e.name for _, e in groups]
    if "mCtrl" not in names or "sCtrl" not in names:
        return items
    last_m = max(i for i, n in enumerate(names) if n == "mCtrl")
    if min(i for i, n in enumerate(names) if n == "sCtrl") > last_m:
        return items
    moved = [g for g in groups if g[1].name == "sCtrl"]
    kept = [g for g in groups if g[1].name != "sCtrl"]
    insert_at = max(i for i, g in enumerate(kept) if g[1].name == "mCtrl") + 1
    ordered = kept[:insert_at] + moved + kept[insert_at:]
    out = []
    for raw, element in ordered:
        out += raw + [element]
    return out + lead


def serialise(element, out):
    renames = RENAMES.get(element.path)
    if renames is not None:
        _check_no_collision(element, renames)
    items = _controllers_last(element.items) if element.path == _PART else element.items
    for item in items:
        if not isinstance(item, Element):
            out.append(item)
            continue
        old = item.name.encode("utf-8")
        new = renames.get(item.name, item.name).encode("utf-8") if renames else old
        start = _rename_tag(item.start_tag, old, new, False)
        if item.path in CONTROLLER_VALUES:
            span = _first_attribute_value(start, len(new))
            if span is not None:
                value = start[span[0] : span[1]].decode("utf-8")
                if value in CONTROLLER_IDS:
                    start = start[: span[0]] + CONTROLLER_IDS[value].encode() + start[span[1] :]
        if item.path == ("vsq3",):
            for vsq3_uri, vsq4_uri in NAMESPACES:
                start = start.replace(vsq3_uri, vsq4_uri)
        out.append(start)
        serialise(item, out)
        if item.end_tag:
            out.append(_rename_tag(item.end_tag, old, new, True))


def make_twin(data):
    if data.startswith((b"\xff\xfe", b"\xfe\xff")):
        raise TwinError("UTF-16 documents are not supported")
    top = parse(data)
    roots = [e for e in top.items if isinstance(e, Element)]
    if len(roots) != 1 or roots[0].name != "vsq3":
        raise TwinError("the root element is not <vsq3>")
    out = []
    serialise(top, out)
    return b"".join(out)


def vsq4_names(path):
    """The vsq4 names of the elements along a path of vsq3 names from the root."""
    return [RENAMES.get(tuple(path[:i]), {}).get(name, name) for i, name in enumerate(path)]


def _find(element, steps):
    """The first element, in document order, along steps ("name" or "name#k", the
    k-th child of that name counted from 1) below element."""
    if not steps:
        return element
    name, _, nth = steps[0].partition("#")
    children = [c for c in element.items if isinstance(c, Element) and c.name == name]
    if nth:
        children = children[int(nth) - 1 : int(nth)]
    for child in children:
        found = _find(child, steps[1:])
        if found is not None:
            return found
    return None


def without_element(data, steps):
    """The document's bytes with the first element along steps cut out; None when there is none."""
    found = _find(parse(data), steps)
    return None if found is None else data[: found.begin] + data[found.end :]


def main():
    if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help"):
        print("usage: vsq3_to_vsq4.py IN.vsqx OUT.vsqx\nWrites the vsq4 renaming of the vsq3 document IN to OUT.")
        return 0
    if len(sys.argv) != 3:
        print("usage: vsq3_to_vsq4.py IN.vsqx OUT.vsqx", file=sys.stderr)
        return 2
    source, target = sys.argv[1:3]
    try:
        with open(source, "rb") as f:
            twin = make_twin(f.read())
    except (OSError, TwinError, UnicodeDecodeError) as exc:
        print("vsq3_to_vsq4.py: %s: %s" % (source, exc), file=sys.stderr)
        return 1
    with open(target, "wb") as f:
        f.write(twin)
    return 0


if __name__ == "__main__":
    sys.exit(main())
