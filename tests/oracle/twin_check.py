#!/usr/bin/python3
# The twin test: every vsq3 document we have (the demo song, the edge-case
# fixture, every real vsq3 corpus file) and its vsq4 twin (vsq3_to_vsq4.py) must
# convert to the same bytes, with the settings off and on; and with a required
# element cut out, both must fail, each naming the element as its own revision
# calls it. All files go to a temporary folder.
#
#   twin_check.py [--run WRAPPER] VSQX2VSQ SOURCE_DIR SHARED_DIR
#
# WRAPPER runs the converter (scripts/wine_run.sh for vsqx2vsq.exe). Each
# setting is one converter run over all documents, so Wine starts only a few
# times; paths are relative to the work folder, which Windows takes as they are.

import argparse
import glob
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vsq3_to_vsq4  # noqa: E402

VARIANTS = [("plain", []), ("ope-vel", ["--import-ope", "--import-vel"])]

# Required elements, as a path of vsq3 names below the root ("name#k" is the
# k-th child of that name), cut from the demo song. With both settings on,
# each cut must fail the conversion.
_NOTE = "vsTrack/musicalPart/note"
REQUIRED = [
    "masterTrack", "masterTrack/preMeasure", "masterTrack/resolution",
    "masterTrack/tempo/posTick", "masterTrack/tempo/bpm",
    "masterTrack/timeSig/posMes", "masterTrack/timeSig/nume", "masterTrack/timeSig/denomi",
    "vVoiceTable", "vVoiceTable/vVoice/vBS", "vVoiceTable/vVoice/vPC", "vVoiceTable/vVoice/vVoiceName",
    "vsTrack/trackName",
    "vsTrack/musicalPart/posTick", "vsTrack/musicalPart/playTime", "vsTrack/musicalPart/singer",
    "vsTrack/musicalPart/singer/posTick", "vsTrack/musicalPart/singer/vBS", "vsTrack/musicalPart/singer/vPC",
    "vsTrack/musicalPart/mCtrl/posTick", "vsTrack/musicalPart/mCtrl/attr",
    "vsTrack/musicalPart/sCtrl/posTick", "vsTrack/musicalPart/sCtrl/attr",
    _NOTE + "/posTick", _NOTE + "/durTick", _NOTE + "/noteNum", _NOTE + "/velocity",
    _NOTE + "/lyric", _NOTE + "/phnms",
    # The first point of the first curve only decides the delay; a later curve's point must be whole.
    _NOTE + "/noteStyle/seqAttr#2/elem/posNrm", _NOTE + "/noteStyle/seqAttr/elem/elv",
]


# Names that every twin has lost (each occurs in every vsq3 document we test).
VSQ3_ONLY = [b"vsq3", b"musicalPart", b"trackName", b"vVoiceName"]


def documents(source_dir, shared_dir):
    found = [os.path.join(source_dir, "examples", "demo.vsqx"),
             os.path.join(source_dir, "tests", "fixtures", "edge_cases.vsqx")]
    corpus_dir = os.path.join(shared_dir, "corpus", "real", "vsqx")
    corpus = sorted(glob.glob(os.path.join(corpus_dir, "*.vsqx")))
    if not corpus:
        sys.exit("twin_check.py: no vsq3 corpus documents in %s" % corpus_dir)
    return found + corpus


