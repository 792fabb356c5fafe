#!/usr/bin/python3
"""The continuous run of measure_run_bench done the plain scripted way, as the yardstick
for it: a pyvisa-py socket session to quenda-sim, the same set-up and acquisition query,
READINGS packed replies read, decoded and written to a log file one line per reading.

  run_peer.py PORT READINGS VALUES     prints "RESULT python K N seconds values/s cpu"
"""

import os
import struct
import sys
import tempfile
import time

import pyvisa

# The first values of the normal-mode list, in the order the bench picks them.
QUERIES = ["UTRMS1?", "UAC1?", "UDC1?", "UPP1?", "UREC1?", "UCF1?", "UFF1?", "UMAX1?"]


def read_packed(inst):
    """One packed reply: blocks "#<n><length><bytes>" up to the closing line feed."""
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


def main():
    port, readings, values = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    queries = QUERIES[:values]
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port)
    inst.timeout = 10000
    inst.read_termination = "\n"
    inst.write_termination = "\n"
    for command in ("*RST;*OPC?", "SYST:LANG SHORT;*OPC?", "CYCL 0.500000;*OPC?"):
        if inst.query(command).strip() != "1":
            raise RuntimeError("no handshake for " + command)
    # From here on even the handshake answers packed.
    inst.write("FRMT PACKED;*OPC?")
    read_packed(inst)
    inst.write("ACTN;DATE?;TIME?;CYCR?;KEY?;" + ";".join(queries))
    words = 4 + len(queries)
    unpack = struct.Struct("<IIfi%df" % len(queries)).unpack
    path = os.path.join(tempfile.mkdtemp(prefix="quenda_peer_"), "run.txt")
    start = time.perf_counter()
    inst.write("CONT ON")
    with open(path, "w") as log:
        for _ in range(readings):
            reply = read_packed(inst)
            if len(reply) != 4 * words:
                raise RuntimeError("reply of %d bytes" % len(reply))
            date, tod, _cycle, _key, *vals = unpack(reply)
            line = "%02x-%02x-%04x\t%02x:%02x:%02x\t" % (
                date & 0xFF, (date >> 8) & 0xFF, (date >> 16) & 0xFFFF,
                (tod >> 24) & 0xFF, (tod >> 16) & 0xFF, (tod >> 8) & 0xFF)
            log.write(line + "\t".join("%.5E" % v for v in vals).replace(".", ",") + "\n")
    took = time.perf_counter() - start
    inst.write("CONT OFF")
    inst.close()
    os.remove(path)
    os.rmdir(os.path.dirname(path))
    print("RESULT python %d %d %.3f %.1f %.3f" % (len(queries), readings, took,
                                                   readings * len(queries) / took,
                                                   time.process_time()))


if __name__ == "__main__":
    main()
