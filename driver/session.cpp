// Opening (three ways), device clear, closing and the command-language switch.

#include <cstdio>
#include <cstring>

#include "driver/ortellVAROX.h"

namespace driver {
namespace {

// Turns an interface kind, address and port into a configured VISA session, and takes it down
// again. Open creates the resource manager and session as a pair, a Steps chain applies the
// attributes, and CloseBoth releases the pair when a step fails. The manager handle is not stored
// after a successful open: VAROX_close asks the session for it. VAROX_DeviceClear serves
// VAROX_init, VAROX_initSYS and VAROX_close; it waits on the injected clock and, on a serial line,
// puts language_ back to kScpi. A negative status is a failure, while a positive one is still a
// success.
constexpr ViUInt32 kOpenTimeoutMs = 20000;
constexpr ViUInt32 kCheckTimeoutMs = 1000;
constexpr auto kAfterClear = std::chrono::seconds(2);
constexpr const char* kCannotClear = "Cannot clear device";

// Runs set-up steps in order and keeps the first failure.
class Steps {
 public:
  explicit Steps(ViSession vi) : vi_(vi) {}
  Steps& Set(ViAttr attr, ViAttrState value) {
    // VISA warnings are positive, so they let the chain go on, and the next step's result replaces
    // them. After an error, this and the later steps do nothing, which keeps the first error in
    // status_.
    if (status_ >= VI_SUCCESS) status_ = viSetAttribute(vi_, attr, value);
    return *this;
  }
  Steps& Buf(ViUInt16 mask, ViUInt32 size) {
    if (status_ >= VI_SUCCESS) status_ = viSetBuf(vi_, mask, size);
    return *this;
  }
  Steps& Clear() {
    if (status_ >= VI_SUCCESS) status_ = viClear(vi_);
    return *this;
  }
  Steps& Serial8N1(ViInt32 baud) {
    return Set(VI_ATTR_ASRL_BAUD, static_cast<ViUInt32>(baud))
        .Set(VI_ATTR_ASRL_DATA_BITS, 8)
        .Set(VI_ATTR_ASRL_PARITY, VI_ASRL_PAR_NONE)
        .Set(VI_ATTR_ASRL_STOP_BITS, VI_ASRL_STOP_ONE);
  }
  Steps& LineEnd() { return Set(VI_ATTR_TERMCHAR_EN, VI_TRUE).Set(VI_ATTR_TERMCHAR, '\n'); }
  ViStatus status() const { return status_; }