def expected_reason(names):
    """The start of the failure reason for the last element of a path of names."""
    return "missing element <%s> in <%s>" % (names[-1], names[-2])


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def run_converter(wrapper, converter, flags, work, relative_inputs):
    """Converts the inputs in one run; answers each input's failure reason (stderr line) or None."""
    command = wrapper + [converter, *flags, "--", *relative_inputs]
    result = subprocess.run(command, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    reasons = {}
    for line in result.stderr.decode("utf-8", "replace").replace("\r", "").splitlines():
        for name in relative_inputs:
            prefix = "vsqx2vsq: %s: " % name
            if line.startswith(prefix):
                reasons[name] = line[len(prefix):]
    return reasons


def main():
    ap = argparse.ArgumentParser(description="vsq3 documents and their vsq4 twins convert alike")
    ap.add_argument("--run", default="", help="program that runs the converter, e.g. scripts/wine_run.sh")
    ap.add_argument("converter")
    ap.add_argument("source_dir")
    ap.add_argument("shared_dir")
    args = ap.parse_args()
    # The converter runs in the work folder: paths given relative to here must still find it.
    def absolute(program):
        return os.path.abspath(program) if os.sep in program else program

    wrapper = [absolute(args.run)] if args.run else []
    converter = absolute(args.converter)
    failures = []

    with tempfile.TemporaryDirectory(prefix="quorvane-twins-") as work:
        pairs = []
        for document in documents(args.source_dir, args.shared_dir):
            name = os.path.splitext(os.path.basename(document))[0]
            with open(document, "rb") as f:
                data = f.read()
            twin = vsq3_to_vsq4.make_twin(data)
            # A twin that kept the vsq3 names would pass without testing anything.
            if b"<vsq4" not in twin or any(b"</" + old + b">" in twin for old in VSQ3_ONLY):
                failures.append("%s: the twin still holds vsq3 names" % name)
            pairs.append((name, data, twin))

        with open(os.path.join(args.source_dir, "examples", "demo.vsqx"), "rb") as f:
            demo = f.read()
        cuts = []  # (key, vsq3 document, vsq4 document, vsq3 reason, vsq4 reason)
        for i, path in enumerate(REQUIRED):
            steps = ["vsq3"] + path.split("/")
            cut = vsq3_to_vsq4.without_element(demo, steps)
            if cut is None:
                failures.append("the demo song has no %s to cut" % path)
                continue
            plain = [s.partition("#")[0] for s in steps]
            cuts.append(("cut%02d" % i, cut, vsq3_to_vsq4.make_twin(cut),
                         expected_reason(plain), expected_reason(vsq3_to_vsq4.vsq4_names(plain))))
        neither = vsq3_to_vsq4.make_twin(demo).replace(b"<vsq4", b"<vsq5").replace(b"</vsq4>", b"</vsq5>")

        for label, flags in VARIANTS:
            inputs = []
            for name, original, twin in pairs:
                for kind, data in (("vsq3", original), ("vsq4", twin)):
                    relative = "%s/%s/%s.vsqx" % (label, kind, name)
                    write(os.path.join(work, relative), data)
                    inputs.append(relative)
            if label == "ope-vel":
                for key, cut3, cut4, _, _ in cuts:
                    for kind, data in (("cut3", cut3), ("cut4", cut4)):
                        relative = "%s/%s/%s.vsqx" % (label, kind, key)
                        write(os.path.join(work, relative), data)
                        inputs.append(relative)
                write(os.path.join(work, label, "neither.vsqx"), neither)
                inputs.append(label + "/neither.vsqx")
            reasons = run_converter(wrapper, converter, flags, work, inputs)

            for name, _, _ in pairs:
                outputs = []
                for kind in ("vsq3", "vsq4"):
                    relative = "%s/%s/%s" % (label, kind, name)
                    if relative + ".vsqx" in reasons:
                        failures.append("%s (%s, %s): %s" % (name, kind, label, reasons[relative + ".vsqx"]))
                    path = os.path.join(work, relative + ".vsq")
                    outputs.append(open(path, "rb").read() if os.path.exists(path) else None)
                if None not in outputs and outputs[0] != outputs[1]:
                    failures.append("%s (%s): the vsq4 twin converts to other bytes" % (name, label))
            if label != "ope-vel":
                continue
            for key, _, _, reason3, reason4 in cuts:
                for kind, reason in (("cut3", reason3), ("cut4", reason4)):
                    relative = "%s/%s/%s" % (label, kind, key)
                    got = reasons.get(relative + ".vsqx")
                    if os.path.exists(os.path.join(work, relative + ".vsq")) or got is None:
                        failures.append("%s: converted, expected the failure '%s'" % (relative, reason))
                    elif reason not in got:
                        failures.append("%s: failed with '%s', expected '%s'" % (relative, got, reason))
            got = reasons.get(label + "/neither.vsqx", "")
            if "<vsq3>" not in got or "<vsq4>" not in got:
                failures.append("a document with neither root: '%s' does not name both roots" % got)

    for failure in failures:
        print("FAIL", failure)
    print("%d documents and their twins, %d cut elements: %d failures" % (len(pairs), len(cuts), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
