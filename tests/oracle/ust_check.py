#!/usr/bin/python3
# The .ust agreement test: every real UTAU song converts with vsqx2vsq to the
# bytes that reference_convert.py writes for its twin (ust_to_vsq4.py), with
# the settings off and on, and so does the song renamed .vsqx (the content
# decides); a song without a twin, or whose twin the reference refuses, must
# fail in vsqx2vsq too (exit status 1 and a message naming the file). The
# twins themselves must convert alike in both, so that a failure on a song
# points at the song's reading, not at the twin. Prints the SHA-256 of each
# reference output. All files go to a temporary folder.
#
#   ust_check.py [--run WRAPPER] [--twins-only] VSQX2VSQ SHARED_DIR
#
# WRAPPER runs the converter (scripts/wine_run.sh for vsqx2vsq.exe); each
# setting is one converter run over all inputs, with paths relative to the
# work folder. --twins-only leaves the songs out and checks the twins alone,
# for a converter that does not read songs.

import argparse
import glob
import hashlib
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import lyric_phonemes  # noqa: E402
import ust_to_vsq4  # noqa: E402
from vpr_check import VARIANTS, first_difference, reference, run_converter  # noqa: E402


def songs(shared_dir):
    folder = os.path.join(shared_dir, "corpus", "real", "ust")
    found = sorted(glob.glob(os.path.join(folder, "*.ust")))
    if not found:
        sys.exit("ust_check.py: no songs in %s" % folder)
    return found


def build_twins(shared_dir, work):
    """name -> (song path, twin path or None, the builder's reason or None)."""
    tables = lyric_phonemes.Tables(os.path.join(shared_dir, "ust"))
    twins = {}
    os.makedirs(os.path.join(work, "twins"))
    for song in songs(shared_dir):
        name = os.path.splitext(os.path.basename(song))[0]
        with open(song, "rb") as f:
            data = f.read()
        try:
            twin = ust_to_vsq4.make_twin(data, tables)
        except ust_to_vsq4.SongError as exc:
            twins[name] = (song, None, str(exc))
            continue
        twin_path = os.path.join(work, "twins", name + ".vsqx")
        with open(twin_path, "wb") as f:
            f.write(twin)
        twins[name] = (song, twin_path, None)
    return twins


def expectations(twins, label, flags, work, with_songs, digests):
    """Relative input -> (reference bytes or None, why it must fail), the inputs copied into work."""
    os.makedirs(os.path.join(work, label))
    expected = {}
    for name, (song, twin_path, reason) in twins.items():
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
        if with_songs:
            for relative in ("%s/%s.ust" % (label, name), "%s/%s.renamed.vsqx" % (label, name)):
                shutil.copyfile(song, os.path.join(work, relative))
                expected[relative] = wanted
    return expected


def compare(label, expected, status, reasons, work):
    """The failures of one converter run against what the reference wrote."""
    failures = []
    must_fail = any(output is None for output, _ in expected.values())
    if status != (1 if must_fail else 0):
        failures.append("%s: vsqx2vsq exited with %d, expected %d" % (label, status, 1 if must_fail else 0))
    for relative, (wanted, why) in sorted(expected.items()):
        path = os.path.join(work, os.path.splitext(relative)[0] + ".vsq")
        got = open(path, "rb").read() if os.path.exists(path) else None
        if wanted is None:
            if got is not None or relative not in reasons:
                failures.append("%s: converted or gave no reason, expected a failure (%s)" % (relative, why))
        elif got is None:
            failures.append("%s: vsqx2vsq failed: %s" % (relative, reasons.get(relative, "no output")))
        elif got != wanted:
            failures.append("%s: differs from the reference from byte %d" % (relative, first_difference(got, wanted)))
    return failures


def main():
    ap = argparse.ArgumentParser(description="vsqx2vsq converts real .ust songs as the reference's twins")
    ap.add_argument("--run", default="", help="program that runs the converter, e.g. scripts/wine_run.sh")
    ap.add_argument("--twins-only", action="store_true", help="check the twins alone, not the songs")
    ap.add_argument("converter")
    ap.add_argument("shared_dir")
    args = ap.parse_args()
    wrapper = [os.path.abspath(args.run)] if args.run else []
    converter = os.path.abspath(args.converter) if os.sep in args.converter else args.converter
    failures = []
    digests = []

    with tempfile.TemporaryDirectory(prefix="quorvane-ust-") as work:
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
    print("%d songs%s, %d settings: %d failures" % (len(twins), " (twins only)" if args.twins_only else "",
                                                    len(VARIANTS), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
