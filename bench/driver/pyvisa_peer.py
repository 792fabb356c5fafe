#!/usr/bin/python3
"""The naive peer: reads the bench's packed-reply stream with pyvisa-py the same way the
polled block reader does: a byte for "#" or the line feed, a byte for the digit count,
the length digits, then the data in one read. Prints one RESULT line like
driver_block_bench (processor time of the whole process, all threads).

usage: pyvisa_peer.py PORT WORDS SECONDS
"""

import struct
import sys
import time

import pyvisa


def main():
    if len(sys.argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    port, words, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    rm = pyvisa.ResourceManager("@py")
    start, cpu = time.monotonic(), time.process_time()
    inst = rm.open_resource("TCPIP0::127.0.0.1::%d::SOCKET" % port)
    inst.read_termination = None  # binary data may hold line feeds
    inst.timeout = 10000
    inst.write_raw(b"CONT ON\n")
    expected = 4 * words
    replies = 0
    last = None
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        data = bytearray()
        while True:
            first = inst.read_bytes(1)
            if first == b"\n":
                break
            if first != b"#":
                sys.stderr.write("no block start after %d replies\n" % replies)
                return 1
            digits = int(inst.read_bytes(1))
            length = int(inst.read_bytes(digits))
            data += inst.read_bytes(length)
        if len(data) != expected:
            sys.stderr.write("reply of %d data bytes\n" % len(data))
            return 1
        (sequence,) = struct.unpack_from("<I", data)
        if last is not None and sequence != last + 1:
            sys.stderr.write("sequence %d after %d\n" % (sequence, last))
            return 1
        last = sequence
        replies += 1
    took, cpu = time.monotonic() - start, time.process_time() - cpu
    inst.close()
    rm.close()
    print("RESULT pyvisa-py-naive %d %d %.3f %.3f %.1f" % (words, replies, took, cpu, replies / cpu))
    return 0


if __name__ == "__main__":
    sys.exit(main())
