#!/usr/bin/python3
# The .vpr agreement test: every real VOCALOID5/6 project converts with
# vsqx2vsq to the bytes that reference_convert.py writes for its twin
# (vpr_to_vsq4.py), with the settings off and on; a project without a twin, or
# whose twin the reference refuses, must fail in vsqx2vsq too (exit status 1
# and a message naming the file). The twins themselves must convert alike in
# both, so that a failure on a project points at the project's reading, not at
# the twin. Prints the SHA-256 of each reference output.
# All files go to a temporary folder.
#
#   vpr_check.py [--run WRAPPER] VSQX2VSQ SHARED_DIR
#
# WRAPPER runs the converter (scripts/wine_run.sh for vsqx2vsq.exe); each
# setting is one converter run over all projects, with paths relative to the
# work folder.

import argparse
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import vpr_to_vsq4  # noqa: E402
from vpr_archive import ProjectError  # noqa: E402

VARIANTS = [("plain", []), ("ope-vel", ["--import-ope", "--import-vel"])]


def projects(shared_dir):
    folder = os.path.join(shared_dir, "corpus", "real", "vpr")
    found = sorted(glob.glob(os.path.join(folder, "*.vpr")))
    if not found:
        sys.exit("vpr_check.py: no projects in %s" % folder)
    return found


def reference(twin_path, flags, output):
    """The reference converter's output for a twin, or its reason for refusing it."""
    result = subprocess.run([sys.executable, os.path.join(HERE, "reference_convert.py"), *flags, twin_path, output],
                            stderr=subprocess.PIPE)
    if result.returncode != 0:
        return None, result.stderr.decode("utf-8", "replace").strip()
    with open(output, "rb") as f:
        return f.read(), None


def run_converter(wrapper, converter, flags, work, inputs):
    """(exit status, input -> failure reason) of one run over all inputs."""
    result = subprocess.run(wrapper + [converter, *flags, "--", *inputs], cwd=work,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    reasons = {}
    for line in result.stderr.decode("utf-8", "replace").replace("\r", "").splitlines():
        for name in inputs:
            prefix = "vsqx2vsq: %s: " % name
            if line.startswith(prefix):
                reasons[name] = line[len(prefix):]
    return result.returncode, reasons


def first_difference(a, b):
    return next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))


def main():
    ap = argparse.ArgumentParser(description="vsqx2vsq converts real .vpr projects as the reference's twins")
    ap.add_argument("--run", default="", help="program that runs the converter, e.g. scripts/wine_run.sh")
    ap.add_argument("converter")
    ap.add_argument("shared_dir")
    args = ap.parse_args()
    wrapper = [os.path.abspath(args.run)] if args.run else []
    converter = os.path.abspath(args.converter) if os.sep in args.converter else args.converter
    failures = []
    digests = []

    with tempfile.TemporaryDirectory(prefix="quorvane-vpr-") as work:
        twins = {}  # name -> twin path, or None with the builder's reason
        for project in projects(args.shared_dir):
            name = os.path.splitext(os.path.basename(project))[0]
            with open(project, "rb") as f:
                data = f.read()
            try:
                twin = vpr_to_vsq4.make_twin(data)
            except ProjectError as exc:
                twins[name] = (project, None, str(exc))
                continue
            twin_path = os.path.join(work, "twins", name + ".vsqx")
            os.makedirs(os.path.dirname(twin_path), exist_ok=True)
            with open(twin_path, "wb") as f:
                f.write(twin)
            twins[name] = (project, twin_path, None)

        for label, flags in VARIANTS:
            os.makedirs(os.path.join(work, label))
            expected = {}  # relative input -> (reference bytes or None, reason)
            for name, (project, twin_path, reason) in twins.items():
                relative = "%s/%s.vpr" % (label, name)
                shutil.copyfile(project, os.path.join(work, relative))
                if twin_path is None:
                    expected[relative] = (None, "no twin: " + reason)
                    continue
                output, refused = reference(twin_path, flags, os.path.join(work, "twins", "%s.%s.vsq" % (name, label)))
                expected[relative] = (output, "the reference refuses the twin: %s" % refused if refused else None)
                relative_twin = "%s/%s.twin.vsqx" % (label, name)
                shutil.copyfile(twin_path, os.path.join(work, relative_twin))
                expected[relative_twin] = expected[relative]
                if output is not None:
                    digests.append("%s  %s %s" % (hashlib.sha256(output).hexdigest(), name, label))

            status, reasons = run_converter(wrapper, converter, flags, work, sorted(expected))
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
                    at = first_difference(got, wanted)
                    failures.append("%s: differs from the reference from byte %d" % (relative, at))

    for digest in digests:
        print(digest)
    for failure in failures:
        print("FAIL", failure)
    print("%d projects, %d settings: %d failures" % (len(twins), len(VARIANTS), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
