#!/usr/bin/python3
# The vsq4 twin document as every twin builder writes it: the head, the voice
# table, the master track, parts and notes, written in one way so that twins
# of any source format differ only where their sources do; and the builders'
# one command line. Standard library only.

import os
import sys
import tempfile

PRE_MEASURES = 4

HEADER = """<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<vsq4 xmlns="http://www.yamaha.co.jp/vocaloid/schema/vsq4/"
      xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
      xsi:schemaLocation="http://www.yamaha.co.jp/vocaloid/schema/vsq4/ vsq4.xsd">"""

# The one voice of a source that names no singer: (bs, pc, compID, name).
UNNAMED_VOICE = (0, 0, "", "")
# The nStyle of a note from a source that carries no expression.
NOTE_STYLE = [("accent", 50), ("bendDep", 0), ("bendLen", 0), ("decay", 50), ("fallPort", 0),
              ("opening", 127), ("risePort", 0), ("vibLen", 0), ("vibType", 0)]


def text(value):
    """A string as a CDATA section. XML reads a CR there as LF (CR LF as one LF); the
    conversion writes each as a blank, so every CR goes in as one LF to keep the count."""
    return "<![CDATA[%s]]>" % value.replace("\r", "\n").replace("]]>", "]]]]><![CDATA[>")


def element(name, value):
    return "<%s>%s</%s>" % (name, text(value) if isinstance(value, str) else "%d" % value, name)


def head_lines(voices):
    """The document's opening up to its master track; voices: (bs, pc, compID, name) in table order."""
    out = [HEADER, "\t<vender><![CDATA[Yamaha corporation]]></vender>", "\t<version><![CDATA[4.0.0.3]]></version>",
           "\t<vVoiceTable>"]
    for bs, pc, comp_id, name in voices:
        out += ["\t\t<vVoice>", "\t\t\t%s" % element("bs", bs), "\t\t\t%s" % element("pc", pc),
                "\t\t\t%s" % element("id", comp_id), "\t\t\t%s" % element("name", name),
                "\t\t\t<vPrm><bre>0</bre><bri>0</bri><cle>0</cle><gen>0</gen><ope>0</ope></vPrm>", "\t\t</vVoice>"]
    return out + ["\t</vVoiceTable>"]


def master_track_lines(seq_name, signatures, tempos):
    """signatures: (m, nu, de); tempos: (t, v); both in document order."""
    out = ["\t<masterTrack>", "\t\t" + element("seqName", seq_name), "\t\t" + element("comment", ""),
           "\t\t<resolution>480</resolution>", "\t\t<preMeasure>%d</preMeasure>" % PRE_MEASURES]
    out += ["\t\t<timeSig><m>%d</m><nu>%d</nu><de>%d</de></timeSig>" % tuple(sig) for sig in signatures]
    out += ["\t\t<tempo><t>%d</t><v>%d</v></tempo>" % tuple(tempo) for tempo in tempos]
    return out + ["\t</masterTrack>"]


def part_head_lines(t, play_time, name="", bs=0, pc=0):
    """A vsPart's opening, up to its controller points and notes."""
    return ["\t\t<vsPart>", "\t\t\t%s" % element("t", t), "\t\t\t%s" % element("playTime", play_time),
            "\t\t\t%s" % element("name", name), "\t\t\t<singer><t>0</t><bs>%d</bs><pc>%d</pc></singer>" % (bs, pc)]


def note_lines(t, dur, n, v, y, p, style, lock=0):
    """A note; style: (nStyle id, value) in document order."""
    out = ["\t\t\t<note>"]
    out += ["\t\t\t\t%s" % element(name, value) for name, value in (("t", t), ("dur", dur), ("n", n), ("v", v),
                                                                      ("y", y))]
    out.append('\t\t\t\t<p lock="%d">%s</p>' % (lock, text(p)))
    out.append("\t\t\t\t<nStyle>")
    out += ['\t\t\t\t\t<v id="%s">%d</v>' % entry for entry in style]
    return out + ["\t\t\t\t</nStyle>", "\t\t\t</note>"]


def document(lines):
    """The twin's bytes from its lines up to the last vsTrack."""
    return "\n".join(lines + ["</vsq4>\n"]).encode("utf-8")


def write_atomically(path, data):
    """Writes the whole file or nothing: a temporary file beside it, renamed into place."""
    fd, temporary = tempfile.mkstemp(prefix=".twin-", dir=os.path.dirname(os.path.abspath(path)))
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def builder_main(argv, usage, description, make_twin, refusal, phonemes=None):
    """A twin builder's command line, IN OUT.vsqx: exit status 0 when written, 1 when the source has
    no twin (make_twin raised refusal) or a file fails, 2 for a usage error. A builder that reads
    lyrics passes the lyric_phonemes module: it takes --tables DIR and make_twin(data, tables)."""
    program = usage.split()[1]
    if len(argv) == 1 and argv[0] in ("-h", "--help"):
        print(usage)
        print(description)
        return 0
    if phonemes is not None:
        folder = phonemes.DEFAULT_TABLES_DIR
        if len(argv) == 4 and argv[0] == "--tables":
            folder, argv = argv[1], argv[2:]
    if len(argv) != 2 or any(a.startswith("-") for a in argv):
        print(usage + "\n(--help for more)", file=sys.stderr)
        return 2
    source, target = argv
    failures = OSError if phonemes is None else (OSError, phonemes.TableError)
    try:
        tables = None if phonemes is None else phonemes.Tables(folder)
        with open(source, "rb") as f:
            data = f.read()
        write_atomically(target, make_twin(data) if phonemes is None else make_twin(data, tables))
    except refusal as exc:
        print("%s: %s: %s" % (program, source, exc), file=sys.stderr)
        return 1
    except failures as exc:
        print("%s: %s" % (program, exc), file=sys.stderr)
        return 1
    return 0
