#!/usr/bin/python3
# Reads a VOCALOID5/6 project (.vpr): the ZIP archive's one project entry,
# Project/sequence.json, and its JSON document, with the archive's and the
# document's rules checked here rather than left to zipfile and json, which
# accept more. Standard library only. Every refusal is a ProjectError whose
# text is the reason. The directory and entry reading take the entry as a
# parameter, so MusicXML archives (.mxl) are read by the same rules.

import json
import re
import struct
import zlib

PROJECT_ENTRY = b"Project/sequence.json"
ENTRY_SIZE_LIMIT = 512 << 20
END_RECORD = b"PK\x05\x06"
END_RECORD_SIZE = 22
END_RECORD_SEARCH = END_RECORD_SIZE + 0xFFFF  # the record and the longest comment
MAX_DEPTH = 256
INT32_MIN = -(1 << 31)
INT32_MAX = (1 << 31) - 1


class ProjectError(Exception):
    """The project cannot be read; the text says why."""


# --------------------------------------------------------------------------
# The archive


def _end_record(data):
    """(entries, directory size, directory offset) from the last end record."""
    if not data.startswith(b"PK\x03\x04"):
        raise ProjectError("not a ZIP archive (no local header at the start)")
    tail_start = max(0, len(data) - END_RECORD_SEARCH)
    at = data.rfind(END_RECORD, tail_start)
    if at < 0:
        raise ProjectError("not a ZIP archive, or a truncated one (no end record)")
    if at + END_RECORD_SIZE > len(data):
        raise ProjectError("truncated ZIP archive (the end record is cut)")
    disk, directory_disk, disk_entries, entries, size, offset = struct.unpack_from("<4H2I", data, at + 4)
    if at >= 20 and data[at - 20 : at - 16] == b"PK\x06\x07":
        raise ProjectError("ZIP64 archives are not read")
    if 0xFFFF in (disk, directory_disk, disk_entries, entries) or 0xFFFFFFFF in (size, offset):
        raise ProjectError("ZIP64 archives are not read")
    if disk != 0 or directory_disk != 0 or disk_entries != entries:
        raise ProjectError("archives split over several disks are not read")
    if offset + size > at:
        raise ProjectError("truncated ZIP archive (the central directory lies outside the file)")
    return entries, size, offset


def directory_entries(data):
    """(name with every \\ read as /, central directory record) of every entry, in directory order."""
    entries, size, offset = _end_record(data)
    found = []
    at, end = offset, offset + size
    for index in range(entries):
        if at + 46 > end or data[at : at + 4] != b"PK\x01\x02":
            raise ProjectError("damaged ZIP archive (central directory entry %d)" % (index + 1))
        fields = struct.unpack_from("<4x2H2H2H3I5H2I", data, at)
        name_length, extra_length, comment_length = fields[9], fields[10], fields[11]
        name_end = at + 46 + name_length
        if name_end + extra_length + comment_length > end:
            raise ProjectError("damaged ZIP archive (central directory entry %d)" % (index + 1))
        found.append((data[at + 46 : name_end].replace(b"\\", b"/"), fields))
        at = name_end + extra_length + comment_length
    return found


def read_entry(data, record, what, limit, limit_text):
    """The content of the entry with this central directory record; what names it in reasons,
    limit is the largest size read (limit_text says it for a reason)."""
    (_, _, flags, method, _, _, crc, packed, unpacked, _, _, _, disk, _, _, local) = record
    if 0xFFFFFFFF in (packed, unpacked, local) or disk == 0xFFFF:
        raise ProjectError("%s is in ZIP64 form, which is not read" % what)
    if disk != 0:
        raise ProjectError("%s lies on another disk" % what)
    if flags & 0x41:
        raise ProjectError("%s is encrypted" % what)
    if method not in (0, 8):
        raise ProjectError("%s uses compression method %d (only 0 and 8 are read)" % (what, method))
    if unpacked > limit:
        raise ProjectError("%s holds %d bytes, above the limit of %s" % (what, unpacked, limit_text))
    if method == 0 and packed != unpacked:
        raise ProjectError("%s is stored, but its sizes differ (%d and %d)" % (what, packed, unpacked))
    if local + 30 > len(data) or data[local : local + 4] != b"PK\x03\x04":
        raise ProjectError("%s has no local header where the directory says" % what)
    name_length, extra_length = struct.unpack_from("<2H", data, local + 26)
    start = local + 30 + name_length + extra_length
    if start + packed > len(data):
        raise ProjectError("truncated ZIP archive (%s is cut)" % what)
    raw = data[start : start + packed]
    if method == 8:
        inflater = zlib.decompressobj(-15)
        try:
            content = inflater.decompress(raw, unpacked + 1)
        except zlib.error as exc:
            raise ProjectError("%s holds damaged deflate data (%s)" % (what, exc))
        if len(content) != unpacked:
            raise ProjectError("%s inflates to another size than the directory's %d bytes" % (what, unpacked))
        if not inflater.eof:
            raise ProjectError("%s holds an incomplete deflate stream" % what)
    else:
        content = raw
    if zlib.crc32(content) != crc:
        raise ProjectError("%s fails its CRC-32 check" % what)
    return content


