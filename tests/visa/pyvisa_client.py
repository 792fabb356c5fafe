#!/usr/bin/python3
"""pyvisa, as a Python user runs it, with our VISA library as its backend.

Usage: pyvisa_client.py LIBRARY PTY_PATH TCP_PORT ADAPTER_TARGET SILENT_PORT
Run in a scratch directory: it writes the visa.conf there that names the simulated
analyzer in process (ASRL1), the one behind PTY_PATH (ASRL2), the "++" adapter target
(GPIB0::7) and then reaches the analyzers on TCP_PORT and SILENT_PORT as sockets.
Prints one line per check; exit codes: 0 passed, 1 failed, 77 skipped (no pyvisa).
"""
import ctypes
import os
import sys
import warnings

SKIP = 77

try:
    import pyvisa
    from pyvisa import constants
    from pyvisa.constants import StatusCode
    from pyvisa.errors import VisaIOError, VisaIOWarning
except ImportError as e:
    print(f"SKIP: {sys.executable} has no pyvisa (Debian package python3-pyvisa): {e}")
    sys.exit(SKIP)

LIBRARY, PTY_PATH, TCP_PORT, ADAPTER_TARGET, SILENT_PORT = sys.argv[1:6]

IN_PROCESS = "ASRL1::INSTR"
LOCKED = "ASRL3::INSTR"  # another analyzer in process, still replying in text
OVER_PTY = "ASRL2::INSTR"
ON_ADAPTER = "GPIB0::7::INSTR"
OVER_TCP = f"TCPIP0::127.0.0.1::{TCP_PORT}::SOCKET"
SILENT = f"TCPIP0::127.0.0.1::{SILENT_PORT}::SOCKET"

failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def status_of(call):
    """The status a call raised as VisaIOError, or None when it succeeded."""
    try:
        call()
    except VisaIOError as e:
        return e.error_code
    return None


def bcd(v):
    return int(f"{v:x}")


def open_text(rm, name):
    kwargs = {"read_termination": "\n", "write_termination": "\n", "timeout": 2000}
    if name.startswith("ASRL"):
        kwargs["baud_rate"] = 115200
    try:
        return rm.open_resource(name, **kwargs)
    except VisaIOError as e:
        # Our library's description of a failure names its reason.
        print(f"cannot open {name}: {rm.visalib.status_description(rm.session, e.error_code)[0]}")
        raise


def packed_block(inst, where):
    """*IDN?, the switch to packed replies, and two blocks read whole with read_raw."""
    idn = inst.query("*IDN?")
    check(idn.startswith("ORTELL,VARO"), f"{where}: *IDN? gives {idn!r}")
    check(inst.query("*RST;*OPC?") == "1" and inst.query("SYST:LANG SHORT;*OPC?") == "1",
          f"{where}: reset and language switch completed")
    inst.write("FRMT PACKED;*OPC?")
    check(bytes(inst.read_raw()) == b"#111\n", f"{where}: packed completion block")
    inst.write("DATE?;TIME?")
    raw = bytes(inst.read_raw())
    offset, length = pyvisa.util.parse_ieee_block_header(raw)
    first = raw[: offset + length]
    rest = raw[offset + length:]
    offset2, length2 = pyvisa.util.parse_ieee_block_header(rest)
    check(length == 4 and length2 == 4 and rest[offset2 + length2:] == b"\n",
          f"{where}: DATE?;TIME? gives two one-word blocks and a line feed ({raw!r})")
    (date,) = pyvisa.util.from_ieee_block(first, datatype="I", is_big_endian=False)
    day, month = bcd(date & 0xFF), bcd((date >> 8) & 0xFF)
    check(1 <= day <= 31 and 1 <= month <= 12, f"{where}: date word {date:#x} is a calendar date")


