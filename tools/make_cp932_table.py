#!/usr/bin/env python3
"""Writes text/cp932_table.cpp: Windows' code page 932 as the decoder's tables.

Python's cp932 codec is Windows' own table (not glibc's CP932, not plain
Shift_JIS), so the tables are read from it, byte by byte and pair by pair,
and the facts the decoder must honour are checked on the way: a codec that
disagreed with them would stop the script instead of changing the table.

  python3 tools/make_cp932_table.py > text/cp932_table.cpp
"""
import sys

LEAD = 0xFFFF  # kCp932Lead: a byte that starts a pair


def decode(data):
    """The code points the bytes decode to, or None where cp932 refuses them."""
    try:
        return [ord(c) for c in data.decode("cp932")]
    except UnicodeDecodeError:
        return None


def tables():
    single = []
    for byte in range(256):
        code = decode(bytes([byte]))
        single.append(LEAD if code is None else code[0])
    rows = []  # (lead, first trail, [code or 0 for each trail from there])
    for lead in range(0x80, 0x100):
        if single[lead] != LEAD:
            rows.append((lead, 0, []))
            continue
        pairs = {}
        for trail in range(256):
            code = decode(bytes([lead, trail]))
            if code is not None:
                assert len(code) == 1 and code[0] != 0, (lead, trail, code)
                pairs[trail] = code[0]
        if not pairs:
            rows.append((lead, 0, []))
            continue
        first, last = min(pairs), max(pairs)
        rows.append((lead, first, [pairs.get(trail, 0) for trail in range(first, last + 1)]))
    return single, rows


def check(single, rows):
    """What Windows' table is known to hold, where Shift_JIS and glibc differ."""
    pair = {(lead << 8) | (first + k): code for lead, first, codes in rows for k, code in enumerate(codes) if code}
    assert all(single[b] == b for b in range(0x80)), "ASCII, 0x5C and 0x7E included"
    assert [single[b] for b in (0x80, 0xA0, 0xFD, 0xFE, 0xFF)] == [0x80, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3]
    assert all(single[b] == 0xFF61 + b - 0xA1 for b in range(0xA1, 0xE0)), "half-width katakana"
    assert all(single[b] == LEAD for b in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)))
    expected = {0x8160: 0xFF5E, 0x8161: 0x2225, 0x817C: 0xFF0D, 0x8191: 0xFFE0, 0x8192: 0xFFE1, 0x81CA: 0xFFE2,
                0x8740: 0x2460, 0x879C: 0x222A, 0xED40: 0x7E8A, 0xEEFC: 0xFF02, 0xFA40: 0x2170, 0xFC4B: 0x9ED1}
    for code, character in expected.items():
        assert pair.get(code) == character, hex(code)
    for missing in (0x8540, 0xEB40, 0x817F, 0xFC4C, 0x81FD):
        assert missing not in pair, hex(missing)
    # The user-defined area: ten lead bytes of 188 second bytes each, in order.
    trails = [t for t in range(0x40, 0xFD) if t != 0x7F]
    area = [(lead << 8) | trail for lead in range(0xF0, 0xFA) for trail in trails]
    assert [pair.get(code) for code in area] == list(range(0xE000, 0xE758))


def hex_lines(values, per_line, indent="    "):
    for start in range(0, len(values), per_line):
        yield indent + " ".join("0x%04X," % v for v in values[start:start + per_line])


def main():
    single, rows = tables()
    check(single, rows)
    pairs = []
    row_lines = []
    for lead, first, codes in rows:
        row_lines.append("    {%d, 0x%02X, %d},  // 0x%02X" % (len(pairs) if codes else 0, first, len(codes), lead))
        pairs.extend(codes)
    assert len(pairs) < 0x10000
    out = [
        "// Windows' code page 932 as the decoder's tables (cp932_table.h says how to read them).",
        "// Generated from Python's cp932 codec, which is Windows' own table, by",
        "// tools/make_cp932_table.py; do not edit: run it again.",
        "// clang-format off",
        '#include "text/cp932_table.h"',
        "",
        "namespace quorvane {",
        "",
        "const char16_t kCp932Single[256] = {",
        *hex_lines(single, 8),
        "};",
        "",
        "const Cp932Row kCp932Rows[128] = {",
        *row_lines,
        "};",
        "",
        "const char16_t kCp932Pairs[%d] = {" % len(pairs),
        *hex_lines(pairs, 12),
        "};",
        "",
        "}  // namespace quorvane",
    ]
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
