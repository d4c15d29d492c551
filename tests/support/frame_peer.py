#!/usr/bin/env python3
"""Game-server stand-in for the message client tests and benchmarks.

Wire format (little-endian). Client to server: i32 magic 0x9120FD74, u32 length
(= body + 6), u8 main, u8 sub, u32 checksum of the body, body. Server to client: i32
magic, u32 length (= body + 4), u8 main, u8 sub, u16 extra, body.

Every client frame is checked (magic, length, command code, checksum); each one is reported
on standard output as "FRAME <main> <sub> <body length>" or "BAD <reason>" (a bad frame
also ends the connection). "PORT <n>" is the first line. What the peer does with a frame
depends on its main code; the sub code is the parameter:

  1 echo       reply (main, sub, extra = body length & 0xFFFF, body) in one write
  2 split      the same reply with its header in pieces of 5 and 7 bytes and its body in
               three pieces, 50 ms apart
  3 twice      two replies in one write, the second with sub + 1
  4 bad magic  a frame with a wrong magic and then a good frame, in one write
  5 bad length a header whose length is the u32 body, then a good frame, in one write
  6 cut        the first half of an echo, then close
  7 stall      stop reading for sub x 100 ms, then reply with an echo of this frame
  8 close      close the connection
  9 flood      sub x 100000 frames with empty bodies, in writes of 10000, until the client
               hangs up

The checksum's shift constants come from net/FrameChecksum.h (path given by --header).
"""

import argparse
import re
import socket
import struct
import sys
import threading
import time

MAGIC = 0x9120FD74
MASK = 0xFFFFFFFF
lock = threading.Lock()


def report(line):
    with lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def load_shifts(header):
    with open(header) as f:
        text = f.read()
    found = dict(re.findall(r"kHashMixShift(\d)\s*=\s*(\d+)\s*;", text))
    return [int(found[str(i)]) for i in range(1, 6)]


def checksum(body, shifts):
    h = 2166136261
    for b in body:
        h ^= (b | 0xFFFFFF00) if b & 0x80 else b
        h = (h * 16777619) & MASK

    def add(x, n):
        return (x + (x << n)) & MASK

    def xor(x, n):
        signed = x - (1 << 32) if x & 0x80000000 else x
        return x ^ ((signed >> n) & MASK)

    h = add(h, shifts[0])
    h = xor(h, shifts[1])
    h = add(h, shifts[2])
    h = xor(h, shifts[3])
    h = add(h, shifts[4])
    return h


def server_frame(main, sub, extra, body, magic=MAGIC, length=None):
    if length is None:
        length = len(body) + 4
    return struct.pack("<IIBBH", magic, length, main, sub, extra & 0xFFFF) + bytes(body)


def echo(main, sub, body):
    return server_frame(main, sub, len(body), body)


class Connection:
    def __init__(self, sock, shifts, verify):
        self.sock = sock
        self.shifts = shifts
        self.verify = verify
        self.buffer = bytearray()

    def read_exact(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(max(65536, n - len(self.buffer)))
            if not chunk:
                return None
            self.buffer += chunk
        data = bytes(self.buffer[:n])
        del self.buffer[:n]
        return data

    def serve(self):
        try:
            while True:
                header = self.read_exact(14)
                if header is None:
                    return
                magic, length, main, sub, check = struct.unpack("<IIBBI", header)
                if magic != MAGIC:
                    report("BAD magic %08x" % magic)
                    return
                if length < 6:
                    report("BAD length %d" % length)
                    return
                body = self.read_exact(length - 6)
                if body is None:
                    report("BAD cut body")
                    return
                if self.verify and checksum(body, self.shifts) != check:
                    report("BAD checksum %08x" % check)
                    return
                if main < 1 or main > 9:
                    report("BAD code %d" % main)
                    return
                report("FRAME %d %d %d" % (main, sub, len(body)))
                if not self.act(main, sub, body):
                    return
        except OSError:
            return
        finally:
            try:
                self.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self.sock.close()

    def act(self, main, sub, body):
        s = self.sock
        if main == 1:
            s.sendall(echo(main, sub, body))
        elif main == 2:
            frame = echo(main, sub, body)
            third = max(1, len(body) // 3)
            pieces = [frame[:5], frame[5:12], frame[12:12 + third],
                      frame[12 + third:12 + 2 * third], frame[12 + 2 * third:]]
            for piece in pieces:
                if piece:
                    s.sendall(piece)
                    time.sleep(0.05)
        elif main == 3:
            s.sendall(echo(main, sub, body) + echo(main, (sub + 1) & 0xFF, body))
        elif main == 4:
            s.sendall(server_frame(main, sub, 0, body, magic=0x12345678) + echo(main, sub, body))
        elif main == 5:
            (bad,) = struct.unpack("<I", body[:4])
            s.sendall(server_frame(main, sub, 0, b"", length=bad) + echo(main, sub, body))
        elif main == 6:
            frame = echo(main, sub, body)
            s.sendall(frame[:len(frame) // 2])
            return False
        elif main == 7:
            time.sleep(sub / 10.0)
            s.sendall(echo(main, sub, body))
        elif main == 8:
            return False
        elif main == 9:
            batch = server_frame(main, sub, 0, b"") * 10000
            for _ in range(sub * 10):
                s.sendall(batch)
        return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--header", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--no-checksum", action="store_true",
                        help="skip the checksum (benchmarks: it costs seconds per 64 MiB here)")
    parser.add_argument("--receive-buffer", type=int, default=0,
                        help="SO_RCVBUF of accepted sockets, to force partial writes")
    args = parser.parse_args()
    shifts = load_shifts(args.header)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    if args.receive_buffer:
        # Inherited by accepted sockets; must be set before listen to bound the window.
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, args.receive_buffer)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(128)
    report("PORT %d" % listener.getsockname()[1])
    while True:
        sock, _ = listener.accept()
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn = Connection(sock, shifts, not args.no_checksum)
        threading.Thread(target=conn.serve, daemon=True).start()


if __name__ == "__main__":
    main()
