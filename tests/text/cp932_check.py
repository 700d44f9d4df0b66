#!/usr/bin/env python3
"""Every byte and every two bytes of code page 932 decode as Python's cp932 codec decodes them.

Python's codec is Windows' own table; the decoder's table is compiled in, so
this holds it against the codec whole, on each platform's build.
  cp932_check.py [--run WRAPPER] DUMP_PROGRAM
WRAPPER runs the program (scripts/wine_run.sh for the Windows build).
"""
import argparse
import os
import subprocess
import sys


def expected(data):
    """The line the dump program must print for these bytes."""
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError as error:
        return "%s invalid %d" % (data.hex().upper(), error.start)
    # Every character cp932 has is in the BMP, so a code point is a UTF-16 unit.
    return " ".join([data.hex().upper()] + ["%04X" % ord(c) for c in text])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--run", default="", help="program that runs the dump program, e.g. scripts/wine_run.sh")
    ap.add_argument("dump")
    args = ap.parse_args()
    wrapper = [os.path.abspath(args.run)] if args.run else []
    result = subprocess.run(wrapper + [args.dump], stdout=subprocess.PIPE, check=False)
    if result.returncode != 0:
        print("cp932_check: %s exited with %d" % (args.dump, result.returncode))
        return 1
    got = result.stdout.decode("ascii").replace("\r\n", "\n").splitlines()
    want = []
    for first in range(256):
        want.append(expected(bytes([first])))
        want.extend(expected(bytes([first, second])) for second in range(256))
    if len(got) != len(want):
        print("cp932_check: %d lines, expected %d" % (len(got), len(want)))
        return 1
    wrong = [(g, w) for g, w in zip(got, want) if g != w]
    for g, w in wrong[:20]:
        print("decoded %-24s cp932 says %s" % (g, w))
    defined = sum(1 for w in want if len(w.split()) == 2 and len(w.split()[0]) == 4)
    print("%d of %d sequences differ from Python's cp932 (%d pairs it defines)" % (len(wrong), len(want), defined))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