 private:
  ViSession vi_;
  ViStatus status_ = VI_SUCCESS;
};

// The session goes first, because closing a resource manager also closes the sessions opened
// through it and would leave vi stale.
void CloseBoth(ViSession vi, ViSession rm) {
  viClose(vi);
  viClose(rm);
}

}  // namespace

// Holds what differs between the two opens that share OpenAndConfigure; the defaults are the ones
// VAROX_init uses. The flow value matters on a serial interface only.
struct ortellVAROX::OpenSettings {
  bool system = false;           // the system open's order and buffer sizes
  ViUInt16 flow = VI_ASRL_FLOW_NONE;
};

// Builds a two-line text: the fixed heading, then a reason. Time-out and lost connection have
// their own sentences, and other codes get VISA's description appended.
std::string CannotClearText(ViStatus status) {
  std::string why;
  switch (status) {
    case VI_ERROR_TMO:
      why = "The analyzer did not acknowledge the device clear in time: is it switched on and connected?";
      break;
    case VI_ERROR_CONN_LOST:
      why = "The device clear could not be sent: the connection was closed by the analyzer (or its adapter).";
      break;
    default: {
      // VISA asks for at least 256 bytes here. Starting out empty keeps the text valid if no
      // description is written.
      char desc[256] = "";
      viStatusDesc(VI_NULL, status, desc);
      why = std::string("The device clear was not acknowledged: ") + desc;
    }
  }
  return std::string(kCannotClear) + "\n" + why;
}

ortellVAROX::ortellVAROX(base::Clock& clock, MessageSink sink) : clock_(clock), sink_(std::move(sink)) {}

// Without a sink the message is dropped, so callers must also report the failure through their
// return value.
void ortellVAROX::Popup(const std::string& title, const std::string& text) const {
  if (sink_) sink_(title, text);
}

// Builds the resource name, such as "GPIB::5" for address 5 or "ASRL2::INSTR" for port 2, and
// opens it. On success the caller owns both handles; on a failed viOpen the manager is closed and
// both are VI_NULL.
ViStatus ortellVAROX::Open(ViInt16 interface_kind, ViInt16 gpib_address, ViInt16 serial_port, ViSession* rm,
                           ViSession* vi) {
  char name[64] = "";
  if (interface_kind == kGpib)
    std::snprintf(name, sizeof name, "GPIB::%d", gpib_address);
  else if (interface_kind == kSerial)
    std::snprintf(name, sizeof name, "ASRL%d::INSTR", serial_port);
  *rm = VI_NULL;
  *vi = VI_NULL;
  ViStatus status = viOpenDefaultRM(rm);
  if (status < VI_SUCCESS) return status;
  status = viOpen(*rm, name, VI_NO_LOCK, 0, vi);
  if (status < VI_SUCCESS) {
    viClose(*rm);
    *rm = VI_NULL;
    *vi = VI_NULL;
  }
  return status;
}

// Opens the pair and applies the settings in one chain. *session is filled in only after the whole
// chain has succeeded, so on failure it stays VI_NULL and nothing is left to close.
ViStatus ortellVAROX::OpenAndConfigure(const OpenSettings& settings, ViInt16 interface_kind,
                                       ViInt16 gpib_address, ViInt16 serial_port, ViInt32 baud,
                                       ViSession* session) {
  *session = VI_NULL;
  ViSession rm = VI_NULL;
  ViSession vi = VI_NULL;
  const ViStatus status = Open(interface_kind, gpib_address, serial_port, &rm, &vi);
  if (status < VI_SUCCESS) return status;

  Steps steps(vi);
  // A system open over GPIB keeps VISA's default time-out through the device clear; VAROX_initSYS
  // sets the 20000 ms afterwards.
  if (!(settings.system && interface_kind == kGpib)) steps.Set(VI_ATTR_TMO_VALUE, kOpenTimeoutMs);
  if (interface_kind == kSerial) {
    steps.Serial8N1(baud).LineEnd().Set(VI_ATTR_ASRL_FLOW_CNTRL, settings.flow);
    steps.Buf(VI_IO_IN_BUF, settings.system ? 10000 : 100000);
  }
  steps.Buf(VI_READ_BUF, 100000).LineEnd().Set(VI_ATTR_WR_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS);
  // With flush on access, the formatted read buffer is emptied after each formatted read. With
  // flushing disabled, leftover bytes stay for the next read until an explicit flush.
  if (settings.system)
    steps.Set(VI_ATTR_SEND_END_EN, VI_TRUE).Set(VI_ATTR_RD_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS);
  else
    steps.Set(VI_ATTR_RD_BUF_OPER_MODE, VI_FLUSH_DISABLE);
  if (steps.status() < VI_SUCCESS) {
    CloseBoth(vi, rm);
    // Steps holds its own copy of the status, so it can still be read after the session is closed.
    return steps.status();
  }
  *session = vi;
  return VI_SUCCESS;
}

ViStatus ortellVAROX::VAROX_init(ViInt16 interface_kind, ViInt16 gpib_address, ViInt16 serial_port,
                                 ViInt32 baud, ViBoolean, ViBoolean, ViSession* session, ViInt16) {
  ViStatus status = OpenAndConfigure(OpenSettings{}, interface_kind, gpib_address, serial_port, baud, session);
  if (status < VI_SUCCESS) return status;
  const ViSession vi = *session;
  // From here on a failure returns with *session still set and open, unlike a failure inside
  // OpenAndConfigure.
  if (const ViStatus clear = VAROX_DeviceClear(vi); clear < VI_SUCCESS) {
    Popup("Error", CannotClearText(clear));
    return kFailed;
  }
  static constexpr char kReset[] = "*RST;*OPC?\n";
  ViUInt32 put = 0;
  // The count leaves out the terminating zero: 11 characters are sent. A write that fails shows up
  // below as a missing reply.
  viWrite(vi, reinterpret_cast<const ViByte*>(kReset), sizeof kReset - 1, &put);
  ViByte reply[64] = {};
  ViUInt32 got = 0;
  status = viRead(vi, reply, sizeof reply, &got);
  // The expected answer is "1" and a line feed, so exactly two bytes. A time-out or a longer text
  // fails this test whatever viRead returned.
  if (got != 2 || reply[0] != '1') return kFailed;
  ortellVAROX_setup_arrays();
  return status;
}

ViStatus ortellVAROX::VAROX_initSYS(ViInt16 interface_kind, ViInt16 gpib_address, ViInt16 serial_port,
                                    ViInt32 baud, ViBoolean, ViBoolean, ViSession* session, ViInt16 handshake) {
  OpenSettings settings;
  settings.system = true;
  settings.flow = handshake == 1 ? VI_ASRL_FLOW_RTS_CTS : VI_ASRL_FLOW_NONE;
  ViStatus status = OpenAndConfigure(settings, interface_kind, gpib_address, serial_port, baud, session);
  if (status < VI_SUCCESS) return status;
  const ViSession vi = *session;
  if (const ViStatus clear = VAROX_DeviceClear(vi); clear < VI_SUCCESS) {
    Popup("Error", CannotClearText(clear));
    return kSysClearFailed;
  }
  status = viSetAttribute(vi, VI_ATTR_TMO_VALUE, kOpenTimeoutMs);
  if (status < VI_SUCCESS) return status;
  // Drops what the read buffer holds without any traffic to the analyzer, so old bytes can't be
  // taken for the reply to the next command.
  viFlush(vi, VI_READ_BUF_DISCARD);
  status = VAROX_writeCmdwithOPCwait(vi, "\n*RST;:SOUR:DIG:COND4 1;:SOUR:DIG:COND1 1;*OPC?\n");
  ortellVAROX_setup_arrays();
  return status;
}

// Asks for the identity up to four times. A failed write or no message within 500 ms leads to
// another try, but a reply that matches no known prefix ends the check at once. With the
// one-second pauses, four silent tries take about 6 seconds.
ViStatus ortellVAROX::CheckIdentity(ViSession vi) {
  static constexpr const char* kKnown[] = {"ORTELL,VARO1", "VOLTECH,PMi", "ORTELL,VARO4"};
  VisaLink link(vi);
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (transport::WriteText(link, "*IDN?\n") < VI_SUCCESS) continue;
    clock_.SleepFor(std::chrono::seconds(1));
    if (transport::WaitMAV(link, clock_, 500.0) < VI_SUCCESS) continue;
    char reply[transport::kReplyChunk + 1] = {};
    ViUInt32 got = 0;
    viRead(vi, reinterpret_cast<ViByte*>(reply), transport::kReplyChunk, &got);
    // The buffer has one byte more than the read may fill, so a full 4096-byte reply still has
    // room for the zero. After a read that brings nothing, the text is empty and matches no
    // prefix.
    reply[got] = '\0';
    for (const char* known : kKnown)
      if (std::strncmp(reply, known, std::strlen(known)) == 0) return VI_SUCCESS;
    return kErrIdentity;
  }
  return kErrIdentity;
}

