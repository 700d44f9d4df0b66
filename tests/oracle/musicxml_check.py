#!/usr/bin/python3
# The MusicXML agreement test: every real score converts with vsqx2vsq to the
# bytes that reference_convert.py writes for its twin (musicxml_to_vsq4.py),
# with the settings off and on; so does the score renamed .xml and .vsqx (the
# content decides) and packed as a .mxl archive. A score without a twin, or
# whose twin the reference refuses, must fail in vsqx2vsq too (exit status 1
# and a message naming the file). The twins themselves must convert alike in
# both, so that a failure on a score points at the score's reading, not at
# the twin. Prints the SHA-256 of each reference output. All files go to a
# temporary folder.
#
#   musicxml_check.py [--run WRAPPER] [--twins-only] VSQX2VSQ SHARED_DIR
#
# WRAPPER runs the converter (scripts/wine_run.sh for vsqx2vsq.exe); each
# setting is one converter run over all inputs, with paths relative to the
# work folder. --twins-only leaves the scores out and checks the twins alone,
# for a converter that does not read scores.

import argparse
import glob
import hashlib
import io
import os
import shutil
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import lyric_phonemes  # noqa: E402
import musicxml_to_vsq4  # noqa: E402
from musicxml_document import ScoreError  # noqa: E402
from ust_check import compare  # noqa: E402
from vpr_check import VARIANTS, reference, run_converter  # noqa: E402

CONTAINER = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<container><rootfiles><rootfile full-path="%s" media-type="application/vnd.recordare.musicxml+xml"/>'
             '</rootfiles></container>\n')
# (suffix of the copy, how the score is stored in it)
COPIES = ((".musicxml", "as is"), (".as-xml.xml", "as is"), (".as-vsqx.vsqx", "as is"), (".packed.mxl", "archive"))


def scores(shared_dir):
    folder = os.path.join(shared_dir, "corpus", "real", "musicxml")
    found = sorted(glob.glob(os.path.join(folder, "*.musicxml")))
    if not found:
        sys.exit("musicxml_check.py: no scores in %s" % folder)
    return found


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


def build_twins(shared_dir, work):
    """name -> (copies {suffix: bytes}, twin path or None, the builder's reason or None). The
    archive must give the builder the twin the score gives."""
    tables = lyric_phonemes.Tables(os.path.join(shared_dir, "ust"))
    twins = {}
    os.makedirs(os.path.join(work, "twins"))
    for score in scores(shared_dir):
        name = os.path.splitext(os.path.basename(score))[0]
        with open(score, "rb") as f:
            data = f.read()
        copies = {suffix: data if how == "as is" else packed(data, name + ".xml") for suffix, how in COPIES}
        twin, reason = twin_or_reason(data, tables)
        if twin_or_reason(copies[".packed.mxl"], tables) != (twin, reason):
            sys.exit("musicxml_check.py: %s packed in an archive gives the builder another twin" % name)
        if twin is None:
            twins[name] = (copies, None, reason)
            continue
        twin_path = os.path.join(work, "twins", name + ".vsqx")
        with open(twin_path, "wb") as f:
            f.write(twin)
        twins[name] = (copies, twin_path, None)
    return twins


def expectations(twins, label, flags, work, with_scores, digests):
    """Relative input -> (reference bytes or None, why it must fail), the inputs written into work."""
    os.makedirs(os.path.join(work, label))
    expected = {}
    for name, (copies, twin_path, reason) in twins.items():
        if twin_path is None:
            wanted = (None, "no twin: " + reason)
        else:
            output, refused = reference(twin_path, flags, os.path.join(work, "twins", "%s.%s.vsq" % (name, label)))
            wanted = (output, "the reference refuses the twin: %s" % refused if refused else None)
            relative_twin = "%s/%s.twin.vsqx" % (label, name)
            shutil.copyfile(twin_path, os.path.join(work, relative_twin))
            expected[relative_twin] = wanted
            if output is not None:
                digests.append("%s  %s %s" % (hashlib.sha256(output).hexdigest(), name, label))
        if with_scores:
            for suffix, data in copies.items():
                relative = "%s/%s%s" % (label, name, suffix)
                with open(os.path.join(work, relative), "wb") as f:
                    f.write(data)
                expected[relative] = wanted
    return expected


def main():
    ap = argparse.ArgumentParser(description="vsqx2vsq converts real MusicXML scores as the reference's twins")
    ap.add_argument("--run", default="", help="program that runs the converter, e.g. scripts/wine_run.sh")
    ap.add_argument("--twins-only", action="store_true", help="check the twins alone, not the scores")
    ap.add_argument("converter")
    ap.add_argument("shared_dir")
    args = ap.parse_args()
    wrapper = [os.path.abspath(args.run)] if args.run else []
    converter = os.path.abspath(args.converter) if os.sep in args.converter else args.converter
    failures = []
    digests = []

    with tempfile.TemporaryDirectory(prefix="quorvane-musicxml-") as work:
        twins = build_twins(args.shared_dir, work)
        for name, (_, twin_path, reason) in sorted(twins.items()):
            if twin_path is None:
                print("no twin: %s: %s" % (name, reason))
        for label, flags in VARIANTS:
            expected = expectations(twins, label, flags, work, not args.twins_only, digests)
            if not expected:
                continue
            status, reasons = run_converter(wrapper, converter, flags, work, sorted(expected))
            failures += compare(label, expected, status, reasons, work)

    for digest in digests:
        print(digest)
    for failure in failures:
        print("FAIL", failure)
    print("%d scores%s, %d settings: %d failures" % (len(twins), " (twins only)" if args.twins_only else "",
                                                     len(VARIANTS), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
