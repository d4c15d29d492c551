#!/usr/bin/env python3
"""Writes the seed blocks of the bytecode fuzzer into abc/: an empty block, a block with a
class hierarchy (traits of every kind, bodies with exception records) and a block with names
of every kind, metadata and optional parameters."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def u30(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def string(text):
    data = text.encode()
    return u30(len(data)) + data


def pool(entries):
    return u30(len(entries) + 1 if entries else 0) + b"".join(entries)


def counted(entries):
    return u30(len(entries)) + b"".join(entries)


def block(ints=(), uints=(), doubles=(), strings=(), namespaces=(), sets=(), names=(), methods=(),
          metadata=(), classes=(), scripts=(), bodies=()):
    out = struct.pack("<HH", 16, 46)
    out += pool([u30(v & 0xFFFFFFFF) for v in ints])
    out += pool([u30(v) for v in uints])
    out += pool([struct.pack("<d", v) for v in doubles])
    out += pool([string(s) for s in strings])
    out += pool([bytes([kind]) + u30(name) for kind, name in namespaces])
    out += pool([counted([u30(n) for n in s]) for s in sets])
    out += pool(list(names))
    out += counted(list(methods))
    out += counted(list(metadata))
    out += u30(len(classes)) + b"".join(i for i, _ in classes) + b"".join(c for _, c in classes)
    out += counted(list(scripts))
    out += counted(list(bodies))
    return out


def qname(ns, name):
    return bytes([0x07]) + u30(ns) + u30(name)


def method(params=(), flags=0, options=()):
    out = u30(len(params)) + u30(0) + b"".join(u30(p) for p in params) + u30(0) + bytes([flags])
    if flags & 0x08:
        out += u30(len(options)) + b"".join(u30(i) + bytes([k]) for i, k in options)
    return out


def trait(name, kind, *fields, value=None):
    out = u30(name) + bytes([kind])
    for field in fields:
        out += u30(field)
    if kind in (0, 6):
        out += u30(value[0] if value else 0)
        if value:
            out += bytes([value[1]])
    return out


def traits(entries):
    return counted(list(entries))


def body(index, code, exceptions=(), body_traits=()):
    out = u30(index) + u30(2) + u30(3) + u30(0) + u30(2) + u30(len(code)) + bytes(code)
    out += counted([b"".join(u30(v) for v in e) for e in exceptions])
    return out + traits(body_traits)


def hierarchy():
    strings = ["", "game", "Object", "Base", "Shape", "count", "area", "size", "kind", "text"]
    s = {text: i + 1 for i, text in enumerate(strings)}
    namespaces = [(0x16, s[""]), (0x16, s["game"]), (0x05, s["game"])]
    names = [qname(1, s["Object"]), qname(2, s["Base"]), qname(2, s["Shape"]), qname(1, s["count"]),
             qname(1, s["area"]), qname(1, s["size"]), qname(3, s["kind"])]
    methods = [method() for _ in range(7)]
    base = (u30(2) + u30(1) + bytes([0x01]) + u30(0) + u30(1) +
            traits([trait(4, 0, 0, 0, value=(1, 0x03)), trait(5, 1, 0, 3)]),
            u30(2) + traits([]))
    shape = (u30(3) + u30(2) + bytes([0x01]) + u30(0) + u30(4) +
             traits([trait(6, 2, 0, 5), trait(6, 3, 0, 6), trait(7, 6, 0, 0, value=(s["text"], 0x01))]),
             u30(0) + traits([trait(4, 0, 1, 0, value=(1, 0x06))]))
    script = u30(0) + traits([trait(2, 4, 1, 0), trait(3, 4, 2, 1)])
    bodies = [body(i, [0xD0, 0x30, 0x47]) for i in range(7) if i != 3]
    bodies.append(body(3, [0x02] * 12 + [0x47], exceptions=[(0, 5, 8, 1, 0), (2, 10, 11, 0, 0)]))
    return block(ints=[42, -7], doubles=[1.5], strings=strings, namespaces=namespaces, names=names,
                 methods=methods, classes=[base, shape], scripts=[script], bodies=bodies)


def every_name():
    strings = ["", "a", "q", "m", "Meta", "k", "v"]
    s = {text: i + 1 for i, text in enumerate(strings)}
    namespaces = [(0x16, s[""]), (0x17, s["a"]), (0x05, s["a"])]
    names = [qname(1, s["q"]), bytes([0x0D]) + u30(2) + u30(s["q"]), bytes([0x0F]) + u30(s["m"]),
             bytes([0x10]) + u30(s["m"]), bytes([0x11]), bytes([0x12]), bytes([0x09]) + u30(s["m"]) + u30(1),
             bytes([0x0E]) + u30(s["m"]) + u30(1), bytes([0x1B]) + u30(1), bytes([0x1C]) + u30(1),
             bytes([0x1D]) + u30(1) + u30(1) + u30(1)]
    metadata = [u30(s["Meta"]) + u30(1) + u30(s["k"]) + u30(s["v"])]
    methods = [method(params=[1, 0], flags=0x08, options=[(1, 0x03)])]
    script = u30(0) + traits([u30(1) + bytes([0x40]) + u30(1) + u30(0) + u30(0) + u30(1) + u30(0)])
    return block(ints=[3], strings=strings, namespaces=namespaces, sets=[[1, 2]], names=names,
                 methods=methods, metadata=metadata, scripts=[script], bodies=[body(0, [0x47])])


def main():
    out = os.path.join(HERE, "abc")
    os.makedirs(out, exist_ok=True)
    seeds = {"empty.abc": block(), "hierarchy.abc": hierarchy(), "names.abc": every_name()}
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