ViStatus ortellVAROX::VAROX_Check(ViInt16 interface_kind, ViInt16 gpib_address, ViInt16 serial_port,
                                  ViInt32 baud, ViBoolean id_query, ViBoolean reset, ViSession* session,
                                  ViInt16 handshake) {
  *session = VI_NULL;
  // The checks run before anything is opened and don't depend on the interface: a serial open also
  // needs a gpib_address that passes, and a GPIB open a valid port and baud rate.
  if (VAROX_invalidViInt16Range(interface_kind, 0, 1)) return kErrParameter1;
  if (VAROX_invalidViInt16Range(gpib_address, 1, 30)) return kErrParameter2;
  if (VAROX_invalidViInt16Range(serial_port, 1, 4)) return kErrParameter3;
  if (VAROX_invalidViInt32Range(baud, 1200, 115200)) return kErrParameter4;
  if (VAROX_invalidViBooleanRange(id_query)) return kErrParameter2;
  if (VAROX_invalidViBooleanRange(reset)) return kErrParameter3;

  ViSession rm = VI_NULL;
  ViSession vi = VI_NULL;
  ViStatus status = Open(interface_kind, gpib_address, serial_port, &rm, &vi);
  if (status < VI_SUCCESS) return status;
  Steps steps(vi);
  if (interface_kind == kGpib) {
    steps.Clear();
  } else {
    steps.Set(VI_ATTR_ASRL_BAUD, static_cast<ViUInt32>(baud))
        .Set(VI_ATTR_ASRL_END_IN, VI_ASRL_END_TERMCHAR)
        .Set(VI_ATTR_ASRL_FLOW_CNTRL, handshake == 1 ? VI_ASRL_FLOW_RTS_CTS : VI_ASRL_FLOW_NONE);
  }
  steps.Set(VI_ATTR_MAX_QUEUE_LENGTH, 1000)
      .Set(VI_ATTR_TMO_VALUE, kCheckTimeoutMs)
      .Buf(VI_READ_BUF | VI_WRITE_BUF, 4096);
  if (interface_kind == kSerial) steps.Buf(VI_IO_IN_BUF, 4096);
  steps.LineEnd()
      .Set(VI_ATTR_SEND_END_EN, VI_TRUE)
      .Set(VI_ATTR_WR_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS)
      .Set(VI_ATTR_RD_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS);
  status = steps.status();
  // Each stage runs only if the one before succeeded, so a wrong identity skips the commands below
  // and goes straight to the common close.
  if (status >= VI_SUCCESS && id_query == VI_TRUE) status = CheckIdentity(vi);
  if (status >= VI_SUCCESS) {
    if (reset == VI_TRUE) {
      status = VAROX_reset(vi);
    } else {
      VisaLink link(vi);
      // Clears the status registers, lets only the operation-complete bit into the event summary
      // and turns service requests off. The wait for completion that follows starts from this
      // state.
      status = transport::WriteText(link, "*CLS;*ESE 1;*SRE 0\n");
      if (status >= VI_SUCCESS) status = VAROX_waitOpc(vi, 1.0);
      if (status >= VI_SUCCESS) status = VAROX_clearOpc(vi);
    }
  }
  if (status < VI_SUCCESS) {
    CloseBoth(vi, rm);
    return status;
  }
  ortellVAROX_setup_arrays();
  *session = vi;
  return status;
}

