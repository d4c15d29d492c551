#!/usr/bin/env python3
"""HTTP server with the faults the downloader tests need, on a loopback port.

Prints "PORT <n>" first, then "REQUEST <method> <path>" for every request, followed by
"RANGE <method> <path> <value>" when it has a Range header.

  GET /nolength/<n>     n bytes without a Content-Length (the connection closes after them)
  GET /short            announces 100 bytes, sends 50 and closes
  GET /long             announces 100 bytes, sends 150
  GET /ignorerange/<n>  200 with n bytes whatever Range asks for
  GET /flaky/<key>      500 for the first two requests of each key, then 200 "flaky-ok"
  GET /fail             always 500
  GET /stall            announces 100 bytes, sends 10, then waits 5 s before closing
  GET /slow/<ms>        waits ms milliseconds, then 200 "slow"
  GET /endless          a chunked body that goes on until the client hangs up (1 GiB at most)
  GET /trickle/<n>      announces n bytes (or the part a Range asks for) and sends one a
                        second (HEAD: the header at once)
  GET /virtual/<n>      a file of n pattern bytes that is never held (n may pass 32 bits):
                        HEAD announces n, a Range gets an honest 206, no Range the whole
  GET /badrange/<n>     206 of the asked length whose Content-Range names bytes from 0 of n
  GET /redirectto/<s>   302 to a URL of scheme s ("file" or "ftp")
  POST /echo            200 with the request's header block, an empty line and its body

Raw modes, written byte by byte as stated (GET and HEAD; the body is pattern(n), a
Range header gets a 206 with Content-Range for that part; the connection closes after):
  /raw/oneshot/<n>      the header and the body in one write
  /raw/splithead/<n>    the header in pieces 50 ms apart, its blank line split too
  /raw/bighead/<n>      a header of more than 4096 bytes
  /raw/badstatus        a malformed status line
  /raw/midclose/<n>     announces the whole body (or range), sends half of it and closes
"""

import argparse
import http.server
import re
import socket
import socketserver
import sys
import threading
import time

lock = threading.Lock()
counts = {}


def report(line):
    with lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def pattern(n):
    return bytes((i * 7 + 3) & 0xFF for i in range(n))


# The pattern repeats every 256 bytes: a window of it at any offset of a virtual file.
PATTERN_BLOCK = pattern(65536 + 256)


def pattern_at(offset, n):
    start = offset % 256
    return PATTERN_BLOCK[start:start + n]


