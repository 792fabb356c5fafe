// The driver's transport operations on a session.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "driver/ortellVAROX.h"

namespace driver {

// Gives the transport operations a session-handle form: most build a VisaLink around the handle
// for the length of the call and pass the work to the transport or blocks functions, while a few
// go to VISA directly. Between calls these operations rely only on the object's clock, message
// sink, query table and trace path. VAROX_waitOpc needs the event-enable set-up that the checked
// open sends, and VAROX_clearOpc follows it to empty the event register.
ViStatus ortellVAROX::VAROX_writeInstrData(ViSession vi, ViConstString command) {
  VisaLink link(vi);
  return transport::WriteText(link, command);
}

ViStatus ortellVAROX::VAROX_setTimeout(ViSession vi, ViInt32 milliseconds) {
  // Queries without a limit of their own and VAROX_readInstrData wait this long too. -1 becomes
  // 0xFFFFFFFF, which VISA reads as infinite.
  return viSetAttribute(vi, VI_ATTR_TMO_VALUE, static_cast<ViUInt32>(milliseconds));
}

ViStatus ortellVAROX::VAROX_writeCmdwithOPCwait(ViSession vi, ViConstString command) {
  VisaLink link(vi);
  return transport::TextHandshake(link, command, sink_);
}

ViStatus ortellVAROX::VAROX_readInstrData(ViSession vi, ViInt16 count, ViChar* buffer, ViInt32* got) {
  *got = 0;
  // A negative count would turn into a huge length in the cast below: -1 is 4294967295. No
  // terminator is added to the bytes read, so the caller goes by *got.
  if (count < 0) return kErrParameter2;
  VisaLink link(vi);
  const ViStatus status = transport::WaitMAVSessionTimeout(link, clock_);
  if (status < VI_SUCCESS) return status;
  ViUInt32 read = 0;
  const ViStatus result = viRead(vi, reinterpret_cast<ViByte*>(buffer), static_cast<ViUInt32>(count), &read);
  *got = static_cast<ViInt32>(read);
  return result;
}

ViStatus ortellVAROX::VAROX_flushInstrData(ViSession vi) {
  VisaLink link(vi);
  return transport::Drain(link, clock_);
}

ViStatus ortellVAROX::VAROX_poll(ViSession vi, ViInt16* status_byte) {
  VisaLink link(vi);
  Bus bus = Bus::Other;
  const ViStatus status = link.GetBus(&bus);
  // Only GPIB is polled; on other interfaces *status_byte is left untouched and the status of the
  // bus lookup is returned.
  if (status < VI_SUCCESS || bus != Bus::Gpib) return status;
  ViUInt16 stb = 0;
  const ViStatus result = viReadSTB(vi, &stb);
  *status_byte = static_cast<ViInt16>(stb);
  return result;
}

ViStatus ortellVAROX::VAROX_CheckMAV(ViSession vi, ViReal64, ViInt16* value) {
  VisaLink link(vi);
  Bus bus = Bus::Other;
  ViStatus status = link.GetBus(&bus);
  if (status < VI_SUCCESS) return status;
  ViUInt32 found = 0;
  status = transport::CheckMAV(link, bus, &found);
  // Saturate: a count of 65536 waiting must not read as "nothing waiting".
  *value = static_cast<ViInt16>(std::min<ViUInt32>(found, 0x7FFF));
  return status;
}

ViStatus ortellVAROX::VAROX_waitMAV(ViSession vi, ViReal64 limit_ms) {
  VisaLink link(vi);
  return transport::WaitMAV(link, clock_, limit_ms);
}

ViStatus ortellVAROX::VAROX_waitEvMAV(ViSession vi, ViReal64 limit_ms) {
  VisaLink link(vi);
  return transport::WaitEvMAV(link, clock_, limit_ms);
}

ViStatus ortellVAROX::VAROX_waitOpc(ViSession vi, ViReal64 limit_s) {
  VisaLink link(vi);
  Bus bus = Bus::Other;
  ViStatus status = link.GetBus(&bus);
  if (status < VI_SUCCESS || bus != Bus::Gpib) return status;
  status = transport::WriteText(link, "*OPC\n");
  if (status < VI_SUCCESS) return status;
  const auto deadline = transport::DeadlineAfter(clock_, std::chrono::duration<double>(limit_s));
  for (;;) {
    ViUInt16 stb = 0;
    status = viReadSTB(vi, &stb);
    if (status < VI_SUCCESS) return status;
    // 32 is bit 5, the event summary that *ESE 1 ties to the *OPC above. A status byte of 16, a
    // reply waiting, keeps the loop going. The byte is read before the deadline is tested, so even
    // a limit of 0 gets one look.
    if (stb >= 32) return VI_SUCCESS;
    if (!transport::PollPause(clock_, deadline)) return kFailed;
  }
}

ViStatus ortellVAROX::VAROX_clearOpc(ViSession vi) {
  VisaLink link(vi);
  transport::Reply reply;
  // Reading the event register is what clears it, so the value itself is dropped.
  return transport::Query(link, clock_, "*ESR?\n", &reply, 500.0);
}

ViStatus ortellVAROX::VAROX_read_vals(ViSession vi, const ViInt16* functions, ViInt16 count, ViChar* text,
                                      ViInt32 text_size) {
  if (text_size <= 0) return kFailed;
  text[0] = '\0';
  VisaLink link(vi);
  std::size_t used = 0;
  constexpr int kChunk = 20;
  // 42 functions make three queries of 20, 20 and 2. A bad number in a later group is found only
  // when that group is built, after earlier replies are already in text.
  for (int first = 0; first < count; first += kChunk) {
    std::string query;
    for (int i = first; i < std::min<int>(count, first + kChunk); ++i) {
      const char* one = FunctionQuery(functions[i]);
      if (one == nullptr) return kErrParameter2;
      if (!query.empty()) query += ';';
      query += one;
    }
    query += '\n';
    transport::Reply reply;
    const ViStatus status = transport::Query(link, clock_, query, &reply);
    if (status < VI_SUCCESS) return status;
    const std::size_t sep = first == 0 ? 0 : 1;
    // One byte is kept for the terminator: with text_size 100 and 60 used, a separator and 38
    // bytes fit exactly, 39 fail. Text is terminated after each group, so it stays a valid string
    // when a later one fails.
    if (used + sep + reply.got + 1 > static_cast<std::size_t>(text_size)) return kFailed;
    if (sep != 0) text[used++] = ';';
    std::memcpy(text + used, reply.text, reply.got);
    used += reply.got;
    text[used] = '\0';
  }
  return VI_SUCCESS;
}

// ---- Packed replies ----

namespace {

using BlockReader = ViStatus (*)(Link&, base::Clock&, ViInt32, ViByte*, ViInt32*);

ViStatus ReadBlocks(BlockReader reader, ViSession vi, base::Clock& clock, ViInt32 capacity, ViByte* buffer,
                    ViInt32* count) {
  VisaLink link(vi);
  return reader(link, clock, capacity, buffer, count);
}

}  // namespace

ViStatus ortellVAROX::VAROX_CreadInstrDataBinary(ViSession vi, ViInt32 capacity, ViByte* buffer,
                                                 ViInt32* count) {
  return ReadBlocks(blocks::PolledRead, vi, clock_, capacity, buffer, count);
}

ViStatus ortellVAROX::VAROX_readInstrDataBinary(ViSession vi, ViInt32 capacity, ViByte* buffer,
                                                ViInt32* count) {
  return ReadBlocks(blocks::BlockingRead, vi, clock_, capacity, buffer, count);
}

ViStatus ortellVAROX::VAROX_BufreadInstrDataBinary(ViSession vi, ViInt32 capacity, ViByte* buffer,
                                                   ViInt32* count) {
  return ReadBlocks(blocks::BufferedRead, vi, clock_, capacity, buffer, count);
}

ViStatus ortellVAROX::VAROX_SreadInstrDataBinary(ViSession vi, ViInt32 capacity, ViByte* buffer,
                                                 ViInt32* count) {
  struct FileCloser {
    void operator()(std::FILE* f) const {
      if (f != nullptr) std::fclose(f);
    }
  };
  // Append mode keeps earlier traces and binary mode stops newline translation; the unique_ptr
  // closes the file on return.
  std::unique_ptr<std::FILE, FileCloser> trace(std::fopen(trace_file_.c_str(), "ab"));
  VisaLink link(vi);
  return blocks::TracedRead(link, clock_, capacity, buffer, count, trace.get());
}

// The buffer comes before the capacity here, the reverse of the other packed readers.
ViStatus ortellVAROX::VAROX_readBufferDataBinary(ViSession vi, ViByte* buffer, ViInt32 capacity,
                                                 ViInt32* count) {
  VisaLink link(vi);
  return blocks::RawRead(link, capacity, buffer, count);
}

ViStatus ortellVAROX::VAROX_writeCmdwithOPCwaitB(ViSession vi, ViConstString command) {
  VisaLink link(vi);
  return blocks::PackedHandshake(link, clock_, command);
}

}  // namespace driver
