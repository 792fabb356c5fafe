#pragma once
// The analyzer driver: opens, clears and closes sessions to a VARO analyzer, carries
// commands with their completion handshakes and reads text and packed replies.
// One object holds what the driver remembers between calls (the command language,
// the measurement-function queries); nothing is process-wide.

#include <array>
#include <cstdint>
#include <string>

#include "base/clock.h"
#include "driver/blocks.h"
#include "driver/codes.h"
#include "driver/transport.h"
#include "visa/visa.h"

namespace driver {

inline constexpr const char* kDriverRevision = "Rev 2.0, 10/02, CVI 6.0";
/// Number of measurement functions of VAROX_readMeasurement and VAROX_read_vals.
inline constexpr int kFunctionCount = 42;
/// Size of the text buffers of the identity, revision and error queries.
inline constexpr int kQueryTextSize = 256;

/// Interface kind argument of the open operations.
enum InterfaceKind : ViInt16 { kSerial = 0, kGpib = 1 };
/// Command language of the analyzer.
enum Language : ViInt16 { kScpi = 0, kShort = 1 };

/// "Cannot clear device" and, on its own line, why the clear failed with `status` and
/// what to check.
std::string CannotClearText(ViStatus status);

class ortellVAROX {
 public:
  explicit ortellVAROX(base::Clock& clock, MessageSink sink = {});

  // ---- Session ----
  /// Opens and resets the analyzer. id_query, reset and handshake are accepted, not used.
  ViStatus VAROX_init(ViInt16 interface_kind, ViInt16 gpib_address, ViInt16 serial_port, ViInt32 baud,
                      ViBoolean id_query, ViBoolean reset, ViSession* session, ViInt16 handshake);
  /// Open for the embedded system: flow control from `handshake`, digital outputs set.
  ViStatus VAROX_initSYS(ViInt16 interface_kind, ViInt16 gpib_address, ViInt16 serial_port, ViInt32 baud,
                         ViBoolean id_query, ViBoolean reset, ViSession* session, ViInt16 handshake);
  /// Open with argument checks, identity check and the default status set-up.
  ViStatus VAROX_Check(ViInt16 interface_kind, ViInt16 gpib_address, ViInt16 serial_port, ViInt32 baud,
                       ViBoolean id_query, ViBoolean reset, ViSession* session, ViInt16 handshake);
  ViStatus VAROX_close(ViSession vi, ViBoolean quick);
  ViStatus VAROX_DeviceClear(ViSession vi);
  ViStatus VAROX_changeLanguage(ViSession vi, ViInt16 language);
  ViStatus VAROX_selfTest(ViSession vi, ViInt16* result);
  ViStatus VAROX_checkInstrStatus(ViSession vi);
  ViStatus VAROX_errorQuery(ViSession vi, ViInt32* code, ViChar message[kQueryTextSize]);
  ViStatus VAROX_revisionQuery(ViSession vi, ViChar driver_revision[kQueryTextSize],
                               ViChar firmware[kQueryTextSize]);
  ViStatus VAROX_InstrumentQuery(ViSession vi, ViChar model[kQueryTextSize]);
  ViStatus VAROX_readMeasurement(ViSession vi, ViInt16 function, ViReal64* value);
  ViStatus VAROX_reset(ViSession vi);
  /// Wakes the embedded PC on a serial port: 8N1, CTS handshake, "*idn?" and CR.
  ViStatus VAROX_MiniPC_init(ViInt16 port, ViInt32 baud);

