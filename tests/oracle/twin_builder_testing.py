#!/usr/bin/python3
# What the twin builders' tests share: the phoneme tables they are given, the
# reading of a twin's elements, and running a builder as a command.

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import lyric_phonemes  # noqa: E402


def tables_dir():
    """SHARED_DIR/ust when --shared SHARED_DIR comes first (and taken out of the arguments unittest reads)."""
    if len(sys.argv) > 2 and sys.argv[1] == "--shared":
        folder = os.path.join(sys.argv[2], "ust")
        del sys.argv[1:3]
        return folder
    return lyric_phonemes.DEFAULT_TABLES_DIR


def child(element, name):
    """The text of an element's first child of that name."""
    found = next(c for c in element.childNodes if c.nodeType == c.ELEMENT_NODE and c.tagName == name)
    return "".join(n.data for n in found.childNodes)


def tempos(doc):
    return [(int(child(t, "t")), int(child(t, "v"))) for t in doc.getElementsByTagName("tempo")]


def signatures(doc):
    return [tuple(int(child(s, n)) for n in ("m", "nu", "de")) for s in doc.getElementsByTagName("timeSig")]


def run_builder(script, *args):
    return subprocess.run([sys.executable, os.path.join(HERE, script), *args],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def check_usage(test, script):
    """--help succeeds and shows the usage; a wrong argument count is a usage error."""
    test.assertEqual(run_builder(script, "--help").returncode, 0)
    test.assertIn("usage:", run_builder(script, "--help").stdout)
    test.assertEqual(run_builder(script, "only-one").returncode, 2)


def reference_convert(twin_path, output, flags=()):
    subprocess.run([sys.executable, os.path.join(HERE, "reference_convert.py"), *flags, twin_path, output], check=True)


def first_track_metatext(work, vsq_path):
    """The metatext of a VSQ file's first track, as check_smf.py dumps it into work."""
    subprocess.run([sys.executable, os.path.join(HERE, "check_smf.py"), "--quiet", "--dump-metatext", work, vsq_path],
                   check=True)
    with open(os.path.join(work, "track1.txt"), "rb") as f:
        return f.read()
