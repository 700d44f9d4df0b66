#!/usr/bin/python3
# The song twin builder on small songs made here: which files are songs, the
# encoding decision, sections and keys, exact numbers, the twin's shape,
# lyrics and phonemes, and the reasons for refusing a song with their order.
#
#   ust_to_vsq4_test.py [--shared SHARED_DIR] [unittest options]

import os
import sys
import tempfile
import unittest
import xml.dom.minidom
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import lyric_phonemes  # noqa: E402
import ust_to_vsq4  # noqa: E402
from twin_builder_testing import (check_usage, child, first_track_metatext,  # noqa: E402
                                  reference_convert, run_builder, signatures, tables_dir, tempos)
from ust_to_vsq4 import SongError  # noqa: E402

TABLES_DIR = tables_dir()
TABLES = lyric_phonemes.Tables(TABLES_DIR)
SETTING = "[#SETTING]\nTempo=120\nProjectName=song\n"


def note(lyric="a", number="0000", length="480", key="60", extra=()):
    """A note section's text; None leaves a key out."""
    lines = ["[#%s]" % number]
    lines += ["%s=%s" % (k, v) for k, v in (("Length", length), ("Lyric", lyric), ("NoteNum", key)) if v is not None]
    lines += list(extra)
    return "\n".join(lines) + "\n"


def song(*notes, setting=SETTING, end="[#TRACKEND]\n"):
    return "[#VERSION]\nUST Version1.2\n" + setting + "".join(notes) + end


def sung(*lyrics):
    """A song of one note per lyric."""
    return song(*(note(lyric, "%04d" % i) for i, lyric in enumerate(lyrics)))