  // ---- Transport ----
  ViStatus VAROX_writeInstrData(ViSession vi, ViConstString command);
  ViStatus VAROX_setTimeout(ViSession vi, ViInt32 milliseconds);
  ViStatus VAROX_writeCmdwithOPCwait(ViSession vi, ViConstString command);
  ViStatus VAROX_readInstrData(ViSession vi, ViInt16 count, ViChar* buffer, ViInt32* got);
  ViStatus VAROX_flushInstrData(ViSession vi);
  ViStatus VAROX_poll(ViSession vi, ViInt16* status_byte);
  ViStatus VAROX_CheckMAV(ViSession vi, ViReal64 limit, ViInt16* value);
  ViStatus VAROX_waitMAV(ViSession vi, ViReal64 limit_ms);
  ViStatus VAROX_waitEvMAV(ViSession vi, ViReal64 limit_ms);
  ViStatus VAROX_waitOpc(ViSession vi, ViReal64 limit_s);
  ViStatus VAROX_clearOpc(ViSession vi);
  /// Queries the measurement functions in groups of 20 and joins the replies with ";".
  /// `text` holds `text_size` bytes; -1 when the replies do not fit.
  ViStatus VAROX_read_vals(ViSession vi, const ViInt16* functions, ViInt16 count, ViChar* text,
                           ViInt32 text_size);

  // ---- Packed replies ----
  ViStatus VAROX_CreadInstrDataBinary(ViSession vi, ViInt32 capacity, ViByte* buffer, ViInt32* count);
  ViStatus VAROX_readInstrDataBinary(ViSession vi, ViInt32 capacity, ViByte* buffer, ViInt32* count);
  ViStatus VAROX_BufreadInstrDataBinary(ViSession vi, ViInt32 capacity, ViByte* buffer, ViInt32* count);
  /// As the polled reader; every byte received is appended to trace_file().
  ViStatus VAROX_SreadInstrDataBinary(ViSession vi, ViInt32 capacity, ViByte* buffer, ViInt32* count);
  ViStatus VAROX_readBufferDataBinary(ViSession vi, ViByte* buffer, ViInt32 capacity, ViInt32* count);
  ViStatus VAROX_writeCmdwithOPCwaitB(ViSession vi, ViConstString command);

  // ---- Measurement functions ----
  void ortellVAROX_setup_arrays();
  /// Query text of a measurement function, or nullptr outside 0..41 or before set-up.
  const char* FunctionQuery(int function) const;

  ViInt16 language() const { return language_; }
  base::Clock& clock() const { return clock_; }
  const std::string& trace_file() const { return trace_file_; }
  void set_trace_file(std::string path) { trace_file_ = std::move(path); }

 private:
  struct OpenSettings;
  ViStatus Open(ViInt16 interface_kind, ViInt16 gpib_address, ViInt16 serial_port, ViSession* rm,
                ViSession* vi);
  ViStatus OpenAndConfigure(const OpenSettings& settings, ViInt16 interface_kind, ViInt16 gpib_address,
                            ViInt16 serial_port, ViInt32 baud, ViSession* session);
  ViStatus CheckIdentity(ViSession vi);
  void Popup(const std::string& title, const std::string& text) const;

  base::Clock& clock_;
  MessageSink sink_;
  ViInt16 language_ = kScpi;
  std::array<const char*, kFunctionCount> queries_{};
  std::string trace_file_ = "buffer.tst";
};

// ---- Helpers without driver state ----

/// Parses `count` numbers separated by ";" into `values`; 336 when an item is not a
/// number. A word 0x7FFFFFFF (no value) becomes 0.0. Never reads past the text.
ViStatus VAROX_string_to_array(ViConstString text, ViInt32 count, ViReal64* values);

ViBoolean VAROX_invalidViBooleanRange(ViBoolean value);
ViBoolean VAROX_invalidViInt16Range(ViInt16 value, ViInt16 min, ViInt16 max);
ViBoolean VAROX_invalidViInt32Range(ViInt32 value, ViInt32 min, ViInt32 max);
ViBoolean VAROX_invalidViUInt16Range(ViUInt16 value, ViUInt16 min, ViUInt16 max);
ViBoolean VAROX_invalidViUInt32Range(ViUInt32 value, ViUInt32 min, ViUInt32 max);
ViBoolean VAROX_invalidViReal32Range(ViReal32 value, ViReal32 min, ViReal32 max);
ViBoolean VAROX_invalidViReal64Range(ViReal64 value, ViReal64 min, ViReal64 max);

}  // namespace driver