def listing(rm):
    found = rm.list_resources()
    check(set(found) >= {IN_PROCESS, OVER_PTY, ON_ADAPTER}, f"list_resources gives {found}")
    info = rm.list_resources_info()
    asrl = info.get(IN_PROCESS)
    check(asrl is not None and asrl.interface_type == constants.InterfaceType.asrl
          and asrl.interface_board_number == 1 and asrl.resource_class == "INSTR"
          and asrl.resource_name == IN_PROCESS and asrl.alias is None, f"resource info {asrl}")
    gpib = info.get(ON_ADAPTER)
    check(gpib is not None and gpib.interface_type == constants.InterfaceType.gpib
          and gpib.resource_class == "INSTR", f"resource info {gpib}")
    sock = rm.resource_info(f"tcpip::127.0.0.1::{TCP_PORT}::socket")
    check(sock.interface_type == constants.InterfaceType.tcpip and sock.resource_class == "SOCKET"
          and sock.resource_name == OVER_TCP, f"resource info of a socket, any case: {sock}")
    check(status_of(lambda: rm.resource_info("ASRL1::NOPE::INSTR")) == StatusCode.error_invalid_resource_name,
          "a malformed name is refused by the parse")
    maker = rm.visalib.get_attribute(rm.session, constants.ResourceAttribute.resource_manufacturer_name)[0]
    check(maker == "QUENDA", f"the manager names its maker: {maker!r}")


def debug_info():
    """What pyvisa-info prints, with our library named in ~/.pyvisarc (HOME: here)."""
    os.environ["HOME"] = os.getcwd()
    with open(".pyvisarc", "w") as rc:
        rc.write(f"[Paths]\nvisa library = {LIBRARY}\n")
    text = pyvisa.util.get_debug_info(to_screen=False)
    check(LIBRARY in text and "Vendor: QUENDA" in text, "pyvisa-info's report names our library and its maker")
    rm = pyvisa.ResourceManager()
    check(rm.visalib.library_path.path == LIBRARY, "ResourceManager() finds our library through ~/.pyvisarc")
    rm.close()


def attributes(inst):
    inst.timeout = 1234
    check(inst.timeout == 1234, "the time-out set is the one read")
    check(inst.interface_type == constants.InterfaceType.asrl and inst.interface_number == 1,
          "interface type and number of a serial session")
    check(inst.baud_rate == 115200 and inst.data_bits == 8 and inst.parity == constants.Parity.none
          and inst.stop_bits == constants.StopBits.one, "serial settings read back")
    inst.read_termination = ""
    check(inst.get_visa_attribute(constants.ResourceAttribute.termchar_enabled) == constants.VI_FALSE,
          "no read termination switches the termination character off")
    inst.read_termination = "\n"
    check(inst.get_visa_attribute(constants.ResourceAttribute.termchar) == 10
          and inst.get_visa_attribute(constants.ResourceAttribute.termchar_enabled) == constants.VI_TRUE,
          "line-feed termination sets the character and its enable")
    check(status_of(lambda: inst.set_visa_attribute(constants.ResourceAttribute.resource_name, 0))
          == StatusCode.error_attribute_read_only, "a read-only attribute refuses a set")


def not_supported(rm, inst, gpib):
    lib = rm.visalib
    ev = constants.EventType.service_request
    cases = [
        ("viAssertTrigger", lambda: inst.assert_trigger(), StatusCode.error_nonsupported_operation),
        ("viGpibControlREN on serial", lambda: lib.gpib_control_ren(inst.session, 1),
         StatusCode.error_nonsupported_operation),
        ("viGpibControlREN on GPIB", lambda: gpib.control_ren(constants.RENLineOperation.deassert_gtl),
         StatusCode.error_nonsupported_operation),
        ("viGpibSendIFC", lambda: lib.gpib_send_ifc(gpib.session), StatusCode.error_nonsupported_operation),
        ("viReadSTB on serial", lambda: inst.read_stb(), StatusCode.error_nonsupported_operation),
        ("viEnableEvent", lambda: inst.enable_event(ev, constants.EventMechanism.queue),
         StatusCode.error_invalid_event),
        ("viWaitOnEvent", lambda: lib.wait_on_event(inst.session, ev, 0), StatusCode.error_not_enabled),
        ("viEnableEvent, bad mechanism", lambda: lib.enable_event(inst.session, ev, 0x100),
         StatusCode.error_invalid_mechanism),
        ("viReadAsync", lambda: lib.read_asynchronously(inst.session, 10),
         StatusCode.error_nonsupported_operation),
    ]
    for name, call, expected in cases:
        got = status_of(call)
        check(got == expected, f"{name} answers {expected!r} (got {got!r})")
    check(lib.disable_event(inst.session, constants.EventType.all_enabled, constants.EventMechanism.all)
          == StatusCode.success_event_already_disabled, "disabling all events: already disabled")


