#include "visa/gpib_adapter_link.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "visa/gpib_adapter_protocol.h"
#include "visa/serial_backend.h"
#include "visa/status_desc.h"
#include "visa/tcp_backend.h"

namespace visa {
namespace {

using std::chrono::milliseconds;

// An adapter answers "++ver" at once; this covers a USB port that was just plugged in.
constexpr milliseconds kAnswerWait{1000};
// How late the adapter's last bytes may reach us after its read ended (USB latency,
// a TCP round trip), before the read counts as over.
constexpr milliseconds kLinkDelay{100};
// Instrument bytes per data line: adapters hold a line in a small buffer. The lines
// of one write go to the instrument as one message, EOI only with the last byte.
constexpr std::size_t kDataChunk = 128;
constexpr std::size_t kMaxAnswer = 256;

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<AdapterLink>> links;
};

Registry& Links() {
  static Registry r;
  return r;
}

}  // namespace

std::shared_ptr<AdapterLink> AdapterLink::Acquire(const AdapterTarget& target, base::Clock& clock, TimePoint deadline,
                                                  ViStatus* status, std::string* why) {
  Registry& r = Links();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.links, [](const auto& e) { return e.second.expired(); });
  const std::string key = (target.tcp ? "tcp " : "serial ") + target.Where();
  if (auto it = r.links.find(key); it != r.links.end()) {
    if (auto link = it->second.lock(); link && !link->lost()) {
      *status = VI_SUCCESS;
      return link;
    }
  }
  std::unique_ptr<Backend> io = target.tcp ? OpenTcpBackend(target.host, target.port, clock, deadline, status, why)
                                           : OpenSerialBackend(target.path, clock, status, why);
  if (!io) return nullptr;
  auto link = std::make_shared<AdapterLink>(std::move(io), target.Where(), clock);
  *status = link->SetUp(std::min(deadline, clock.Now() + kAnswerWait), why);
  if (*status < 0) return nullptr;
  r.links[key] = link;
  return link;
}

ViStatus AdapterLink::SetUp(TimePoint deadline, std::string* why) {
  std::lock_guard lock(mutex_);
  io_->DiscardInput();  // an earlier program may have left a reply behind
  ViStatus st = SendLine("++ver", deadline);
  if (st >= 0) st = ReadLine(&version_, deadline);
  if (st >= 0 && version_.empty()) st = VI_ERROR_IO;
  if (st < 0) {
    *why = "no GPIB adapter answers '++ver' on " + where_ +
           (st == VI_ERROR_TMO ? " (nothing came back; is it an adapter speaking the '++' protocol, and powered?)"
                               : " (" + StatusText(st) + ")");
    return st;
  }
  // Every setting is given, whatever an earlier program left (adapters may keep them).
  for (const char* line : {"++mode 1", "++auto 0", "++eos 3", "++eot_enable 0"}) {
    st = SendLine(line, deadline);
    if (st < 0) {
      *why = "cannot set up the GPIB adapter on " + where_ + ": " + StatusText(st);
      return st;
    }
  }
  return VI_SUCCESS;
}

ViStatus AdapterLink::Write(const GpibAddress& to, const std::uint8_t* data, std::size_t n, bool end,
                            TimePoint deadline, std::size_t* written) {
  *written = 0;
  std::lock_guard lock(mutex_);
  if (lost()) return Checked(VI_ERROR_CONN_LOST);
  EndRead();  // a new message ends the instrument's unread reply, as on the bus
  ViStatus st = Address(to, deadline);
  for (std::size_t at = 0; st >= 0 && at < n; at += kDataChunk) {
    const std::size_t len = std::min(kDataChunk, n - at);
    st = Setting("++eoi", end && at + len == n ? 1 : 0, &eoi_, deadline);
    if (st >= 0) st = SendLine(EscapeAdapterData(data + at, len), deadline);
    if (st >= 0) *written += len;
  }
  return st;
}

Chunk AdapterLink::Read(const GpibAddress& from, bool termchar_en, std::uint8_t termchar, std::uint8_t* buf,
                        std::size_t max, TimePoint deadline) {
  Chunk c;
  std::lock_guard lock(mutex_);
  if (lost()) {
    c.status = Checked(VI_ERROR_CONN_LOST);
    return c;
  }
  const std::string address = AdapterAddressArgument(from.primary, from.secondary);
  const std::string command = AdapterReadCommand(termchar_en, termchar);
  if (read_.active && (read_.address != address || read_.command != command)) EndRead();
  for (;;) {
    if (!read_.active) {
      const int tmo = AdapterReadTimeoutMs(MillisecondsLeft(clock_, deadline));
      ViStatus st = Address(from, deadline);
      if (st >= 0) st = Setting("++read_tmo_ms", tmo, &read_tmo_ms_, deadline);
      if (st >= 0) st = SendLine(command, deadline);
      if (st < 0) {
        c.status = st;
        return c;
      }
      read_ = PendingRead{true, address, command, clock_.Now(), tmo};
    }
    // By then the adapter has surely stopped: at EOI, the termination character or
    // its own time-out, and its last bytes are here.
    const TimePoint over = read_.last + milliseconds(read_.tmo_ms) + kLinkDelay;
    c = io_->Fill(buf, max, std::min(deadline, over));
    if (c.count > 0) {
      read_.last = clock_.Now();
      if (termchar_en && std::memchr(buf, termchar, c.count)) read_.active = false;
      return c;
    }
    if (c.status != VI_ERROR_TMO) {
      read_.active = false;
      c.status = Checked(c.status);
      return c;
    }
    const TimePoint now = clock_.Now();
    if (now < over) return c;  // the session's time is up; the adapter may still answer
    // Over without (more) bytes: the reply ended or none came in the adapter's time;
    // ask again while the session waits.
    read_.active = false;
    if (deadline != kNoDeadline && now >= deadline) return c;
  }
}

