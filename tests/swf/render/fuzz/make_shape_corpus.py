#!/usr/bin/env python3
"""Writes the seeds of the shape fuzzer into shapes/. A seed is one selector byte (the
tag in the low three bits: 0 DefineShape, 1 DefineShape2, 2 DefineShape3, 3 DefineShape4,
4 DefineMorphShape, 5 DefineMorphShape2; 0x08 turns edge anti-aliasing on) followed by
the tag's body after its character id: solid, gradient, focal and bitmap fills, lines
with and without fills, straight and curved edges, moves and new-styles records; and
small shapes that ask for more work than any frame allows (a morph whose end edges lie
in paths far apart, so that its in-between curves bulge half a billion twips; a
self-crossing star; runs of one edge between random points), which must stay well inside
the fuzzer's time limit."""
import math
import os
import struct

from swf_bits import Bits

HERE = os.path.dirname(os.path.abspath(__file__))


def sbits(*values):
    return max([2] + [max(v, -v - 1).bit_length() + 1 for v in values])


def rect(b, x0, x1, y0, y1):
    b.align()
    n = sbits(x0, x1, y0, y1)
    b.u(n, 5)
    for v in (x0, x1, y0, y1):
        b.s(v, n)


def matrix(b, scale=None, translate=(0, 0)):
    b.align()
    b.u(1 if scale else 0, 1)
    if scale:
        n = sbits(scale, scale)
        b.u(n, 5)
        b.s(scale, n)
        b.s(scale, n)
    b.u(0, 1)
    n = sbits(*translate) if translate != (0, 0) else 0
    b.u(n, 5)
    if n:
        b.s(translate[0], n)
        b.s(translate[1], n)


def color(b, rgba, alpha):
    b.raw(bytes(rgba[:4] if alpha else rgba[:3]))


def fills(b, alpha, bitmaps=True):
    b.raw(bytes([4 if bitmaps else 3]))
    b.raw(b"\x00")
    color(b, (200, 10, 10, 128), alpha)
    b.raw(b"\x10")
    matrix(b, 4000, (1000, 1000))
    b.raw(b"\x22")  # two records and spread bits
    for ratio, c in ((0, (0, 0, 0, 255)), (255, (255, 255, 255, 255))):
        b.raw(bytes([ratio]))
        color(b, c, alpha)
    b.raw(b"\x12")
    matrix(b, 2000)
    b.raw(b"\x01\x80")
    color(b, (1, 2, 3, 4), alpha)
    if bitmaps:
        b.raw(b"\x42" + struct.pack("<H", 7))
        matrix(b, 20 << 16, (40, 40))


def lines(b, tag_type):
    b.raw(b"\x02")
    for width in (20, 60):
        b.raw(struct.pack("<H", width))
        if tag_type == 83:
            b.u(0, 2)
            b.u(2, 2)  # miter join
            b.u(1 if width == 60 else 0, 1)
            b.u(0, 11)
            b.raw(struct.pack("<H", 0x0300))
            if width == 60:
                b.raw(b"\x00\xff\x00\x00\xff")
                continue
        color(b, (0, 0, 255, 255), tag_type > 22)


def edges(b, fill_bits, line_bits, new_styles=None):
    b.u(fill_bits, 4)
    b.u(line_bits, 4)
    # move to (100, 100), fill style 0 = 1, line style 1
    b.u(0, 1)
    b.u(0x0B, 5)
    b.u(9, 5)
    b.s(100, 9)
    b.s(100, 9)
    b.u(1, fill_bits)
    b.u(1, line_bits)
    for dx, dy in ((2000, 0), (0, 1500)):
        n = sbits(dx, dy)
        b.u(0b11, 2)
        b.u(n - 2, 4)
        b.u(1 if dx and dy else 0, 1)
        if dx and dy:
            b.s(dx, n)
            b.s(dy, n)
        else:
            b.u(1 if dx == 0 else 0, 1)
            b.s(dy if dx == 0 else dx, n)
    for values in ((-1000, 500, -1000, -500), (0, -500, 0, -500)):
        n = sbits(*values)
        b.u(0b10, 2)
        b.u(n - 2, 4)
        for v in values:
            b.s(v, n)
    if new_styles:
        b.u(0, 1)
        b.u(0x10, 5)
        new_styles(b)
        b.u(2, 4)
        b.u(0, 4)
        # fill style 0 = 2 of the new styles
        b.u(0, 1)
        b.u(0x02, 5)
        b.u(2, 2)
        n = sbits(300, 300)
        b.u(0b11, 2)
        b.u(n - 2, 4)
        b.u(1, 1)
        b.s(300, n)
        b.s(300, n)
    b.u(0, 6)


def shape(tag_type):
    b = Bits()
    rect(b, 0, 2200, 0, 1700)
    if tag_type == 83:
        rect(b, 10, 2190, 10, 1690)
        b.raw(b"\x01")
    alpha = tag_type > 22
    fills(b, alpha)
    lines(b, tag_type)
    edges(b, 3, 2, new_styles=lambda w: (fills(w, alpha, bitmaps=False), w.raw(b"\x00")))
    return b.bytes()


