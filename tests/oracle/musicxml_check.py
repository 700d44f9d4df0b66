#!/usr/bin/python3
# The MusicXML agreement test: every real score converts with vsqx2vsq to the
# bytes that reference_convert.py writes for its twin (musicxml_to_vsq4.py),
# with the settings off and on; so does the score renamed .xml and .vsqx (the
# content decides) and packed as a .mxl archive, which must give the builder
# the score's own twin. A score without a twin, or whose twin the reference
# refuses, must fail in vsqx2vsq too. The run itself is agreement.py's.
#
#   musicxml_check.py [--run WRAPPER] [--twins-only] VSQX2VSQ SHARED_DIR

import io
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agreement  # noqa: E402
import lyric_phonemes  # noqa: E402
import musicxml_to_vsq4  # noqa: E402
from musicxml_document import ScoreError  # noqa: E402

CONTAINER = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<container><rootfiles><rootfile full-path="%s" media-type="application/vnd.recordare.musicxml+xml"/>'
             '</rootfiles></container>\n')
# (suffix of the copy, how the score is stored in it)
COPIES = ((".musicxml", "as is"), (".as-xml.xml", "as is"), (".as-vsqx.vsqx", "as is"), (".packed.mxl", "archive"))


def packed(data, name):
    """A .mxl archive holding the score, as notation programs write one."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        archive.writestr("mimetype", "application/vnd.recordare.musicxml")
        archive.writestr("META-INF/container.xml", CONTAINER % name, zipfile.ZIP_DEFLATED)
        archive.writestr(name, data, zipfile.ZIP_DEFLATED)
    return buffer.getvalue()


def twin_or_reason(data, tables):
    try:
        return musicxml_to_vsq4.make_twin(data, tables), None
    except ScoreError as exc:
        return None, str(exc)


def sources(shared_dir):
    """Each score in its copies, with its twin or the builder's reason."""
    tables = lyric_phonemes.Tables(os.path.join(shared_dir, "ust"))
    found = []
    for name, data in agreement.corpus(shared_dir, "musicxml", "*.musicxml", "scores"):
        copies = {suffix: data if how == "as is" else packed(data, name + ".xml") for suffix, how in COPIES}
        twin, reason = twin_or_reason(data, tables)
        if twin_or_reason(copies[".packed.mxl"], tables) != (twin, reason):
            sys.exit("musicxml_check.py: %s packed in an archive gives the builder another twin" % name)
        found.append((name, copies, twin, reason))
    return found


if __name__ == "__main__":
    sys.exit(agreement.main("vsqx2vsq converts real MusicXML scores as the reference's twins", "scores", sources))