// Clears over the bus, or by a break on a serial line, then waits two seconds and empties the
// input. The caller is blocked for that time.
ViStatus ortellVAROX::VAROX_DeviceClear(ViSession vi) {
  ViUInt16 kind = 0;
  ViStatus status = viGetAttribute(vi, VI_ATTR_INTF_TYPE, &kind);
  if (status < VI_SUCCESS) return status;
  const bool serial = kind == VI_INTF_ASRL;
  if (!serial) {
    status = viClear(vi);
    if (status < VI_SUCCESS) return status;
  } else {
    // A serial line has no clear message: a break after two filler bytes does it.
    Steps steps(vi);
    // With this end mode VISA sends a break after the last byte of a write, so the filler write
    // below is what triggers it. The length is in milliseconds.
    steps.Set(VI_ATTR_ASRL_BREAK_LEN, 100).Set(VI_ATTR_ASRL_END_OUT, VI_ASRL_END_BREAK);
    if (steps.status() < VI_SUCCESS) return steps.status();
    static constexpr ViByte kFiller[2] = {' ', '\0'};
    ViUInt32 put = 0;
    status = viWrite(vi, kFiller, 2, &put);
    if (status < VI_SUCCESS) return status;
    // Without this, each later write on the session would end in a break too and clear the
    // analyzer again.
    status = viSetAttribute(vi, VI_ATTR_ASRL_END_OUT, VI_ASRL_END_NONE);
    if (status < VI_SUCCESS) return status;
    language_ = kScpi;  // the break resets the analyzer's command language
  }
  // The pause comes before the flushes so that bytes still arriving after the clear are thrown
  // away as well.
  clock_.SleepFor(kAfterClear);
  if (serial) {
    // The serial receive buffer and the formatted read buffer are separate, so a serial line needs
    // both flushes.
    status = viFlush(vi, VI_IO_IN_BUF);
    if (status < VI_SUCCESS) return status;
  }
  return viFlush(vi, VI_READ_BUF);
}

