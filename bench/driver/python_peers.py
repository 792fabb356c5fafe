#!/usr/bin/python3
"""Competent Python readers of the bench's packed-reply stream, as a skilled user would
write them: large reads (64 KiB) and the blocks parsed in Python, the data of a reply
taken as one numpy array of little-endian words.

  pyvisa-bulk   pyvisa-py's socket session, read_bytes of 64 KiB at a time
  socket        a plain Python socket, recv_into a preallocated buffer

Prints one RESULT line like driver_block_bench: reader, words, replies, wall seconds,
processor seconds of the whole process (all threads), replies per processor second.

usage: python_peers.py pyvisa-bulk|socket PORT WORDS SECONDS
"""

import socket
import sys
import time

import numpy

READ_SIZE = 64 * 1024


class BadStream(Exception):
    pass


def parse_replies(buf, start, end, on_reply):
    """Parses the whole replies in buf[start:end] (blocks "#<d><len><data>", then a
    line feed); calls on_reply with the data of each. Returns where the first
    incomplete reply begins."""
    view = memoryview(buf)
    reply_start = pos = start
    parts = []
    while pos < end:
        c = buf[pos]
        if c == 10:  # line feed: the reply is whole
            on_reply(b"".join(parts))
            parts = []
            pos += 1
            reply_start = pos
            continue
        if c != 35:
            raise BadStream("no block start")
        if pos + 2 > end:
            break
        data_start = pos + 2 + buf[pos + 1] - 48
        if data_start > end:
            break
        data_end = data_start + int(view[pos + 2:data_start])
        if data_end > end:
            break
        parts.append(view[data_start:data_end])
        pos = data_end
    return reply_start


class Checker:
    """Counts replies and checks each one: its size and its sequence number."""

    def __init__(self, words):
        self.words = words
        self.replies = 0
        self.last = None

    def __call__(self, data):
        values = numpy.frombuffer(data, dtype="<f4")
        if values.size != self.words:
            raise BadStream("reply of %d data bytes" % len(data))
        sequence = int(values[:1].view("<u4")[0])
        if self.last is not None and sequence != self.last + 1:
            raise BadStream("sequence %d after %d" % (sequence, self.last))
        self.last = sequence
        self.replies += 1


def stream(read_into, checker, seconds):
    """Reads with read_into(buffer, offset) -> count until the time is up."""
    buf = bytearray(4 * READ_SIZE + 8 * checker.words + 64)
    have = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if len(buf) - have < READ_SIZE:
            buf.extend(bytes(READ_SIZE))
        got = read_into(buf, have)
        if got <= 0:
            raise BadStream("stream ended")
        have += got
        used = parse_replies(buf, 0, have, checker)
        if used:
            buf[:have - used] = buf[used:have]
            have -= used


def read_pyvisa(port, checker, seconds):
    import pyvisa

    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP0::127.0.0.1::%d::SOCKET" % port)
    inst.read_termination = None  # binary data may hold line feeds
    inst.timeout = 10000
    inst.write_raw(b"CONT ON\n")

    def read_into(buf, at):
        data = inst.read_bytes(READ_SIZE, chunk_size=READ_SIZE)
        buf[at:at + len(data)] = data
        return len(data)

    stream(read_into, checker, seconds)
    inst.close()
    rm.close()


def read_socket(port, checker, seconds):
    sock = socket.create_connection(("127.0.0.1", port))
    sock.sendall(b"CONT ON\n")

    def read_into(buf, at):
        return sock.recv_into(memoryview(buf)[at:], READ_SIZE)

    stream(read_into, checker, seconds)
    sock.close()


def main():
    readers = {"pyvisa-bulk": read_pyvisa, "socket": read_socket}
    if len(sys.argv) != 5 or sys.argv[1] not in readers:
        sys.stderr.write(__doc__)
        return 2
    name, port, words, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
    checker = Checker(words)
    wall, cpu = time.monotonic(), time.process_time()
    try:
        readers[name](port, checker, seconds)
    except BadStream as e:
        sys.stderr.write("bad reply %d: %s\n" % (checker.replies, e))
        return 1
    wall, cpu = time.monotonic() - wall, time.process_time() - cpu
    print("RESULT python-%s %d %d %.3f %.3f %.1f" % (name, words, checker.replies, wall, cpu, checker.replies / cpu))
    return 0


if __name__ == "__main__":
    sys.exit(main())
