#!/usr/bin/python3
"""The continuous run of measure_run_bench done by Python peers, as yardsticks for it:
the same set-up and acquisition query to quenda-sim over TCP, READINGS packed replies
read and decoded, one log line per reading written to a file in the program's own data
line format (Date;Time;values as %.6e, "." as ",").

  naive    pyvisa-py, a read for each block header and block (as the driver parses)
  pyvisa   pyvisa-py, one read of the whole reply (its length is fixed by the query),
           decoded with one struct
  numpy    a plain socket, reads of 64 KiB, all whole replies in the buffer decoded at
           once as one numpy record array, their lines written in one go

  run_peers.py naive|pyvisa|numpy PORT READINGS VALUES
  prints "RESULT name K N seconds values/s run_cpu total_cpu switches" (processor seconds of the
  whole process, all threads: from "CONT ON" to the last line, and since start-up; context
  switches of the whole process since start-up)
"""

import os
import resource
import socket
import struct
import sys
import tempfile
import time

# The first values of the normal-mode list, in the order the bench picks them.
QUERIES = ["UTRMS1?", "UAC1?", "UDC1?", "UPP1?", "UREC1?", "UCF1?", "UFF1?", "UMAX1?"]
SET_UP = ("*RST;*OPC?", "SYST:LANG SHORT;*OPC?", "CYCL 0.500000;*OPC?")
HEAD_WORDS = 4  # DATE?, TIME?, CYCR?, KEY?
BLOCK = 7  # "#14" and a word
READ_SIZE = 64 * 1024
PACKED_OK = b"#111\n"  # the "1" of *OPC? as a packed block


def acquisition(values):
    return "ACTN;DATE?;TIME?;CYCR?;KEY?;" + ";".join(QUERIES[:values])


class Stamps:
    """The "dd-mm-yyyy;hh:mm:ss;" start of a line from the date and time words; the
    rows of one second share it."""

    def __init__(self):
        self.key = None
        self.text = ""

    def __call__(self, date, tod):
        if (date, tod) != self.key:
            self.key = (date, tod)
            self.text = "%02x-%02x-%04x;%02x:%02x:%02x;" % (
                date & 0xFF, (date >> 8) & 0xFF, date >> 16,
                tod >> 24, (tod >> 16) & 0xFF, (tod >> 8) & 0xFF)
        return self.text


def value_format(values):
    return ";".join(["%.6e"] * values)


def run_naive(port, readings, values, log):
    import pyvisa

    inst = open_pyvisa(port)

    def read_packed():
        data = bytearray()
        while True:
            lead = inst.read_bytes(1)
            if lead == b"\n":
                return bytes(data)
            if lead != b"#":
                raise RuntimeError("no block start: %r" % lead)
            digits = int(inst.read_bytes(1))
            length = int(inst.read_bytes(digits))
            if length:
                data += inst.read_bytes(length)

    read_packed()  # the packed handshake
    inst.write(acquisition(values))
    unpack = struct.Struct("<IIfi%df" % values).unpack
    stamps, fmt = Stamps(), value_format(values)
    cpu = start(lambda: inst.write("CONT ON"))
    for _ in range(readings):
        reply = read_packed()
        if len(reply) != 4 * (HEAD_WORDS + values):
            raise RuntimeError("reply of %d bytes" % len(reply))
        date, tod, _cycle, _key, *vals = unpack(reply)
        log.write((stamps(date, tod) + fmt % tuple(vals)).replace(".", ",") + "\n")
    return finish(cpu, lambda: (inst.write("CONT OFF"), inst.close()))


def run_pyvisa(port, readings, values, log):
    inst = open_pyvisa(port)
    if inst.read_bytes(len(PACKED_OK)) != PACKED_OK:
        raise RuntimeError("no packed handshake")
    inst.write(acquisition(values))
    words = HEAD_WORDS + values
    size = BLOCK * words + 1
    # Each word behind its "#14"; the line feed last.
    unpack = struct.Struct("<3sI3xI3xf3xi" + "3xf" * values + "c").unpack
    stamps, fmt = Stamps(), value_format(values)
    cpu = start(lambda: inst.write("CONT ON"))
    for _ in range(readings):
        lead, date, tod, _cycle, _key, *vals, end = unpack(inst.read_bytes(size))
        if lead != b"#14" or end != b"\n":
            raise RuntimeError("not a packed reply of %d words" % words)
        log.write((stamps(date, tod) + fmt % tuple(vals)).replace(".", ",") + "\n")
    return finish(cpu, lambda: (inst.write("CONT OFF"), inst.close()))


