#!/usr/bin/env python3
"""Writes the seeds of the ".fnt" fuzzer into fnt/: the first byte of each seed picks the
read mode and the pixel size (bit 0: read whole; the rest: size), the remainder is a font
with run and literal packets, an empty slot, and truncated or lying variants."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def run(count, pixel):
    return bytes([0x80 | (count - 1)]) + struct.pack(">I", pixel)


def literal(pixels):
    return bytes([len(pixels) - 1]) + b"".join(struct.pack(">I", p) for p in pixels)


def font(width, height, glyphs, first=0x41, baseline=6, size=16, extra=1):
    """glyphs: (left, right, packets) or None for an empty slot."""
    table_end = 40 + 4 * (len(glyphs) + 1)
    offsets, records = [], b""
    for g in glyphs:
        offsets.append(table_end + len(records))
        if g is not None:
            records += struct.pack(">HH", g[0], g[1]) + g[2]
    offsets.append(table_end + len(records))
    header = b"GCFNT\x01".ljust(12, b"\0") + struct.pack(
        ">7I", len(glyphs), width, height, baseline, size, extra, first)
    return header + b"".join(struct.pack(">I", o) for o in offsets) + records


RED, BLUE = 0xFF0000FF, 0x80FF0000
GOOD = font(4, 3, [(0, 3, run(4, RED) + literal([BLUE] * 4) + run(4, RED)), None,
                   (1, 2, literal([RED, BLUE, RED]) + run(9, BLUE))])
SEEDS = {
    "whole.fnt": bytes([0x21]) + GOOD,
    "by_glyph.fnt": bytes([0x20]) + GOOD,
    "truncated.fnt": bytes([0x21]) + GOOD[:-5],
    "header_only.fnt": bytes([0x21]) + GOOD[:40],
    "wide_cells.fnt": bytes([0x41]) + font(64, 40, [(0, 63, run(128, RED) * 20)]),
}

os.makedirs(os.path.join(HERE, "fnt"), exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, "fnt", name), "wb") as out:
        out.write(data)
