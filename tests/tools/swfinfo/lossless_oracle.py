#!/usr/bin/env python3
"""Decodes the lossless bitmap tags (20 DefineBitsLossless, 36 DefineBitsLossless2) of SWF
movies on its own, to check the player's loader against: for each such tag of formats 3, 4
and 5 it prints "<path> <id> <width>x<height> <RGB|RGBA> <crc32 of the pixels>", the pixels
as the player lays them out (rows of R, G, B or R, G, B, A; colour-map rows without their
padding; 15-bit colours widened; premultiplied alpha divided out). Paths come one a line
on standard input; movies that are not "FWS" or "CWS" are passed over, and so are images
without pixels (the player makes a placeholder for those)."""

import struct
import sys
import zlib


def body_of(data):
    if data[:3] == b"FWS":
        return data[8:]
    if data[:3] == b"CWS":
        return zlib.decompressobj().decompress(data[8:])
    return None


def tags(body):
    nbits = body[0] >> 3
    pos = (5 + 4 * nbits + 7) // 8 + 4
    while pos + 2 <= len(body):
        header = struct.unpack_from("<H", body, pos)[0]
        pos += 2
        code, length = header >> 6, header & 0x3F
        if length == 0x3F:
            if pos + 4 > len(body):
                return
            length = struct.unpack_from("<i", body, pos)[0]
            pos += 4
        if length < 0:
            return
        yield code, body[pos:pos + length]
        pos += length
        if code == 0:
            return


def decode(code, tag):
    ident, fmt, width, height = struct.unpack_from("<HBHH", tag, 0)
    if width == 0 or height == 0:
        return None
    alpha = code == 36
    out = bytearray()
    if fmt == 3:
        colors = tag[7] + 1
        entry = 4 if alpha else 3
        data = zlib.decompressobj().decompress(tag[8:])
        table = data[:colors * entry]
        pitch = (width + 3) & ~3
        for y in range(height):
            row = data[colors * entry + y * pitch:colors * entry + y * pitch + width]
            for index in row:
                if index >= colors:
                    out += bytes(4 if alpha else 3)
                    continue
                e = table[index * entry:index * entry + entry]
                out += e[:3]
                if alpha:
                    out.append(e[3] if entry == 4 else 255)
    elif fmt == 4:
        data = zlib.decompressobj().decompress(tag[7:])
        pitch = (2 * width + 3) & ~3
        for y in range(height):
            for x in range(width):
                v = data[y * pitch + 2 * x] | data[y * pitch + 2 * x + 1] << 8
                out += bytes([(v >> 8) & 0xF8, (v >> 3) & 0xFC, (v << 3) & 0xFF])
                if alpha:
                    out.append(255)
    elif fmt == 5:
        data = zlib.decompressobj().decompress(tag[7:])
        for i in range(width * height):
            a, r, g, b = data[4 * i:4 * i + 4]
            if not alpha:
                out += bytes([r, g, b])
            elif a == 0:
                out += bytes(4)
            else:
                out += bytes([(r * 255 // a) & 0xFF, (g * 255 // a) & 0xFF, (b * 255 // a) & 0xFF, a])
    else:
        return None
    if len(out) != width * height * (4 if alpha else 3):
        return None
    return ident, width, height, "RGBA" if alpha else "RGB", zlib.crc32(bytes(out))


def main():
    for path in sys.stdin.read().split("\n"):
        if not path:
            continue
        with open(path, "rb") as f:
            body = body_of(f.read())
        if body is None:
            continue
        for code, tag in tags(body):
            if code in (20, 36) and len(tag) > 7:
                found = decode(code, tag)
                if found:
                    print("%s %d %dx%d %s 0x%08x" % ((path,) + found))


if __name__ == "__main__":
    main()
