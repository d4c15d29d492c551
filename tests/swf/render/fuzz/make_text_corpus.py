#!/usr/bin/env python3
"""Writes the seeds of the text fuzzer into text/. A seed is one selector byte (its low
two bits: 0 DefineText, 1 DefineText2, 2 DefineEditText, 3 a field's text) and then the
tag's body after its character id, or, for a field's text, the field's width, its flag
byte (1 password, 2 multiline, 4 HTML, 8..16 alignment, 32.. letter spacing) and the
text."""
import os
import struct

from swf_bits import Bits

HERE = os.path.dirname(os.path.abspath(__file__))


def rect(bits, x0, x1, y0, y1):
    bits.align()
    bits.u(15, 5)
    for v in (x0, x1, y0, y1):
        bits.s(v, 15)
    bits.align()


def static_text(version2):
    b = Bits()
    rect(b, 0, 2000, 0, 400)
    b.u(0, 1)  # no scale
    b.u(0, 1)  # no rotation
    b.u(0, 5)  # no translation
    b.raw(bytes([6, 10]))  # glyph and advance bits
    # A record with font, colour, x and y, two glyphs; a record with only a new y.
    b.raw(bytes([0x8F]) + struct.pack('<H', 1) + (bytes([255, 0, 0, 128]) if version2 else bytes([255, 0, 0])))
    b.raw(struct.pack('<hhH', 40, 300, 240) + bytes([2]))
    for index, advance in ((3, 200), (60, -30)):
        b.u(index, 6)
        b.s(advance, 10)
    b.raw(bytes([0x82]) + struct.pack('<h', 600) + bytes([1]))
    b.u(5, 6)
    b.s(120, 10)
    b.raw(bytes([0]))
    return bytes(b.out)


def edit_text(html, text):
    b = Bits()
    rect(b, -40, 1200, -40, 600)
    # has text, word wrap, multiline, password, read only, colour, max length, font
    b.u(0b11000111, 8)
    # font class, auto size, layout, no select, border, was static, HTML, outlines
    b.u(0b00101000 | (2 if html else 0), 8)
    b.raw(struct.pack('<HH', 1, 400) + bytes([0, 0, 255, 255]) + struct.pack('<H', 20))
    b.raw(bytes([2]) + struct.pack('<HHhh', 40, 20, -60, 30))
    b.raw(b'_root.v\0' + text + b'\0')
    return bytes(b.out)


SEEDS = {
    'static.bin': bytes([0]) + static_text(False),
    'static2.bin': bytes([1]) + static_text(True),
    'edit-plain.bin': bytes([2]) + edit_text(False, b'line one\r\nline two two two'),
    'edit-html.bin': bytes([2]) + edit_text(True, b'<p><font color="#ff0000" size="+4">Hi</font></p>'),
    'field-wrap.bin': bytes([3, 40, 2 | 8]) + b'a long word and short ones\ragain\x08\x11x',
    'field-html.bin': bytes([3, 120, 2 | 4 | 16 | 64]) +
    b'<b>bold <i>both</i></b><br/><u>under</u> &amp; &lt;<font size="150%" face="x" color="255">big</font>'
    b'<img src="none.png" width="10" height="30"><span class="c">s</span><p>p</p></br>',
    'field-password.bin': bytes([3, 30, 1]) + b'secret words here',
}

if __name__ == '__main__':
    folder = os.path.join(HERE, 'text')
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