def read_project_entry(data):
    """The bytes of the archive's Project/sequence.json."""
    found = [record for name, record in directory_entries(data) if name == PROJECT_ENTRY]
    if not found:
        raise ProjectError("no Project/sequence.json entry in the archive")
    if len(found) > 1:
        raise ProjectError("%d Project/sequence.json entries in the archive, one expected" % len(found))
    return read_entry(data, found[0], "the Project/sequence.json entry", ENTRY_SIZE_LIMIT, "512 MiB")


# --------------------------------------------------------------------------
# The JSON document


class Number:
    """A JSON number as written; whether it is an integer is decided from its text."""

    __slots__ = ("text",)

    def __init__(self, text):
        self.text = text

    def integer(self):
        """The value when it is whole and fits signed 32 bits; else the reason it is not."""
        m = re.fullmatch(r"(-?)([0-9]+)(?:\.([0-9]+))?(?:[eE]([-+]?)([0-9]+))?", self.text)
        sign, whole, fraction, exponent_sign, exponent = m.groups()
        digits = (whole + (fraction or "")).lstrip("0").rstrip("0")
        if not digits:
            return 0, None  # every zero, -0.0 included
        trailing = len((whole + (fraction or "")).lstrip("0")) - len(digits)
        exponent = (exponent or "0").lstrip("0") or "0"
        # An exponent of more than 18 digits is beyond any fraction length a document can have.
        scale = int(exponent) if len(exponent) <= 18 else 10**19
        scale = (-scale if exponent_sign == "-" else scale) - len(fraction or "") + trailing
        if scale < 0:
            return None, "not a whole number"
        if len(digits) + scale > 10:
            return None, "outside the signed 32-bit range"
        value = int(digits) * 10**scale * (-1 if sign else 1)
        if not INT32_MIN <= value <= INT32_MAX:
            return None, "outside the signed 32-bit range"
        return value, None


class _DuplicateKey(Exception):
    pass


class _Constant(Exception):
    pass


def _object(pairs):
    result = {}
    for key, value in pairs:
        if key in result:
            raise _DuplicateKey(key)
        result[key] = value
    return result


def _constant(name):
    raise _Constant(name)


_SURROGATE = re.compile("[\ud800-\udfff]")


def _check_tree(document):
    """Half a surrogate pair in any key or string, or nesting deeper than allowed."""
    stack = [(document, 1)]
    while stack:
        value, depth = stack.pop()
        if isinstance(value, str):
            if _SURROGATE.search(value):
                return "holds half a surrogate pair"
        elif isinstance(value, (dict, list)):
            if depth > MAX_DEPTH:
                return "nests arrays and objects deeper than %d" % MAX_DEPTH
            items = value.items() if isinstance(value, dict) else ((None, v) for v in value)
            for key, item in items:
                if key is not None and _SURROGATE.search(key):
                    return "holds half a surrogate pair"
                stack.append((item, depth + 1))
    return None


def parse_document(raw):
    """The top-level object of sequence.json; numbers come back as Number."""
    what = "Project/sequence.json"
    if raw.startswith(b"\xef\xbb\xbf"):
        raw = raw[3:]
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as exc:
        raise ProjectError("%s is not UTF-8 (byte %d)" % (what, exc.start))
    try:
        document = json.loads(text, object_pairs_hook=_object, parse_int=Number, parse_float=Number,
                              parse_constant=_constant)
    except json.JSONDecodeError as exc:
        raise ProjectError("%s is not JSON: %s" % (what, exc))
    except _DuplicateKey as exc:
        raise ProjectError('%s is not readable JSON: the key "%s" is given twice in one object' % (what, exc))
    except _Constant as exc:
        raise ProjectError("%s is not JSON: %s is no JSON value" % (what, exc))
    except RecursionError:
        raise ProjectError("%s is not readable JSON: it nests arrays and objects deeper than %d" % (what, MAX_DEPTH))
    problem = _check_tree(document)
    if problem:
        raise ProjectError("%s is not readable JSON: it %s" % (what, problem))
    if not isinstance(document, dict):
        raise ProjectError("%s is not readable JSON: the top level is no object" % what)
    return document


def read_project(data):
    """The project document of a .vpr file's bytes."""
    return parse_document(read_project_entry(data))
