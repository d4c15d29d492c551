#!/usr/bin/env python3
"""Reference URL codec for the tests, built on urllib.parse.

Reads one hex-encoded text per line from standard input and writes the encoded and the
decoded forms, hex-encoded, separated by a space. The player's codec escapes the 24
characters $&+,/:=?@ space "<>#%{}|\\^~[]` and every byte from 0x80 up; urllib leaves
"!'()*;" alone only when told, never escapes "~" and writes upper-case hex, so those
differences are bridged here.
"""
import re
import sys
from urllib.parse import quote_from_bytes, unquote_to_bytes

SAFE = "!'()*;" + "".join(chr(c) for c in range(0x00, 0x20)) + "\x7f"

for line in sys.stdin:
    data = bytes.fromhex(line.strip())
    encoded = quote_from_bytes(data, safe=SAFE).replace("~", "%7E")
    encoded = re.sub(r"%[0-9A-F]{2}", lambda m: m.group(0).lower(), encoded)
    decoded = unquote_to_bytes(data.replace(b"+", b" ")).replace(b"\x00", b"")
    print(encoded.encode().hex(), decoded.hex() or "-")
