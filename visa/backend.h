#pragma once
// What a session needs from the thing behind a resource. Defaults answer "not on this
// interface", so each backend states only what it really does.

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "visa/read_rules.h"
#include "visa/visa.h"

namespace visa {

struct SerialSettings {
  ViUInt32 baud = 9600;
  ViUInt16 data_bits = 8;
  ViUInt16 parity = VI_ASRL_PAR_NONE;
  ViUInt16 stop_bits = VI_ASRL_STOP_ONE;
  ViUInt16 flow = VI_ASRL_FLOW_NONE;
  ViUInt8 xon = 0x11;
  ViUInt8 xoff = 0x13;
};

class Backend : public ByteSource {
 public:
  /// Writes `n` bytes; `end` asks for END with the last byte where the bus has one.
  /// Stops at `deadline` with VI_ERROR_TMO and the count that went out.
  virtual ViStatus Write(const std::uint8_t* data, std::size_t n, bool end, TimePoint deadline,
                         std::size_t* written) = 0;

  /// Bytes waiting in the driver (not counting the session's read-ahead).
  virtual ViStatus BytesWaiting(std::size_t* n) {
    *n = 0;
    return VI_ERROR_NSUP_OPER;
  }
  virtual ViStatus ConfigureSerial(const SerialSettings&) { return VI_SUCCESS; }
  /// The read termination the bus itself should honour (GPIB end-of-string).
  virtual ViStatus ConfigureTermination(bool /*termchar_en*/, std::uint8_t /*termchar*/) { return VI_SUCCESS; }
  /// A break after the output written so far.
  virtual ViStatus SendBreak(std::chrono::milliseconds /*length*/, TimePoint /*deadline*/) {
    return VI_ERROR_NSUP_OPER;
  }
  /// Device clear as the interface defines it.
  virtual ViStatus Clear(std::chrono::milliseconds break_length, TimePoint deadline) = 0;
  virtual ViStatus DiscardInput() { return VI_SUCCESS; }
  virtual ViStatus DiscardOutput() { return VI_SUCCESS; }
  virtual ViStatus ReadStatusByte(ViUInt16* /*stb*/, TimePoint /*deadline*/) { return VI_ERROR_NSUP_OPER; }
};

}  // namespace visa
