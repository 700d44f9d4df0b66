#!/usr/bin/python3
# Checks a .vsq file as a format 1 Standard MIDI File and reassembles the
# metatext that its DM:nnnn: text events carry, using mido as a parser that
# owes nothing to our own container writer.
#
#   check_smf.py FILE.vsq [--expect-tracks N] [--dump-metatext DIR] [--strict]
#
# Exit status 0 when every check passes, 1 otherwise. --strict adds the checks
# that hold for our converter's output but not necessarily for editor files:
# every DM event at delta 0, every piece but the last full (119 bytes, 115 from
# event 10000 on), the name event first and the end of track last.

import argparse
import os
import re
import sys

try:
    import mido
except ImportError:  # a pyenv or venv python without Debian's python3-mido
    sys.path.append("/usr/lib/python3/dist-packages")
    import mido

DM_PREFIX = re.compile(rb"DM:(\d+):")


def text_bytes(msg):
    # mido decodes meta text with the file's charset; latin-1 maps bytes 1:1.
    return msg.text.encode("latin1")


def track_name(track):
    for msg in track:
        if msg.is_meta and msg.type == "track_name":
            return msg.name.encode("latin1")
    return None


def reassemble_metatext(track, strict, errors, label):
    """Joins the DM text events of one track in order; records every break in
    the numbering or prefix width in errors."""
    pieces = []
    expected = 0
    for msg in track:
        if not (msg.is_meta and msg.type == "text"):
            continue
        data = text_bytes(msg)
        m = DM_PREFIX.match(data)
        if not m:
            if strict:
                errors.append("%s: text event without DM prefix: %r" % (label, data[:20]))
            continue
        digits = m.group(1)
        number = int(digits)
        width = 4 if expected < 10000 else 8
        if number != expected:
            errors.append("%s: DM event number %d where %d was expected" % (label, number, expected))
        if len(digits) != width:
            errors.append("%s: DM:%s: has %d digits, expected %d" % (label, digits.decode(), len(digits), width))
        piece = data[m.end():]
        if len(data) > 127:
            errors.append("%s: text event of %d bytes (over 127)" % (label, len(data)))
        if strict and msg.time != 0:
            errors.append("%s: DM event %d has delta time %d" % (label, number, msg.time))
        pieces.append((number, piece))
        expected += 1
    if strict:
        for i, (number, piece) in enumerate(pieces[:-1]):
            full = 119 if number < 10000 else 115
            if len(piece) != full:
                errors.append("%s: DM event %d holds %d bytes, expected a full piece of %d" % (label, number, len(piece), full))
    return b"".join(p for _, p in pieces), len(pieces)


def check_layout(track, label, errors):
    """Our output's track shape: name event first, end of track last."""
    if not track or not (track[0].is_meta and track[0].type == "track_name") or track[0].time != 0:
        errors.append("%s: first event is not a track name at delta 0" % label)
    if not track or not (track[-1].is_meta and track[-1].type == "end_of_track") or track[-1].time != 0:
        errors.append("%s: last event is not end of track at delta 0" % label)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("file")
    ap.add_argument("--expect-tracks", type=int, help="expected MThd track count, master track included")
    ap.add_argument("--dump-metatext", metavar="DIR", help="write DIR/track<N>.txt per non-master track")
    ap.add_argument("--strict", action="store_true", help="also check our converter's exact DM layout")
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args()

    errors = []
    out = print if not args.quiet else (lambda *a, **k: None)
    out("file: %s" % args.file)
    try:
        mf = mido.MidiFile(args.file, charset="latin1")
    except (ValueError, OSError) as exc:
        # Editor-written VSQ files can hold channel data bytes above 127
        # (NRPN values of 0xFF); read those clipped, and say so.
        try:
            mf = mido.MidiFile(args.file, charset="latin1", clip=True)
        except Exception as exc2:
            print("%s: not a readable MIDI file: %s" % (args.file, exc2))
            return 1
        out("warning: %s; read again with data bytes clipped" % exc)
        if args.strict:
            errors.append("channel data byte above 127: %s" % exc)
    except Exception as exc:  # mido raises several kinds on malformed files
        print("%s: not a readable MIDI file: %s" % (args.file, exc))
        return 1

    out("format: %d, tracks: %d, division: %d" % (mf.type, len(mf.tracks), mf.ticks_per_beat))
    if mf.type != 1:
        errors.append("format %d, expected 1" % mf.type)
    if args.expect_tracks is not None and len(mf.tracks) != args.expect_tracks:
        errors.append("%d tracks, expected %d" % (len(mf.tracks), args.expect_tracks))

    if args.dump_metatext:
        os.makedirs(args.dump_metatext, exist_ok=True)

    for index, track in enumerate(mf.tracks):
        label = "track %d" % index
        name = track_name(track)
        shown = name.decode("cp932", "replace") if name is not None else "(none)"
        if args.strict:
            check_layout(track, label, errors)
        if index == 0:
            kinds = {}
            for msg in track:
                kinds[msg.type] = kinds.get(msg.type, 0) + 1
            out("%s: name %r, events %s" % (label, shown, dict(sorted(kinds.items()))))
            if args.strict and name != b"Master Track":
                errors.append("master track name %r" % name)
            continue
        meta, count = reassemble_metatext(track, args.strict, errors, label)
        out("%s: name %r, %d DM events, metatext %d bytes" % (label, shown, count, len(meta)))
        if args.dump_metatext:
            with open(os.path.join(args.dump_metatext, "track%d.txt" % index), "wb") as f:
                f.write(meta)

    for e in errors:
        print("error: " + e)
    out("result: %s" % ("ok" if not errors else "%d error(s)" % len(errors)))
    return 0 if not errors else 1


if __name__ == "__main__":
    sys.exit(main())
