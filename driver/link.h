#pragma once
// The handful of session operations the transport and block code needs, behind one
// small interface. The driver's public operations hand it a VisaLink; the block
// parser's fuzz target hands it a session made of fuzz bytes.

#include "visa/read_ahead.h"
#include "visa/visa.h"

namespace driver {

/// Which status path a session takes: the GPIB status byte or the bytes waiting.
enum class Bus { Gpib, Serial, Other };

class Link {
 public:
  virtual ~Link() = default;
  virtual ViStatus GetAttribute(ViAttr attr, void* value) = 0;
  virtual ViStatus SetAttribute(ViAttr attr, ViAttrState value) = 0;
  virtual ViStatus Read(ViByte* buf, ViUInt32 count, ViUInt32* got) = 0;
  /// Read through the formatted-I/O buffer.
  virtual ViStatus BufRead(ViByte* buf, ViUInt32 count, ViUInt32* got) = 0;
  virtual ViStatus Write(const ViByte* buf, ViUInt32 count, ViUInt32* put) = 0;
  virtual ViStatus ReadSTB(ViUInt16* stb) = 0;
  virtual ViStatus Flush(ViUInt16 mask) = 0;
  /// Runs `parse` on the bytes the session has read ahead, which Read and BufRead would
  /// return next, without reading from the line; VI_ERROR_NSUP_OPER when there are none
  /// to see.
  virtual ViStatus ParseReadAhead(visa::ReadAheadParser, void*) { return VI_ERROR_NSUP_OPER; }

  /// Reads VI_ATTR_INTF_TYPE; a socket session behaves like a serial line.
  ViStatus GetBus(Bus* bus);
  ViStatus GetTimeout(ViUInt32* ms) { return GetAttribute(VI_ATTR_TMO_VALUE, ms); }
  ViStatus SetTimeout(ViUInt32 ms) { return SetAttribute(VI_ATTR_TMO_VALUE, ms); }
  /// Bytes waiting in the receive path, as a full 32-bit count.
  ViStatus BytesWaiting(ViUInt32* count) { return GetAttribute(VI_ATTR_ASRL_AVAIL_NUM, count); }
};

/// A real VISA session.
class VisaLink final : public Link {
 public:
  explicit VisaLink(ViSession vi) : vi_(vi) {}
  ViStatus GetAttribute(ViAttr attr, void* value) override { return viGetAttribute(vi_, attr, value); }
  ViStatus SetAttribute(ViAttr attr, ViAttrState value) override {
    return viSetAttribute(vi_, attr, value);
  }
  ViStatus Read(ViByte* buf, ViUInt32 count, ViUInt32* got) override {
    return viRead(vi_, buf, count, got);
  }
  ViStatus BufRead(ViByte* buf, ViUInt32 count, ViUInt32* got) override {
    return viBufRead(vi_, buf, count, got);
  }
  ViStatus Write(const ViByte* buf, ViUInt32 count, ViUInt32* put) override {
    return viWrite(vi_, buf, count, put);
  }
  ViStatus ReadSTB(ViUInt16* stb) override { return viReadSTB(vi_, stb); }
  ViStatus Flush(ViUInt16 mask) override { return viFlush(vi_, mask); }
  ViStatus ParseReadAhead(visa::ReadAheadParser parse, void* context) override {
    return visa::ParseReadAhead(vi_, parse, context);
  }

 private:
  ViSession vi_;
};

}  // namespace driver
