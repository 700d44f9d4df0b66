#!/usr/bin/python3
# Reads a MusicXML score's document: decides the file's kind on its content,
# opens a .mxl archive (META-INF/container.xml names the score entry), and
# reads the XML with the checks a score's document gets before any tree is
# built: the encodings read, well-formedness with namespaces, a DOCTYPE only
# without an internal subset, no entity reference but the five predefined
# ones. No identifier of a DOCTYPE is ever fetched or opened: expat is given
# no handler that could load one. Standard library only. Every refusal is a
# ScoreError whose text is the reason.

import os
import re
import sys
import xml.parsers.expat as expat

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ust_to_vsq4 import is_song  # noqa: E402
from vpr_archive import PROJECT_ENTRY, ProjectError, directory_entries, read_entry  # noqa: E402

SIZE_LIMIT = 64 << 20
CONTAINER_ENTRY = "META-INF/container.xml"
XML_SPACE = " \t\n\r"
PREDEFINED_ENTITIES = ("lt", "gt", "amp", "apos", "quot")


class ScoreError(Exception):
    """The file is no score that has a twin; the text is the reason."""


# --------------------------------------------------------------------------
# The tree


class Element:
    """An element as written: its name, its attributes, and its content in document
    order (elements and runs of character data)."""

    __slots__ = ("name", "attributes", "content")

    def __init__(self, name, attributes):
        self.name = name
        self.attributes = attributes
        self.content = []

    def elements(self, name=None):
        return [c for c in self.content if isinstance(c, Element) and (name is None or c.name == name)]

    def first(self, name):
        return next((c for c in self.content if isinstance(c, Element) and c.name == name), None)

    def has(self, name):
        return self.first(name) is not None

    def text(self):
        """All character data of the element and its descendants, white space removed at both ends."""
        pieces = []
        stack = [self]
        while stack:
            node = stack.pop()
            if isinstance(node, str):
                pieces.append(node)
            else:
                stack.extend(reversed(node.content))
        return "".join(pieces).strip(XML_SPACE)


# --------------------------------------------------------------------------
# Encodings


