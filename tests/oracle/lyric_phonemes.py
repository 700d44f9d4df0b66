#!/usr/bin/python3
# Japanese lyric -> phonemes, as the VOCALOID editors write them, for readers
# of formats that carry lyrics without phonemes. The tables are read from the
# shared folder's TSV files at run time, so this stays apart from the tables
# compiled into the converter. Standard library only.
#
#   sung_phonemes(lyrics, tables): one phoneme string per sung lyric, in order;
#   the previous and next sung lyrics are the context.

import os

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_TABLES_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "ust"))

CONTINUATIONS = ("-", "+", "\u30fc")  # ー
NASAL_KEYS = ("\u3093", "n", "nn")  # ん, and ン once folded
NASAL_OTHER = "(other)"
# From the last symbol back, the first of these is a note's last vowel.
VOWELS = ("a", "i", "M", "e", "o", "N\\", "N", "N'", "n", "m", "m'", "J")
UNKNOWN = "a"


class TableError(Exception):
    """A TSV file that is not the table it should be."""


def _read_table(path, key_column, value_column):
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    header = lines[0].split("\t")
    if key_column not in header or value_column not in header:
        raise TableError("%s: no %s and %s columns" % (path, key_column, value_column))
    key_at, value_at = header.index(key_column), header.index(value_column)
    table = {}
    for number, line in enumerate(lines[1:], 2):
        cells = line.split("\t")
        key, value = cells[key_at], cells[value_at]
        if not key or not value:
            raise TableError("%s line %d: an empty key or value" % (path, number))
        if key in table:
            raise TableError("%s line %d: %s is given twice" % (path, number, key))
        table[key] = value
    return table


class Tables:
    """kana.tsv, romaji.tsv and nasal.tsv of one folder."""

    def __init__(self, folder=DEFAULT_TABLES_DIR):
        self.kana = _read_table(os.path.join(folder, "kana.tsv"), "kana", "phonemes")
        self.romaji = _read_table(os.path.join(folder, "romaji.tsv"), "romaji", "phonemes")
        self.nasal = _read_table(os.path.join(folder, "nasal.tsv"), "next_onset", "nasal")
        if NASAL_OTHER not in self.nasal:
            raise TableError("nasal.tsv has no %s row" % NASAL_OTHER)


_default = None


def default_tables():
    global _default
    if _default is None:
        _default = Tables()
    return _default


def lyric_key(lyric):
    """Katakana folded onto hiragana, ASCII capitals onto small letters; nothing else."""
    out = []
    for ch in lyric:
        code = ord(ch)
        if 0x30A1 <= code <= 0x30F6:
            ch = chr(code - 0x60)
        elif "A" <= ch <= "Z":
            ch = ch.lower()
        out.append(ch)
    return "".join(out)


def is_continuation(lyric):
    return lyric in CONTINUATIONS


def table_phonemes(lyric, tables):
    """The phonemes kana.tsv or romaji.tsv give a lyric alone, or None (a continuation,
    a nasal, anything unknown)."""
    if is_continuation(lyric):
        return None
    key = lyric_key(lyric)
    if key in NASAL_KEYS:
        return None
    return tables.kana.get(key, tables.romaji.get(key))


def last_vowel(phonemes):
    for symbol in reversed(phonemes.split(" ")):
        if symbol in VOWELS:
            return symbol
    return None


def nasal_before(next_phonemes, tables):
    """The moraic nasal before a note with these phonemes (None: no next note, or none)."""
    onset = next_phonemes.split(" ")[0] if next_phonemes else None
    return tables.nasal.get(onset, tables.nasal[NASAL_OTHER])


def sung_phonemes(lyrics, tables=None):
    """The phonemes of each sung note's lyric, in order (rests left out by the caller)."""
    tables = tables or default_tables()
    alone = [table_phonemes(lyric, tables) for lyric in lyrics]
    out = []
    for i, lyric in enumerate(lyrics):
        if is_continuation(lyric):
            vowel = last_vowel(out[-1]) if out else None
            out.append(vowel or "a")
        elif lyric_key(lyric) in NASAL_KEYS:
            out.append(nasal_before(alone[i + 1] if i + 1 < len(lyrics) else None, tables))
        else:
            out.append(alone[i] if alone[i] is not None else UNKNOWN)
    return out
