#!/usr/bin/python3
# The twin builder on small projects made here: the archive's and the JSON's
# rules, the twin's shape as the reference converter reads it, and the reasons
# for refusing a project.

import copy
import io
import json
import os
import struct
import sys
import tempfile
import unittest
import xml.dom.minidom
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import vpr_to_vsq4  # noqa: E402
from twin_builder_testing import check_usage, first_track_metatext, reference_convert, run_builder  # noqa: E402
from vpr_archive import Number, ProjectError, parse_document, read_project_entry  # noqa: E402

NOTE = {"pos": 0, "duration": 480, "number": 60, "lyric": "a", "phoneme": "a"}
PROJECT = {
    "title": "t",
    "masterTrack": {"timeSig": {"events": [{"bar": 0, "numer": 4, "denom": 4}]},
                    "tempo": {"events": [{"pos": 0, "value": 12000}]}},
    "voices": [{"compID": "AAA", "name": "Alpha"}],
    "tracks": [{"type": 0, "name": "one",
                "parts": [{"pos": 0, "duration": 1920, "voice": {"compID": "AAA", "langID": 0},
                           "notes": [dict(NOTE)]}]}],
}


def archive(files, method=zipfile.ZIP_DEFLATED):
    """A ZIP archive of (name, bytes) pairs."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for name, data in files:
            z.writestr(name, data)
    return out.getvalue()


def vpr(project=None, text=None, name="Project/sequence.json"):
    body = text.encode("utf-8") if text is not None else json.dumps(project or PROJECT).encode("utf-8")
    return archive([(name, body)])


def project_with(change):
    project = copy.deepcopy(PROJECT)
    change(project)
    return project


def twin_of(project):
    return xml.dom.minidom.parseString(vpr_to_vsq4.make_twin(vpr(project)))


def texts(doc, name):
    return ["".join(n.data for n in e.childNodes) for e in doc.getElementsByTagName(name)]


def reason(data):
    try:
        vpr_to_vsq4.make_twin(data)
    except ProjectError as exc:
        return str(exc)
    return None


def central_field(data, offset, fmt, value, first=False):
    """data with a field of the last (or first) central directory record replaced."""
    at = data.find(b"PK\x01\x02") if first else data.rfind(b"PK\x01\x02")
    return data[: at + offset] + struct.pack(fmt, value) + data[at + offset + struct.calcsize(fmt) :]


class ArchiveTest(unittest.TestCase):
    def test_project_entry_names(self):
        body = json.dumps(PROJECT).encode()
        cases = [
            ([("Project\\sequence.json", body)], None),
            ([("Project/Audio/", b""), ("Project/sequence.json", body)], None),
            ([("project/sequence.json", body)], "no Project/sequence.json entry"),
            ([("Project//sequence.json", body)], "no Project/sequence.json entry"),
            ([("sequence.json", body)], "no Project/sequence.json entry"),
            ([("Project/sequence.json", body), ("Project\\sequence.json", body)], "2 Project/sequence.json entries"),
        ]
        for files, expected in cases:
            with self.subTest(files=[n for n, _ in files]):
                got = reason(archive(files))
                self.assertEqual(got, None) if expected is None else self.assertIn(expected, got or "")

    def test_other_entries_are_not_read(self):
        body = json.dumps(PROJECT).encode()
        data = archive([("Project/Audio/a.wav", b"RIFF" * 100), ("Project/sequence.json", body)])
        # Method 99 and a broken CRC on the audio entry: never looked at.
        data = central_field(central_field(data, 10, "<H", 99, first=True), 16, "<I", 0, first=True)
        self.assertEqual(read_project_entry(data), body)

    def test_stored_and_deflated_with_a_data_descriptor(self):
        body = json.dumps(PROJECT).encode()
        self.assertEqual(read_project_entry(archive([("Project/sequence.json", body)], zipfile.ZIP_STORED)), body)
        # Written to a stream that cannot seek, the entry has a data descriptor (flag bit 3):
        # sizes and CRC only in the directory and after the data.
        class Unseekable:
            def __init__(self):
                self.data = bytearray()

            def write(self, b):
                self.data += b
                return len(b)

            def flush(self):
                pass

        out = Unseekable()
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
            with z.open("Project/sequence.json", "w") as f:
                f.write(body)
        streamed = bytes(out.data)
        self.assertTrue(struct.unpack_from("<H", streamed, streamed.rfind(b"PK\x01\x02") + 8)[0] & 8)
        self.assertEqual(read_project_entry(streamed), body)

    def test_damaged_archives(self):
        good = vpr(PROJECT)
        stored = archive([("Project/sequence.json", b"{}")], zipfile.ZIP_STORED)
        cases = {
            "not a ZIP archive": b"{}" + good,
            "no end record": good[: good.rfind(b"PK\x05\x06")],
            "central directory lies outside": good[:40] + good[good.rfind(b"PK\x01\x02") :],
            "compression method 12": central_field(good, 10, "<H", 12),
            "is encrypted": central_field(good, 8, "<H", 1),
            "encrypted ": central_field(good, 8, "<H", 0x40),
            "above the limit of 512 MiB": central_field(good, 24, "<I", (512 << 20) + 1),
            "fails its CRC-32": central_field(good, 16, "<I", 1),
            "inflates to another size": central_field(good, 24, "<I", len(json.dumps(PROJECT)) - 1),
            "sizes differ": central_field(stored, 20, "<I", 1),
            "ZIP64": central_field(good, 42, "<I", 0xFFFFFFFF),
            "several disks": good[:-18] + struct.pack("<H", 1) + good[-16:],
        }
        locator = b"PK\x06\x07" + b"\0" * 16
        end = good.rfind(b"PK\x05\x06")
        cases["ZIP64 archives"] = good[:end] + locator + good[end:]
        for expected, data in cases.items():
            with self.subTest(expected):
                self.assertIn(expected.strip(), reason(data) or "converted")

    def test_a_cut_deflate_stream(self):
        body = json.dumps(PROJECT).encode()
        packed = zlib.compressobj(9, zlib.DEFLATED, -15)
        stream = packed.compress(body) + packed.flush(zlib.Z_SYNC_FLUSH)  # no final block
        data = archive([("Project/sequence.json", body)], zipfile.ZIP_STORED)
        local = data.find(b"PK\x03\x04")
        name_end = local + 30 + len("Project/sequence.json")
        rebuilt = (data[:local + 8] + struct.pack("<H", 8) + data[local + 10 : local + 18]
                   + struct.pack("<I", len(stream)) + data[local + 22 : name_end] + stream)
        directory = data[data.find(b"PK\x01\x02") :]
        directory = (directory[:10] + struct.pack("<H", 8) + directory[12:20] + struct.pack("<I", len(stream))
                     + directory[24:])
        offset = len(rebuilt)
        end = directory.find(b"PK\x05\x06")
        directory = directory[: end + 16] + struct.pack("<I", offset) + directory[end + 20 :]
        self.assertIn("incomplete deflate stream", reason(rebuilt + directory) or "converted")


class JsonTest(unittest.TestCase):
    def test_document_rules(self):
        valid = json.dumps(PROJECT)
        cases = {
            "\ufeff" + valid: None,
            valid[:-1] + ', "x": NaN}': "NaN is no JSON value",
            valid[:-1] + ', "x": -Infinity}': "-Infinity is no JSON value",
            valid[:-1] + ', "x": [1,]}': "not JSON",
            valid[:-1] + ' /* c */}': "not JSON",
            valid[:-1] + ', "x": "\x01"}': "not JSON",
            valid[:-1] + ', "title": "u"}': 'the key "title" is given twice',
            valid[:-1] + ', "unread": "\\ud800"}': "half a surrogate pair",
            valid[:-1] + ', "\\udc00": 1}': "half a surrogate pair",
            valid[:-1] + ', "x": "\\ud83d\\ude00"}': None,
            valid[:-1] + ', "x": ' + "[" * 255 + "]" * 255 + "}": None,
            valid[:-1] + ', "x": ' + "[" * 256 + "]" * 256 + "}": "deeper than 256",
            valid[:-1] + ', "x": ' + "[" * 5000 + "]" * 5000 + "}": "deeper than 256",
            "[]": "the top level is no object",
        }
        for text, expected in cases.items():
            with self.subTest(text[-60:]):
                got = reason(vpr(text=text))
                self.assertEqual(got, None) if expected is None else self.assertIn(expected, got or "converted")
        self.assertIn("not UTF-8", reason(archive([("Project/sequence.json", b'{"title": "\xff"}')])))

    def test_integer_rule(self):
        cases = [
            ("64", 64), ("64.0", 64), ("6.4e1", 64), ("-0.0", 0), ("640E-1", 64), ("0.64e+2", 64),
            ("2147483647", 2147483647), ("-2147483648", -2147483648), ("1e1000000000000000000000", None),
            ("64.5", None), ("2147483648", None), ("-2147483649", None), ("1e-400", None), ("214748364.8e1", None),
        ]
        for text, value in cases:
            with self.subTest(text):
                self.assertEqual(Number(text).integer()[0], value)
        for literal, described in (('"64"', "a string"), ("true", "true"), ("null", "null"), ("64.5", "64.5")):
            with self.subTest(literal):
                text = json.dumps(PROJECT).replace('"number": 60', '"number": ' + literal)
                self.assertIn('"number" in note 1 of part 1 of track 1 is ' + described, reason(vpr(text=text)))

    def test_string_rule(self):
        for char, allowed in (("\t", True), ("\n", True), ("\r", True), ("\x01", False), ("\x0b", False),
                              ("\x1f", False), ("\ufffe", False), ("\uffff", False), ("\U0001F600", True)):
            with self.subTest(hex(ord(char))):
                project = project_with(lambda p: p["tracks"][0]["parts"][0]["notes"][0].update(lyric="a" + char))
                got = reason(vpr(project))
                self.assertEqual(got, None) if allowed else self.assertIn("U+%04X" % ord(char), got)

    def test_unread_keys_may_hold_anything(self):
        text = json.dumps(PROJECT)[:-1] + ', "x": [1e99999, -0, "\\u0000", {"a": null}]}'
        self.assertEqual(parse_document(text.encode())["title"], "t")
        self.assertIsNone(reason(vpr(text=text)))


class TwinTest(unittest.TestCase):
    def test_pre_measures_shift_song_positions(self):
        def change(p):
            p["masterTrack"]["timeSig"]["events"] = [
                {"bar": 0, "numer": 6, "denom": 4}, {"bar": 0, "numer": 3, "denom": 4}, {"bar": 2, "numer": 7, "denom": 8}]
            p["masterTrack"]["tempo"]["events"] = [{"pos": 960, "value": 9000}]
            p["masterTrack"]["tempo"]["global"] = {"isEnabled": False, "value": 15000}
            p["tracks"][0]["parts"][0]["pos"] = 100
        doc = twin_of(project_with(change))
        self.assertEqual(texts(doc, "m"), ["0", "0", "6"])
        self.assertEqual(texts(doc, "nu"), ["6", "3", "7"])
        self.assertEqual(texts(doc, "t")[:2], ["0", str(5760 + 960)])  # L of the last 3/4 at bar 0
        self.assertEqual([e.getElementsByTagName("v")[0].firstChild.data for e in doc.getElementsByTagName("tempo")],
                         ["15000", "9000"])
        part = doc.getElementsByTagName("vsPart")[0]
        self.assertEqual(part.getElementsByTagName("t")[0].firstChild.data, str(5760 + 100))

    def test_defaults_without_signatures_or_tempo(self):
        doc = twin_of(project_with(lambda p: p.update(masterTrack={"timeSig": {"events": [{"bar": 3, "numer": 3,
                                                                                             "denom": 4}]}})))
        self.assertEqual(texts(doc, "m"), ["0", "7"])
        self.assertEqual(texts(doc, "nu"), ["4", "3"])
        self.assertEqual(doc.getElementsByTagName("tempo")[0].toxml(), "<tempo><t>0</t><v>12000</v></tempo>")

    def test_voice_table_numbering(self):
        def change(p):
            part = p["tracks"][0]["parts"][0]
            parts = [dict(part, voice={"compID": c, "langID": l}) for c, l in
                     (("AAA", 0), ("BBB", 0), ("AAA", 1), ("AAA", 0), ("CCC", 1))]
            langs = [{"langID": 0}, {"langID": 1}]
            parts.append({"pos": 0, "duration": 1, "aiVoice": {"compID": "DDD", "langIDs": langs}})
            parts.append({"pos": 0, "duration": 1, "aiVoice": {"compID": "EEE"}})
            p["tracks"] = [{"type": 1, "parts": [{"pos": 0}]}, {"type": 2, "parts": parts[:3]},
                           {"type": 0, "parts": parts[3:]}]
            p["voices"] = [{"compID": "BBB", "name": "Beta"}, {"compID": "AAA", "name": "Alpha"},
                           {"compID": "BBB", "name": "Beta 2"}]
        doc = twin_of(project_with(change))
        voices = [(texts(v, "bs")[0], texts(v, "pc")[0], texts(v, "id")[0], texts(v, "name")[0])
                  for v in doc.getElementsByTagName("vVoice")]
        self.assertEqual(voices, [("0", "0", "AAA", "Alpha"), ("0", "1", "BBB", "Beta"), ("1", "0", "AAA", "Alpha"),
                                  ("1", "1", "CCC", "CCC"), ("0", "2", "DDD", "DDD"), ("0", "3", "EEE", "EEE")])
        singers = [(texts(s, "bs")[0], texts(s, "pc")[0]) for s in doc.getElementsByTagName("singer")]
        self.assertEqual(singers, [("0", "0"), ("0", "1"), ("1", "0"), ("0", "0"), ("1", "1"), ("0", "2"), ("0", "3")])
        self.assertEqual(texts(doc, "tNo"), ["0", "1"])

    def test_note_style(self):
        cases = [  # (exp, vibrato, note duration) -> nStyle values in order
            ({}, None, 480, [50, 0, 0, 50, 0, 127, 0, 0, 0]),
            ({"accent": 1, "bendDepth": 2, "bendLength": 3, "decay": 4, "opening": 5}, {"type": 0, "duration": 240},
             480, [1, 2, 3, 4, 0, 5, 0, 0, 0]),
            ({}, {"type": 3, "duration": 240}, 480, [50, 0, 0, 50, 0, 127, 0, 50, 3]),
            ({}, {"type": 1, "duration": 1}, 3, [50, 0, 0, 50, 0, 127, 0, 33, 1]),
            ({}, {"type": 1, "duration": 2000}, 480, [50, 0, 0, 50, 0, 127, 0, 100, 1]),
            ({}, {"type": 1, "duration": 240}, 0, [50, 0, 0, 50, 0, 127, 0, 0, 1]),
            ({}, {"type": 1, "duration": -5}, 480, [50, 0, 0, 50, 0, 127, 0, 0, 1]),
            ({}, {"type": -2, "duration": 240}, 480, [50, 0, 0, 50, 0, 127, 0, 0, 0]),
            ({}, {"type": 20}, 480, [50, 0, 0, 50, 0, 127, 0, 0, 20]),
        ]
        order = ["accent", "bendDep", "bendLen", "decay", "fallPort", "opening", "risePort", "vibLen", "vibType"]
        for exp, vibrato, duration, values in cases:
            with self.subTest(exp=exp, vibrato=vibrato, duration=duration):
                note = dict(NOTE, exp=exp, duration=duration)
                if vibrato is not None:
                    note["vibrato"] = vibrato
                doc = twin_of(project_with(lambda p: p["tracks"][0]["parts"][0].update(notes=[note])))
                style = doc.getElementsByTagName("nStyle")[0].getElementsByTagName("v")
                self.assertEqual([v.getAttribute("id") for v in style], order)
                self.assertEqual([int(v.firstChild.data) for v in style], values)

    def test_note_fields(self):
        notes = [dict(NOTE, pos=-10, velocity=127, isProtected=True, lyric="", phoneme="-"), dict(NOTE)]
        doc = twin_of(project_with(lambda p: p["tracks"][0]["parts"][0].update(notes=notes)))
        first, second = doc.getElementsByTagName("note")
        self.assertEqual([texts(first, n)[0] for n in ("t", "dur", "n", "y", "p")], ["-10", "480", "60", "", "-"])
        self.assertEqual(first.getElementsByTagName("v")[0].firstChild.data, "127")
        self.assertEqual(second.getElementsByTagName("v")[0].firstChild.data, "64")
        self.assertEqual([n.getElementsByTagName("p")[0].getAttribute("lock") for n in (first, second)], ["1", "0"])

    def test_controller_points(self):
        controllers = [
            {"name": "pitchBend", "events": [{"pos": 5, "value": -8192}, {"pos": 5, "value": 3}]},
            {"name": "Dynamics", "events": [{"pos": "not read"}]},
            {"name": "character", "events": [{"pos": 0, "value": -64}, {"pos": 1, "value": 63}]},
            {"name": "growl", "events": [{"pos": 2, "value": 9}]},
            {"name": "xSynth"},
            {"name": "exciter", "events": [{"pos": 2, "value": 9}]},
            {"name": "dynamics", "events": [{"pos": 0, "value": 64}]},
        ]
        doc = twin_of(project_with(lambda p: p["tracks"][0]["parts"][0].update(controllers=controllers)))
        points = [(texts(c, "t")[0], c.getElementsByTagName("v")[0].getAttribute("id"), texts(c, "v")[0])
                  for c in doc.getElementsByTagName("cc")]
        self.assertEqual(points, [("5", "P", "-8192"), ("5", "P", "3"), ("0", "G", "0"), ("1", "G", "127"),
                                  ("2", "W", "9"), ("0", "D", "64")])

    def test_text_reaches_the_reference_converter_whole(self):
        lyric = " a]]>b\tc "
        track_name = "x\r\ny"
        def change(p):
            p["tracks"][0]["name"] = track_name
            p["tracks"][0]["parts"][0]["notes"][0]["lyric"] = lyric
        doc = twin_of(project_with(change))
        self.assertEqual(texts(doc, "y"), [lyric])
        self.assertEqual(texts(doc, "name")[-2], "x\n\ny")  # each CR one LF: both become a blank
        with tempfile.TemporaryDirectory() as work:
            twin = os.path.join(work, "twin.vsqx")
            with open(twin, "wb") as f:
                f.write(vpr_to_vsq4.make_twin(vpr(project_with(change))))
            reference_convert(twin, os.path.join(work, "out.vsq"))
            output = first_track_metatext(work, os.path.join(work, "out.vsq"))
        self.assertIn(b'L0=" a]]>b\tc ","a"', output)
        self.assertIn(b"Name=x  y\n", output)

    def test_only_singing_and_ai_tracks(self):
        def change(p):
            p["tracks"] = [{"type": 1, "name": "audio", "parts": [{"duration": "not read"}]}]
            p["voices"] = []
        doc = twin_of(project_with(change))
        self.assertEqual(doc.getElementsByTagName("vsTrack"), [])
        self.assertEqual(doc.getElementsByTagName("vVoice"), [])


class RefusalTest(unittest.TestCase):
    def test_reasons(self):
        def part(change):
            return lambda p: change(p["tracks"][0]["parts"][0])
        high = 2147483647
        cases = [
            (lambda p: p.pop("masterTrack"), 'missing "masterTrack" in the project'),
            (lambda p: p.pop("tracks"), 'missing "tracks" in the project'),
            (lambda p: p.update(title=5), '"title" in the project is 5, not a string'),
            (lambda p: p["masterTrack"]["timeSig"]["events"][0].pop("denom"),
             'missing "denom" in time signature 1 of masterTrack'),
            (lambda p: p["masterTrack"]["timeSig"]["events"].append({"bar": -1, "numer": 4, "denom": 4}),
             '"bar" in time signature 2 of masterTrack is -1'),
            (lambda p: p["masterTrack"]["timeSig"]["events"].append({"bar": 3, "numer": 256, "denom": 4}),
             '"numer" in time signature 2 of masterTrack is 256, outside 1..255'),
            (lambda p: p["masterTrack"]["timeSig"]["events"].append({"bar": 3, "numer": 4, "denom": 0}),
             '"denom" in time signature 2 of masterTrack is 0'),
            (lambda p: p["masterTrack"]["timeSig"]["events"].append({"bar": 0, "numer": 4, "denom": 7}),
             "time signature 2 of masterTrack: 4/7 gives no whole-tick bar length"),
            (lambda p: p["masterTrack"]["timeSig"]["events"].append({"bar": high - 3, "numer": 4, "denom": 4}),
             '"bar" in time signature 2 of masterTrack is %d, outside the signed 32-bit range' % (high - 3)),
            (lambda p: p["masterTrack"]["tempo"]["events"].append({"pos": -1, "value": 12000}),
             '"pos" in tempo 2 of masterTrack is -1'),
            (lambda p: p["masterTrack"]["tempo"]["events"].append({"pos": high - 7679, "value": 12000}),
             '"pos" in tempo 2 of masterTrack is %d, outside the signed 32-bit range' % (high - 7679)),
            (lambda p: p["masterTrack"]["tempo"]["events"].append({"pos": 5, "value": 357}),
             '"value" in tempo 2 of masterTrack is 357, slower than a MIDI tempo'),
            (lambda p: p["masterTrack"]["tempo"]["events"].append({"pos": 5, "value": 0}),
             '"value" in tempo 2 of masterTrack is 0: no tempo'),
            (lambda p: p["masterTrack"].update(tempo={"global": {"value": -1}}),
             '"value" in "global" of "tempo" of masterTrack is -1: no tempo'),
            (lambda p: p["voices"].append({"compID": "X"}), 'missing "name" in voice 2 of "voices"'),
            (lambda p: p["tracks"].insert(0, {"type": 1.5}),
             '"type" in entry 1 of "tracks" is 1.5, not a whole number'),
            (lambda p: p["tracks"].insert(0, "audio"), 'entry 1 of "tracks" is a string, not an object'),
            (lambda p: p["tracks"].insert(0, {"type": 1, "name": 3}), None),
            (lambda p: p["tracks"][0].update(name=None), '"name" in track 1 is null, not a string'),
            (part(lambda q: q.pop("voice")), 'part 1 of track 1 has neither "voice" nor "aiVoice"'),
            (part(lambda q: q["voice"].pop("langID")), 'missing "langID" in "voice" of part 1 of track 1'),
            (part(lambda q: q.update(pos=high - 7679)),
             '"pos" in part 1 of track 1 is %d, outside the signed 32-bit range' % (high - 7679)),
            (part(lambda q: q["notes"][0].pop("phoneme")), 'missing "phoneme" in note 1 of part 1 of track 1'),
            (part(lambda q: q["notes"].append(dict(NOTE, velocity=64.5))),
             '"velocity" in note 2 of part 1 of track 1 is 64.5, not a whole number'),
            (part(lambda q: q["notes"][0].update(isProtected=1)),
             '"isProtected" in note 1 of part 1 of track 1 is 1, not a boolean'),
            (part(lambda q: q["notes"][0].update(exp={"decay": "50"})),
             '"decay" in "exp" of note 1 of part 1 of track 1 is a string, not an integer'),
            (part(lambda q: q.update(controllers=[{"name": "exciter"}, {"name": "character", "events": [
                {"pos": 0, "value": 0}, {"pos": 1, "value": high - 63}]}])),
             '"value" in event 2 of controller 2 of part 1 of track 1 is %d, outside the signed 32-bit range'
             % (high - 63)),
            (part(lambda q: q.update(controllers=[{"events": []}])),
             'missing "name" in controller 1 of part 1 of track 1'),
            (lambda p: p["tracks"][0].pop("parts"), "the project has no part that sings"),
        ]
        for change, expected in cases:
            with self.subTest(expected):
                got = reason(vpr(project_with(change)))
                self.assertEqual(got, None) if expected is None else self.assertIn(expected, got or "converted")


class CommandTest(unittest.TestCase):
    def run_tool(self, *args):
        return run_builder("vpr_to_vsq4.py", *args)

    def test_usage_success_and_failure(self):
        check_usage(self, "vpr_to_vsq4.py")
        with tempfile.TemporaryDirectory() as work:
            good, bad, out = (os.path.join(work, n) for n in ("good.vpr", "bad.vpr", "out.vsqx"))
            with open(good, "wb") as f:
                f.write(vpr(PROJECT))
            with open(bad, "wb") as f:
                f.write(vpr(project_with(lambda p: p.pop("tracks"))))
            self.assertEqual(self.run_tool(good, out).returncode, 0)
            with open(out, "rb") as f:
                self.assertTrue(f.read().startswith(b"<?xml"))
            os.unlink(out)
            result = self.run_tool(bad, out)
            self.assertEqual(result.returncode, 1)
            self.assertIn('bad.vpr: missing "tracks" in the project', result.stderr)
            self.assertEqual(sorted(os.listdir(work)), ["bad.vpr", "good.vpr"])


if __name__ == "__main__":
    unittest.main()