def morph(tag_type):
    b = Bits()
    rect(b, 0, 2200, 0, 1700)
    rect(b, 0, 4400, 0, 3400)
    if tag_type == 84:
        rect(b, 0, 2200, 0, 1700)
        rect(b, 0, 4400, 0, 3400)
        b.raw(b"\x01")
    styles = Bits()
    styles.raw(b"\x02\x00\xff\x00\x00\xff\x00\x00\xff\x80\x10")
    matrix(styles, 4000)
    matrix(styles, 8000, (200, 0))
    styles.raw(b"\x02\x00\x00\x00\x00\xff\x20\x00\x00\x00\x00\xff\xff\xff\xff\xff\xe0\xff\xff\xff\xff")
    styles.raw(b"\x01" + struct.pack("<HH", 20, 41))
    if tag_type == 84:
        styles.raw(b"\x00\x00")
    styles.raw(b"\x00\x00\x00\xff\x10\x20\x30\xff")
    start = Bits()
    edges(start, 2, 1)
    body = styles.bytes() + start.bytes()
    b.raw(struct.pack("<I", len(body)))
    b.raw(body)
    end = Bits()
    edges(end, 0, 0)
    b.raw(end.bytes())
    return b.bytes()


def random_points():
    # Park and Miller's generator: the same points on every run.
    seed = 1
    while True:
        seed = seed * 16807 % 2147483647
        yield seed


def straight(b, dx, dy):
    n = sbits(dx, dy)
    b.u(0b11, 2)
    b.u(n - 2, 4)
    b.u(1, 1)
    b.s(dx, n)
    b.s(dy, n)


def move_with_fill(b, x, y, fill_bits):
    b.u(0, 1)
    b.u(0x03, 5)
    n = sbits(x, y)
    b.u(n, 5)
    b.s(x, n)
    b.s(y, n)
    b.u(1, fill_bits)


def red_fill_shape(write_records):
    """A DefineShape3 body over the stage: one red fill, 1-bit fill indices and no lines,
    then the records write_records(b) writes and the end record."""
    b = Bits()
    rect(b, 0, 8000, 0, 8000)
    b.raw(b"\x01\x00\xff\x00\x00\xff\x00")
    b.u(1, 4)
    b.u(0, 4)
    write_records(b)
    b.u(0, 6)
    return b.bytes()


def star(points):
    step = (points - 1) // 2
    corner = [(4000 + round(3900 * math.cos(2 * math.pi * (i * step % points) / points)),
               4000 + round(3900 * math.sin(2 * math.pi * (i * step % points) / points))) for i in range(points)]

    def records(b):
        move_with_fill(b, corner[0][0], corner[0][1], 1)
        for i in range(1, points + 1):
            (x0, y0), (x1, y1) = corner[i - 1], corner[i % points]
            straight(b, x1 - x0, y1 - y0)
    return red_fill_shape(records)


def one_edge_runs(runs):
    def records(b):
        values = random_points()
        for _ in range(runs):
            x, y = next(values) % 8000, next(values) % 8000
            move_with_fill(b, x, y, 1)
            straight(b, next(values) % 8000 - x, next(values) % 8000 - y)
    return red_fill_shape(records)


def far_morph(curves, far):
    """One solid morph fill; the start shape is one path of small curves, the end shape
    gives each curve its own path, moved alternately far to the left and to the right."""
    def curve(b, values):
        n = sbits(*values)
        b.u(0b10, 2)
        b.u(n - 2, 4)
        for v in values:
            b.s(v, n)

    def move(b, x, y, fill_bits):
        b.u(0, 1)
        b.u(0x03 if fill_bits else 0x01, 5)
        n = sbits(x, y)
        b.u(n, 5)
        b.s(x, n)
        b.s(y, n)
        if fill_bits:
            b.u(1, fill_bits)

    b = Bits()
    rect(b, 0, 0, 0, 0)
    rect(b, 0, 0, 0, 0)
    styles = b"\x01\x00\xff\x00\x00\xff\x00\x00\xff\xff\x00"
    start = Bits()
    start.u(1, 4)
    start.u(0, 4)
    move(start, 0, 0, 1)
    for _ in range(curves):
        curve(start, (100, 100, 100, -100))
    start.u(0, 6)
    body = styles + start.bytes()
    b.raw(struct.pack("<I", len(body)))
    b.raw(body)
    end = Bits()
    end.u(0, 4)
    end.u(0, 4)
    for i in range(curves):
        move(end, far if i % 2 else -far, far, 0)
        curve(end, (100, 100, 100, -100))
    end.u(0, 6)
    b.raw(end.bytes())
    return b.bytes()


os.makedirs(os.path.join(HERE, "shapes"), exist_ok=True)
seeds = {
    "shape.bin": bytes([0x00]) + shape(2),
    "shape2-aa.bin": bytes([0x09]) + shape(22),
    "shape3.bin": bytes([0x02]) + shape(32),
    "shape4-aa.bin": bytes([0x0B]) + shape(83),
    "morph-aa.bin": bytes([0x0C]) + morph(46),
    "morph2.bin": bytes([0x05]) + morph(84),
    "far-morph-aa.bin": bytes([0x0C]) + far_morph(4, 1 << 29),
    "star-aa.bin": bytes([0x0A]) + star(201),
    "one-edge-runs.bin": bytes([0x02]) + one_edge_runs(100),
}
for name, data in seeds.items():
    with open(os.path.join(HERE, "shapes", name), "wb") as f:
        f.write(data)
