#!/usr/bin/env python3
"""Writes the seed bodies of the ActionScript 3 code fuzzer into as3code/: three bytes of
limits (max_stack, local_count, max_scope_depth), then the code. The multinames of the
fuzzer's block: 1 trace, 2 f, 3 x, 4 Object, 5 String, 6 Array, 7 game.Thing, 8 a private
name, 9 Thing through a namespace set, 10 a runtime name, 11 an RTQName, 12 a TypeName,
13 Math, 14 int, 15 Error, 16 push, 17 split, 18 fromCharCode, 19 length, 20 sort, 21 join,
22 PI, 23 max, 24 message; string 4 is "text", double 1 is 0.5, int 2 is 7; class 0 is
Thing."""
import os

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


def op(code, *operands):
    return bytes([code]) + b"".join(u30(v) for v in operands)


def s24(offset):
    return (offset & 0xFFFFFF).to_bytes(3, "little")


PROLOGUE = op(0xD0) + op(0x30)  # getlocal_0, pushscope

SEEDS = {
    # i = 0; while (i < 10) i++
    "loop": PROLOGUE + op(0x24) + b"\x00" + op(0xD5) + op(0xC2, 1) + op(0xD1) + op(0x24) + b"\x0A" +
            bytes([0x15]) + s24(-9) + op(0x47),
    # for (n in {text: 1}) trace(n)
    "forin": PROLOGUE + op(0x2C, 4) + op(0x24) + b"\x01" + op(0x55, 1) + op(0xD5) + op(0x24) + b"\x00" +
             op(0xD6) + op(0x32, 1, 2) + bytes([0x12]) + s24(12) + op(0x5D, 1) + op(0xD1) + op(0xD2) +
             op(0x1E) + op(0x4F, 1, 1) + bytes([0x10]) + s24(-19) + op(0x47),
    # trace("text"); this.f(this)
    "calls": PROLOGUE + op(0x5D, 1) + op(0x2C, 4) + op(0x4F, 1, 1) + op(0xD0) + op(0xD0) + op(0x46, 2, 1) +
             op(0x29) + op(0x47),
    # Thing = newclass; new Thing().x; Thing(this)
    "class": PROLOGUE + op(0x65) + b"\x00" + op(0x60, 4) + op(0x30) + op(0x60, 4) + op(0x58, 0) + op(0x1D) +
             op(0x68, 7) + op(0x5D, 7) + op(0x4A, 7, 0) + op(0x66, 3) + op(0x29) + op(0x5D, 7) + op(0xD0) +
             op(0x46, 7, 1) + op(0x29) + op(0x60, 7) + op(0x42, 0) + op(0xD0) + op(0x49, 0) + op(0x47),
    # o[2] = "text"; delete o["text"]; o[2] + 1.5 as int
    "names": PROLOGUE + op(0x55, 0) + op(0xD5) + op(0xD1) + op(0x24) + b"\x02" + op(0x2C, 4) + op(0x61, 10) +
             op(0xD1) + op(0x2C, 4) + op(0x6A, 10) + op(0x29) + op(0xD1) + op(0x24) + b"\x02" + op(0x66, 10) +
             op(0x2F, 1) + op(0xA0) + op(0x73) + op(0xD1) + op(0x60, 6) + op(0x87) + op(0x29) + op(0x29) +
             op(0x47),
    # throw "text" out of a callee; an activation with a slot; a switch
    "exceptions": PROLOGUE + op(0x57) + op(0x2A) + op(0x30) + op(0x2D, 2) + op(0x6D, 1) + op(0x5A, 0) +
                  op(0x6C, 1) + op(0x24) + b"\x01" + bytes([0x1B]) + s24(11) + u30(1) + s24(11) + s24(11) +
                  op(0x2C, 4) + op(0x03),
    # trace(int(0.5)); trace(Math.max(Math.PI, 7)); trace(String.fromCharCode(7, 7).length);
    # a = new Array(7); a.push(a); trace(a.join("text")); "text".split("text").sort();
    # try { throw new Error("text") } catch (e) { trace(e.message) }
    "natives": PROLOGUE + op(0x5D, 14) + op(0x2F, 1) + op(0x46, 14, 1) + op(0x29) +
               op(0x60, 13) + op(0x60, 13) + op(0x66, 22) + op(0x2D, 2) + op(0x46, 23, 2) + op(0x29) +
               op(0x60, 5) + op(0x2D, 2) + op(0x2D, 2) + op(0x46, 18, 2) + op(0x66, 19) + op(0x29) +
               op(0x5D, 6) + op(0x2D, 2) + op(0x4A, 6, 1) + op(0xD5) + op(0xD1) + op(0xD1) + op(0x4F, 16, 1) +
               op(0xD1) + op(0x2C, 4) + op(0x46, 21, 1) + op(0x29) +
               op(0x2C, 4) + op(0x2C, 4) + op(0x46, 17, 1) + op(0x46, 20, 0) + op(0x29) +
               op(0x5D, 15) + op(0x2C, 4) + op(0x4A, 15, 1) + op(0x66, 24) + op(0x29) +
               op(0x5D, 15) + op(0x2C, 4) + op(0x4A, 15, 1) + op(0x03),
    # a = []; a[1e300] = 0.5; a.sort(f); new Array(-1); int(0.5) as a cast and a call
    "array_bounds": PROLOGUE + op(0x56, 0) + op(0xD5) + op(0xD1) + op(0x2F, 2) + op(0x2F, 1) + op(0x61, 10) +
                    op(0xD1) + op(0x60, 2) + op(0x4F, 20, 1) +
                    op(0x5D, 6) + op(0x2D, 1) + op(0x4A, 6, 1) + op(0x29) +
                    op(0x60, 14) + op(0x2F, 1) + op(0x87) + op(0x29) + op(0x47),
}


def main():
    out = os.path.join(HERE, "as3code")
    os.makedirs(out, exist_ok=True)
    for name, code in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(bytes([8, 4, 4]) + code)


if __name__ == "__main__":
    main()
