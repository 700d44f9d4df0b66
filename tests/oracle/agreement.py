#!/usr/bin/python3
# The run every agreement test makes: each real source has a twin (or a
# builder's reason why not); reference_convert.py converts each twin with the
# settings off and on; vsqx2vsq converts the sources and the twins in one run
# per setting and must write the reference's bytes, or fail (exit status 1 and
# a message naming the file) where the twin is missing or refused. The twins
# convert alike in both, so that a failure on a source points at the source's
# reading, not at the twin. Prints the SHA-256 of each reference output. All
# files go to a temporary folder.

import argparse
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

VARIANTS = [("plain", []), ("ope-vel", ["--import-ope", "--import-vel"])]


def corpus(shared_dir, kind, pattern, noun):
    """(name, bytes) of the real sources of one kind, sorted by name; exits when there are none."""
    folder = os.path.join(shared_dir, "corpus", "real", kind)
    found = sorted(glob.glob(os.path.join(folder, pattern)))
    if not found:
        sys.exit("%s: no %s in %s" % (os.path.basename(sys.argv[0]), noun, folder))
    for path in found:
        with open(path, "rb") as f:
            yield os.path.splitext(os.path.basename(path))[0], f.read()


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


def write_twins(sources, work):
    """sources: (name, inputs {suffix: bytes}, twin bytes or None, the builder's reason or None).
    name -> (inputs, twin path or None, reason), the twins written into work."""
    twins = {}
    os.makedirs(os.path.join(work, "twins"))
    for name, inputs, twin, reason in sources:
        if twin is None:
            twins[name] = (inputs, None, reason)
            continue
        twin_path = os.path.join(work, "twins", name + ".vsqx")
        with open(twin_path, "wb") as f:
            f.write(twin)
        twins[name] = (inputs, twin_path, None)
    return twins


def expectations(twins, label, flags, work, with_sources, digests):
    """Relative input -> (reference bytes or None, why it must fail), the inputs written into work."""
    os.makedirs(os.path.join(work, label))
    expected = {}
    for name, (inputs, twin_path, reason) in twins.items():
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
        if with_sources:
            for suffix, data in inputs.items():
                relative = "%s/%s%s" % (label, name, suffix)
                with open(os.path.join(work, relative), "wb") as f:
                    f.write(data)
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


def main(description, noun, sources):
    """An agreement test's command: [--run WRAPPER] [--twins-only] VSQX2VSQ SHARED_DIR. sources(shared_dir)
    gives what write_twins takes; noun names them in the summary ("songs"). WRAPPER runs the converter
    (scripts/wine_run.sh for vsqx2vsq.exe); each setting is one converter run over all inputs, with
    paths relative to the work folder. --twins-only leaves the sources out and checks the twins alone,
    for a converter that does not read them. Exit status 1 on any failure."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--run", default="", help="program that runs the converter, e.g. scripts/wine_run.sh")
    ap.add_argument("--twins-only", action="store_true", help="check the twins alone, not the %s" % noun)
    ap.add_argument("converter")
    ap.add_argument("shared_dir")
    args = ap.parse_args()
    wrapper = [os.path.abspath(args.run)] if args.run else []
    converter = os.path.abspath(args.converter) if os.sep in args.converter else args.converter
    failures = []
    digests = []

    with tempfile.TemporaryDirectory(prefix="quorvane-agreement-") as work:
        twins = write_twins(sources(args.shared_dir), work)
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
    print("%d %s%s, %d settings: %d failures" % (len(twins), noun, " (twins only)" if args.twins_only else "",
                                                 len(VARIANTS), len(failures)))
    return 1 if failures else 0
