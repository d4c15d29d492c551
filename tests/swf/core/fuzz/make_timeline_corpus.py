#!/usr/bin/env python3
"""Writes the seeds of the timeline fuzzer into timeline/. A seed is one flags byte (the
SWF version minus one in the low four bits, 0x10 to install a sound handler) followed by
the tags of a movie: placements over several frames, a sprite with its own timeline,
buttons with condition actions and sounds, movie sounds and video."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def tag(code, body=b""):
    if len(body) >= 0x3F:
        return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body
    return struct.pack("<H", (code << 6) | len(body)) + body


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


SHOW = tag(1)
END = tag(0)
# A MATRIX with scale, rotation and translation; an identity MATRIX; CXFORMWITHALPHA.
MATRIX = bytes([0xA2, 0x00, 0x01, 0x00, 0x00, 0x6A, 0x00, 0x00, 0x20, 0x14, 0x28, 0x00])
IDENTITY = bytes([0x00])
CXFORM = bytes([0xD0, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04])
ACTIONS = bytes([0x06, 0x07, 0x96, 0x03, 0x00, 0x00, 0x61, 0x00, 0x17, 0x00])
BLUR = bytes([0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x08])


def place2(depth, cid=None, move=False, matrix=None, cxform=None, ratio=None, name=None, clip=None):
    flags = (0x40 if clip is not None else 0) | (0x20 if name is not None else 0) | \
            (0x10 if ratio is not None else 0) | (0x08 if cxform is not None else 0) | \
            (0x04 if matrix is not None else 0) | (0x02 if cid is not None else 0) | (0x01 if move else 0)
    body = bytes([flags]) + u16(depth)
    if cid is not None:
        body += u16(cid)
    if matrix is not None:
        body += matrix
    if cxform is not None:
        body += cxform
    if ratio is not None:
        body += u16(ratio)
    if name is not None:
        body += name + b"\x00"
    if clip is not None:
        body += u16(clip)
    return tag(26, body)


def sprite(cid, frames, tags):
    return tag(39, u16(cid) + u16(frames) + tags)


def clip_events(events, version):
    word = u16 if version <= 5 else u32
    out = u16(0) + word(0xFFFF)
    for flags, key, actions in events:
        out += word(flags)
        extra = bytes([key]) if flags & (1 << 17) else b""
        out += u32(len(actions) + len(extra)) + extra + actions
    return out + word(0)


def button2(cid, conditions):
    records = b""
    for states, rid in ((0x01, 1), (0x02, 1), (0x04, 1), (0x08, 1), (0x31, 1)):
        records += bytes([states]) + u16(rid) + u16(1) + MATRIX + CXFORM
        if states & 0x10:
            records += bytes([1]) + BLUR
        if states & 0x20:
            records += bytes([3])
    records += b"\x00"
    body = u16(cid) + b"\x00" + u16(2 + len(records)) + records
    for i, (cond, actions) in enumerate(conditions):
        size = 0 if i + 1 == len(conditions) else 4 + len(actions)
        body += u16(size) + u16(cond) + actions
    return tag(34, body)


def sound_info(stop=False, loops=None, envelope=None):
    flags = (0x20 if stop else 0) | (0x08 if envelope else 0) | (0x04 if loops is not None else 0) | 0x03
    out = bytes([flags]) + u32(10) + u32(2000)
    if loops is not None:
        out += u16(loops)
    if envelope:
        out += bytes([len(envelope)])
        for position, left, right in envelope:
            out += u32(position) + u16(left) + u16(right)
    return out


SPRITE = sprite(1, 2, place2(1, 3, matrix=MATRIX, name=b"inner") + SHOW + tag(28, u16(1)) + SHOW + END)

SEEDS = {
    "placements": bytes([0x09]) + tag(9, b"\x33\x66\x99") + SPRITE
    + tag(4, u16(1) + u16(1) + MATRIX + CXFORM[:5])
    + place2(2, 1, matrix=MATRIX, cxform=CXFORM, ratio=65535, name=b"a", clip=4) + SHOW
    + place2(2, move=True, matrix=IDENTITY, ratio=32768) + place2(3, 1, move=True) + SHOW
    + tag(5, u16(1) + u16(1)) + tag(28, u16(2))
    + tag(70, bytes([0x06, 0x03]) + u16(5) + u16(1) + MATRIX + bytes([2]) + BLUR
          + bytes([0x00, 0x11, 0x22, 0x33, 0x44]) + u32(1 << 16) * 4 + u16(0x100) + b"\x80" + bytes([4])) + SHOW + END,
    "sprite": bytes([0x09]) + SPRITE + place2(1, 1, name=b"clip") + SHOW + place2(1, 1, move=True, matrix=MATRIX)
    + SHOW + END,
    "clip-events": bytes([0x05]) + SPRITE
    + tag(26, bytes([0x82]) + u16(1) + u16(1)
          + clip_events([(0x3, 0, ACTIONS), ((1 << 17) | (1 << 10), 13, ACTIONS)], 6)) + SHOW + END,
    "buttons": bytes([0x14]) + SPRITE
    + tag(14, u16(7) + bytes([0x3A]) + u32(3) + bytes([0x80, 0x00, 0x00, 0x12, 0x34]))
    + tag(7, u16(2) + bytes([0x0F]) + u16(1) + u16(1) + MATRIX + b"\x00" + ACTIONS)
    + button2(4, [(0x01, ACTIONS), (0x04, ACTIONS), (13 << 9, ACTIONS), (0x48, ACTIONS)])
    + tag(17, u16(4) + u16(7) + sound_info(loops=2) + u16(7) + sound_info(stop=True) + u16(0) + u16(7)
          + sound_info(envelope=[(0, 1, 2)]))
    + place2(1, 2) + place2(2, 4, matrix=MATRIX) + SHOW + END,
    "sounds": bytes([0x19])
    + tag(14, u16(1) + bytes([0x1E]) + u32(9)
          + bytes([0xC0, 0x10, 0x00, 0x88, 0x10, 0x00, 0x55, 0xAA, 0x0F, 0xF0, 0x33, 0xCC]))
    + tag(14, u16(2) + bytes([0x3F]) + u32(2) + bytes([1, 2, 3, 4, 5, 6, 7, 8]))
    + tag(15, u16(1) + sound_info(loops=3)) + tag(15, u16(2) + sound_info(stop=True)) + tag(15, u16(9) + b"\x00")
    + SHOW + tag(15, u16(1) + sound_info(envelope=[(5, 100, 200), (50, 0, 0)])) + SHOW + END,
    "video": bytes([0x09]) + tag(60, u16(5) + u16(3) + u16(320) + u16(240) + b"\x05\x02")
    + tag(61, u16(5) + u16(1) + b"\x00\x01") + tag(61, u16(5) + u16(9)) + tag(61, u16(6) + u16(0))
    + place2(1, 5, matrix=MATRIX) + SHOW + END,
}

if __name__ == "__main__":
    out = os.path.join(HERE, "timeline")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name + ".bin"), "wb") as f:
            f.write(data)