BYTE_ORDER_MARKS = ((b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be"))

# Declared name (compared without regard to ASCII case) -> codec. ISO-8859-12 was never published.
EIGHT_BIT_ENCODINGS = {"utf-8": "utf-8", "us-ascii": "ascii"}
EIGHT_BIT_ENCODINGS.update(("iso-8859-%d" % n, "iso8859-%d" % n) for n in range(1, 17) if n != 12)
EIGHT_BIT_ENCODINGS.update(("windows-125%d" % n, "cp125%d" % n) for n in range(9))

_DECLARATION = re.compile(r"<\?xml[ \t\r\n][^>]*?encoding[ \t\r\n]*=[ \t\r\n]*([\"'])([^\"'>]*)\1")


def _declared_encoding(head):
    """The encoding an XML declaration at the start names, or None."""
    match = _DECLARATION.match(head)
    return match.group(2) if match else None


def decoded(data, where):
    """The document's characters, by its byte order mark and its declared encoding."""
    mark, codec = next(((m, c) for m, c in BYTE_ORDER_MARKS if data.startswith(m)), (b"", None))
    body = data[len(mark):]
    head = body[:2048].decode(codec or "latin-1", "replace")
    declared = _declared_encoding(head)
    name = declared.lower() if declared is not None else None
    if name is not None and name != "utf-16" and name not in EIGHT_BIT_ENCODINGS:
        raise ScoreError('%sthe encoding "%s" is not read (UTF-8, UTF-16, US-ASCII, ISO-8859-n and '
                         'windows-125n are)' % (where, declared))
    if codec is None:
        if name == "utf-16":
            raise ScoreError("%snot a well-formed XML document: UTF-16 declared, but no byte order mark" % where)
        codec = EIGHT_BIT_ENCODINGS[name or "utf-8"]
    elif codec == "utf-8":
        if name not in (None, "utf-8"):
            raise ScoreError('%snot a well-formed XML document: a UTF-8 byte order mark, but "%s" declared'
                             % (where, declared))
    elif name not in (None, "utf-16"):
        raise ScoreError('%snot a well-formed XML document: a UTF-16 byte order mark, but "%s" declared'
                         % (where, declared))
    try:
        text = body.decode(codec)
    except UnicodeDecodeError as exc:
        line = body[: exc.start].decode(codec, "replace").count("\n") + 1
        raise ScoreError("%snot a well-formed XML document: line %d: bytes that are not %s text"
                         % (where, line, declared or codec.upper()))
    # No XML text holds U+0000, nor U+FEFF before its first markup; expat would take either
    # at the start for a byte order mark of its own and read the bytes another way.
    zero = text.find("\0")
    if zero >= 0 or text.startswith("\ufeff"):
        line = text[: max(zero, 0)].count("\n") + 1
        raise ScoreError("%snot a well-formed XML document: line %d: the character U+%04X"
                         % (where, line, 0 if zero >= 0 else 0xFEFF))
    return text


# --------------------------------------------------------------------------
# The check, then the tree


_START_TAG = re.compile(r"<[^!?/]")
_ENTITY_REFERENCE = re.compile(r"&([^#;][^;]*);")


def _refused(parser, where, what):
    return ScoreError("%sline %d, column %d: refused: %s" % (where, parser.CurrentLineNumber,
                                                            parser.CurrentColumnNumber + 1, what))


def _entity_refused(name):
    return "the entity reference &%s; (only &lt; &gt; &amp; &apos; &quot; and character references are read)" % name


def check(document, where):
    """Well-formed XML 1.0 with namespaces; a DOCTYPE without an internal subset; no entity
    reference but the five. The first fault in document order is the reason."""
    parser = expat.ParserCreate("UTF-8", " ")

    def doctype(name, system_id, public_id, has_internal_subset):
        if has_internal_subset:
            raise _refused(parser, where, "a DOCTYPE with an internal subset")

    def entity_declaration(name, *rest):
        raise _refused(parser, where, "the entity declaration of %s" % name)

    def skipped_entity(name, is_parameter_entity):
        raise _refused(parser, where, _entity_refused(name))

    def default(data):
        # Without a start-element handler, start tags come here whole: their attribute values
        # are the only place a reference to an undeclared entity passes silently.
        if _START_TAG.match(data):
            for match in _ENTITY_REFERENCE.finditer(data):
                if match.group(1) not in PREDEFINED_ENTITIES:
                    raise _refused(parser, where, _entity_refused(match.group(1)))

    parser.StartDoctypeDeclHandler = doctype
    parser.EntityDeclHandler = entity_declaration
    parser.UnparsedEntityDeclHandler = entity_declaration
    parser.SkippedEntityHandler = skipped_entity
    parser.CharacterDataHandler = lambda data: None  # keeps CDATA content away from the start-tag scan
    parser.DefaultHandler = default
    try:
        parser.Parse(document, True)
    except expat.ExpatError as exc:
        line, column = exc.lineno, exc.offset + 1
        if exc.code == expat.errors.codes[expat.errors.XML_ERROR_UNDEFINED_ENTITY]:
            # A document without a DOCTYPE: expat itself stops at the reference.
            offset = len(document[: parser.ErrorByteIndex].decode("utf-8"))
            found = (m.group(1) for m in _ENTITY_REFERENCE.finditer(document.decode("utf-8"), offset))
            name = next((n for n in found if n not in PREDEFINED_ENTITIES), "?")
            raise ScoreError("%sline %d, column %d: refused: %s" % (where, line, column, _entity_refused(name)))
        raise ScoreError("%snot a well-formed XML document: line %d, column %d: %s"
                         % (where, line, column, expat.errors.messages[exc.code]))


def tree(document):
    """The root element of a document that passed the check."""
    parser = expat.ParserCreate("UTF-8")
    parser.buffer_text = True
    stack = []
    roots = []

    def start(name, attributes):
        element = Element(name, attributes)
        (stack[-1].content if stack else roots).append(element)
        stack.append(element)

    def end(name):
        stack.pop()

    def characters(data):
        if stack:
            stack[-1].content.append(data)

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = characters
    parser.Parse(document, True)
    return roots[0]


def read_xml(data, entry=None):
    """The root element of an XML document's bytes; entry names an archive entry in reasons."""
    where = "%s: " % entry if entry else ""
    document = decoded(data, where).encode("utf-8", "surrogatepass")
    check(document, where)
    return tree(document)


# --------------------------------------------------------------------------
# Kinds and the archive


def _one_entry(entries, name, what):
    found = [record for entry_name, record in entries if entry_name == name.encode("utf-8")]
    if not found:
        raise ScoreError("no %s entry in the archive%s" % (name, what))
    if len(found) > 1:
        raise ScoreError("%d %s entries in the archive, one expected" % (len(found), name))
    return found[0]


def _entry(data, record, name):
    try:
        return read_entry(data, record, "the %s entry" % name, SIZE_LIMIT, "64 MiB")
    except ProjectError as exc:
        raise ScoreError(str(exc))


def archive_score(data):
    """The score entry's bytes and name of a MusicXML archive."""
    try:
        entries = directory_entries(data)
    except ProjectError as exc:
        raise ScoreError(str(exc))  # a damaged archive keeps the reason a project gets
    if any(name == PROJECT_ENTRY for name, _ in entries):
        raise ScoreError("a VOCALOID project (it holds Project/sequence.json), not a score")
    if not any(name == CONTAINER_ENTRY.encode() for name, _ in entries):
        raise ScoreError("the archive holds no Project/sequence.json")  # read as a project, as before
    container = read_xml(_entry(data, _one_entry(entries, CONTAINER_ENTRY, ""), CONTAINER_ENTRY), CONTAINER_ENTRY)
    if container.name != "container":
        raise ScoreError("%s: the root element is <%s>, not <container>" % (CONTAINER_ENTRY, container.name))
    rootfiles = container.first("rootfiles")
    rootfile = rootfiles.first("rootfile") if rootfiles is not None else None
    if rootfile is None:
        raise ScoreError("%s names no rootfile (in its first rootfiles)" % CONTAINER_ENTRY)
    path = rootfile.attributes.get("full-path")
    if path is None:
        raise ScoreError("%s: the first rootfile has no full-path" % CONTAINER_ENTRY)
    record = _one_entry(entries, path, " (the score %s names)" % CONTAINER_ENTRY)
    return _entry(data, record, path), path


def score_root(data):
    """The score-partwise element of a file's bytes."""
    if len(data) > SIZE_LIMIT:
        raise ScoreError("the file is %d bytes, above the limit of 64 MiB (%d bytes)" % (len(data), SIZE_LIMIT))
    entry = None
    if data.startswith(b"PK\x03\x04"):
        data, entry = archive_score(data)
    elif is_song(data):
        raise ScoreError("a UTAU song, not a score")
    root = read_xml(data, entry)
    if root.name == "score-partwise":
        return root
    where = "%s: " % entry if entry else ""
    if root.name == "score-timewise":
        raise ScoreError("%sa score-timewise score: only score-partwise scores are read" % where)
    if root.name in ("vsq3", "vsq4") and entry is None:
        raise ScoreError("a .vsqx document (root <%s>), not a score" % root.name)
    raise ScoreError("%sno MusicXML score: the root element is <%s>, not <score-partwise>" % (where, root.name))