def twin(data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    return xml.dom.minidom.parseString(ust_to_vsq4.make_twin(data, TABLES))


def reason(data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    try:
        ust_to_vsq4.make_twin(data, TABLES)
    except SongError as exc:
        return str(exc)
    return None


def notes(doc):
    fields = ("t", "dur", "n", "v", "y", "p")
    return [{name: child(n, name) for name in fields} for n in doc.getElementsByTagName("note")]


def lyrics_and_phonemes(doc):
    return [(n["y"], n["p"]) for n in notes(doc)]


def dynamics(doc):
    return [(int(child(c, "t")), int(child(c, "v"))) for c in doc.getElementsByTagName("cc")]


def part(doc):
    p = doc.getElementsByTagName("vsPart")[0]
    return int(child(p, "t")), int(child(p, "playTime"))


def first_lyric(data):
    return notes(twin(data))[0]["y"]


class SongKindTest(unittest.TestCase):
    def test_the_content_decides(self):
        cases = [
            (b"PK\x03\x04[#SETTING]\n", False),
            (b"<?xml?>\n[#SETTING]\n", False),
            (b"\xef\xbb\xbf \r\n\t<vsq4>\n[#0000]\n", False),
            (b"[#SETTING]\n", True),
            (b"junk\n[#12]\r\nLength=1\n", True),
            (b"[#TRACKEND]", True),
            (b"[#VERSION]\r", True),
            (b"\xef\xbb\xbf[#0000]\nLength=480\n", True),  # the mark is no part of the line
            (b"[#0000]\x00\n[#SETTING]\n", True),  # a zero byte fails as a song
            (b"[#VERSION] \n", False),
            (b" [#SETTING]\n", False),
            (b"[#setting]\n[#PREV]\n[#]\n[#1a]\n", False),
            (b"", False),
        ]
        for data, expected in cases:
            with self.subTest(data):
                self.assertEqual(ust_to_vsq4.is_song(data), expected)
        self.assertIn("not a song", reason(b"[#PREV]\nLength=480\n"))


class EncodingTest(unittest.TestCase):
    def lyric_song(self, lyric_bytes, head=b"", tail=b""):
        """A song whose one note has these lyric bytes, as the file's only bytes above 0x7F."""
        return (head + b"[#SETTING]\nTempo=120\n[#0000]\nLength=480\nLyric=" + lyric_bytes + b"\nNoteNum=60\n"
                b"[#TRACKEND]\n" + tail)

    def test_decision(self):
        ka_utf8, ka_932 = "か".encode("utf-8"), "か".encode("cp932")
        cases = [  # (file, lyric or reason)
            (self.lyric_song(ka_utf8), "か"),  # UTF-8 found by content
            (b"\xef\xbb\xbf" + self.lyric_song(ka_utf8), "か"),
            (b"\xef\xbb\xbf" + self.lyric_song(ka_932), "line 5: not valid UTF-8 text"),
            (self.lyric_song(ka_932), "か"),  # code page 932
            (self.lyric_song(ka_932, head=b"[#VERSION]\nCharset=UTF-8\n"), "line 7: not valid UTF-8 text"),
            (self.lyric_song(ka_932, head=b"[#VERSION]\ncharset=utf-8\r\n"), "line 7: not valid UTF-8 text"),
            (self.lyric_song(ka_932, head=b"[#VERSION]\nCHARSET=Utf-8\n"), "line 7: not valid UTF-8 text"),
            (self.lyric_song(ka_932, head=b"[#SETTING]\nCharset=UTF-8\n"), "line 7: not valid UTF-8 text"),
            # Only an exact line in [#VERSION] or [#SETTING] before [#TRACKEND] decides.
            (self.lyric_song(ka_932, head=b"Charset=UTF-8\n"), "か"),
            (self.lyric_song(ka_932, head=b"[#VERSION]\nCharset=UTF-8 \n"), "か"),
            (self.lyric_song(ka_932, head=b"[#VERSION]\nCharset = UTF-8\n"), "か"),
            (self.lyric_song(ka_932, head=b"[#0007]\nLength=1\nLyric=R\nCharset=UTF-8\n"), "か"),
            (self.lyric_song(ka_932, head=b"[#PREV]\nCharset=UTF-8\n"), "か"),
            (self.lyric_song(ka_932, tail=b"[#SETTING]\nCharset=UTF-8\n"), "か"),
            (self.lyric_song(ka_932, head=b"[#VERSION]\nCharset=Shift_JIS\n"), "か"),
            (self.lyric_song(ka_utf8, head=b"[#VERSION]\nCharset=Shift_JIS\n"), "か"),
            # The whole file must be valid UTF-8, after [#TRACKEND] too.
            (self.lyric_song(ka_utf8, tail=b"\x82\xa9\n"), "line 5: not valid code page 932 text"),
            (self.lyric_song(ka_utf8, head=b"[#SETTING]\nCharset=UTF-8\n", tail=b"x\n\xff\n"),
             "line 11: not valid UTF-8 text"),
            (self.lyric_song(b"\xc0\xaf"), "\uff80\uff6f"),  # an overlong form is no UTF-8: 932 kana
            (self.lyric_song(b"\xed\xa0\x80", head=b"[#VERSION]\nCharset=UTF-8\n"), "line 7: not valid UTF-8"),
            (self.lyric_song(b"\xf4\x90\x80\x80", head=b"[#VERSION]\nCharset=UTF-8\n"), "line 7: not valid UTF-8"),
            (self.lyric_song(b"\xe3\x81", head=b"[#VERSION]\nCharset=UTF-8\n"), "line 7: not valid UTF-8"),
            (self.lyric_song("\U0001F600".encode("utf-8")), "\U0001F600"),
        ]
        for data, expected in cases:
            with self.subTest(data):
                got = reason(data)
                if got is None:
                    self.assertEqual(first_lyric(data), expected)
                else:
                    self.assertIn(expected, got)

    def test_code_page_932_is_windows_table(self):
        cases = [
            (b"\\~", "\\~"),
            (b"\x81\x60\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca", "\uff5e\u2225\uff0d\uffe0\uffe1\uffe2"),
            (b"\x87\x40\x87\x9c", "\u2460\u222a"),  # NEC special characters
            (b"\xed\x40\xee\xfc\xfa\x40\xfc\x4b", "\u7e8a\uff02\u2170\u9ed1"),  # NEC-selected and IBM
            (b"\xf0\x40\xf9\xfc", "\ue000\ue757"),  # user-defined
            (b"\x80\xa0\xfd\xfe\xff", "\u0080\uf8f0\uf8f1\uf8f2\uf8f3"),
            (b"\xb6\xdf", "\uff76\uff9f"),  # half-width katakana
        ]
        for raw, expected in cases:
            with self.subTest(raw):
                self.assertEqual(first_lyric(self.lyric_song(b"x" + raw)), "x" + expected)
        for raw in (b"\x85\x40", b"\xeb\x40", b"\x81\x7f", b"\x82", b"\x82\r", b"\xfc\x4c"):
            with self.subTest(raw):
                self.assertEqual(reason(self.lyric_song(raw)), "line 5: not valid code page 932 text")
        self.assertEqual(reason(b"[#SETTING]\nTempo=120\n[#0000]\nLyric=a\x82"),
                         "line 4: not valid code page 932 text")

    def test_zero_bytes(self):
        self.assertEqual(reason(self.lyric_song(b"a\0")), "line 5: a zero byte (a binary file, or UTF-16 text)")
        self.assertIn("line 8: a zero byte", reason(self.lyric_song(b"a", tail=b"\0")))
        self.assertIn("line 2: a zero byte", reason(b"[#SETTING]\n\0"))
        self.assertIn("not a song", reason("\ufeff[#SETTING]\n".encode("utf-16-le")))  # UTF-16 is no song

    def test_size_limit(self):
        data = self.lyric_song(b"a")
        data += b"x" * (ust_to_vsq4.SIZE_LIMIT - len(data))
        self.assertIsNone(reason(data))
        self.assertEqual(reason(data + b"\0"), "the file is 67108865 bytes, above the limit of 64 MiB (67108864 bytes)")

    def test_line_ends(self):
        text = song(note("か", extra=["Velocity=150"]), note("き", "0001"))
        variants = [text, text.replace("\n", "\r\n"), text.replace("\n", "\r\n", 5), text[:-1], text[:-1] + "\r",
                    text.replace("[#TRACKEND]\n", "")]
        expected = notes(twin(text))
        self.assertEqual(expected[0]["v"], "96")
        for variant in variants:
            with self.subTest(variant[-30:]):
                self.assertEqual(notes(twin(variant)), expected)
        # A CR is a line end only before the LF or at the file's end.
        self.assertIn("holds the character U+000D", reason(song(note("か\r\r"))))
        self.assertIn('Velocity "150\r" is not a number', reason(song(note("か", extra=["Velocity=150\r\r"]))))
        # Lines after [#TRACKEND] are still decoded; a blank CR LF line counts.
        self.assertEqual(reason(song(note("a")).encode() + b"\r\n\x81\r\n"), "line 12: not valid code page 932 text")


class NumberTest(unittest.TestCase):
    def test_numbers_are_exact(self):
        cases = [
            ("120", 120), ("128.00", 128), ("81.28", Fraction(8128, 100)), ("-10", -10), ("+60", 60), ("0480", 480),
            ("99.21875", Fraction(9921875, 100000)), ("-0", 0), ("0.0", 0),
            ("1e2", None), ("120,00", None), ("5.", None), (".5", None), ("\uff11\uff12\uff10", None), (" 120", None),
            ("120 ", None), ("0x10", None), ("+", None), ("1.2.3", None), ("+-1", None), ("١٢", None), ("", None),
        ]
        for text, value in cases:
            with self.subTest(text):
                self.assertEqual(ust_to_vsq4.number(text), value)

    def test_rounding_halves_upward(self):
        for value, expected in (("0.5", 1), ("-0.5", 0), ("1.49999", 1), ("2.5", 3), ("-1.5", -1), ("-1.51", -2)):
            with self.subTest(value):
                self.assertEqual(ust_to_vsq4.rounded(Fraction(value)), expected)

    def test_velocity(self):
        cases = [("100", "64"), ("150", "96"), ("200", "127"), ("0", "0"), ("81.28", "52"), ("0.78125", "1"),
                 ("99.21875", "64"), ("300", "127"), ("-10", "0"), ("0.78124", "0"), ("", "64"), (None, "64")]
        for velocity, expected in cases:
            with self.subTest(velocity):
                extra = [] if velocity is None else ["Velocity=" + velocity]
                self.assertEqual(notes(twin(song(note(extra=extra))))[0]["v"], expected)

    def test_whole_numbers(self):
        doc = twin(song(note(length="480.0", key="+60.00"), note(number="1", length="0240", key="-0"),
                        note("R", "2", length="1", key="999.5")))
        self.assertEqual([(n["dur"], n["n"]) for n in notes(doc)], [("480", "60"), ("240", "0")])
        self.assertEqual(part(doc), (7680, 721))


class SectionTest(unittest.TestCase):
    def test_sections_and_keys(self):
        text = ("Tempo=50\n"  # before any section: ignored
                "[#VERSION]\nTempo=60\nUST Version1.2\n"
                "[#SETTING]\nTempo=90\nProjectName= a=b \nno equals sign here\n"
                "[#setting]\nTempo=70\n"
                "[#]\nTempo=71\n"
                "[#PREV]\nLength=x\nLyric=\x01\n"
                "[#0005]\nLength=480\nLyric=か\nNoteNum=60\nlength=x\nLyric =\x01\nNoteNum=61\n"
                "[#0001]\nLyric=き\nLength=240\nNoteNum=62\nVelocity=200\nVelocity=\n"
                "[#SETTING]\nTempo=100\n"
                "[#0005]\nLength=480\nLyric=く\nNoteNum=63\n"
                "[#TRACKEND]\n"
                "[#0006]\nLength=480\nLyric=け\nNoteNum=64\n[bogus\n[#SETTING]\nTempo=5000\n")
        doc = twin(text)
        self.assertEqual(tempos(doc), [(0, 10000)])
        self.assertEqual(child(doc.getElementsByTagName("vsTrack")[0], "name"), " a=b ")
        self.assertEqual([(n["y"], n["n"], n["dur"], n["v"]) for n in notes(doc)],
                         [("か", "61", "480", "64"), ("き", "62", "240", "64"), ("く", "63", "480", "64")])
        self.assertEqual(part(doc), (7680, 1200))

    def test_empty_values_are_absent_but_lyric(self):
        doc = twin(song(note("か", extra=["Velocity=", "Intensity=", "Tempo="]), note("", "0001"),
                        setting="[#SETTING]\nTempo=\nProjectName=\nTimeSignatures=\n"))
        self.assertEqual(tempos(doc), [(0, 12000)])
        self.assertEqual(signatures(doc), [(0, 4, 4)])
        self.assertEqual(dynamics(doc), [])
        self.assertEqual(part(doc), (7680, 960))
        self.assertIn("no Length", reason(song(note(length=""))))
        self.assertIn("no NoteNum", reason(song(note(key=""))))
        # The later line counts, and an empty later line leaves the key absent.
        self.assertEqual(tempos(twin(song(note(), setting="[#SETTING]\nTempo=90\nTempo=\n"))), [(0, 12000)])

    def test_section_headers(self):
        for line in ("[#0003", "[#0003] ", "[SETTING]", "[#a]b]", "[#[x]", "[", "[#0003]]", "[ #0003]"):
            with self.subTest(line):
                text = song(note(), note("き", "0001")).replace("[#0001]", line)
                self.assertEqual(reason(text), 'line 10: "%s" is no section header' % line)
        self.assertIsNone(reason(song(note(), end="[#TRACKEND]\n[#0003\n")))
        self.assertIsNone(reason(song(note(), end="x[#0003\n")))


class TwinTest(unittest.TestCase):
    def test_document(self):
        text = ("[#SETTING]\nTempo=128.00\nProjectName=test\n"
                + note("R", "0000", "1920", extra=["Intensity=fast"]) + note("- か", "0001")
                + note("a え", "0002", key="62", extra=["Intensity=50", "VBR=80,200,35,20,20,0,0,0"])
                + note("e R", "0003", "240", extra=["Tempo=64"]) + note("ん", "0004", "100", extra=["NoteNum=70"])
                + note("R", "0005", "2160", key=None) + "[#TRACKEND]\n")
        doc = twin(text)
        voices = doc.getElementsByTagName("vVoice")
        self.assertEqual([(child(v, "bs"), child(v, "pc"), child(v, "id"), child(v, "name")) for v in voices],
                         [("0", "0", "", "")])
        master = doc.getElementsByTagName("masterTrack")[0]
        self.assertEqual([child(master, n) for n in ("seqName", "resolution", "preMeasure")], ["", "480", "4"])
        self.assertEqual(tempos(doc), [(0, 12800), (7680 + 2880, 6400)])
        tracks = doc.getElementsByTagName("vsTrack")
        self.assertEqual([(child(t, "tNo"), child(t, "name")) for t in tracks], [("0", "test")])
        self.assertEqual(part(doc), (7680, 1920 + 480 + 480 + 240 + 100 + 2160))
        singer = doc.getElementsByTagName("singer")
        self.assertEqual([(child(s, "t"), child(s, "bs"), child(s, "pc")) for s in singer], [("0", "0", "0")])
        self.assertEqual(notes(doc), [
            {"t": "1920", "dur": "480", "n": "60", "v": "64", "y": "か", "p": "k a"},
            {"t": "2400", "dur": "480", "n": "62", "v": "64", "y": "え", "p": "e"},
            {"t": "3120", "dur": "100", "n": "70", "v": "64", "y": "ん", "p": "N\\"},
        ])
        self.assertEqual(dynamics(doc), [(2400, 32), (3120, 64)])
        self.assertEqual([n.getAttribute("lock") for n in doc.getElementsByTagName("p")], ["0"] * 3)
        for style in doc.getElementsByTagName("nStyle"):
            entries = [(v.getAttribute("id"), int(v.firstChild.data)) for v in style.getElementsByTagName("v")]
            self.assertEqual(entries, ust_to_vsq4.NOTE_STYLE)

    def test_tempo(self):
        cases = [  # (setting Tempo, first section's Tempo, later Tempo) -> tempos
            ("128.00", None, None, [(0, 12800)]),
            (None, None, None, [(0, 12000)]),
            ("92.00", "92.00", None, [(0, 9200)]),
            ("92", "140", "60.005", [(0, 14000), (7680 + 1920, 6001)]),
            ("173.22", None, "3.575", [(0, 17322), (7680 + 1920, 358)]),
            ("21474836.47", None, None, [(0, 2147483647)]),
        ]
        for setting, first, later, expected in cases:
            with self.subTest(setting=setting, first=first, later=later):
                head = "[#SETTING]\n" + ("Tempo=%s\n" % setting if setting else "")
                rest = note("R", "0000", "1920", extra=["Tempo=" + first] if first else [])
                sung_note = note("か", "0001", extra=["Tempo=" + later] if later else [])
                self.assertEqual(tempos(twin(song(rest, sung_note, setting=head))), expected)
        doc = twin(song(note("R", length="10"), note(number="1", extra=["Tempo=60"]),
                        setting="[#SETTING]\nTimeSignatures=(3/4/0)\n"))
        self.assertEqual(tempos(doc), [(0, 12000), (5760 + 10, 6000)])

    def test_time_signatures(self):
        cases = [  # value -> (L, timeSig rows)
            ("(4/4/0),", 7680, [(0, 4, 4)]),
            ("(3/4/0),(4/4/8),", 5760, [(0, 3, 4), (12, 4, 4)]),
            ("(3/4/2)", 7680, [(0, 4, 4), (6, 3, 4)]),
            ("(6/8/0),(3/4/0)", 5760, [(0, 6, 8), (0, 3, 4)]),
            ("(7/8/0),(4/7/3),(255/2147483647/2147483643)", 6720,
             [(0, 7, 8), (7, 4, 7), (2147483647, 255, 2147483647)]),
            ("(05/016/00)", 2400, [(0, 5, 16)]),
            ("(2/4/1),(2/4/1)", 7680, [(0, 4, 4), (5, 2, 4), (5, 2, 4)]),
        ]
        for value, length, rows in cases:
            with self.subTest(value):
                doc = twin(song(note(), setting="[#SETTING]\nTimeSignatures=%s\n" % value))
                self.assertEqual((part(doc)[0], signatures(doc)), (length, rows))
        self.assertEqual(signatures(twin(song(note()))), [(0, 4, 4)])

    def test_dynamics(self):
        cases = [  # Intensity per note (None: absent, "R:x": a rest with that Intensity) -> points
            (["100", None, "100"], []),
            (["50", "50", "100"], [(0, 32), (960, 64)]),
            (["200", "R:50", "300", "0.78125"], [(0, 127), (1440, 1)]),
            (["R:50", "64", "R:fast", "99.21875"], [(480, 41), (1440, 64)]),
        ]
        for values, expected in cases:
            with self.subTest(values):
                sections = []
                for i, value in enumerate(values):
                    lyric, value = ("R", value[2:]) if value and value.startswith("R:") else ("か", value)
                    sections.append(note(lyric, "%04d" % i, extra=[] if value is None else ["Intensity=" + value]))
                self.assertEqual(dynamics(twin(song(*sections))), expected)

    def test_twins_convert(self):
        songs = {"one": song(note("か", extra=["Intensity=50"]), note("ー", "1")),
                 "silent": song(note("R", length="15"), setting="[#SETTING]\nProjectName=Main\n"),
                 "text": song(note("a]]>b\u014d"), setting="[#SETTING]\nProjectName=%s\n" % ("\u3042" * 20))}
        with tempfile.TemporaryDirectory() as work:
            for name, text in songs.items():
                with self.subTest(name):
                    path = os.path.join(work, name + ".vsqx")
                    with open(path, "wb") as f:
                        f.write(ust_to_vsq4.make_twin(text.encode("utf-8"), TABLES))
                    for flags in ([], ["--import-ope", "--import-vel"]):
                        reference_convert(path, os.path.join(work, name + ".vsq"), flags)
            output = first_track_metatext(work, os.path.join(work, "text.vsq"))
        self.assertIn(b'L0="a]]>b?","a"', output)
        self.assertIn(b"Name=" + "\u3042".encode("cp932") * 15 + b"\n", output)


class LyricTest(unittest.TestCase):
    def test_reduction(self):
        cases = [
            ("か", "か"), ("- か", "か"), ("a か", "か"), ("n か", "か"), ("?か", "か"), ("!か", "か"), ("!a か", "か"),
            ("R", "R"), ("r", "r"), ("", ""), ("a R", "R"), ("a ", ""), ("か↑", "か"), ("かD4", "か"), ("か_E", "か"),
            ("a かC#4", "か"), ("ka4", "ka4"), ("か強", "か強"), ("e r'u", "r'u"), ("↑", "↑"), ("ー", "ー"), ("-", "-"),
            ("+", "+"), ("?!?か", "か"), ("か?", "か?"), ("a b c", "b c"), ("  か", " か"), ("か←→↓", "か"),
            ("強a↑b", "強"), ("'a4", "'a4"), ("かｶ4", "かｶ"), ("か4強", "か4強"), ("か\u2194", "か\u2194"),
        ]
        for alias, reduced in cases:
            with self.subTest(alias):
                self.assertEqual(ust_to_vsq4.reduce_lyric(alias), reduced)

    def test_rests(self):
        doc = twin(song(*(note(lyric, "%04d" % i, key="x") for i, lyric in enumerate(("R", "r", "", "a R", "a ", "?R")))
                        , note("か", "0009")))
        self.assertEqual([(n["t"], n["y"]) for n in notes(doc)], [("2880", "か")])

    def test_phonemes(self):
        cases = [  # the sung lyrics of a song -> their phonemes
            (["さ", "ん", "か"], ["s a", "N", "k a"]),
            (["ん", "ぱ"], ["m", "p a"]),
            (["ん", "に"], ["J", "J i"]),
            (["ん", "あ"], ["N\\", "a"]),
            (["か", "-"], ["k a", "a"]),
            (["ん", "-"], ["N\\", "N\\"]),
            (["-", "か"], ["a", "k a"]),
            (["っ", "ー"], ["Sil", "a"]),
            (["KA", "Ka", "カ", "ｶ"], ["k a", "k a", "k a", "a"]),
            (["xiang", "v'e", "か強", "ni", "wo", "yi"], ["a", "a", "a", "J i", "w o", "i"]),
            (["ヴ", "キャ", "ゐ", "を"], ["b M", "k' a", "w i", "o"]),
            (["か", "-", "ー", "+"], ["k a", "a", "a", "a"]),
            (["xiang", "-"], ["a", "a"]),
            (["m", "-", "にゃ", "+"], ["m", "m", "J a", "a"]),
            (["ン", "ガ", "N", "ki", "nn", "m", "n", "dzu"], ["N", "g a", "N'", "k' i", "m", "m", "N\\", "a"]),
            (["ん", "ん", "ん", "xiang", "ん", "-", "ん"], ["N\\", "N\\", "N\\", "a", "N\\", "N\\", "N\\"]),
            (["ん", "た", "ん", "ちゅ", "ん", "び", "ん", "ふ", "ん", "っ"],
             ["n", "t a", "n", "tS M", "m'", "b' i", "N\\", "p\\ M", "N\\", "Sil"]),
            (["ん", "でぃ", "ん", "ぎ", "ん", "ぴゃ"], ["n", "d' i", "N'", "g' i", "m'", "p' a"]),
        ]
        for lyrics, expected in cases:
            with self.subTest(lyrics):
                self.assertEqual(lyric_phonemes.sung_phonemes(lyrics, TABLES), expected)
                self.assertEqual([p for _, p in lyrics_and_phonemes(twin(sung(*lyrics)))], expected)

    def test_rests_are_no_context(self):
        cases = [
            (["ん", "R", "か"], [("ん", "N"), ("か", "k a")]),
            (["か", "R", "-"], [("か", "k a"), ("-", "a")]),
            (["- ん", "e R", "", "a ぱ"], [("ん", "m"), ("ぱ", "p a")]),
        ]
        for lyrics, expected in cases:
            with self.subTest(lyrics):
                self.assertEqual(lyrics_and_phonemes(twin(sung(*lyrics))), expected)

    def test_every_table_row(self):
        for table in (TABLES.kana, TABLES.romaji):
            for key, phonemes in table.items():
                with self.subTest(key):
                    self.assertEqual(lyric_phonemes.sung_phonemes([key], TABLES), [phonemes])
        self.assertEqual((len(TABLES.kana), len(TABLES.romaji), len(TABLES.nasal)), (145, 141, 21))
        for onset, nasal in TABLES.nasal.items():
            if onset != "(other)":
                with self.subTest(onset):
                    self.assertEqual(lyric_phonemes.nasal_before(onset + " a", TABLES), nasal)


class RefusalTest(unittest.TestCase):
    def test_reasons(self):
        s = "[#SETTING]\n"
        high = 2147483647
        cases = [
            (song(note(), setting=s + "ProjectName=a\tb\n"),
             "[#SETTING] (line 4): ProjectName holds the character U+0009, which has no place in a sequence"),
            (song(note("か\ufffe")), "note [#0000] (line 8): Lyric holds the character U+FFFE"),
            (song(note("R\uffff")), "note [#0000] (line 8): Lyric holds the character U+FFFF"),
            (song(note("a \x1f")), "Lyric holds the character U+001F"),
            (song(note(), setting=s + "Tempo=fast\n"), '[#SETTING] (line 4): Tempo "fast" is not a number'),
            (song(note(), setting=s + "Tempo=3.574\n"), "[#SETTING] (line 4): Tempo 3.574 is out of range"),
            (song(note(), setting=s + "Tempo=-120\n"), "Tempo -120 is out of range"),
            (song(note(), setting=s + "Tempo=21474836.475\n"), "Tempo 21474836.475 is out of range"),
            (song(note(extra=["Tempo=1e2"])), 'note [#0000] (line 10): Tempo "1e2" is not a number'),
            (song(note("R", extra=["Tempo=0"])), "note [#0000] (line 10): Tempo 0 is out of range"),
            (song(note(), setting=s + "TimeSignatures=4/4\n"),
             '[#SETTING] (line 4): TimeSignatures "4/4" is not a list of (numerator/denominator/bar)'),
            (song(note(), setting=s + "TimeSignatures=(4/4/0),,\n"), "is not a list of"),
            (song(note(), setting=s + "TimeSignatures=(4/4/0) \n"), "is not a list of"),
            (song(note(), setting=s + "TimeSignatures=(4/4)\n"), "is not a list of"),
            (song(note(), setting=s + "TimeSignatures=(4/4/-1)\n"), "is not a list of"),
            (song(note(), setting=s + "TimeSignatures=,\n"), "is not a list of"),
            (song(note(), setting=s + "TimeSignatures=(4/4/0),(0/4/4)\n"),
             "TimeSignatures: time signature 2 has the numerator 0, outside 1..255"),
            (song(note(), setting=s + "TimeSignatures=(256/4/0)\n"), "time signature 1 has the numerator 256"),
            (song(note(), setting=s + "TimeSignatures=(4/0/0)\n"), "time signature 1 has the denominator 0"),
            (song(note(), setting=s + "TimeSignatures=(4/2147483648/0)\n"), "has the denominator 2147483648"),
            (song(note(), setting=s + "TimeSignatures=(4/4/0),(4/4/2147483644)\n"),
             "time signature 2 starts at bar 2147483644, above 2147483643"),
            (song(note(), setting=s + "TimeSignatures=(4/4/0),(4/4/5),(3/4/4)\n"),
             "time signature 3 starts at bar 4, before bar 5"),
            (song(note(), setting=s + "TimeSignatures=(4/4/0),(4/7/0),(4/7/1)\n"),
             "[#SETTING] (line 4): TimeSignatures: time signature 2, 4/7 at bar 0, gives no whole-tick bar length"),
            (song(setting=s + "Tempo=120\n"), "the file has no note section"),
            (song("[#PREV]\n" + note()[8:]), "the file has no note section"),
            (song(note(length=None)), "note [#0000] (line 6): no Length"),
            (song(note(length="4.5")), 'note [#0000] (line 7): Length "4.5" is not a whole number'),
            (song(note(length="0")), "note [#0000] (line 7): Length 0 is out of range (1..2147483647)"),
            (song(note(length="2147483648")), "Length 2147483648 is out of range"),
            (song(note(length=str(high - 7680)), note(number="12", length="1")),
             "note [#12] (line 11): the song passes tick 2147483647"),
            (song(note(length=str(high - 5760)), setting=s + "TimeSignatures=(3/4/0)\n"), None),
            (song(note(length=str(high - 5759)), setting=s + "TimeSignatures=(3/4/0)\n"), "passes tick"),
            (song(note(lyric=None)), "note [#0000] (line 6): no Lyric"),
            (song(note(key=None)), "note [#0000] (line 6): no NoteNum"),
            (song(note(key="60.5")), 'note [#0000] (line 9): NoteNum "60.5" is not a whole number'),
            (song(note(key="128")), "NoteNum 128 is out of range (0..127)"),
            (song(note(key="-1")), "NoteNum -1 is out of range"),
            (song(note(extra=["Velocity=1,5"])), 'note [#0000] (line 10): Velocity "1,5" is not a number'),
            (song(note(extra=["Intensity= 100"])), 'note [#0000] (line 10): Intensity " 100" is not a number'),
            (song(note("R", key="x", extra=["Velocity=x", "Intensity=x"])), None),
            (song(note(extra=["Velocity=1000000", "Intensity=-5", "Moduration=x", "PBS=x"]),
                  note(number="1", length="1")), None),
        ]
        for text, expected in cases:
            with self.subTest(expected):
                got = reason(text)
                self.assertEqual(got, None) if expected is None else self.assertIn(expected, got or "converted")

    def test_first_failure_wins(self):
        s = "[#SETTING]\n"
        bad_932 = b"[#0007]\nLyric=\x85\x40\n"
        cases = [  # (file, the reason's start), each breaking a later rule too
            (b"\0" * (64 << 20) + b"[#SETTING]\n", "the file is"),
            (b"[#SETTING]\n\x85\x40\n[#0000]\n\0", "line 4: a zero byte"),
            (b"[#SETTING]\n[#bad\n" + bad_932, "line 4: not valid code page 932"),
            (song(note(), setting=s + "Tempo=x\n", end="[bad\n[also bad\n"), 'line 9: "[bad" is no section header'),
            (song(note(length="x"), setting=s + "Tempo=x\nProjectName=\x01\n"), "[#SETTING] (line 5): ProjectName"),
            (song(note(length="x"), setting=s + "TimeSignatures=x\nTempo=x\n"), "[#SETTING] (line 5): Tempo"),
            (song(setting=s + "TimeSignatures=(4/7/0),(256/4/1)\n"), "[#SETTING] (line 4): TimeSignatures: time "
                                                                       "signature 2 has the numerator 256"),
            (song(setting=s + "TimeSignatures=(4/7/0)\n"),
             "[#SETTING] (line 4): TimeSignatures: time signature 1, 4/7"),
            (song(note("R", extra=["Tempo=x"]), note(number="1", length=None),
                  setting="[#SETTING]\n[#SETTING]\nTempo=120\n"), "note [#0000] (line 10): Tempo"),
            (song(note(extra=["Velocity=x"]), note(number="1", length=None)), "note [#0000] (line 10): Velocity"),
            (song(note(lyric=None, length="0")), "note [#0000] (line 7): Length 0"),
            (song(note(length=str(2147483647 - 7679), lyric=None)), "note [#0000] (line 7): the song passes"),
            (song(note(lyric="\x01", extra=["Tempo=x"])), "note [#0000] (line 8): Lyric holds"),
            (song(note(lyric=None, extra=["Tempo=x"])), "note [#0000] (line 6): no Lyric"),
            (song(note(key="x", extra=["Tempo=x"])), "note [#0000] (line 10): Tempo"),
            (song(note(key="x", extra=["Velocity=x"])), "note [#0000] (line 9): NoteNum"),
            (song(note(extra=["Intensity=x", "Velocity=x"])), "note [#0000] (line 11): Velocity"),
            (song(note(extra=["Intensity=x"])), "note [#0000] (line 10): Intensity"),
        ]
        for data, expected in cases:
            with self.subTest(expected):
                got = reason(data)
                self.assertTrue(got and got.startswith(expected), "%r, expected %r" % (got, expected))

    def test_the_key_line_and_section_as_written(self):
        text = song(note(length="480", number="12", extra=["NoteNum=x", "Length=0"]), note(number="0012"))
        self.assertEqual(reason(text), "note [#12] (line 11): Length 0 is out of range (1..2147483647)")
        text = song(note(number="0000"), note(number="0000", key="x"))
        self.assertEqual(reason(text), 'note [#0000] (line 13): NoteNum "x" is not a whole number')


class CommandTest(unittest.TestCase):
    def run_tool(self, *args):
        return run_builder("ust_to_vsq4.py", *args)

    def test_usage_success_and_failure(self):
        check_usage(self, "ust_to_vsq4.py")
        with tempfile.TemporaryDirectory() as work:
            good, bad, out = (os.path.join(work, n) for n in ("good.ust", "bad.ust", "out.vsqx"))
            with open(good, "w", encoding="utf-8") as f:
                f.write(sung("か"))
            with open(bad, "w", encoding="utf-8") as f:
                f.write(song(note(length=None)))
            result = self.run_tool("--tables", TABLES_DIR, good, out)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(out, "rb") as f:
                self.assertTrue(f.read().startswith(b"<?xml"))
            os.unlink(out)
            result = self.run_tool("--tables", TABLES_DIR, bad, out)
            self.assertEqual(result.returncode, 1)
            self.assertIn("bad.ust: note [#0000] (line 6): no Length", result.stderr)
            self.assertEqual(sorted(os.listdir(work)), ["bad.ust", "good.ust"])
            result = self.run_tool("--tables", work, good, out)
            self.assertEqual(result.returncode, 1)
            self.assertIn("kana.tsv", result.stderr)


if __name__ == "__main__":
    unittest.main()
