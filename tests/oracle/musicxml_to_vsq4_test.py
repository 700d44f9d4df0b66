#!/usr/bin/python3
# The score twin builder on small scores made here: the time line (divisions,
# backup and forward, pickups, overfull measures, rounding to ticks), measure
# signatures, tempos, chords, ties, voices, melismas and verses, the XML a
# score may be (DOCTYPEs, entities, encodings), .mxl archives, and the reasons
# for refusing a score with their order.
#
#   musicxml_to_vsq4_test.py [--shared SHARED_DIR] [unittest options]

import io
import os
import struct
import sys
import tempfile
import unittest
import xml.dom.minidom
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import lyric_phonemes  # noqa: E402
import musicxml_to_vsq4  # noqa: E402
from musicxml_document import ScoreError  # noqa: E402
from twin_builder_testing import (check_usage, child, first_track_metatext,  # noqa: E402
                                  reference_convert, run_builder, signatures, tables_dir, tempos)
from twin_document import NOTE_STYLE  # noqa: E402


TABLES_DIR = tables_dir()
TABLES = lyric_phonemes.Tables(TABLES_DIR)

DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>\n'
DOCTYPE = ('<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" '
           '"http://www.musicxml.org/dtds/partwise.dtd">\n')


# --------------------------------------------------------------------------
# Scores


def note(p="C4", d="1", y=None, extra="", voice=None, alter=None):
    """A note: p "C4" (step and octave), None for a rest; y its verse-1 lyric; extra more content."""
    if p is None:
        pitch = "<rest/>"
    else:
        pitch = "<pitch><step>%s</step>%s<octave>%s</octave></pitch>" % (
            p[0], "" if alter is None else "<alter>%s</alter>" % alter, p[1:])
    lyric = "" if y is None else '<lyric number="1"><text>%s</text></lyric>' % y
    duration = "" if d is None else "<duration>%s</duration>" % d
    voice = "" if voice is None else "<voice>%s</voice>" % voice
    return "<note>%s%s%s%s%s</note>" % (extra, pitch, duration, voice, lyric)


def chord(p, d="1", y=None, extra=""):
    return note(p, d, y, "<chord/>" + extra)


def tie(kind):
    return '<tie type="%s"/>' % kind


def attributes(divisions="1", time=None):
    time = "" if time is None else "<time><beats>%s</beats><beat-type>%s</beat-type></time>" % tuple(time.split("/"))
    divisions = "" if divisions is None else "<divisions>%s</divisions>" % divisions
    return "<attributes>%s%s</attributes>" % (divisions, time)


def measure(*items, number=None):
    return "<measure%s>%s</measure>" % ("" if number is None else ' number="%s"' % number, "".join(items))


def part(*measures, pid="P1"):
    return '<part%s>%s</part>' % ("" if pid is None else ' id="%s"' % pid, "".join(measures))


def score(*parts, names=None, head=DECLARATION + DOCTYPE, root="score-partwise"):
    """A score of these parts; names: id -> part-name (default: each P<n> "Voice")."""
    if names is None:
        names = {"P%d" % i: "Voice" for i in range(1, len(parts) + 1)}
    score_parts = "".join('<score-part id="%s"><part-name>%s</part-name></score-part>' % item
                          for item in names.items())
    return '%s<%s version="4.0"><part-list>%s</part-list>%s</%s>' % (head, root, score_parts, "".join(parts), root)


def one_part(*measures):
    return score(part(*measures))


def sung(*items, divisions="1", time=None):
    """A one-part score with these notes in its one measure."""
    return one_part(measure(attributes(divisions, time), *items, number="1"))


