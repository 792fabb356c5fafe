#!/usr/bin/python3
"""A VISA client written elsewhere talks to quenda-sim over TCP and over a pseudo-terminal.

Usage: pyvisa_check.py PATH/TO/quenda-sim
Exit codes: 0 passed, 1 failed, 77 skipped (the client packages are not installed).
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77

try:
    import pyvisa
    import pyvisa_py  # noqa: F401  (the pure-Python backend must be present)
except ImportError as e:
    print(f"SKIP: python3-pyvisa and python3-pyvisa-py are needed for this check ({e})")
    sys.exit(SKIP)

try:
    import serial  # noqa: F401
    HAVE_SERIAL = True
except ImportError:
    HAVE_SERIAL = False

BAUD = 57600
FIELD_DATE = re.compile(r"^\d\d-\d\d-\d{4}$")


def bcd(v):
    return int(f"{v:x}")


def read_block(inst):
    """One definite-length block read off the stream, decoded by the client's own parser."""
    head = inst.read_bytes(2)
    digits = int(head[1:2])
    length = inst.read_bytes(digits)
    data = inst.read_bytes(int(length))
    return head + length + data


def check_packed_reply(inst, failures, where):
    """DATE?;TIME?;UTRMS1? gives three blocks of one word each, then a line feed."""
    inst.write("DATE?;TIME?;UTRMS1?")
    blocks = [read_block(inst) for _ in range(3)]
    tail = inst.read_bytes(1)
    if tail != b"\n":
        failures.append(f"{where}: reply does not end in a line feed: {tail!r}")
    words = [w for b in blocks for w in
             pyvisa.util.from_ieee_block(b, datatype="I", is_big_endian=False)]
    if len(words) != 3:
        failures.append(f"{where}: expected 3 words, got {words}")
        return
    date, clock, _ = words
    day, month, year = bcd(date & 0xFF), bcd((date >> 8) & 0xFF), bcd(date >> 16)
    hour, minute, second = bcd(clock >> 24), bcd((clock >> 16) & 0xFF), bcd((clock >> 8) & 0xFF)
    now = time.localtime()
    if (year, month) != (now.tm_year, now.tm_mon) or not 1 <= day <= 31:
        failures.append(f"{where}: date word {date:#010x} is not today")
    if not (0 <= hour < 24 and 0 <= minute < 60 and 0 <= second < 60) or clock & 0xFF:
        failures.append(f"{where}: time word {clock:#010x} is malformed")
    utrms = pyvisa.util.from_ieee_block(blocks[2], datatype="f", is_big_endian=False)[0]
    if not 200.0 < utrms < 260.0:
        failures.append(f"{where}: Utrms1 = {utrms} V is not a mains voltage")
    # A reply of one block read whole by the client.
    inst.write("HUAM1? (1:40)")
    harmonics = inst.read_binary_values(datatype="f", is_big_endian=False, header_fmt="ieee",
                                        expect_termination=True)
    if len(harmonics) != 40 or not 200.0 < harmonics[0] < 260.0:
        failures.append(f"{where}: harmonic block gives {harmonics[:3]}... ({len(harmonics)})")


def session(inst, model, where):
    try:
        return dialogue(inst, model, where)
    except pyvisa.errors.VisaIOError as e:
        return [f"{where}: {e}"]


def dialogue(inst, model, where):
    failures = []
    inst.read_termination = "\n"
    inst.write_termination = "\n"
    inst.timeout = 3000
    idn = inst.query("*IDN?")
    if not idn.startswith(f"ORTELL,{model},"):
        failures.append(f"{where}: identity {idn!r}")
    if inst.query("*RST;*OPC?") != "1":
        failures.append(f"{where}: *RST;*OPC? not completed")
    if inst.query("SYST:LANG SHORT;*OPC?") != "1":
        failures.append(f"{where}: language switch not completed")
    inst.write("FRMT PACKED;*OPC?")
    # The block handshake: one block with the single data byte "1".
    if inst.read_bytes(5) != b"#111\n":
        failures.append(f"{where}: packed completion reply wrong")
    check_packed_reply(inst, failures, where)
    inst.write("ERRALL?")
    errors = bytes(inst.read_raw())
    if b'0,"No error"' not in errors:
        failures.append(f"{where}: error queue not empty: {errors!r}")
    return failures


def open_socket(line):
    """A socket session to the TCP port quenda-sim's first line names, line-terminated."""
    port = int(re.search(r"tcp 127\.0\.0\.1:(\d+)", line).group(1))
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource(f"TCPIP0::127.0.0.1::{port}::SOCKET")
    inst.read_termination = "\n"
    inst.write_termination = "\n"
    inst.timeout = 3000
    return rm, inst