ViStatus ortellVAROX::VAROX_close(ViSession vi, ViBoolean quick) {
  ViUInt16 kind = 0;
  ViStatus status = viGetAttribute(vi, VI_ATTR_INTF_TYPE, &kind);
  if (status < VI_SUCCESS) return status;
  ViSession rm = VI_NULL;
  // The manager has to be fetched while the session is open; once vi is closed its attributes
  // can't be read.
  status = viGetAttribute(vi, VI_ATTR_RM_SESSION, &rm);
  if (status < VI_SUCCESS) return status;
  // The session and its manager are closed whatever the analyzer answers: a close
  // that gave up halfway would leave them open for good. The first failure is returned.
  ViStatus failure = VI_SUCCESS;
  if (!quick) {
    if (kind == VI_INTF_GPIB) {
      ViUInt16 stb = 0;
      viReadSTB(vi, &stb);
    }
    if (const ViStatus clear = VAROX_DeviceClear(vi); clear < VI_SUCCESS) {
      Popup("Error", CannotClearText(clear));
      failure = kFailed;
    }
    // Still told to stop streaming and go local: a link without a clear message (a
    // socket) or a clear that failed must not leave the analyzer measuring.
    if (kind == VI_INTF_ASRL) status = viSetAttribute(vi, VI_ATTR_ASRL_END_OUT, VI_ASRL_END_NONE);
    // The result of the clear went into failure, not status, so a failed clear doesn't hold back
    // this command.
    if (status >= VI_SUCCESS) status = VAROX_writeInstrData(vi, "CONT OFF;:GTL\n");
    if (failure >= VI_SUCCESS && status < VI_SUCCESS) failure = status;
  }
  status = viClose(vi);
  viClose(rm);
  // An earlier failure outranks the result of closing the session; the manager's close result is
  // not reported.
  return failure < VI_SUCCESS ? failure : status;
}

// An unknown language is refused before language_ changes or anything is sent. Both commands end
// in "*OPC?", so the call waits for the analyzer's acknowledgement.
ViStatus ortellVAROX::VAROX_changeLanguage(ViSession vi, ViInt16 language) {
  if (language != kScpi && language != kShort) return kErrParameter1;
  language_ = language;
  return VAROX_writeCmdwithOPCwait(vi, language == kShort ? "SYST:LANG SHORT;*OPC?\n" : "LANG SCPI;*OPC?\n");
}

ViStatus ortellVAROX::VAROX_reset(ViSession) { return VI_SUCCESS; }

// Opens the port, sends one identity query ending in a carriage return and closes everything
// again. No reply is read: success means the port could be set up and the text written.
ViStatus ortellVAROX::VAROX_MiniPC_init(ViInt16 port, ViInt32 baud) {
  ViSession rm = VI_NULL;
  ViSession vi = VI_NULL;
  ViStatus status = Open(kSerial, 0, port, &rm, &vi);
  if (status < VI_SUCCESS) return status;
  Steps steps(vi);
  steps.Serial8N1(baud)
      .Buf(VI_IO_IN_BUF | VI_IO_OUT_BUF, 512)
      .Set(VI_ATTR_ASRL_FLOW_CNTRL, VI_ASRL_FLOW_RTS_CTS)
      .Set(VI_ATTR_TERMCHAR_EN, VI_FALSE)
      .Set(VI_ATTR_ASRL_END_OUT, VI_ASRL_END_NONE);
  status = steps.status();
  if (status >= VI_SUCCESS) {
    VisaLink link(vi);
    status = transport::WriteText(link, "*idn?\r");
  }
  CloseBoth(vi, rm);
  return status;
}

}  // namespace driver