def build(data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    return musicxml_to_vsq4.make_twin(data, TABLES)


def twin(data):
    return xml.dom.minidom.parseString(build(data))


def reason(data):
    try:
        build(data)
    except ScoreError as exc:
        return str(exc)
    return None


def notes(doc, track=0):
    """(t, dur, n, y, p) of one track's notes."""
    found = doc.getElementsByTagName("vsTrack")[track].getElementsByTagName("note")
    return [(int(child(n, "t")), int(child(n, "dur")), int(child(n, "n")), child(n, "y"), child(n, "p"))
            for n in found]


def timed(doc):
    return [(t, dur) for t, dur, _, _, _ in notes(doc)]


def lyrics(doc, track=0):
    return [y for _, _, _, y, _ in notes(doc, track)]


def vs_part(doc, track=0):
    p = doc.getElementsByTagName("vsTrack")[track].getElementsByTagName("vsPart")[0]
    return int(child(p, "t")), int(child(p, "playTime"))


def tracks(doc):
    return [(child(t, "tNo"), child(t, "name")) for t in doc.getElementsByTagName("vsTrack")]


def check_cases(test, cases, result):
    """cases: (score text, expected result of the twin, or a reason's text)."""
    for data, expected in cases:
        with test.subTest(data=data if len(data) < 900 else data[:900]):
            got = reason(data)
            if isinstance(expected, str):
                test.assertEqual(got, expected)
            else:
                test.assertIsNone(got)
                test.assertEqual(result(twin(data)), expected)


# --------------------------------------------------------------------------
# The opening example


OPENING = (DECLARATION + DOCTYPE + """<score-partwise version="4.0">
  <part-list><score-part id="P1"><part-name>Voice</part-name></score-part></part-list>
  <part id="P1">
    <measure number="0">
      <attributes><divisions>2</divisions><time><beats>3</beats><beat-type>4</beat-type></time></attributes>
      <direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>96</per-minute></metronome></direction-type></direction>
      <note><pitch><step>G</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice>
        <lyric number="1"><syllabic>single</syllabic><text>さ</text></lyric></note>
    </measure>
    <measure number="1">
      <note><pitch><step>A</step><octave>4</octave></pitch><duration>2</duration><tie type="start"/><voice>1</voice>
        <lyric number="1"><text>く</text></lyric></note>
      <note><pitch><step>A</step><octave>4</octave></pitch><duration>1</duration><tie type="stop"/><voice>1</voice></note>
      <note><pitch><step>B</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice></note>
      <note><rest/><duration>1</duration><voice>1</voice></note>
      <note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice></note>
    </measure>
    <measure number="2">
      <note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice>
        <lyric number="1"><text>ん</text></lyric></note>
      <note><pitch><step>D</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice>
        <lyric number="1"><text>ぱ</text></lyric></note>
    </measure>
  </part>
</score-partwise>
""")


class OpeningExampleTest(unittest.TestCase):
    def test_its_stated_twin(self):
        doc = twin(OPENING)
        self.assertEqual(signatures(doc), [(0, 3, 4), (4, 1, 4), (5, 3, 4)])
        self.assertEqual(tempos(doc), [(0, 9600)])
        self.assertEqual(tracks(doc), [("0", "Voice")])
        self.assertEqual(vs_part(doc), (5760, 3360))
        self.assertEqual([(t, d, n, y, p) for t, d, n, y, p in notes(doc)], [
            (0, 480, 67, "さ", "s a"), (480, 720, 69, "く", "k M"), (1200, 240, 71, "-", "M"),
            (1920, 480, 72, "ん", "m"), (2400, 960, 74, "ぱ", "p a")])

    def test_the_document(self):
        doc = twin(OPENING)
        master = doc.getElementsByTagName("masterTrack")[0]
        self.assertEqual([child(master, n) for n in ("seqName", "resolution", "preMeasure")], ["", "480", "4"])
        voices = doc.getElementsByTagName("vVoice")
        self.assertEqual([(child(v, "bs"), child(v, "pc"), child(v, "id"), child(v, "name")) for v in voices],
                         [("0", "0", "", "")])
        p = doc.getElementsByTagName("vsPart")[0]
        self.assertEqual(child(p, "name"), "")
        singer = doc.getElementsByTagName("singer")
        self.assertEqual([(child(s, "t"), child(s, "bs"), child(s, "pc")) for s in singer], [("0", "0", "0")])
        for n in doc.getElementsByTagName("note"):
            self.assertEqual(child(n, "v"), "64")
            self.assertEqual(n.getElementsByTagName("p")[0].getAttribute("lock"), "0")
            style = n.getElementsByTagName("nStyle")[0]
            self.assertEqual([(v.getAttribute("id"), int(v.firstChild.data)) for v in style.getElementsByTagName("v")],
                             NOTE_STYLE)
        self.assertEqual(doc.getElementsByTagName("cc"), [])


# --------------------------------------------------------------------------
# The time line


class TimeLineTest(unittest.TestCase):
    def test_positions_round_to_ticks_from_the_start(self):
        cases = [
            # Triplet eighths written 85 + 86 + 85 of 256: 159.375, 320.625 round, errors do not add up.
            (sung(note(d="85", y="a"), note(d="86", y="i"), note(d="85", y="u"), note(d="768", y="e"),
                  divisions="256"), [(0, 159), (159, 162), (321, 159), (480, 1440)]),
            # Halves upward: 1/960 of a quarter is half a tick.
            (sung(note(d="1", y="a"), note(d="2", y="i"), note(d="957", y="u"), note(d="2880", y="e"),
                  divisions="960"), [(0, 1), (1, 1), (2, 478), (480, 1440)]),
            # A decimal number of divisions, used exactly: 1.5 divisions to the quarter.
            (sung(note(d="0.75", y="a"), note(d=".75", y="i"), note(d="4.5", y="u"), divisions="1.5"),
             [(0, 240), (240, 240), (480, 1440)]),
            # Triplet quarters at divisions 3 are whole ticks: 160 each.
            (sung(note(d="1", y="a"), note(d="1", y="i"), note(d="1", y="u"), note(d="9", y="e"), divisions="3"),
             [(0, 160), (160, 160), (320, 160), (480, 1440)]),
        ]
        check_cases(self, cases, timed)

    def test_divisions_stay_in_force_across_measures(self):
        text = one_part(measure(attributes("1", "4/4"), note(d="2", y="a"), note(d="2", y="i")),
                        measure(attributes("4"), note(d="16", y="u")),
                        measure(note(d="8", y="e"), note(d="8", y="o")),
                        measure(attributes("2"), note(d="2", y="ka"), attributes("1"), note(d="3", y="ki")))
        doc = twin(text)
        self.assertEqual(timed(doc), [(0, 960), (960, 960), (1920, 1920), (3840, 960), (4800, 960),
                                      (5760, 480), (6240, 1440)])
        self.assertEqual(vs_part(doc), (7680, 7680))
        # Each part has its own divisions.
        two = score(part(measure(attributes("2"), note(d="8", y="a"))),
                    part(measure(attributes("1"), note(d="4", y="i")), pid="P2"))
        self.assertEqual([timed(twin(two)), notes(twin(two), 1)[0][:2]], [[(0, 1920)], (0, 1920)])

    def test_backup_and_forward(self):
        cases = [
            # Voice 1 sings; voice 2 after the backup does not.
            (sung(note("C4", "4", "a", voice="1"), "<backup><duration>4</duration></backup>",
                  note("E4", "2", "x", voice="2"), "<forward><duration>2</duration></forward>"),
             [(0, 1920, 60, "a", "a")]),
            # The first lyric note's voice sings, here voice 2.
            (sung(note("C4", "4", voice="1"), "<backup><duration>4</duration></backup>",
                  note("E4", "2", "ka", voice="2"), note("F4", "2", voice="2")),
             [(0, 960, 64, "ka", "k a"), (960, 960, 65, "-", "a")]),
            # A forward leaves a gap: the notes after it have no lyric and are not sung.
            (sung(note(y="a"), "<forward><duration>1</duration></forward>", note(), note()),
             [(0, 480, 60, "a", "a")]),
            # A voice that backs up over itself: the notes overlap, in document order.
            (sung(note(d="2", y="a"), "<backup><duration>1</duration></backup>", note("D4", "2", "i")),
             [(0, 960, 60, "a", "a"), (480, 960, 62, "i", "i")]),
            # A backup to exactly the measure's start is fine.
            (sung(note(d="2", y="a"), "<backup><duration>2</duration></backup>", note("D4", "1", "i")),
             [(0, 960, 60, "a", "a"), (0, 480, 62, "i", "i")]),
        ]
        check_cases(self, cases, notes)

    def test_grace_and_cue_notes(self):
        grace = "<grace/>"
        cases = [
            # A grace note has no place in time: no duration, lyric or pitch is read.
            (sung(note(y="a"), note("D5", None, "x", grace), note("E4", y="i"),
                  note("Z9", "junk", "y", grace + "<chord/>"), note("F4")),
             [(0, 480, 60, "a", "a"), (480, 480, 64, "i", "i"), (960, 480, 65, "-", "i")]),
            # A grace note is not the note before a chord note.
            (sung(note("C4", "2", "a"), note("D4", "1", extra=grace), chord("G4", "1")),
             [(0, 480, 67, "a", "a")]),
            # A cue note lasts (it moves the cursor and the measure's end) but is not sung.
            (sung(note(y="a"), note("D4", "1", "x", "<cue/>"), note("E4")), [(0, 480, 60, "a", "a")]),
            (sung(note(y="a"), note("D4", "3", "x", "<cue/>"), "<backup><duration>3</duration></backup>",
                  note("E4", "1", "i")), [(0, 480, 60, "a", "a"), (480, 480, 64, "i", "i")]),
        ]
        check_cases(self, cases, notes)
        doc = twin(sung(note(y="a"), note("D4", "7", "x", "<cue/>")))
        self.assertEqual((signatures(doc), vs_part(doc)), ([(0, 4, 4), (4, 8, 4)], (7680, 3840)))

    def test_chord_notes_start_with_the_note_before(self):
        cases = [
            (sung(note("C4", "2", "a"), chord("E4", "1"), note("D4", "1", "i")),
             [(0, 480, 64, "a", "a"), (960, 480, 62, "i", "i")]),
            # A chord note first in its measure starts at the cursor, a chord of its own.
            (one_part(measure(attributes(), note("C4", "4", "a")), measure(chord("E4", "4", "i"))),
             [(0, 1920, 60, "a", "a"), (1920, 1920, 64, "i", "i")]),
            # The chord's start is its first note's, after a backup too.
            (sung(note("C4", "1", "a"), note("D4", "1", "i"), "<backup><duration>1</duration></backup>",
                  chord("G4", "1")), [(0, 480, 60, "a", "a"), (480, 480, 67, "i", "i")]),
        ]
        check_cases(self, cases, notes)

    def test_measure_lengths_and_signatures(self):
        def with_pickup(time, divisions, pickup):
            return one_part(measure(attributes(divisions, time), note(d=pickup, y="a"), number="0"),
                            measure(note(d=str(int(divisions) * 4 * int(time.split("/")[0])
                                               // int(time.split("/")[1])), y="i"), number="1"))

        cases = [  # (score, (L, playTime, timeSig rows))
            (with_pickup("4/4", "2", "2"), (7680, 480 + 1920, [(0, 4, 4), (4, 1, 4), (5, 4, 4)])),
            (with_pickup("4/4", "2", "1"), (7680, 240 + 1920, [(0, 4, 4), (4, 1, 8), (5, 4, 4)])),
            (with_pickup("4/4", "2", "3"), (7680, 720 + 1920, [(0, 4, 4), (4, 3, 8), (5, 4, 4)])),
            (with_pickup("4/4", "4", "1"), (7680, 120 + 1920, [(0, 4, 4), (4, 1, 16), (5, 4, 4)])),
            (with_pickup("6/8", "2", "2"), (5760, 480 + 1440, [(0, 6, 8), (4, 2, 8), (5, 6, 8)])),
            (with_pickup("2/2", "1", "1"), (7680, 480 + 1920, [(0, 2, 2), (4, 1, 4), (5, 2, 2)])),
            (with_pickup("3/4", "1", "2"), (5760, 960 + 1440, [(0, 3, 4), (4, 2, 4), (5, 3, 4)])),
            (with_pickup("3/8", "8", "1"), (2880, 60 + 720, [(0, 3, 8), (4, 1, 32), (5, 3, 8)])),
            # Overfull, then back; a short last measure.
            (one_part(measure(attributes("1", "4/4"), note(d="5", y="a")), measure(note(d="4", y="i")),
                      measure(note(d="2", y="u"))), (7680, 2400 + 1920 + 960, [(0, 4, 4), (4, 5, 4), (5, 4, 4),
                                                                               (6, 2, 4)])),
            (one_part(measure(attributes("2", "3/8"), note(d="4", y="a"))), (2880, 960, [(0, 3, 8), (4, 4, 8)])),
            # 2/4 and 4/8 differ: a new entry although the length is the same.
            (one_part(measure(attributes("1", "2/4"), note(d="2", y="a")),
                      measure(attributes(None, "4/8"), note(d="2", y="i"))),
             (3840, 1920, [(0, 2, 4), (5, 4, 8)])),
            # An empty measure lasts its signature; the written signature of measure 1 sets L.
            (one_part(measure(attributes("1", "3/4"), note(d="3", y="a")), measure(),
                      measure(attributes(None, "5/8")), measure(note(d="1", y="i"))),
             (5760, 1440 * 2 + 1200 + 480, [(0, 3, 4), (6, 5, 8), (7, 2, 8)])),
            # beats written 3+2 are five; a time without beats (senza-misura) leaves the signature.
            (one_part(measure(attributes("1", "3+2/8"), note(d="2.5", y="a")),
                      measure("<attributes><time><senza-misura/></time></attributes>", note(d="2.5", y="i"))),
             (4800, 2400, [(0, 5, 8)])),
            (one_part(measure(attributes("1", " +4.0 /4.0"), note(d="4", y="a"))), (7680, 1920, [(0, 4, 4)])),
            # The last time of the measure counts; a later part's time is not read.
            (score(part(measure(attributes("1", "2/4"), attributes(None, "3/4"), note(d="3", y="a"))),
                   part(measure(attributes("1", "7/8")), measure(attributes(None, "9/8"), note(d="1")), pid="P2")),
             (5760, 1440 + 480, [(0, 3, 4), (5, 1, 4)])),
        ]
        check_cases(self, cases, lambda doc: (vs_part(doc)[0], vs_part(doc)[1], signatures(doc)))

    def test_measures_across_parts(self):
        cases = [
            # A measure lasts as long as its longest part; a missing measure is empty there.
            (score(part(measure(attributes(), note(d="2", y="a")), measure(note(d="1", y="i"))),
                   part(measure(attributes(), note(d="3"), number="1"), pid="P2")),
             ([(0, 960), (1440, 480)], 1440 + 480, [(0, 4, 4), (4, 3, 4), (5, 1, 4)])),
            (score(part(measure(attributes(), note(d="2", y="a"))),
                   part(measure(attributes(), note(d="4")), measure(), pid="P2")),
             ([(0, 960)], 1920 * 2, [(0, 4, 4)])),
            # An empty part and an empty first part (its signatures: 4/4).
            (score(part(pid="P1"), part(measure(attributes("1", "3/4"), note(d="4", y="a")), pid="P2")),
             ([(0, 1920)], 1920, [(0, 4, 4)])),
        ]
        check_cases(self, cases, lambda doc: (timed(doc), vs_part(doc)[1], signatures(doc)))


# --------------------------------------------------------------------------
# Tempos


def direction(content):
    return "<direction>%s</direction>" % content


def metronome(unit, per_minute, dots=0, more=""):
    return "<direction-type><metronome><beat-unit>%s</beat-unit>%s%s<per-minute>%s</per-minute></metronome>" \
           "</direction-type>" % (unit, "<beat-unit-dot/>" * dots, more, per_minute)


class TempoTest(unittest.TestCase):
    def test_marks(self):
        sound = '<sound tempo="%s"/>'
        cases = [  # (direction content at the start) -> first tempo
            (sound % "96", 9600), (sound % " 60.005 ", 6001), (sound % "3.575", 358), (sound % "+120.", 12000),
            (metronome("quarter", "96"), 9600), (metronome("eighth", "120"), 6000),
            (metronome("quarter", "60", 1), 9000),
            (metronome("half", "40", 2), 14000), (metronome("16th", "400"), 10000), (metronome("breve", "10"), 8000),
            (metronome("1024th", "10240"), 4000), (metronome("whole", "30.5"), 12200), (metronome("long", "5"), 8000),
            (metronome("maxima", "5"), 16000), (metronome("32nd", "960"), 12000), (metronome("64th", "640"), 4000),
            (metronome("quarter", " 72 "), 7200),
            # A sound with a tempo wins over the metronome; a sound without one does not.
            (metronome("quarter", "60") + sound % "100", 10000),
            ("<sound dynamics=\"80\"/>" + metronome("quarter", "60"), 6000),
            ('<sound/><sound tempo="70"/>' + metronome("quarter", "60"), 7000),
            # Marks that are not read.
            (metronome("quarter", "c. 100"), 12000), (metronome("quarter", "80-90"), 12000),
            (metronome("crotchet", "60"), 12000),
            (metronome("quarter", "60", more="<beat-unit>half</beat-unit>"), 12000),
            ("<direction-type><metronome><beat-unit>quarter</beat-unit></metronome></direction-type>", 12000),
            ("<direction-type><words>Allegro</words></direction-type>" + metronome("quarter", "132"), 13200),
            ('<sound tempo="80" offset="4"/>', 8000),
        ]
        for content, first in cases:
            with self.subTest(content):
                self.assertEqual(tempos(twin(sung(direction(content), note(y="a")))), [(0, first)])

    def test_places(self):
        s = '<sound tempo="%s"/>'
        cases = [
            # At the cursor: after a quarter in measure 2, after a backup; measure-level sound elements too.
            (one_part(measure(attributes(), note(d="4", y="a")),
                      measure(note(y="i"), direction(s % "90"), note(d="3"))), [(0, 12000), (7680 + 2400, 9000)]),
            (sung(note(d="2", y="a"), "<backup><duration>1</duration></backup>", s % "90", note(d="1")),
             [(0, 12000), (7680 + 480, 9000)]),
            # The last at one tick counts, parts in order then document order; tick 0 sets the first tempo.
            (sung(s % "100", direction(s % "110"), note(y="a"), direction(s % "70"), s % "80"),
             [(0, 11000), (7680 + 480, 8000)]),
            (score(part(measure(attributes(), s % "100", note(d="2", y="a"), s % "90")),
                   part(measure(attributes(), s % "140", note(d="1"), s % "60"), pid="P2")),
             [(0, 14000), (7680 + 480, 6000), (7680 + 960, 9000)]),
            # Ticks are rounded as positions are; the pre-measures follow measure 1's signature.
            (sung(note(d="1", y="a"), s % "90", note(d="8"), divisions="3", time="3/4"),
             [(0, 12000), (5760 + 160, 9000)]),
        ]
        check_cases(self, cases, tempos)


# --------------------------------------------------------------------------
# Singing


class ChordTest(unittest.TestCase):
    def test_chords(self):
        cases = [
            # The highest note sings, with the lyric of the first note that has one.
            (sung(note("E4", y="Ly"), chord("C5"), note("A4", y="rics"), chord("C5")),
             [(0, 480, 72, "Ly"), (480, 480, 72, "rics")]),
            (sung(note("C5"), chord("E4", y="ka"), chord("G4", y="x")), [(0, 480, 72, "ka")]),
            (sung(note("C4", alter="1", y="a"), note("D4", alter="-1", extra="<chord/>")), [(0, 480, 61, "a")]),
            # Its own start and end count, not the chord's first note's.
            (sung(note("C4", "2", "a"), chord("E4", "1"), note("D4")), [(0, 480, 64, "a")]),
            # A rest or a pitchless note among the chord's notes is not read for its number.
            (sung(note("C4", y="a"), chord(None), "<note><chord/><unpitched><display-step>Z</display-step>"
                                                  "</unpitched><duration>1</duration></note>"), [(0, 480, 60, "a")]),
        ]
        check_cases(self, cases, lambda doc: [n[:4] for n in notes(doc)])

    def test_equal_notes_the_first_sings(self):
        # The first C4 has no tie: the tied C4 after it is a melisma, not merged.
        text = sung(note("C4", y="a"), chord("C4", extra=tie("start")), note("C4", extra=tie("stop")))
        self.assertEqual(timed(twin(text)), [(0, 480), (480, 480)])
        text = sung(note("C4", y="a", extra=tie("start")), chord("C4"), note("C4", extra=tie("stop")))
        self.assertEqual(timed(twin(text)), [(0, 960)])

    def test_silent_chords(self):
        cases = [
            (sung(note(y="a"), note(None), chord("C5", y="x"), note("D4")), ["a"]),
            (sung(note(y="a"), note("E4", y="x", extra="<cue/>"), chord("C5", y="y")), ["a"]),
            (sung(note(y="a"), "<note><unpitched/><duration>1</duration><lyric number=\"1\"><text>x</text></lyric>"
                               "</note>", note("D4", y="i")), ["a", "i"]),
            # A silent chord ends an open tie.
            (sung(note(y="a", extra=tie("start")), note(None, "0.5"), "<backup><duration>0.5</duration></backup>",
                  note("C4", extra=tie("stop"))), ["a", "-"]),
        ]
        check_cases(self, cases, lyrics)


class TieTest(unittest.TestCase):
    def test_ties(self):
        start, stop = tie("start"), tie("stop")
        cases = [
            (sung(note("A4", "2", "a", start), note("A4", "1", extra=stop)), [(0, 1440, "a")]),
            (sung(note("A4", "1", "a", start), note("A4", "1", extra=stop + start), note("A4", "1", extra=stop),
                  note("A4")), [(0, 1440, "a"), (1440, 480, "-")]),
            (one_part(measure(attributes(), note("A4", "4", "a", start)), measure(note("A4", "4", extra=stop))),
             [(0, 3840, "a")]),
            # Not merged: another pitch, a rest between, its own lyric, no stop, no start, a gap.
            (sung(note("A4", "1", "a", start), note("B4", "1", extra=stop)), [(0, 480, "a"), (480, 480, "-")]),
            (sung(note("A4", "1", "a", start), note(None), note("A4", "1", extra=stop)), [(0, 480, "a")]),
            (sung(note("A4", "1", "a", start), note("A4", "1", "i", stop)), [(0, 480, "a"), (480, 480, "i")]),
            (sung(note("A4", "1", "a", start), note("A4", "1")), [(0, 480, "a"), (480, 480, "-")]),
            (sung(note("A4", "1", "a"), note("A4", "1", extra=stop)), [(0, 480, "a"), (480, 480, "-")]),
            (sung(note("A4", "1", "a", start), "<forward><duration>1</duration></forward>",
                  note("A4", "1", extra=stop)), [(0, 480, "a")]),
            # A tie on a rest passes; a chord of another voice does not end an open tie.
            (sung(note(None, extra=start), note("A4", "1", "a", start), note("C4", "1", voice="2"),
                  "<backup><duration>1</duration></backup>", note("A4", "1", extra=stop)),
             [(480, 960, "a")]),
            # A merged note tied open again merges on; then a melisma follows it.
            (sung(note("A4", "1", "ka", start), note("A4", "2", extra=stop + start), note("A4", "1", extra=stop),
                  note("B4", "1")), [(0, 1920, "ka"), (1920, 480, "-")]),
        ]
        check_cases(self, cases, lambda doc: [(t, d, y) for t, d, _, y, _ in notes(doc)])


class VoiceAndLyricTest(unittest.TestCase):
    def test_voices(self):
        cases = [
            # The first lyric note's voice sings; lyrics of other voices are not read.
            (sung(note("C4", y="x", voice="2", extra="<cue/>"), note("C4", y="a", voice="1"),
                  note("D4", y="y", voice="2"), note("E4", y="i", voice="1")), ["a", "i"]),
            # No voice, an empty voice and voice 1 are one voice; the text is compared after trimming.
            (sung(note(y="a"), note("D4", y="i", voice=""), note("E4", y="u", voice=" 1 "), note(y="e", voice="01")),
             ["a", "i", "u"]),
            (sung(note(y="a", voice="soprano"), note(y="i", voice="1"), note(y="u", voice="soprano")), ["a", "u"]),
            # A chord belongs to its first note's voice.
            (sung(note("C4", y="a", voice="1"), note("C4", y="x", voice="2"), note("E5", voice="1", extra="<chord/>")),
             ["a"]),
        ]
        check_cases(self, cases, lyrics)

    def test_melismas(self):
        cases = [
            (sung(note(y="ka"), note("D4"), note("E4"), note(None), note("F4"), note("G4", y="ー")),
             [(0, "ka", "k a"), (480, "-", "a"), (960, "-", "a"), (2400, "ー", "a")]),
            # Before any sung note nothing is a melisma.
            (sung(note("D4"), note(y="sa")), [(480, "sa", "s a")]),
            # Extenders and syllabic change nothing; a lyric without text is no lyric.
            (sung(note(y="ma"), '<note><pitch><step>D</step><octave>4</octave></pitch><duration>1</duration>'
                                '<lyric number="1"><extend type="stop"/></lyric></note>',
                  '<note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration>'
                  '<lyric number="1"><humming/></lyric></note>',
                  '<note><pitch><step>F</step><octave>4</octave></pitch><duration>1</duration>'
                  '<lyric number="1"><syllabic>end</syllabic><text> </text><extend/></lyric></note>'),
             [(0, "ma", "m a"), (480, "-", "a"), (960, "-", "a"), (1440, "-", "a")]),
            # The moraic nasal looks at the next sung note, a melisma included.
            (sung(note(y="ん"), note(y="ぱ"), note("D4"), note(y="ん"), note("E4")),
             [(0, "ん", "m"), (480, "ぱ", "p a"), (960, "-", "a"), (1440, "ん", "N\\"), (1920, "-", "N\\")]),
        ]
        check_cases(self, cases, lambda doc: [(t, y, p) for t, _, _, y, p in notes(doc)])

    def test_verses(self):
        def lyric(number, content, name=None):
            return "<lyric%s%s>%s</lyric>" % ("" if number is None else ' number="%s"' % number,
                                             "" if name is None else ' name="%s"' % name, content)

        def sing(*lyric_lists):
            return sung(*("<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration>%s</note>"
                          % "".join(items) for items in lyric_lists))

        t = "<text>%s</text>"
        cases = [
            # The lyric line is the first lyric note's: verse 1 here, other lines are not read.
            (sing([lyric("1", t % "a"), lyric("2", t % "x")], [lyric("2", t % "y")], [lyric("1", t % "i")]),
             ["a", "-", "i"]),
            (sing([lyric("1", "<extend/>"), lyric("2", t % "x")], [lyric("1", t % "a"), lyric("2", t % "y")]),
             ["x", "y"]),
            # Unnumbered lyrics are their own line.
            (sing([lyric(None, t % "a")], [lyric("1", t % "x")], [lyric(None, t % "i")]), ["a", "-", "i"]),
            (sing([lyric("1", t % "a")], [lyric(None, t % "x")]), ["a", "-"]),
            # The first lyric of the line counts (names do not matter), even when it has no text.
            (sing([lyric("1", t % "Verse", "verse"), lyric("1", t % "Chorus", "chorus")],
                  [lyric("1", "<extend/>"), lyric("1", t % "x")]), ["Verse", "-"]),
            # Elided syllables join with nothing between; text, CDATA and references alike.
            (sing([lyric("1", t % "a" + "<elision>\u203f</elision>" + t % "b")], [lyric("1", t % " か ")],
                  [lyric("1", t % "<![CDATA[き]]>")], [lyric("1", t % "&#12367;&#x3051;")],
                  [lyric("1", t % "a<!-- c -->&amp;<?pi x?>b")]), ["ab", "か", "き", "くけ", "a&b"]),
        ]
        check_cases(self, cases, lyrics)

    def test_parts_and_tracks(self):
        text = score(part(measure(attributes(), note(y="ん"))),
                     part(measure(attributes(), note("C3"), note("D3")), pid="P2"),
                     part(measure(attributes(), note(None), note("G4", y="ぱ")), pid="P3"),
                     part(measure(attributes(), note(y="a")), pid=None),
                     names={"P1": " Soprano\tone\nline ", "P2": "Piano", "P3": "Alto", "P4": "x"})
        doc = twin(text)
        self.assertEqual(tracks(doc), [("0", "Soprano one line"), ("1", "Alto"), ("2", "")])
        # Phonemes per track: the nasal of the first track has no next note.
        self.assertEqual([notes(doc, i) for i in range(3)], [[(0, 480, 60, "ん", "N\\")],
                                                            [(480, 480, 67, "ぱ", "p a")], [(0, 480, 60, "a", "a")]])
        self.assertEqual([vs_part(doc, i) for i in range(3)], [(7680, 960)] * 3)
        # The first score-part of an id names it; a part without one has an empty name.
        text = score(part(measure(attributes(), note(y="a"))), part(measure(attributes(), note(y="i")), pid="P9"),
                     names={"P1": "First"}).replace("</part-list>",
                                                    '<score-part id="P1"><part-name>Second</part-name></score-part>'
                                                    '<score-part id="P2"/></part-list>')
        self.assertEqual(tracks(twin(text)), [("0", "First"), ("1", "")])

    def test_note_numbers(self):
        cases = [("C-1", None, 0), ("G9", None, 127), ("C4", "1", 61), ("C4", "-0.5", 60), ("C4", "0.5", 61),
                 ("B3", "+1.0", 60), ("D4", "-2", 60), ("A4", " -1.5 ", 68), ("C4.0", None, 60), ("E4", ".5", 65)]
        for pitch, alter, number in cases:
            with self.subTest(pitch=pitch, alter=alter):
                self.assertEqual(notes(twin(sung(note(pitch, y="a", alter=alter))))[0][2], number)


# --------------------------------------------------------------------------
# The XML


def plain_score(head):
    return (head + '<score-partwise><part-list><score-part id="P1"><part-name>V</part-name></score-part></part-list>'
            '<part id="P1"><measure number="1"><attributes><divisions>1</divisions></attributes><note><pitch>'
            '<step>C</step><octave>4</octave></pitch><duration>1</duration><lyric number="1"><text>か</text></lyric>'
            '</note></measure></part></score-partwise>\n')


class XmlTest(unittest.TestCase):
    def test_doctype_forms(self):
        accepted = [
            "", "<!DOCTYPE score-partwise>", '<!DOCTYPE score-partwise SYSTEM "partwise.dtd">',
            '<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 1.0 Partwise//EN"\n'
            '                                "http://www.musicxml.org/dtds/partwise.dtd">',
            "<!DOCTYPE something-else SYSTEM 'file:///nonexistent/never.dtd'>",
            '<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" '
            '"http://127.0.0.1:9/never-fetched.dtd">',
            '<!-- a comment --><?pi before?><!DOCTYPE score-partwise SYSTEM "a&b.dtd">',
        ]
        for doctype in accepted:
            with self.subTest(doctype):
                self.assertEqual(lyrics(twin(plain_score(DECLARATION + doctype))), ["か"])
        refused = [
            ("<!DOCTYPE score-partwise []>", "line 2, column 26: refused: a DOCTYPE with an internal subset"),
            ('<!DOCTYPE score-partwise [<!ENTITY ka "か">]>', "refused: a DOCTYPE with an internal subset"),
            ('<!DOCTYPE score-partwise SYSTEM "x" [\n]>', "refused: a DOCTYPE with an internal subset"),
            ('<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN">',
             "not a well-formed XML document: line 2, column 78: syntax error"),
            ("<!DOCTYPE>", "not a well-formed XML document: line 2, column 10: not well-formed (invalid token)"),
            ('<!DOCTYPE a SYSTEM "x"><!DOCTYPE b SYSTEM "y">', "not a well-formed XML document: line 2, column 24"),
        ]
        for doctype, expected in refused:
            with self.subTest(doctype):
                self.assertIn(expected, reason(plain_score(DECLARATION + doctype)))

    def test_entity_references(self):
        ref = ("refused: the entity reference &%s; (only &lt; &gt; &amp; &apos; &quot; and character references "
               "are read)")
        cases = [
            (plain_score(DECLARATION).replace("か", "&nbsp;"), "line 2, column 279: " + ref % "nbsp"),
            (plain_score(DECLARATION + DOCTYPE).replace("か", "a&copy;"), ref % "copy"),
            (plain_score(DECLARATION + DOCTYPE).replace('id="P1">', 'id="&amp;&P;">', 1), ref % "P"),
            (plain_score(DECLARATION).replace('id="P1">', 'id="&lt;&bad;">', 1), ref % "bad"),
            (plain_score(DECLARATION).replace("<score-partwise>", '<score-partwise a="&#65;&quot;">'), None),
            (plain_score(DECLARATION + DOCTYPE).replace("か", "&lt;&gt;&amp;&apos;&quot;&#12363;&#x304B;"), None),
            # A reference comes first in document order, before a later fault.
            (plain_score(DECLARATION + DOCTYPE).replace("か", "&ka;").replace("</part>", "</prt>"), ref % "ka"),
            (plain_score(DECLARATION + DOCTYPE).replace("<part-list>", "<part-list x='1' x='2'>")
             .replace("か", "&ka;"), "not a well-formed XML document: line 3, column 34: duplicate attribute"),
            # In comments, CDATA and processing instructions nothing is a reference.
            (plain_score(DECLARATION).replace("か", "<![CDATA[<x &nbsp;]]><!-- &c; --><?p &d;?>"), None),
        ]
        for data, expected in cases:
            with self.subTest(data):
                got = reason(data)
                self.assertEqual(got, None) if expected is None else self.assertIn(expected, got or "converted")
        self.assertEqual(lyrics(twin(plain_score(DECLARATION).replace("か", "&lt;&#12363;&#x304B;"))), ["<かか"])

    def test_encodings(self):
        text = plain_score('<?xml version="1.0" encoding="%s"?>\n')
        cases = [
            ("\ufeff" + text % "UTF-16", "utf-16-le", ["か"]),
            ("\ufeff" + text % "utf-16", "utf-16-be", ["か"]),
            ("\ufeff" + plain_score(""), "utf-16-le", ["か"]),
            ("\ufeff" + text % "UTF-8", "utf-8", ["か"]),
            ((text % "ISO-8859-1").replace("か", "\u00e9"), "latin-1", ["\u00e9"]),
            ((text % "iso-8859-5").replace("か", "\u0416"), "iso8859-5", ["\u0416"]),
            ((text % "windows-1252").replace("か", "\u20ac"), "cp1252", ["\u20ac"]),
            ((text % "Windows-1251").replace("か", "\u0416"), "cp1251", ["\u0416"]),
            ((text % "US-ASCII").replace("か", "ka"), "ascii", ["ka"]),
            (text % "Shift_JIS", "cp932", 'the encoding "Shift_JIS" is not read'),
            (text % "ISO-8859-12", "utf-8", 'the encoding "ISO-8859-12" is not read'),
            (text % "EUC-JP", "euc-jp", 'the encoding "EUC-JP" is not read'),
            ((text % "US-ASCII").replace("か", "\u00e9"), "latin-1", "line 2: bytes that are not US-ASCII text"),
            (plain_score(DECLARATION).replace("か", "\u00e9"), "latin-1", "line 2: bytes that are not UTF-8 text"),
            ("\ufeff" + text % "ISO-8859-1", "utf-8", 'a UTF-8 byte order mark, but "ISO-8859-1" declared'),
            ("\ufeff" + text % "UTF-8", "utf-16-le", 'a UTF-16 byte order mark, but "UTF-8" declared'),
            (text % "UTF-16", "utf-8", "UTF-16 declared, but no byte order mark"),
            # UTF-16 needs its mark; a character U+FEFF after the mark is no second one.
            (plain_score(""), "utf-16-le", "not a well-formed XML document: line 1: the character U+0000"),
            (plain_score(""), "utf-16-be", "not a well-formed XML document: line 1: the character U+0000"),
            ("\ufeff\ufeff" + plain_score(""), "utf-16-le", "not a well-formed XML document: line 1: the character "
                                                          "U+FEFF"),
            ("\ufeff\ufeff" + plain_score(""), "utf-8", "not a well-formed XML document: line 1: the character U+FEFF"),
            (plain_score(DECLARATION).replace("か", "\0"), "utf-8", "not a well-formed XML document: line 2: the "
                                                                  "character U+0000"),
        ]
        for document, codec, expected in cases:
            with self.subTest(document[:60], codec=codec):
                data = document.encode(codec)
                if isinstance(expected, str):
                    self.assertIn(expected, reason(data) or "converted")
                else:
                    self.assertEqual(lyrics(twin(data)), expected)

    def test_roots_and_kinds(self):
        cases = [
            (plain_score("").replace("score-partwise", "score-timewise"),
             "a score-timewise score: only score-partwise scores are read"),
            (plain_score(""), None),
            ('<vsq4 xmlns="http://www.yamaha.co.jp/vocaloid/schema/vsq4/"/>',
             "a .vsqx document (root <vsq4>), not a score"),
            ("<vsq3/>", "a .vsqx document (root <vsq3>), not a score"),
            ('<score-partwise xmlns="urn:x"/>', "the score has no note with a lyric"),
            ("<mx:score-partwise xmlns:mx='urn:x'/>", "no MusicXML score: the root element is <mx:score-partwise>, "
                                                      "not <score-partwise>"),
            ("<Score-Partwise/>", "no MusicXML score: the root element is <Score-Partwise>, not <score-partwise>"),
            ("[#SETTING]\nTempo=120\n", "a UTAU song, not a score"),
            ("", "not a well-formed XML document: line 1, column 1: no element found"),
            ("<a/><b/>", "not a well-formed XML document: line 1, column 5: junk after document element"),
        ]
        for data, expected in cases:
            with self.subTest(data):
                self.assertEqual(reason(data), expected)
        self.assertEqual(reason(b"x" * (64 << 20) + b"!"),
                         "the file is 67108865 bytes, above the limit of 64 MiB (67108864 bytes)")
        text = plain_score("").encode("utf-8")
        padded = text + b" " * ((64 << 20) - len(text))
        self.assertIsNone(reason(padded))


# --------------------------------------------------------------------------
# .mxl archives


CONTAINER = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<container xmlns="urn:oasis:names:tc:opendocument:xmlns:container">'
             '<rootfiles><rootfile full-path="%s" media-type="application/vnd.recordare.musicxml+xml"/>'
             '<rootfile full-path="other.pdf" media-type="application/pdf"/></rootfiles></container>')
SCORE = plain_score(DECLARATION + DOCTYPE)


def long_score(last):
    """A score whose end, after L, is 4386 measures of 255 whole notes and one of last quarters."""
    return one_part(measure(attributes("1", "1/1"), note(d="1020", y="a")),
                    *[measure(note(d="1020")) for _ in range(4385)], measure(note(d=last)))


LONG = [measure(note(d="1020")) for _ in range(4387)]


def archive(*entries):
    """A ZIP archive of (name, bytes or text, method) entries, in this order."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as zip_file:
        for name, content, method in entries:
            zip_file.writestr(zipfile.ZipInfo(name), content, method)
    return buffer.getvalue()


def mxl(score_name="score.xml", container=None, extra=(), score_text=SCORE):
    container = CONTAINER % score_name if container is None else container
    return archive(("mimetype", "application/vnd.recordare.musicxml", zipfile.ZIP_STORED),
                   ("META-INF/container.xml", container, zipfile.ZIP_DEFLATED),
                   (score_name, score_text, zipfile.ZIP_DEFLATED), *extra)


def patched(data, name, offset, fmt, value):
    """The archive with a field of an entry's central directory record changed."""
    at = data.index(b"PK\x01\x02")
    while True:
        name_length = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46: at + 46 + name_length] == name.encode():
            break
        at = data.index(b"PK\x01\x02", at + 46)
    return data[: at + offset] + struct.pack(fmt, value) + data[at + offset + struct.calcsize(fmt):]


class ArchiveTest(unittest.TestCase):
    def test_archives(self):
        plain = mxl()
        cases = [
            (plain, None),
            (mxl("scores/My Song.musicxml"), None),
            (archive(("META-INF\\container.xml", CONTAINER % "s.xml", 8), ("s.xml", SCORE, 0)), None),
            (archive(("s\\a.xml", SCORE, 8), ("META-INF/container.xml", CONTAINER % "s/a.xml", 0)), None),
            (mxl(container=(CONTAINER % "score.xml").replace("<?xml", DOCTYPE.replace("score-partwise", "container")
                                                            + "<?xml")), "META-INF/container.xml: not a well-formed"),
            (mxl(container=DECLARATION + "<!DOCTYPE container SYSTEM 'container.dtd'>" + (CONTAINER % "score.xml")
                 [len(DECLARATION):]), None),
            # The mimetype and other entries are never read.
            (patched(mxl(extra=[("broken.bin", b"x" * 50, 8)]), "mimetype", 10, "<H", 99), None),
            (patched(mxl(extra=[("broken.bin", b"x" * 50, 8)]), "broken.bin", 16, "<I", 1), None),
            # Named by neither entry: read as a project.
            (archive(("score.xml", SCORE, 8)), "the archive holds no Project/sequence.json"),
            (archive(("Project/sequence.json", "{}", 8), ("META-INF/container.xml", CONTAINER % "s.xml", 8)),
             "a VOCALOID project (it holds Project/sequence.json), not a score"),
            (archive(("meta-inf/container.xml", CONTAINER % "s.xml", 8), ("s.xml", SCORE, 8)),
             "the archive holds no Project/sequence.json"),
            (mxl(extra=[("META-INF\\container.xml", CONTAINER % "score.xml", 8)]),
             "2 META-INF/container.xml entries in the archive, one expected"),
            (mxl(extra=[("score.xml", SCORE, 8)]), "2 score.xml entries in the archive, one expected"),
            (mxl(container=CONTAINER % "./score.xml"),
             "no ./score.xml entry in the archive (the score META-INF/container.xml names)"),
            (mxl(container=CONTAINER % "Score.xml"), "no Score.xml entry in the archive"),
            (mxl(container="<container/>"), "META-INF/container.xml names no rootfile (in its first rootfiles)"),
            (mxl(container="<container><rootfiles/><rootfiles><rootfile full-path='score.xml'/></rootfiles>"
                           "</container>"), "META-INF/container.xml names no rootfile"),
            (mxl(container="<container><rootfiles><rootfile path='score.xml'/></rootfiles></container>"),
             "META-INF/container.xml: the first rootfile has no full-path"),
            (mxl(container="<package><rootfiles><rootfile full-path='score.xml'/></rootfiles></package>"),
             "META-INF/container.xml: the root element is <package>, not <container>"),
            (mxl(container="<container>&nbsp;</container>"), "META-INF/container.xml: line 1, column 12: refused"),
            (mxl(container="<container>"),
             "META-INF/container.xml: not a well-formed XML document: line 1, column 12: no element found"),
            (mxl(score_text=SCORE.replace("</part>", "")), "score.xml: not a well-formed XML document"),
            (mxl(score_text=SCORE.replace("score-partwise", "score-timewise")),
             "score.xml: a score-timewise score: only score-partwise scores are read"),
            (mxl(score_text="<vsq4/>"), "score.xml: no MusicXML score: the root element is <vsq4>"),
            (mxl(score_text=SCORE.replace("か", "")), "the score has no note with a lyric"),
        ]
        for data, expected in cases:
            with self.subTest(expected):
                got = reason(data)
                self.assertEqual(got, None) if expected is None else self.assertIn(expected, got or "converted")
        self.assertEqual(build(plain), build(SCORE))

    def test_entry_rules(self):
        plain = mxl()
        container, entry = "META-INF/container.xml", "score.xml"
        cases = [  # (archive, expected reason): each of the two entries is checked by the same rules
            (patched(plain, container, 10, "<H", 12), "the META-INF/container.xml entry uses compression method 12"),
            (patched(plain, entry, 8, "<H", 1), "the score.xml entry is encrypted"),
            (patched(plain, container, 16, "<I", 0), "the META-INF/container.xml entry fails its CRC-32 check"),
            (patched(plain, entry, 24, "<I", (64 << 20) + 1),
             "the score.xml entry holds 67108865 bytes, above the limit of 64 MiB"),
            (patched(plain, entry, 24, "<I", 0xFFFFFFFF), "the score.xml entry is in ZIP64 form"),
            (patched(plain, entry, 24, "<I", 3), "the score.xml entry inflates to another size"),
            (plain[:-30], "not a ZIP archive, or a truncated one (no end record)"),
            (b"PK\x03\x04" + b"\0" * 40, "not a ZIP archive, or a truncated one"),
        ]
        for data, expected in cases:
            with self.subTest(expected):
                self.assertIn(expected, reason(data) or "converted")
        # Stored entries read alike.
        stored = archive(("META-INF/container.xml", CONTAINER % "a.xml", 0), ("a.xml", SCORE, 0))
        self.assertEqual(build(stored), build(SCORE))
        # The container entry's faults come before the score entry's.
        both = patched(patched(plain, entry, 8, "<H", 1), container, 16, "<I", 0)
        self.assertIn("META-INF/container.xml entry fails its CRC-32", reason(both))


# --------------------------------------------------------------------------
# Failures


BEATS = "is not whole numbers (joined by +) from 1 to 255 in all"
RANGE = "outside 358..2147483647"


class RefusalTest(unittest.TestCase):
    def test_reasons(self):
        m = lambda *items: one_part(measure(*items, number="12"))  # noqa: E731
        a = attributes()
        cases = [
            (m(attributes("0")), 'part P1, measure 12, attributes 1: divisions "0" is not a number above 0'),
            (m(attributes("-2")), 'part P1, measure 12, attributes 1: divisions "-2" is not a number above 0'),
            (m(attributes("1e2")), 'part P1, measure 12, attributes 1: divisions "1e2" is not a number above 0'),
            (m(attributes("")), 'part P1, measure 12, attributes 1: divisions "" is not a number above 0'),
            (m(a, note(y="a"), note(y="a"), note(d="0", y="a")),
             'part P1, measure 12, note 3: duration "0" is not a number above 0'),
            (m(a, note(d="4,0", y="a")), 'part P1, measure 12, note 1: duration "4,0" is not a number above 0'),
            (m(a, note(d=None, y="a")), "part P1, measure 12, note 1: no duration"),
            (m(a, note(d=None, y="a", extra="<cue/>")), "part P1, measure 12, note 1: no duration"),
            (m(note(d="1", y="a"), a),
             "part P1, measure 12, note 1: duration 1 comes before any divisions of the part"),
            (m(a, "<backup><duration>1</duration></backup>"),
             "part P1, measure 12, backup 1: goes back before the start of the measure"),
            (m(a, note(d="2", y="a"), "<backup><duration>1</duration></backup>", "<backup><duration>1.5</duration>"
                                                                                 "</backup>"),
             "part P1, measure 12, backup 2: goes back before the start of the measure"),
            (m(a, "<backup/>"), "part P1, measure 12, backup 1: no duration"),
            (m(a, "<forward><duration>x</duration></forward>"),
             'part P1, measure 12, forward 1: duration "x" is not a number above 0'),
            (m(attributes("1", "0/4")),
             'part P1, measure 12, attributes 1: time beats "0" %s' % BEATS),
            (m(attributes("1", "256/4")), 'part P1, measure 12, attributes 1: time beats "256" %s' % BEATS),
            (m(attributes("1", "200+56/4")), 'part P1, measure 12, attributes 1: time beats "200+56" %s' % BEATS),
            (m(attributes("1", "3.5/4")), 'part P1, measure 12, attributes 1: time beats "3.5" %s' % BEATS),
            (m(attributes("1", "3++2/4")), 'part P1, measure 12, attributes 1: time beats "3++2" %s' % BEATS),
            (m(attributes("1", "4/3")),
             'part P1, measure 12, attributes 1: time beat-type "3" is not 1, 2, 4, 8, 16, 32, 64 or 128'),
            (m(attributes("1", "4/256")),
             'part P1, measure 12, attributes 1: time beat-type "256" is not 1, 2, 4, 8, 16, 32, 64 or 128'),
            (m(attributes("1", "4/0")),
             'part P1, measure 12, attributes 1: time beat-type "0" is not 1, 2, 4, 8, 16, 32, 64 or 128'),
            (m(a, '<sound tempo="fast"/>'), 'part P1, measure 12, sound 1: sound tempo "fast" is not a number'),
            (m(a, direction('<sound tempo="1e2"/>')),
             'part P1, measure 12, direction 1: sound tempo "1e2" is not a number'),
            (m(a, '<sound tempo="3.574"/>'), "part P1, measure 12, sound 1: sound tempo 3.574 gives 357 after x 100, "
                                             "outside 358..2147483647"),
            (m(a, '<sound tempo="0"/>'), "part P1, measure 12, sound 1: sound tempo 0 gives 0 after x 100, " + RANGE),
            (m(a, '<sound tempo="-120"/>'),
             "part P1, measure 12, sound 1: sound tempo -120 gives -12000 after x 100, " + RANGE),
            (m(a, '<sound tempo="21474836.475"/>'),
             "part P1, measure 12, sound 1: sound tempo 21474836.475 gives 2147483648 after x 100, " + RANGE),
            (m(a, '<sound tempo="21474836.474"/>', note(y="a")), None),
            (m(a, direction(metronome("eighth", "7.14"))),
             "part P1, measure 12, direction 1: metronome 7.14 per minute gives 357 after x 100, " + RANGE),
            (m(a, direction(metronome("quarter", "0"))),
             "part P1, measure 12, direction 1: metronome 0 per minute gives 0 after x 100, " + RANGE),
            (sung(note(d="1", y="a"), divisions="3"),
             "measure 1 lasts 160 ticks, which no time signature can express"),
            (sung(note(d="256", y="a")), "measure 1 lasts 122880 ticks, which no time signature can express"),
            (sung(note(d="1", y="a"), divisions="1000000"), "measure 1 lasts 0 ticks, which no time signature can "
                                                            "express"),
            (one_part(measure(a, note(d="4", y="a")), measure(note(d="1", y="a"), attributes("3"), note(d="1"))),
             "measure #2 lasts 640 ticks, which no time signature can express"),
            (sung(note(d="4", y="a")), None),
            # 1/1 measures of 255 whole notes: 4386 of them and one of 47 reach tick 2147483520 with L.
            (long_score("188"), None),
            (long_score("192"), "the score passes tick 2147483647"),
            (m(a, note("H4", y="a")), 'part P1, measure 12, note 1: step "H" is not one of A to G'),
            (m(a, note("c4", y="a")), 'part P1, measure 12, note 1: step "c" is not one of A to G'),
            (m(a, note("C", y="a")), 'part P1, measure 12, note 1: octave "" is not a whole number'),
            (m(a, note("C4.5", y="a")), 'part P1, measure 12, note 1: octave "4.5" is not a whole number'),
            (m(a, "<note><pitch><step>C</step></pitch><duration>1</duration><lyric><text>a</text></lyric></note>"),
             "part P1, measure 12, note 1: the pitch has no octave"),
            (m(a, "<note><pitch><octave>4</octave></pitch><duration>1</duration><lyric><text>a</text></lyric></note>"),
             "part P1, measure 12, note 1: the pitch has no step"),
            (m(a, note("C4", y="a", alter="sharp")), 'part P1, measure 12, note 1: alter "sharp" is not a number'),
            (m(a, note("G9", y="a", alter="1")), "part P1, measure 12, note 1: the pitch gives the note number 128, "
                                                 "outside 0..127"),
            (m(a, note("C-1", y="a", alter="-1")),
             "part P1, measure 12, note 1: the pitch gives the note number -1, outside 0..127"),
            (m(a, note("C4", y="a"), chord("H4")), 'part P1, measure 12, note 2: step "H" is not one of A to G'),
            (m(a, note("C4", y="a"), note("H4")), 'part P1, measure 12, note 2: step "H" is not one of A to G'),
            (m(a, note(y="a\tb")), "part P1, measure 12, note 1: the lyric holds the character U+0009, which has no "
                                   "place in a sequence"),
            (m(a, note(y="a&#10;b")), "part P1, measure 12, note 1: the lyric holds the character U+000A, which has "
                                      "no place in a sequence"),
            (m(a, note(y="&#13;a&#13;b&#13;")), "part P1, measure 12, note 1: the lyric holds the character U+000D, "
                                               "which has no place in a sequence"),
            # A chord's lyric is its first lyric: the one of a later chord note is read only when the first
            # notes have none.
            (m(a, note(y="a"), chord("C5", y="a&#9;b")), None),
            (m(a, note(y="a"), note("D4"), chord("C5", y="a&#9;b")),
             "part P1, measure 12, note 3: the lyric holds the character U+0009, which has no place in a sequence"),
            # Every chord of the sung voice is read for its pitch, sung or not.
            (m(a, note(y="a"), note(None), note("H4")), 'part P1, measure 12, note 3: step "H" is not one of A to G'),
            (sung(note(d="1", y="a"), note(d="999"), divisions="1000"),
             "part P1, measure 1, note 1: lasts 0 ticks after rounding; a sung note lasts at least one tick"),
            (sung(note(d="2", y="a"), note(d="1", y="i"), note(d="1437"), divisions="1440"),
             "part P1, measure 1, note 2: lasts 0 ticks after rounding; a sung note lasts at least one tick"),
            (m(a, note(None, y="a"), note("D4")), "the score has no note with a lyric"),
            (m(a, note(y="<![CDATA[ ]]>")), "the score has no note with a lyric"),
            (score(), "the score has no note with a lyric"),
            ("<score-partwise/>", "the score has no note with a lyric"),
        ]
        for data, expected in cases:
            with self.subTest(expected):
                self.assertEqual(reason(data), expected)

    def test_what_passes(self):
        cases = [
            # Broken pitches of other voices, of grace notes, of notes not sung, of a rest; ties on rests.
            sung(note(y="a"), note("H4", voice="2"), note("Z", d="x", extra="<grace/>"),
                 note(None, extra=tie("stop"))),
            # Time signatures and tempos of other parts than the first.
            score(part(measure(attributes(), note(y="a"))),
                  part(measure(attributes("1", "0/3"), '<sound tempo="100"/>', note()), pid="P2")),
            # Measure numbers that repeat or are missing; any voice text.
            one_part(measure(attributes(), note(y="a", voice="x y")), measure(note(y="i")), measure(note(y="u"))),
        ]
        for data in cases:
            with self.subTest(data):
                self.assertIsNone(reason(data))

    def test_places_by_id_number_and_kind(self):
        cases = [
            (score(part(measure(attributes(), note(y="a"))), part(measure(attributes(), note(d="0")), pid="Alto")),
             'part Alto, measure #1, note 1: duration "0" is not a number above 0'),
            (score(part(measure(attributes(), note(y="a")), pid=None), names={}),
             None),
            (score(part(measure(attributes(), note(d="0")), pid=None), names={}),
             'part #1, measure #1, note 1: duration "0" is not a number above 0'),
            (one_part(measure(attributes(), note(y="a"), number="1"), measure(note(y="a"), number="1"),
                      measure(direction('<sound tempo="90"/>'), '<sound/>', direction(""), note(),
                              "<forward><duration>1</duration></forward>", note(), note(d="0"), number="7a")),
             'part P1, measure 7a, note 3: duration "0" is not a number above 0'),
            (one_part(measure(attributes(), note(y="a")), measure(direction(""), direction('<sound tempo="x"/>'),
                                                                   number="")),
             'part P1, measure #2, direction 2: sound tempo "x" is not a number'),
            (one_part(measure(attributes("1", "4/4"), note(d="4", y="a")),
                      measure(attributes(None, "3/4"), attributes("1", "3/5"))),
             'part P1, measure #2, attributes 2: time beat-type "5" is not 1, 2, 4, 8, 16, 32, 64 or 128'),
        ]
        for data, expected in cases:
            with self.subTest(expected):
                self.assertEqual(reason(data), expected)

    def test_first_failure_wins(self):
        a = attributes()
        bad_tempo = '<sound tempo="x"/>'
        cases = [  # (score, the reason's start), each breaking a later rule too
            (b"PK\x03\x04" + b"\0" * (64 << 20), "the file is"),
            (patched(mxl(score_text="<bad"), "META-INF/container.xml", 16, "<I", 0),
             "the META-INF/container.xml entry fails"),
            (mxl(container="<c/>", score_text="<bad"), "META-INF/container.xml: the root element is <c>"),
            (mxl(score_text="<score-timewise>&nbsp;</score-timewise>"), "score.xml: line 1, column 17: refused"),
            (plain_score("").replace("<part-list>", "&nbsp;<part-list>").replace("</part>", "</x>"), "line 1, column"
                                                                                                       " 17: refused"),
            (plain_score("").replace("score-partwise", "score-timewise").replace("<divisions>1", "<divisions>0"),
             "a score-timewise score"),
            # The parts in order, each measure by measure, each element in document order.
            (score(part(measure(a, note(y="a")), measure(note(d="0"))),
                   part(measure(attributes("0")), pid="P2")), "part P1, measure #2, note 1"),
            (score(part(measure(a, note(y="a"))), part(measure(attributes("0")), pid="P2")),
             "part P2, measure #1, attributes 1"),
            (one_part(measure(attributes("0", "4/3"))), "part P1, measure #1, attributes 1: divisions"),
            (one_part(measure("<attributes><time><beats>4</beats><beat-type>3</beat-type></time><divisions>0"
                              "</divisions></attributes>")), "part P1, measure #1, attributes 1: time beat-type"),
            (one_part(measure(a, bad_tempo, note(d="0"))), "part P1, measure #1, sound 1"),
            (one_part(measure(a, note(d="0"), bad_tempo)), "part P1, measure #1, note 1"),
            (one_part(measure(a, "<backup><duration>1</duration></backup>", bad_tempo)),
             "part P1, measure #1, backup 1"),
            (one_part(measure(a, direction(metronome("quarter", "1")), "<backup><duration>1</duration></backup>")),
             "part P1, measure #1, direction 1"),
            # Then the measures' signatures, then the tick limit, then the sung chords, then no sung note.
            (score(part(measure(attributes("3"), note("H4", y="a"))), part(measure(attributes("3"), note(d="1")),
                                                                             pid="P2")),
             "measure #1 lasts 160 ticks"),
            (one_part(measure(attributes("1", "1/1"), note(d="1", y="a")), measure(attributes("3"), note(d="1")),
                      *LONG), "measure #2 lasts 160 ticks"),
            (one_part(measure(attributes("1", "1/1"), note("H4", y="a&#9;b")), *LONG), "the score passes tick"),
            (score(part(measure(a, note(y="a"), note("C4", y="a&#9;b"))),
                   part(measure(a, note("H4", y="i")), pid="P2")),
             "part P1, measure #1, note 2: the lyric holds"),
            (one_part(measure(a, note("H4", y="a&#9;b"))), 'part P1, measure #1, note 1: step "H"'),
            (one_part(measure(attributes("1000"), note("C4", "1", y="a&#9;b"), note(d="999"))),
             "part P1, measure #1, note 1: the lyric"),
            (one_part(measure(attributes("1000"), note("C4", "1", y="a"), chord("H4"), note(d="999"))),
             'part P1, measure #1, note 2: step "H"'),
            (one_part(measure(attributes("1000"), note("C4", "1", y="a"), note("D4", "999", y="i"))),
             "part P1, measure #1, note 1: lasts 0 ticks"),
            (one_part(measure(a, note(None, y="a"), note("H4"))), "the score has no note with a lyric"),
        ]
        for data, expected in cases:
            with self.subTest(expected):
                got = reason(data)
                self.assertTrue(got and got.startswith(expected), "%r, expected %r" % (got, expected))


# --------------------------------------------------------------------------
# The command and the twins' conversion


class CommandTest(unittest.TestCase):
    def run_tool(self, *args):
        return run_builder("musicxml_to_vsq4.py", *args)

    def test_usage_success_and_failure(self):
        check_usage(self, "musicxml_to_vsq4.py")
        with tempfile.TemporaryDirectory() as work:
            good, bad, packed, out = (os.path.join(work, n) for n in ("good.musicxml", "bad.xml", "a.mxl", "out.vsqx"))
            with open(good, "w", encoding="utf-8") as f:
                f.write(OPENING)
            with open(bad, "w", encoding="utf-8") as f:
                f.write(sung(note(d="0", y="a")))
            with open(packed, "wb") as f:
                f.write(mxl(score_text=OPENING))
            result = self.run_tool("--tables", TABLES_DIR, good, out)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(out, "rb") as f:
                self.assertEqual(f.read(), build(OPENING))
            result = self.run_tool("--tables", TABLES_DIR, packed, out)
            self.assertEqual(result.returncode, 0, result.stderr)
            os.unlink(out)
            result = self.run_tool("--tables", TABLES_DIR, bad, out)
            self.assertEqual(result.returncode, 1)
            self.assertIn('bad.xml: part P1, measure 1, note 1: duration "0" is not a number above 0', result.stderr)
            self.assertEqual(sorted(os.listdir(work)), ["a.mxl", "bad.xml", "good.musicxml"])
            result = self.run_tool("--tables", work, good, out)
            self.assertEqual(result.returncode, 1)
            self.assertIn("kana.tsv", result.stderr)

    def test_twins_convert(self):
        scores = {"opening": OPENING,
                  "text": score(part(measure(attributes(), note(y="a]]&gt;b\u014d"), note(y="\U0001F600"))),
                                names={"P1": "\u3042" * 20}),
                  "parts": score(part(measure(attributes("2", "6/8"), note(d="1", y="ん"), '<sound tempo="132.5"/>',
                                              note(d="5", y="か"))),
                                 part(measure(attributes(), note("C3", "3", "a")), pid="P2"))}
        with tempfile.TemporaryDirectory() as work:
            for name, text in scores.items():
                with self.subTest(name):
                    path = os.path.join(work, name + ".vsqx")
                    with open(path, "wb") as f:
                        f.write(build(text))
                    for flags in ([], ["--import-ope", "--import-vel"]):
                        reference_convert(path, os.path.join(work, name + ".vsq"), flags)
            output = first_track_metatext(work, os.path.join(work, "text.vsq"))
        self.assertIn(b'L0="a]]>b?","a"', output)
        self.assertIn(b'L0="??","a"', output)
        self.assertIn(b"Name=" + "\u3042".encode("cp932") * 15 + b"\n", output)


if __name__ == "__main__":
    unittest.main()