def scripted(binary):
    """Flags that script a run: the digital inputs, a fault from a given reading on."""
    failures = []
    proc, line = start_sim(binary, ["--tcp", "0", "--time-scale", "0.01", "--digital-inputs", "9",
                                    "--fault-after", "3=silent"])
    try:
        rm, inst = open_socket(line)
        inst.query("SYST:LANG SHORT;*OPC?")
        # A formula of two lines is one command; its second line sets user variable 2.
        inst.write("FORM \"x\ny = 4.5\"")
        if float(inst.query("VAR? (2:2)")) != 4.5:
            failures.append("scripted: the formula did not set VAR 2")
        inst.write("ACTN;DIST1?")
        inst.write("CONT ON")
        readings = [inst.read(), inst.read()]
        if readings != ["9", "9"]:
            failures.append(f"scripted: digital inputs read {readings}")
        inst.timeout = 300
        try:
            extra = inst.read()
            failures.append(f"scripted: reading 3 came although silent: {extra!r}")
        except pyvisa.errors.VisaIOError:
            pass
        inst.close()
        rm.close()
    except pyvisa.errors.VisaIOError as e:
        failures.append(f"scripted: {e}")
    finally:
        proc.terminate()
        proc.wait(timeout=5)
    return failures


def scope(binary):
    """A VARO8's transient search with a scripted delay, then two waveforms in one block."""
    failures = []
    proc, line = start_sim(binary, ["--model", "VARO8", "--tcp", "0", "--transient-delay-ms", "200"])
    try:
        rm, inst = open_socket(line)
        inst.query("SYST:LANG SHORT;*OPC?")
        inst.write("FRMT PACKED;TCTL 1")
        deadline = time.monotonic() + 5.0
        status = 0
        while status != 2 and time.monotonic() < deadline:
            inst.write("TSTA?")
            status = inst.read_binary_values(datatype="i", is_big_endian=False)[0]
        if status != 2:
            failures.append(f"scope: the transient search did not trigger (TSTA? {status})")
        inst.write("SBTR? 0;SATR? 0")
        before, after = [w for _ in range(2) for w in
                         pyvisa.util.from_ieee_block(read_block(inst), datatype="i",
                                                     is_big_endian=False)]
        inst.read_bytes(1)
        inst.write(f"WAVE1? 5,({before}:{before + 999});WAVE1? 4,(0:{after})")
        samples = inst.read_binary_values(datatype="f", is_big_endian=False, header_fmt="ieee",
                                          expect_termination=True)
        if len(samples) != 1000 + after + 1 or not 300.0 < max(samples[:1000]) < 350.0:
            failures.append(f"scope: {len(samples)} samples, voltage peak {max(samples[:1000])}")
        inst.close()
        rm.close()
    except pyvisa.errors.VisaIOError as e:
        failures.append(f"scope: {e}")
    finally:
        proc.terminate()
        proc.wait(timeout=5)
    return failures


def start_sim(binary, args):
    proc = subprocess.Popen([binary] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)
    line = proc.stdout.readline()
    if "listening" not in line:
        proc.kill()
        raise RuntimeError(f"quenda-sim did not start: {line!r} {proc.stderr.read()!r}")
    return proc, line


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 1
    binary = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        link = os.path.join(tmp, "varo8")
        args = ["--model", "VARO8", "--tcp", "0", "--baud", str(BAUD)]
        if HAVE_SERIAL:
            args += ["--pty", link]
        proc, line = start_sim(binary, args)
        try:
            port = int(re.search(r"tcp 127\.0\.0\.1:(\d+)", line).group(1))
            rm = pyvisa.ResourceManager("@py")
            inst = rm.open_resource(f"TCPIP0::127.0.0.1::{port}::SOCKET")
            failures += session(inst, "VARO8", "tcp")
            inst.close()
            checked = ["tcp"]
            if HAVE_SERIAL:
                inst = rm.open_resource(f"ASRL{link}::INSTR", baud_rate=BAUD)
                failures += session(inst, "VARO8", "pty")
                inst.close()
                checked.append("pty")
            else:
                print("note: python3-serial is missing; the serial path was not checked")
            rm.close()
            print("checked over:", ", ".join(checked))
        finally:
            proc.terminate()
            proc.wait(timeout=5)
        if HAVE_SERIAL and os.path.lexists(link):
            failures.append("the pty symlink was left behind")
    failures += scripted(binary)
    failures += scope(binary)
    for f in failures:
        print("FAIL:", f)
    print("pyvisa check:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