def empty_argument(t):
    """A null pointer, a zero, or a writable text buffer, after the argument's type."""
    if t is ctypes.POINTER(ctypes.c_char):
        return ctypes.create_string_buffer(256)
    if isinstance(t, type) and issubclass(t, ctypes._CFuncPtr):
        return t()
    if isinstance(t, type) and issubclass(t, ctypes._SimpleCData) and not issubclass(t, (ctypes.c_char_p, ctypes.c_void_p)):
        return 0
    return None


def every_binding(rm, session, where, only=None):
    """Every function pyvisa bound, called with empty arguments: a standard status each
    (`only` that one)."""
    skip = {"viClose", "viOpenDefaultRM", "viStatusDesc"}
    known = set(int(s) for s in StatusCode)
    warnings.simplefilter("ignore", VisaIOWarning)
    odd = []
    for name in sorted(rm.visalib.lib._functions):
        if name in skip:
            continue
        fn = getattr(rm.visalib.lib, name)
        args = [session] + [empty_argument(t) for t in fn.argtypes[1:]]
        try:
            code = fn(*args)
        except VisaIOError as e:
            code = e.error_code
        code = int(code)
        if code not in known or (only is not None and code != only):
            odd.append(f"{name} {code:#x}")
    check(not odd, f"{where}: every bound function gives {'a standard status' if only is None else repr(only)} {odd}")


def locks(rm):
    a = open_text(rm, LOCKED)
    b = open_text(rm, LOCKED)
    a.lock_excl(timeout=0)
    check(status_of(lambda: b.write("*IDN?")) == StatusCode.error_resource_locked,
          "an exclusive lock keeps another session out")
    check(status_of(lambda: b.lock_excl(timeout=0)) == StatusCode.error_resource_locked,
          "a second exclusive lock is refused")
    check(status_of(lambda: rm.open_resource(LOCKED, access_mode=constants.AccessModes.exclusive_lock))
          == StatusCode.error_resource_locked, "an open asking for the lock is refused")
    check(a.query("*IDN?").startswith("ORTELL"), "the holder goes on")
    a.unlock()
    key = b.lock(timeout=0)
    check(key and a.lock(timeout=0, requested_key=key) == key, "a shared lock is joined with its key")
    c = open_text(rm, LOCKED)
    check(status_of(lambda: c.write("*IDN?")) == StatusCode.error_resource_locked,
          "a session without the key stays out")
    a.close()
    b.close()
    check(c.query("*IDN?").startswith("ORTELL"), "the locks go with their sessions")
    check(status_of(lambda: c.unlock()) == StatusCode.error_session_not_locked, "unlock without a lock")
    c.close()


def main():
    with open("visa.conf", "w") as conf:
        conf.write("default-serial-map = off\n"
                   f"{IN_PROCESS} = sim:VARO4\n"
                   f"{LOCKED} = sim:VARO1\n"
                   f"{OVER_PTY} = {PTY_PATH}\n"
                   # pyvisa opens GPIB names with a secondary address 0 added, which
                   # the whole board's line serves; the instrument's own line lists it.
                   f"GPIB0 = {ADAPTER_TARGET}\n"
                   f"{ON_ADAPTER} = {ADAPTER_TARGET}\n")
    debug_info()
    rm = pyvisa.ResourceManager(LIBRARY)
    listing(rm)

    for name in (IN_PROCESS, OVER_PTY, OVER_TCP, ON_ADAPTER):
        inst = open_text(rm, name)
        packed_block(inst, name)
        inst.close()

    inst = open_text(rm, IN_PROCESS)
    gpib = open_text(rm, ON_ADAPTER)
    attributes(inst)
    not_supported(rm, inst, gpib)
    every_binding(rm, inst.session, "a serial session")
    every_binding(rm, gpib.session, "a GPIB session")
    stale = inst.session
    inst.close()
    gpib.close()
    every_binding(rm, stale, "a closed handle", StatusCode.error_invalid_object)

    silent = rm.open_resource(SILENT, read_termination="\n", write_termination="\n")
    silent.timeout = 50
    check(silent.timeout == 50, "a 50 ms time-out")
    check(status_of(lambda: silent.query("*IDN?")) == StatusCode.error_timeout,
          "a silent analyzer gives VI_ERROR_TMO")
    silent.close()

    locks(rm)

    check(rm.list_opened_resources() == [], "no resource is left open")
    session = rm.session
    rm.close()
    check(status_of(lambda: rm.visalib.get_attribute(session, constants.ResourceAttribute.timeout_value))
          == StatusCode.error_invalid_object, "the closed manager's handle is gone")

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
