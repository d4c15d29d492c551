#!/usr/bin/env python3
"""Writes the seed blocks of the action fuzzer into actions/: DoAction bodies with a constant
pool, Push items of every type, a class with a constructor, methods and a subclass, loops,
with, enumeration, DefineFunction2 registers, fscommands and timeline actions."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def rec(code, payload=b""):
    if code < 0x80:
        return bytes([code])
    return struct.pack("<BH", code, len(payload)) + payload


def text(s):
    return s.encode() + b"\x00"


def push(*items):
    out = b""
    for item in items:
        if isinstance(item, bool):
            out += bytes([5, 1 if item else 0])
        elif isinstance(item, int):
            out += b"\x07" + struct.pack("<i", item)
        elif isinstance(item, float):
            bits = struct.unpack("<Q", struct.pack("<d", item))[0]
            out += b"\x06" + struct.pack("<II", bits >> 32, bits & 0xFFFFFFFF)
        elif item is None:
            out += b"\x02"
        elif isinstance(item, tuple):  # (type, data)
            out += bytes([item[0]]) + item[1]
        else:
            out += b"\x00" + text(item)
    return rec(0x96, out)


def pool(*names):
    return rec(0x88, struct.pack("<H", len(names)) + b"".join(text(n) for n in names))


def function(name, params, body):
    payload = text(name) + struct.pack("<H", len(params)) + b"".join(text(p) for p in params)
    return rec(0x9B, payload + struct.pack("<H", len(body))) + body


def function2(name, registers, flags, params, body):
    payload = text(name) + struct.pack("<HBH", len(params), registers, flags)
    payload += b"".join(bytes([r]) + text(n) for r, n in params)
    return rec(0x8E, payload + struct.pack("<H", len(body))) + body


def branch(code, offset):
    return rec(code, struct.pack("<h", offset))


GETVAR, SETVAR, GETMEM, SETMEM, TRACE, END = 0x1C, 0x1D, 0x4E, 0x4F, 0x26, 0x00

SEEDS = {
    "pool_and_items": pool("a", "b", "c")
    + push((8, b"\x00"), (9, b"\x02\x00"), (1, struct.pack("<f", 1.5)), (3, b""), (4, b"\x01"), 2.5, -7, True, None)
    + push("literal", "")
    + bytes([TRACE, TRACE, 0x17, 0x4C, 0x4D, 0x47, 0x0A, 0x0B, 0x0C, 0x0D, 0x3F, TRACE, END]),
    "class": function("Shape", ["n"], push("this") + bytes([GETVAR]) + push("n", "n") + bytes([GETVAR, SETMEM]))
    + push("Shape") + bytes([GETVAR]) + push("prototype") + bytes([GETMEM]) + push("m")
    + function("", [], push("this") + bytes([GETVAR]) + push("n") + bytes([GETMEM, 0x3E]))
    + bytes([SETMEM])
    + function("Sub", ["n"], push("n") + bytes([GETVAR]) + push(1, "super") + bytes([GETVAR]) + push((3, b""))
               + bytes([0x52, 0x17]))
    + push("Sub") + bytes([GETVAR]) + push("Shape") + bytes([GETVAR, 0x69])
    + push("s", 3, 1, "Sub") + bytes([0x40, SETVAR])
    + push(0, "s") + bytes([GETVAR]) + push("m") + bytes([0x52, TRACE])
    + push("s") + bytes([GETVAR]) + push("Shape") + bytes([GETVAR, 0x54, TRACE, END]),
    "loop": push("i", 0) + bytes([SETVAR])
    + push("i") + bytes([GETVAR]) + push(5) + bytes([0x48, 0x12]) + branch(0x9D, 19)
    + push("i", "i") + bytes([GETVAR, 0x50, SETVAR]) + branch(0x99, -38) + bytes([END]),
    "with_enumerate": push("o", "x", 1, "y", 2, 2) + bytes([0x43, SETVAR])
    + push("o") + bytes([GETVAR]) + rec(0x94, struct.pack("<H", 8)) + push("x") + bytes([GETVAR, TRACE])
    + push("o") + bytes([GETVAR, 0x55]) + rec(0x87, b"\x00") + push(None) + bytes([0x49]) + branch(0x9D, 8)
    + push((4, b"\x00")) + bytes([TRACE]) + branch(0x99, -21) + push("o") + bytes([0x46, END]),
    "function2": function2("f", 4, 0x0045, [(3, "a"), (0, "b")],
                           push((4, b"\x01"), (4, b"\x03")) + bytes([0x47, 0x3E]))
    + push(2, 1, 2, "f") + bytes([0x3D, TRACE])
    + push(1, 1, "f") + bytes([GETVAR]) + push("call") + bytes([0x52, TRACE, END]),
    "timeline": bytes([0x06, 0x07, 0x04, 0x05]) + rec(0x81, b"\x03\x00") + rec(0x8C, text("label"))
    + push("child") + bytes([0x20]) + rec(0x8B, text("")) + push("2") + rec(0x9F, b"\x01")
    + rec(0x83, text("FSCommand:quit") + text("now")) + push("child", 13) + bytes([0x22, TRACE])
    + push(1, 2, 3, 4, True, True, "child") + bytes([0x27, 0x28]) + push("child", "copy", 3) + bytes([0x24])
    + push("child") + bytes([0x25]) + bytes([0x34, 0x30, END]),
    "strings": push("h\u00e9llo") + bytes([0x14, TRACE]) + push("hello", 2, 3) + bytes([0x15, TRACE])
    + push("A") + bytes([0x32, 0x33, TRACE]) + push("a", "b") + bytes([0x13, 0x29, 0x68]) + push(1)
    + bytes([0x21, 0x4B, 0x44, TRACE, END]),
    # a = [3, 1, 2]; a.push(a); trace(a.join("-")); a.sort(18); a.splice(1, 1, "x");
    # a.sort(function (p, q) { return 1; }); a.sortOn("length"); a[1e9] = 1; new Array(1e9);
    # s = "x,y,,z"; trace(s.split(",").length); trace(s.substr(-2, 1)); trace(s.lastIndexOf(","));
    # trace(String.fromCharCode(72, 105)); trace(Math.max(1, NaN)); trace(Math.round(-2.5));
    # trace(parseInt("4.2")); trace(isNaN("x")); trace((255).toString(16)); trace(new Date().getYear());
    # o = {k: 1}; ASSetPropFlags(o, null, 7); trace(getVersion())
    "natives": push("a", 2, 1, 3, 3) + bytes([0x42, SETVAR])
    + push("a") + bytes([GETVAR]) + push(1, "a") + bytes([GETVAR]) + push("push") + bytes([0x52, 0x17])
    + push("-", 1, "a") + bytes([GETVAR]) + push("join") + bytes([0x52, TRACE])
    + push(18, 1, "a") + bytes([GETVAR]) + push("sort") + bytes([0x52, 0x17])
    + push("x", 1, 1, 3, "a") + bytes([GETVAR]) + push("splice") + bytes([0x52, 0x17])
    + function("", ["p", "q"], push(1) + bytes([0x3E]))
    + push(1, "a") + bytes([GETVAR]) + push("sort") + bytes([0x52, 0x17])
    + push("length", 1, "a") + bytes([GETVAR]) + push("sortOn") + bytes([0x52, 0x17])
    + push("a") + bytes([GETVAR]) + push(1e9, 1) + bytes([SETMEM])
    + push(1e9, 1, "Array") + bytes([0x40, 0x17])
    + push("s", "x,y,,z") + bytes([SETVAR])
    + push(",", 1, "s") + bytes([GETVAR]) + push("split") + bytes([0x52]) + push("length") + bytes([GETMEM, TRACE])
    + push(1, -2, 2, "s") + bytes([GETVAR]) + push("substr") + bytes([0x52, TRACE])
    + push(",", 1, "s") + bytes([GETVAR]) + push("lastIndexOf") + bytes([0x52, TRACE])
    + push(105, 72, 2, "String") + bytes([GETVAR]) + push("fromCharCode") + bytes([0x52, TRACE])
    + push((1, struct.pack("<f", float("nan"))), 1, 2, "Math") + bytes([GETVAR]) + push("max") + bytes([0x52, TRACE])
    + push(-2.5, 1, "math") + bytes([GETVAR]) + push("round") + bytes([0x52, TRACE])
    + push("4.2", 1, "parseInt") + bytes([0x3D, TRACE])
    + push("x", 1, "isNaN") + bytes([0x3D, TRACE])
    + push(16, 1, 255, "toString") + bytes([0x52, TRACE])
    + push(0, "Date") + bytes([0x40]) + push(0) + bytes([0x4D]) + push("getYear") + bytes([0x52, TRACE])
    + push("o", "k", 1, 1) + bytes([0x43, SETVAR])
    + push(7, None, "o") + bytes([GETVAR]) + push(3, "ASSetPropFlags") + bytes([0x3D, 0x17])
    + push(0, "getVersion") + bytes([0x3D, TRACE, END]),
    # mc = new MovieClip(); c = mc.createEmptyMovieClip("c", 1); c.beginFill(0xFF0000, 50);
    # c.moveTo(0, 0); c.lineTo(10, 0); c.lineTo(10, 10); c.endFill(); trace(c._width); ...
    # the movie clip methods, AsBroadcaster, Key, TextFormat, StyleSheet, LocalConnection,
    # NetConnection, Sound, MovieClipLoader and Selection, each called once.
    "as2_classes": b"".join([
        push("mc", 0, "MovieClip") + bytes([0x40, SETVAR]),
        push("c", 1, "c", 2, "mc") + bytes([GETVAR]) + push("createEmptyMovieClip") + bytes([0x52, SETVAR]),
    ] + [push(*reversed(args), len(args), target) + bytes([GETVAR]) + push(method) + bytes([0x52, 0x17])
         for target, method, args in [
        ("c", "beginFill", [0xFF0000, 50]), ("c", "moveTo", [0, 0]), ("c", "lineTo", [10, 0]),
        ("c", "lineTo", [10, 10]), ("c", "curveTo", [5, 5, 0, 0]), ("c", "endFill", []),
        ("c", "lineStyle", [300, 0xFF, 50]), ("c", "swapDepths", [5]), ("mc", "attachMovie", ["x", "y", 2]),
        ("c", "duplicateMovieClip", ["d", 3]), ("c", "hitTest", [1, 1, True]), ("c", "getBounds", []),
        ("c", "startDrag", [True, 1, 2, 3, 4]), ("c", "stopDrag", []), ("c", "gotoAndPlay", ["2"]),
        ("c", "nextFrame", []), ("c", "getNextHighestDepth", []), ("c", "localToGlobal", []),
        ("c", "clear", []), ("c", "removeMovieClip", []), ("Key", "isDown", [32]),
        ("Selection", "setFocus", ["mc"]),
    ]] + [
        push("c") + bytes([GETVAR]) + push("_width") + bytes([GETMEM, TRACE]),
        push("o", 0) + bytes([0x43, SETVAR]),
        push("o") + bytes([GETVAR]) + push(1, "AsBroadcaster") + bytes([GETVAR]) + push("initialize")
        + bytes([0x52, 0x17]),
        push("o") + bytes([GETVAR]) + push(1, "o") + bytes([GETVAR]) + push("addListener") + bytes([0x52, 0x17]),
        push(1, "x", 2, "o") + bytes([GETVAR]) + push("broadcastMessage") + bytes([0x52, 0x17]),
        push(12, "a", 2, "TextFormat") + bytes([0x40, 0x17]),
        push("s", 0, "TextField") + bytes([GETVAR]) + push("StyleSheet") + bytes([0x53, SETVAR]),
        push(".a{b:c}", 1, "s") + bytes([GETVAR]) + push("parseCSS") + bytes([0x52, 0x17]),
        push("l", 0, "LocalConnection") + bytes([0x40, SETVAR]),
        push("q", 1, "l") + bytes([GETVAR]) + push("connect") + bytes([0x52, 0x17]),
        push(1, "m", "q", 3, "l") + bytes([GETVAR]) + push("send") + bytes([0x52, 0x17]),
        push(None, 1, 0, "NetConnection") + bytes([0x40]) + push("connect") + bytes([0x52, TRACE]),
        push("snd", "mc") + bytes([GETVAR]) + push(1, "Sound") + bytes([0x40, SETVAR]),
        push("z", 1, "snd") + bytes([GETVAR]) + push("attachSound") + bytes([0x52, 0x17]),
        push("ld", 0, "MovieClipLoader") + bytes([0x40, SETVAR]),
        push("o") + bytes([GETVAR]) + push(1, "ld") + bytes([GETVAR]) + push("addListener") + bytes([0x52, 0x17]),
        push("mc") + bytes([GETVAR]) + push("none.swf", 2, "ld") + bytes([GETVAR]) + push("loadClip")
        + bytes([0x52, TRACE, END]),
    ]),
}


def main():
    out = os.path.join(HERE, "actions")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