ViStatus AdapterLink::SerialPoll(const GpibAddress& of, ViUInt16* stb, TimePoint deadline) {
  std::lock_guard lock(mutex_);
  if (lost()) return Checked(VI_ERROR_CONN_LOST);
  if (last_poll_ && clock_.Now() < *last_poll_ + kPollGap) clock_.SleepUntil(*last_poll_ + kPollGap);
  last_poll_ = clock_.Now();
  EndRead();
  ViStatus st = Address(of, deadline);
  if (st >= 0) st = Setting("++read_tmo_ms", AdapterReadTimeoutMs(MillisecondsLeft(clock_, deadline)), &read_tmo_ms_, deadline);
  if (st >= 0) st = SendLine("++spoll", deadline);
  std::string answer;
  if (st >= 0) st = ReadLine(&answer, deadline);
  const std::string who = "GPIB address " + AdapterAddressArgument(of.primary, of.secondary) + " through the adapter on " + where_;
  if (st == VI_ERROR_TMO) SetFailureDetail(st, "no status byte from " + who);
  if (st < 0) return st;
  if (!ParseAdapterStatusByte(answer, stb)) {
    SetFailureDetail(VI_ERROR_IO, "'++spoll' of " + who + " answered '" + answer + "', no status byte");
    return VI_ERROR_IO;
  }
  return VI_SUCCESS;
}

ViStatus AdapterLink::DeviceClear(const GpibAddress& of, TimePoint deadline) {
  std::lock_guard lock(mutex_);
  if (lost()) return Checked(VI_ERROR_CONN_LOST);
  EndRead();
  ViStatus st = Address(of, deadline);
  if (st >= 0) st = SendLine("++clr", deadline);
  return st;
}

bool AdapterLink::Answers(std::uint16_t primary) {
  // An absent instrument is told by the adapter's own time-out, so a board of 30
  // addresses is searched in a few seconds; a late answer is dropped by the next
  // exchange's EndRead.
  constexpr int kProbeMs = 30;
  std::lock_guard lock(mutex_);
  if (lost()) return false;
  EndRead();
  const TimePoint deadline = clock_.Now() + milliseconds(kProbeMs) + kLinkDelay;
  ViStatus st = Address(GpibAddress{primary, std::nullopt}, deadline);
  if (st >= 0) st = Setting("++read_tmo_ms", kProbeMs, &read_tmo_ms_, deadline);
  if (st >= 0) st = SendLine("++spoll", deadline);
  std::string answer;
  if (st >= 0) st = ReadLine(&answer, deadline);
  ViUInt16 stb = 0;
  return st >= 0 && ParseAdapterStatusByte(answer, &stb);
}

ViStatus AdapterLink::DiscardInput() {
  std::lock_guard lock(mutex_);
  EndRead();
  return VI_SUCCESS;
}

ViStatus AdapterLink::SendLine(const std::string& line, TimePoint deadline) {
  std::string framed = line;
  framed.push_back('\n');
  std::size_t written = 0;
  const ViStatus st =
      io_->Write(reinterpret_cast<const std::uint8_t*>(framed.data()), framed.size(), false, deadline, &written);
  if (st < 0) {
    // A part of the line may sit in the adapter: what it was told is unknown now.
    address_.clear();
    eoi_ = read_tmo_ms_ = -1;
  }
  return Checked(st);
}

ViStatus AdapterLink::ReadLine(std::string* line, TimePoint deadline) {
  line->clear();
  std::uint8_t b[64];
  for (;;) {
    const Chunk c = io_->Fill(b, sizeof b, deadline);
    if (c.count == 0) return Checked(c.status < 0 ? c.status : VI_ERROR_TMO);
    for (std::size_t i = 0; i < c.count; ++i) {
      if (b[i] == '\n') {
        if (!line->empty() && line->back() == '\r') line->pop_back();
        return VI_SUCCESS;  // an adapter says nothing after its answer
      }
      line->push_back(static_cast<char>(b[i]));
    }
    if (line->size() > kMaxAnswer) return VI_ERROR_IO;
  }
}

ViStatus AdapterLink::Address(const GpibAddress& to, TimePoint deadline) {
  const std::string arg = AdapterAddressArgument(to.primary, to.secondary);
  if (arg == address_) return VI_SUCCESS;
  const ViStatus st = SendLine("++addr " + arg, deadline);
  if (st >= 0) address_ = arg;
  return st;
}

ViStatus AdapterLink::Setting(const char* command, int value, int* current, TimePoint deadline) {
  if (*current == value) return VI_SUCCESS;
  const ViStatus st = SendLine(std::string(command) + " " + std::to_string(value), deadline);
  if (st >= 0) *current = value;
  return st;
}

void AdapterLink::EndRead() {
  io_->DiscardInput();
  read_.active = false;
}

ViStatus AdapterLink::Checked(ViStatus st) {
  if (st == VI_ERROR_CONN_LOST) {
    lost_ = true;
    SetFailureDetail(st, "the link to the GPIB adapter on " + where_ + " is lost; close and open the session again");
  }
  return st;
}

}  // namespace visa
