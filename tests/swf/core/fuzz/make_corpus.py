#!/usr/bin/env python3
"""Writes the seed movies of the stream fuzzer into corpus/: small plain and compressed
movies with short and long tag headers, records in their bodies and a nested sprite."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def tag(code, body=b"", long_header=False):
    if long_header or len(body) >= 0x3F:
        return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body
    return struct.pack("<H", (code << 6) | len(body)) + body


# RECT 0..11000 x 0..8000 twips with 15-bit fields, rate 24, 2 frames.
RECT = bytes([0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00])
HEADER = RECT + struct.pack("<HH", 24 << 8, 2)
# A MATRIX with scale, rotation and translation, a CXFORMWITHALPHA with both term sets.
MATRIX = bytes([0xA2, 0x00, 0x01, 0x00, 0x00, 0x6A, 0x00, 0x00, 0x20, 0x14, 0x28, 0x00])
CXFORM = bytes([0xD0, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04])

TAGS = (
    tag(69, b"\x08\x00\x00\x00")
    + tag(9, b"\x33\x66\x99")
    + tag(26, b"\x06\x01\x00\x01\x00" + MATRIX)
    + tag(4, b"\x01\x00\x02\x00" + MATRIX + CXFORM, long_header=True)
    + tag(43, b"label\x00")
    + tag(39, b"\x02\x00\x01\x00" + tag(1) + tag(0))
    + tag(12, b"\x96\x04\x00\x00hi\x00" * 3)
    + tag(1)
    + tag(1)
    + tag(0)
)


def movie(signature, body):
    length = 8 + len(body)
    packed = zlib.compress(body) if signature == b"CWS" else body
    return signature + bytes([10]) + struct.pack("<I", length) + packed


os.makedirs(os.path.join(HERE, "corpus"), exist_ok=True)
seeds = {
    "plain.swf": movie(b"FWS", HEADER + TAGS),
    "compressed.swf": movie(b"CWS", HEADER + TAGS),
    "truncated.swf": movie(b"FWS", HEADER + TAGS)[:40],
}
for name, data in seeds.items():
    with open(os.path.join(HERE, "corpus", name), "wb") as f:
        f.write(data)
