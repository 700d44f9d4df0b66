#!/usr/bin/python3
# Converts every fixture and every real document (vsq3 and vsq4) with vsqx2vsq and with
# the independent reference_convert.py, with the settings off and on, and
# checks that both write the same bytes and that mido reads the result as the
# VSQ layout (check_smf.py --strict). Outputs go to a temporary folder.
#
#   cross_check.py VSQX2VSQ SOURCE_DIR SHARED_DIR

import glob
import os
import subprocess
import sys
import tempfile

VARIANTS = [("plain", []), ("ope-vel", ["--import-ope", "--import-vel"])]


def inputs(source_dir, shared_dir):
    found = [os.path.join(source_dir, "examples", "demo.vsqx")]
    found += sorted(glob.glob(os.path.join(source_dir, "tests", "fixtures", "*.vsqx")))
    for revision in ("vsqx", "vsqx4"):
        folder = os.path.join(shared_dir, "corpus", "real", revision)
        corpus = sorted(glob.glob(os.path.join(folder, "*.vsqx")))
        if not corpus:
            sys.exit("no corpus documents in " + folder)
        found += corpus
    return found


def main():
    converter, source_dir, shared_dir = sys.argv[1:4]
    oracle = os.path.dirname(os.path.abspath(__file__))
    failures = []
    checked = 0
    with tempfile.TemporaryDirectory() as out:
        for document in inputs(source_dir, shared_dir):
            name = os.path.basename(os.path.dirname(document)) + "-" + os.path.splitext(os.path.basename(document))[0]
            for label, flags in VARIANTS:
                ours = os.path.join(out, f"{name}.{label}.vsq")
                theirs = os.path.join(out, f"{name}.{label}.ref.vsq")
                if subprocess.run([converter, *flags, "-o", ours, document]).returncode != 0:
                    failures.append(f"{name} ({label}): vsqx2vsq failed")
                    continue
                subprocess.run([sys.executable, os.path.join(oracle, "reference_convert.py"), *flags,
                                document, theirs], check=True)
                with open(ours, "rb") as a, open(theirs, "rb") as b:
                    if a.read() != b.read():
                        failures.append(f"{name} ({label}): differs from the reference converter")
                smf = subprocess.run([sys.executable, os.path.join(oracle, "check_smf.py"), "--strict",
                                      "--quiet", ours])
                if smf.returncode != 0:
                    failures.append(f"{name} ({label}): not read back as a VSQ file")
                checked += 1
    for failure in failures:
        print("FAIL", failure)
    print(f"{checked} outputs checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
