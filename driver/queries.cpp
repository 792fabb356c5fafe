// The identity, status and value queries.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "driver/ortellVAROX.h"

namespace driver {
namespace {

// Each query here sends one command and turns the text reply into a number, a code or a copied
// string. Ask wraps the session in a temporary VisaLink and lets transport::Query do the writing,
// waiting and reading; the helpers then cut fields out of the reply as string views, which stay
// valid only while the local Reply lives. A failed exchange returns the transport status, and a
// missing number gives kErrNotANumber, except in the error query, which reports success in all
// cases.
constexpr ViUInt32 kErrorQueryTimeoutMs = 10000;

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // std::from_chars takes a minus sign but no plus, so one plus is dropped here: " +1.5" becomes
  // "1.5".
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

// Parses a leading number; the rest of the text is returned through `rest`.
template <class T>
bool ParseLeading(std::string_view text, T* value, std::string_view* rest = nullptr) {
  text = SkipBlanks(text);
  // Text after the number is no error: "12;3" gives 12. A value too large for T fails, so "40000"
  // into a ViInt16 returns false and leaves *value as it was.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  if (ec != std::errc()) return false;
  if (rest != nullptr) *rest = text.substr(static_cast<std::size_t>(end - text.data()));
  return true;
}

void CopyText(std::string_view text, ViChar* out) {
  const std::size_t n = std::min<std::size_t>(text.size(), kQueryTextSize - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

std::string_view UpToLineEnd(std::string_view text) {
  const auto end = text.find_first_of("\r\n");
  return end == std::string_view::npos ? text : text.substr(0, end);
}

// Field `index` (0-based) of a comma-separated reply, up to the line end.
std::string_view Field(std::string_view text, int index) {
  text = UpToLineEnd(text);
  // Index 1 of "A,B,C,D" drops "A," and returns "B"; with fewer commas than the index the field is
  // empty.
  for (int i = 0; i < index; ++i) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return {};
    text.remove_prefix(comma + 1);
  }
  return text.substr(0, text.find(','));
}

ViStatus Ask(ViSession vi, base::Clock& clock, std::string_view command, transport::Reply* reply,
             double limit_ms = 0.0) {
  VisaLink link(vi);
  return transport::Query(link, clock, command, reply, limit_ms);
}

}  // namespace

ViStatus ortellVAROX::VAROX_selfTest(ViSession vi, ViInt16* result) {
  transport::Reply reply;
  const ViStatus status = Ask(vi, clock_, "*TST?\n", &reply);
  if (status < VI_SUCCESS) return status;
  return ParseLeading(reply.view(), result) ? status : kErrNotANumber;
}

ViStatus ortellVAROX::VAROX_checkInstrStatus(ViSession vi) {
  transport::Reply reply;
  const ViStatus status = Ask(vi, clock_, "*ESR?\n", &reply, 500.0);
  if (status < VI_SUCCESS) return status;
  ViInt16 esr = 0;
  if (!ParseLeading(reply.view(), &esr)) return kErrNotANumber;
  // 0x3C selects the four error bits of the standard event register, 4 to 32. A value of 1
  // (operation complete) passes, while 33 leaves 32, a command error, and gives kErrEventStatus.
  return (esr & 0x3C) != 0 ? kErrEventStatus : status;
}

ViStatus ortellVAROX::VAROX_errorQuery(ViSession vi, ViInt32* code, ViChar message[kQueryTextSize]) {
  *code = 0;
  message[0] = '\0';
  VisaLink link(vi);
  ViUInt32 saved = 0;
  const bool restore = link.GetTimeout(&saved) >= VI_SUCCESS;
  // Query waits for the session's time-out when it gets no limit, so the longer one is set on the
  // session itself and put back afterwards if the old value could be read.
  link.SetTimeout(kErrorQueryTimeoutMs);
  transport::Reply reply;
  // An I/O error of the query is tolerated: the result is whatever arrived.
  transport::Query(link, clock_, language_ == kShort ? "ERRALL?\n" : ":SYST:ERR:ALL?\n", &reply);
  if (restore) link.SetTimeout(saved);
  std::string_view rest;
  if (ParseLeading(reply.view(), code, &rest) && !rest.empty() && rest.front() == ',')
    CopyText(UpToLineEnd(rest.substr(1)), message);
  return VI_SUCCESS;
}

ViStatus ortellVAROX::VAROX_revisionQuery(ViSession vi, ViChar driver_revision[kQueryTextSize],
                                          ViChar firmware[kQueryTextSize]) {
  CopyText(kDriverRevision, driver_revision);
  firmware[0] = '\0';
  transport::Reply reply;
  const ViStatus status = Ask(vi, clock_, "*IDN?\n", &reply);
  if (status < VI_SUCCESS) return status;
  // The firmware field is the last one: it runs to the line end.
  std::string_view text = UpToLineEnd(reply.view());
  // Dropping three fields and keeping the rest preserves commas in the last one: "A,B,C,1,2" gives
  // "1,2". Fewer than three commas give an empty string.
  for (int i = 0; i < 3 && !text.empty(); ++i) {
    const auto comma = text.find(',');
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  CopyText(text, firmware);
  return status;
}

ViStatus ortellVAROX::VAROX_InstrumentQuery(ViSession vi, ViChar model[kQueryTextSize]) {
  model[0] = '\0';
  transport::Reply reply;
  const ViStatus status = Ask(vi, clock_, "*IDN?\n", &reply);
  if (status < VI_SUCCESS) return status;
  CopyText(Field(reply.view(), 1), model);
  return status;
}

ViStatus ortellVAROX::VAROX_readMeasurement(ViSession vi, ViInt16 function, ViReal64* value) {
  const char* query = FunctionQuery(function);
  if (query == nullptr) return kErrParameter2;
  transport::Reply reply;
  const ViStatus status = Ask(vi, clock_, std::string(query) + "\n", &reply);
  if (status < VI_SUCCESS) return status;
  return ParseLeading(reply.view(), value) ? status : kErrNotANumber;
}

}  // namespace driver