def asked_range(headers, size):
    """(first, last) of a "bytes=a-b" or "bytes=a-" Range within size, or None."""
    match = re.match(r"bytes=(\d+)-(\d*)$", headers.get("Range", ""))
    if not match:
        return None
    first = int(match.group(1))
    last = int(match.group(2)) if match.group(2) else size - 1
    return first, min(last, size - 1)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def reply(self, code, body, length=None, extra_headers=()):
        self.send_response(code)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        for name, value in extra_headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def raw_head(self, status, reason, headers):
        lines = ["HTTP/1.1 %d %s" % (status, reason)]
        lines += ["%s: %s" % (k, v) for k, v in headers]
        return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")

    def raw_write(self, data):
        try:
            self.connection.sendall(data)
        except OSError:
            pass

    def raw(self, head_only):
        self.close_connection = True
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        parts = self.path.split("?")[0].strip("/").split("/")
        mode = parts[1] if len(parts) > 1 else ""
        n = int(parts[2]) if len(parts) > 2 and parts[2].isdigit() else 0
        if mode == "badstatus":
            self.raw_write(b"HTTP/1.1 abc Broken\r\nContent-Length: 0\r\n\r\n")
            return
        body = pattern(n)
        status, reason, headers = 200, "OK", []
        span = asked_range(self.headers, n)
        if span and n:
            first, last = span
            body = body[first:last + 1]
            status, reason = 206, "Partial Content"
            headers.append(("Content-Range", "bytes %d-%d/%d" % (first, last, n)))
        headers.append(("Content-Length", str(len(body))))
        if mode == "bighead":
            headers.append(("X-Filler", "f" * 6000))
        head = self.raw_head(status, reason, headers)
        if head_only:
            body = b""
        if mode == "oneshot" or mode == "bighead":
            self.raw_write(head + body)
        elif mode == "splithead":
            pieces = [head[:7], head[7:20], head[20:-3], head[-3:-1], head[-1:]]
            for piece in pieces:
                self.raw_write(piece)
                time.sleep(0.05)
            self.raw_write(body)
        elif mode == "midclose":
            self.raw_write(head + body[:len(body) // 2])
        else:
            self.raw_write(self.raw_head(404, "Not Found", [("Content-Length", "0")]))

    def report_request(self, method):
        report("REQUEST %s %s" % (method, self.path))
        if "Range" in self.headers:
            report("RANGE %s %s %s" % (method, self.path, self.headers["Range"]))

    def virtual(self, size, head_only):
        span = asked_range(self.headers, size)
        if span and span[0] <= span[1]:
            first, last = span
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, size))
        else:
            first, last = 0, size - 1
            self.send_response(200)
        self.send_header("Content-Length", str(last - first + 1))
        self.end_headers()
        if head_only:
            return
        offset = first
        while offset <= last:
            n = min(65536, last - offset + 1)
            self.wfile.write(pattern_at(offset, n))
            offset += n

    def trickle(self, size, head_only):
        span = asked_range(self.headers, size)
        first, last = span if span and span[0] <= span[1] else (0, size - 1)
        self.send_response(206 if span else 200)
        if span:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, size))
        self.send_header("Content-Length", str(last - first + 1))
        self.end_headers()
        self.wfile.flush()
        if head_only:
            return
        for offset in range(first, last + 1):
            self.wfile.write(pattern_at(offset, 1))
            self.wfile.flush()
            time.sleep(1)
        self.close_connection = True

    def do_HEAD(self):
        self.report_request("HEAD")
        if self.path.startswith("/raw/"):
            self.raw(True)
            return
        parts = self.path.split("?")[0].strip("/").split("/")
        if len(parts) == 2 and parts[1].isdigit() and parts[0] in ("virtual", "trickle"):
            (self.virtual if parts[0] == "virtual" else self.trickle)(int(parts[1]), True)
            return
        self.send_response(404)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        self.report_request("GET")
        if self.path.startswith("/raw/"):
            self.raw(False)
            return
        parts = self.path.split("?")[0].strip("/").split("/")
        name = parts[0]
        arg = parts[1] if len(parts) > 1 else ""
        if name == "nolength":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(pattern(int(arg)))
            self.close_connection = True
        elif name == "short":
            self.reply(200, pattern(50), length=100)
            self.close_connection = True
        elif name == "long":
            self.reply(200, pattern(150), length=100)
            self.close_connection = True
        elif name == "ignorerange":
            self.reply(200, pattern(int(arg)))
        elif name == "flaky":
            with lock:
                counts[arg] = counts.get(arg, 0) + 1
                n = counts[arg]
            if n <= 2:
                self.reply(500, b"try again")
            else:
                self.reply(200, b"flaky-ok")
        elif name == "fail":
            self.reply(500, b"no")
        elif name == "stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(pattern(10))
            self.wfile.flush()
            time.sleep(5)
            self.close_connection = True
        elif name == "endless":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            chunk = b"%x\r\n" % 65536 + pattern(65536) + b"\r\n"
            for _ in range(16384):
                self.wfile.write(chunk)
            self.wfile.write(b"0\r\n\r\n")
            self.close_connection = True
        elif name == "trickle":
            self.trickle(int(arg), False)
        elif name == "virtual":
            self.virtual(int(arg), False)
        elif name == "badrange":
            size = int(arg)
            span = asked_range(self.headers, size) or (0, size - 1)
            length = span[1] - span[0] + 1
            self.reply(206, pattern(length),
                       extra_headers=[("Content-Range", "bytes 0-%d/%d" % (length - 1, size))])
        elif name == "redirectto":
            targets = {"file": "file:///etc/hostname", "ftp": "ftp://127.0.0.1:1/x"}
            self.reply(302, b"", extra_headers=[("Location", targets[arg])])
        elif name == "slow":
            time.sleep(int(arg) / 1000.0)
            self.reply(200, b"slow")
        else:
            self.reply(404, b"not here")

    def do_POST(self):
        self.report_request("POST")
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        if self.path != "/echo":
            self.reply(404, b"not here")
            return
        head = "".join("%s: %s\r\n" % (k, v) for k, v in self.headers.items())
        self.reply(200, head.encode("latin-1") + b"\r\n" + body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # clients that hang up early (cancelled and timed-out transfers) are expected


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    server = Server(("127.0.0.1", args.port), Handler)
    report("PORT %d" % server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