def run_numpy(port, readings, values, log):
    import numpy

    sock = socket.create_connection(("127.0.0.1", port))
    sock.settimeout(10)
    reader = sock.makefile("rb")
    for command in SET_UP:
        sock.sendall(command.encode() + b"\n")
        if reader.readline().strip() != b"1":
            raise RuntimeError("no handshake for " + command)
    sock.sendall(b"FRMT PACKED;*OPC?\n")
    if reader.read(len(PACKED_OK)) != PACKED_OK:
        raise RuntimeError("no packed handshake")
    sock.sendall(acquisition(values).encode() + b"\n")
    words = HEAD_WORDS + values
    size = BLOCK * words + 1
    offsets = [3 + BLOCK * w for w in range(words)]
    reply = numpy.dtype({
        "names": ["date", "time", "cycle", "key"] + ["v%d" % i for i in range(values)]
                 + ["end"],
        "formats": ["<u4", "<u4", "<f4", "<i4"] + ["<f4"] * values + ["u1"],
        "offsets": offsets + [size - 1], "itemsize": size})
    marks = numpy.array(offsets, dtype=numpy.intp) - 3
    fields = ["v%d" % i for i in range(values)]
    stamps, fmt = Stamps(), value_format(values)
    buf = bytearray(READ_SIZE + size)
    view = memoryview(buf)
    have = done = 0
    cpu = start(lambda: sock.sendall(b"CONT ON\n"))
    while done < readings:
        got = sock.recv_into(view[have:], READ_SIZE)
        if got <= 0:
            raise RuntimeError("stream ended")
        have += got
        whole = min(have // size, readings - done)
        if not whole:
            continue
        raw = numpy.frombuffer(buf, dtype=numpy.uint8, count=whole * size).reshape(whole, size)
        if (raw[:, marks] != 35).any() or (raw[:, -1] != 10).any():
            raise RuntimeError("not packed replies of %d words" % words)
        rec = numpy.frombuffer(buf, dtype=reply, count=whole)
        vals = numpy.stack([rec[f] for f in fields], axis=1).astype(numpy.float64).tolist()
        lines = [stamps(d, t) + fmt % tuple(v)
                 for d, t, v in zip(rec["date"].tolist(), rec["time"].tolist(), vals)]
        log.write(("\n".join(lines) + "\n").replace(".", ","))
        done += whole
        used = whole * size
        buf[:have - used] = buf[used:have]
        have -= used
    return finish(cpu, lambda: (sock.sendall(b"CONT OFF\n"), sock.close()))


def open_pyvisa(port):
    import pyvisa

    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port)
    inst.timeout = 10000
    inst.read_termination = "\n"
    inst.write_termination = "\n"
    for command in SET_UP:
        if inst.query(command).strip() != "1":
            raise RuntimeError("no handshake for " + command)
    # From here on even the handshake answers packed, and binary data may hold line feeds.
    inst.write("FRMT PACKED;*OPC?")
    inst.read_termination = None
    return inst


def start(send):
    cpu = time.process_time(), time.perf_counter()
    send()
    return cpu


def finish(cpu, close):
    run_cpu, took = time.process_time() - cpu[0], time.perf_counter() - cpu[1]
    close()
    return took, run_cpu


PEERS = {"naive": run_naive, "pyvisa": run_pyvisa, "numpy": run_numpy}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in PEERS:
        sys.stderr.write(__doc__)
        return 2
    name, port, readings, values = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    folder = tempfile.mkdtemp(prefix="quenda_peer_")
    path = os.path.join(folder, "run.txt")
    try:
        with open(path, "w") as log:
            took, run_cpu = PEERS[name](port, readings, values, log)
            # The lines are on the disk's side before the clock stops, as the program's are.
            log.flush()
    finally:
        if os.path.exists(path):
            os.remove(path)
        os.rmdir(folder)
    use = resource.getrusage(resource.RUSAGE_SELF)
    print("RESULT %s %d %d %.3f %.1f %.4f %.4f %d" % (name, values, readings, took,
                                                     readings * values / took, run_cpu,
                                                     time.process_time(), use.ru_nvcsw + use.ru_nivcsw))
    return 0


if __name__ == "__main__":
    sys.exit(main())
