#include "visa/sim_backend.h"

#include <charconv>
#include <map>
#include <mutex>
#include <string_view>

#include "sim/analyzer.h"

namespace visa {
namespace {

// Targets are parsed here rather than in the alias file so that options the simulator
// gains later need no change elsewhere.
bool ParseSimTarget(const std::string& target, Interface intf, sim::Options* o, std::string* why) {
  std::string_view t(target);
  if (t.substr(0, 4) != "sim:") {
    *why = "'" + target + "' is no sim: target";
    return false;
  }
  t.remove_prefix(4);
  const std::size_t q = t.find('?');
  std::string model(t.substr(0, q));
  for (char& c : model) c = static_cast<char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
  if (model == "VARO1") o->model = sim::Model::VARO1;
  else if (model == "VARO4") o->model = sim::Model::VARO4;
  else if (model == "VARO8") o->model = sim::Model::VARO8;
  else {
    *why = "unknown simulated model '" + model + "' (VARO1, VARO4 or VARO8)";
    return false;
  }
  o->link = intf == Interface::Gpib ? sim::Link::Gpib : (intf == Interface::Serial ? sim::Link::Serial : sim::Link::Socket);
  std::string_view opts = q == std::string_view::npos ? std::string_view() : t.substr(q + 1);
  while (!opts.empty()) {
    const std::size_t amp = opts.find('&');
    const std::string_view kv = opts.substr(0, amp);
    opts = amp == std::string_view::npos ? std::string_view() : opts.substr(amp + 1);
    const std::size_t eq = kv.find('=');
    const std::string_view key = kv.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : kv.substr(eq + 1);
    if (key == "baud") {
      unsigned v = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      if (ec != std::errc() || end != value.data() + value.size() || v == 0) {
        *why = "bad baud rate in '" + target + "'";
        return false;
      }
      o->baud = v;
    } else if (key == "serial") {
      o->serial_number = std::string(value);
    } else if (key == "firmware") {
      o->firmware = std::string(value);
    } else if (key == "scale") {
      // 0 = no cycle delay: a new reading as soon as the host has taken the last one.
      double v = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      if (ec != std::errc() || end != value.data() + value.size() || !(v >= 0)) {
        *why = "bad time scale in '" + target + "'";
        return false;
      }
      o->time_scale = v;
    } else if (key == "log") {
      o->log_path = std::string(value);
    } else if (key == "options") {
      std::uint32_t v = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      if (ec != std::errc() || end != value.data() + value.size()) {
        *why = "bad options word in '" + target + "'";
        return false;
      }
      o->option_word = v;
    } else if (key == "harmonics") {
      if (!sim::ParseEmission(value, &o->harmonics)) {
        *why = "bad harmonics in '" + target + "' (within-class-a or above-class-a)";
        return false;
      }
    } else {
      *why = "unknown option '" + std::string(key) + "' in '" + target + "'";
      return false;
    }
  }
  return true;
}

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<sim::Analyzer>> analyzers;
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

sim::Analyzer* FindOrMake(const std::string& target, Interface intf, base::Clock& clock, std::string* why) {
  Registry& r = TheRegistry();
  // Held through parsing and building, so two threads opening the same new target end up with one
  // analyzer.
  std::lock_guard lock(r.mutex);
  // Only the target text counts here: the interface and clock shape an analyzer when it is made,
  // and later calls get it as it is.
  if (auto it = r.analyzers.find(target); it != r.analyzers.end()) return it->second.get();
  sim::Options options;
  // A malformed target leaves no entry behind, so the next call parses it again and reports the
  // reason again.
  if (!ParseSimTarget(target, intf, &options, why)) return nullptr;
  auto made = std::make_unique<sim::Analyzer>(options, clock);
  sim::Analyzer* a = made.get();
  r.analyzers.emplace(target, std::move(made));
  return a;
}

class SimBackend final : public Backend {
 public:
  SimBackend(sim::Analyzer& a, Interface intf, base::Clock& clock) : sim_(a), intf_(intf), clock_(clock) {}

