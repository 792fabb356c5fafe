#!/usr/bin/python3
"""The same long retrieval as scope_retrieval_bench, read the way a skilled pyvisa-py user
would: one write, then each block's header and its data in one large read (1 MiB chunks),
the values through numpy. Prints one "RESULT cpu_s wall_s bytes" line per run.

usage: retrieval_peer.py HOST PORT QUERIES RUNS
"""
import struct
import sys
import time

import numpy as np
import pyvisa


def read_blocks(inst):
    """The reply's blocks (the analyzer may join queries into one), up to its line feed."""
    parts = []
    while True:
        mark = inst.read_bytes(1)
        if mark == b"\n":
            return parts
        if mark != b"#":
            raise RuntimeError(f"not a block: {mark!r}")
        digits = int(inst.read_bytes(1))
        count = int(inst.read_bytes(digits))
        parts.append(np.frombuffer(inst.read_bytes(count, chunk_size=1 << 20), dtype="<f4"))


def main():
    host, port, queries, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource(f"TCPIP0::{host}::{port}::SOCKET", read_termination=None,
                            write_termination="", timeout=20000)
    inst.write("SYST:LANG SHORT;FRMT PACKED;SSAM 56;FRZ ON;*OPC?\n")
    inst.read_bytes(5)
    inst.write("SBTR? 0;SATR? 0\n")
    reply = inst.read_bytes(15)
    first = struct.unpack("<i", reply[3:7])[0]
    last = struct.unpack("<i", reply[10:14])[0]
    window = f",({first}:{last});"
    query = "".join(f"WAVE{1 + q // 3}? {4 + q % 3}{window}" for q in range(queries))
    query = query[:-1] + "\n"
    for _ in range(runs):
        cpu0, wall0 = time.process_time(), time.perf_counter()
        inst.write(query)
        samples = np.concatenate(read_blocks(inst))
        wall = time.perf_counter() - wall0
        print(f"RESULT {time.process_time() - cpu0:.6f} {wall:.6f} {samples.nbytes}", flush=True)
    inst.write("FRZ OFF;GTL\n")
    inst.close()


if __name__ == "__main__":
    main()