  // Returns as soon as there are bytes, otherwise sleeps until the analyzer's next output and
  // tries again. With output due at 300 ms and a deadline at 2000 ms it wakes at 300; with output
  // due at 2500 it sleeps to 2000 and times out.
  Chunk Fill(std::uint8_t* buf, std::size_t max, TimePoint deadline) override {
    Chunk c;
    for (;;) {
      const std::string bytes = sim_.Read(max, clock_.Now());
      if (!bytes.empty()) {
        c.count = bytes.size();
        bytes.copy(reinterpret_cast<char*>(buf), bytes.size());
        // The analyzer asserts EOI with the line feed that ends all it has to say.
        c.end = intf_ == Interface::Gpib && bytes.back() == '\n' && sim_.Available(clock_.Now()) == 0 &&
                !sim_.NextOutputTime();
        return c;
      }
      // Looked at only after an empty read, so bytes that can still be read are delivered before
      // the loss is reported.
      if (sim_.Dropped()) {
        c.status = VI_ERROR_CONN_LOST;
        return c;
      }
      const auto next = sim_.NextOutputTime();
      if (!next || *next > deadline) {
        // Nothing will come in time; with no deadline nothing ever will, since the
        // analyzer only acts on what this session writes.
        if (deadline != kNoDeadline) clock_.SleepUntil(deadline);
        c.status = VI_ERROR_TMO;
        return c;
      }
      clock_.SleepUntil(*next);
    }
  }

  // The END flag and the deadline are ignored: the analyzer takes the whole block at once, so the
  // count is either n or, on a dropped link, 0.
  ViStatus Write(const std::uint8_t* data, std::size_t n, bool, TimePoint, std::size_t* written) override {
    if (sim_.Dropped()) {
      *written = 0;
      return VI_ERROR_CONN_LOST;
    }
    sim_.Write(std::string_view(reinterpret_cast<const char*>(data), n));
    *written = n;
    return VI_SUCCESS;
  }

  ViStatus BytesWaiting(std::size_t* n) override {
    *n = sim_.Available(clock_.Now());
    return VI_SUCCESS;
  }

  ViStatus ConfigureSerial(const SerialSettings& s) override {
    if (intf_ == Interface::Serial) sim_.SetHostBaud(s.baud);
    return VI_SUCCESS;
  }

  ViStatus SendBreak(std::chrono::milliseconds length, TimePoint) override {
    if (intf_ != Interface::Serial) return VI_ERROR_NSUP_OPER;
    clock_.SleepFor(length);
    // A break has the effect of a device clear, which is why Clear on a serial link is just a
    // break.
    sim_.DeviceClear();
    return VI_SUCCESS;
  }

  ViStatus Clear(std::chrono::milliseconds length, TimePoint deadline) override {
    if (intf_ == Interface::Serial) return SendBreak(length, deadline);
    sim_.DeviceClear();
    return VI_SUCCESS;
  }

  ViStatus DiscardInput() override {
    while (!sim_.Read(4096, clock_.Now()).empty()) {
    }
    return VI_SUCCESS;
  }

  ViStatus ReadStatusByte(ViUInt16* stb, TimePoint) override {
    if (intf_ != Interface::Gpib) return VI_ERROR_NSUP_OPER;
    *stb = sim_.StatusByte(clock_.Now());
    return VI_SUCCESS;
  }

 private:
  // Not owned: the registry owns the analyzer and the caller the clock, and both must outlive this
  // backend.
  sim::Analyzer& sim_;
  Interface intf_;
  base::Clock& clock_;
};

}  // namespace

std::unique_ptr<Backend> OpenSimBackend(const std::string& target, Interface intf, base::Clock& clock,
                                        ViStatus* status, std::string* why) {
  sim::Analyzer* a = FindOrMake(target, intf, clock, why);
  if (!a) {
    *status = VI_ERROR_RSRC_NFOUND;
    return nullptr;
  }
  *status = VI_SUCCESS;
  return std::make_unique<SimBackend>(*a, intf, clock);
}

sim::Analyzer* SimAnalyzerFor(const std::string& target, Interface intf, base::Clock& clock) {
  std::string why;
  return FindOrMake(target, intf, clock, &why);
}

// Destroys the analyzers, so every backend opened on one must be gone before this is called. The
// next open of a target starts from a fresh analyzer.
void ForgetSimAnalyzers() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.analyzers.clear();
}

}  // namespace visa
