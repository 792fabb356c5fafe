/*
 * Simulates an analyzer on a serial, GPIB or socket link. Bytes given to Write gather into lines,
 * the interpreter runs each finished line, and replies wait in an output queue until their due
 * time. No thread runs here: Pump makes the continuous readings when the host reads, asks what is
 * available or polls the status byte. Impl's helpers take no lock and rely on the calling public
 * method to hold the mutex. Once the gate reports a dropped link, Write and Pump do nothing;
 * ResetLink resets the gate.
 */
#include "sim/analyzer.h"

#include <cctype>
#include <cstdio>
#include <mutex>

#include "sim/commands.h"
#include "sim/continuous.h"
#include "sim/faults.h"
#include "sim/instrument_state.h"
#include "sim/output_queue.h"

namespace sim {
namespace {

/// Longer lines than this are not a command of this analyzer; they are discarded.
constexpr std::size_t kMaxLine = 16 * 1024;

// unique_ptr calls this only for a non-null pointer, so an analyzer without a log needs no extra
// check.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

const char* LinkName(Link l) {
  switch (l) {
    case Link::Serial: return "serial";
    case Link::Gpib: return "gpib";
    case Link::Socket: return "socket";
  }
  return "?";
}

/// The formula of "FORM" is one quoted text that may hold line feeds: while its quote
/// is open, a line feed belongs to the text instead of ending the line.
bool InsideFormula(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ':')) ++i;
  // Four letters and the character after them are needed to decide; a bare "FORM" counts as an
  // ordinary line.
  if (line.size() < i + 5) return false;
  for (std::size_t k = 0; k < 4; ++k)
    if (std::toupper(static_cast<unsigned char>(line[i + k])) != "FORM"[k]) return false;
  // Keeps longer words out: in "FORMAT" the next character is 'A', so the line feed ends that line
  // as usual.
  const char next = line[i + 4];
  if (next != ' ' && next != '\t' && next != '"') return false;
  // An odd count means the text is still open: FORM "a has one quote, FORM "a" has two. A doubled
  // quote inside the text adds two and leaves the answer unchanged.
  std::size_t quotes = 0;
  for (char c : line.substr(i + 4)) quotes += c == '"';
  return quotes % 2 == 1;
}

/// A line whose first unit is "INIM" or "COPY" (SHORT), as step operation sends.
bool StartsStepReading(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == ':')) ++i;
  std::string head;
  // Five characters are enough to reject longer words: "INIMX" differs from "INIM", whereas
  // stopping at four would accept it.
  while (i < line.size() && line[i] != ';' && line[i] != ' ' && head.size() < 5)
    head.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(line[i++]))));
  return head == "INIM" || head == "COPY";
}

}  // namespace

struct Analyzer::Impl {
  // interp is built on state, so state must stay declared before it: members are initialised in
  // declaration order. The clock is held by reference and must outlive the analyzer.
  Impl(Options o, base::Clock& c) : clock(c), state(std::move(o)), interp(state) {
    state.power_on = clock.Now();
    if (!state.options.log_path.empty())
      log.reset(std::fopen(state.options.log_path.c_str(), "a"));
  }

  // Does nothing if no log path was set or the file could not be opened. Bytes outside printable
  // ASCII are escaped so that each entry stays on one line; a line feed within a formula shows as
  // \x0A.
  void Log(std::string_view what) {
    if (!log) return;
    std::string line = "[";
    line += LinkName(state.options.link);
    line += "] ";
    for (char c : what) {
      // Plain char may be signed; without the cast a byte such as 0xE9 could turn negative and
      // print with extra digits.
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u >= 0x7F) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\x%02X", u);
        line += esc;
      } else {
        line.push_back(c);
      }
    }
    line.push_back('\n');
    std::fputs(line.c_str(), log.get());
    // Flushed per entry, so the log is current even if the process ends abruptly.
    std::fflush(log.get());
  }

  base::Clock::Duration Period() const {
    return CyclePeriod(state.cycle_seconds, state.options.time_scale);
  }

  /// Queues a reply; `prepared`, when given, keeps the bytes of an undamaged packed
  /// reply for the next one of the same shape.
  void Emit(const std::vector<QueryResult>& results, base::Clock::TimePoint due,
            PreparedReply* prepared = nullptr) {
    // The gate is asked once per reply, before formatting. Drop also discards replies already
    // queued, whereas Swallow loses only this one.
    switch (gate.Next(state.faults)) {
      case ReplyGate::Verdict::Drop:
        Log("<link dropped>");
        out.Clear();
        cont.Stop();
        return;
      case ReplyGate::Verdict::Swallow:
        return;
      case ReplyGate::Verdict::Send:
        break;
    }
    // Damage reaches only packed replies, and a damaged one bypasses `prepared` so that its bytes
    // are not kept for later readings. Text replies ignore it.
    const BlockDamage damage = DamageOf(state.faults);
    if (!state.packed) {
      out.Push(FormatText(results), due);
    } else if (prepared && !damage.any()) {
      out.Push(prepared->Format(results), due);
    } else {
      out.Push(FormatPacked(results, damage), due);
    }
  }

  void Line(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    Log(text);
    const base::Clock::TimePoint now = clock.Now();
    // Execute may change both values, so they are saved first. The schedule starts only on the
    // change to continuous; a further line during continuous operation does not restart it.
    const bool was_continuous = state.continuous;
    const double cycle_before = state.cycle_seconds;
    // Scripted changes due with a step reading already show in its reply.
    if (StartsStepReading(text)) AdvanceSchedule();
    LineOutcome o = interp.Execute(text, Stepped() ? StepLine() : Moment{now, clock.WallNow()});
    // The schedule gets its own string because `text` views the input buffer, which Write clears
    // after this call. Noting it before Start gives Reading the line to replay.
    if (o.had_query) cont.NoteQueryLine(std::string(text), o.acquisition);
    if (state.continuous && !was_continuous) cont.Start(now, Period());
    if (!state.continuous) cont.Stop();
    if (state.cycle_seconds != cycle_before) cont.SetPeriod(Period());
    // Results of an acquisition line are not sent from here; continuous replies come from Reading.
    if (!o.results.empty() && !o.acquisition) Emit(o.results, now + state.faults.reply_delay);
  }

  /// No cycle delay: a reading is made whenever the host has taken the previous one.
  bool FreeRunning() const { return state.options.time_scale == 0.0; }

  // `t` is when the cycle ended and `now` when the host polled. Keys and scripted changes are
  // applied before the replay, so this reading already shows them.
  void Reading(base::Clock::TimePoint t, base::Clock::TimePoint now) {
    state.cycles += 1.0;
    // Zero means no key is waiting. With key_after 3 the count runs 2, 1, 0, and the key appears
    // at the third reading.
    if (state.key_after > 0 && --state.key_after == 0) state.pending_key = state.key_code;
    AdvanceSchedule();
    // The wall clock is set back by the polling delay: a cycle that ended 2 s before `now` is
    // stamped 2 s earlier.
    const Moment at = Stepped() ? StepReading() : Moment{t, clock.WallNow() - (now - t)};
    const LineOutcome& o = interp.Replay(reading_line, cont.line(), at);
    // Due from `t`, not `now`, so a late poll does not shift the reply times.
    if (!o.results.empty()) Emit(o.results, t + state.faults.reply_delay, &reading_reply);
  }

  bool Stepped() const { return state.options.clock_start.has_value(); }
  /// The stepped clock's moment: its time since power-on in both its clocks.
  Moment StepMoment() const {
    const base::Clock::Duration since = step_elapsed;
    return Moment{state.power_on + since, *state.options.clock_start + since};
  }
  // Every executed line moves the stepped clock, query or not, which makes timestamps depend on
  // the traffic instead of real time.
  Moment StepLine() {
    step_elapsed += Options::kLineStep;
    return StepMoment();
  }
  Moment StepReading() {
    // Uses the cycle time without time_scale: four readings at 0.5 s advance this clock by 2 s,
    // even when free running.
    step_elapsed += std::chrono::duration_cast<base::Clock::Duration>(
        std::chrono::duration<double>(state.cycle_seconds));
    return StepMoment();
  }

  /// Counts a reading against the scripted changes; those due take effect, in the
  /// order they were scripted.
  void AdvanceSchedule() {
    auto& list = state.schedule;
    for (auto& s : list) {
      // An entry with count 1 takes effect at the next counted reading. If several fall due
      // together, the later one overwrites the fields it shares with earlier ones.
      if (--s.readings_left > 0) continue;
      if (s.faults) state.faults = *s.faults;
      if (s.digital_word) state.digital_word = *s.digital_word;
    }
    // Removed after the loop, as erasing during it would disturb the iteration; each change thus
    // applies once.
    std::erase_if(list, [](const InstrumentState::Scheduled& s) { return s.readings_left <= 0; });
  }

  /// Makes the continuous readings whose cycle has ended by `now`.
  void Pump(base::Clock::TimePoint now) {
    if (gate.dropped()) return;
    if (FreeRunning()) {
      // At most one reading per poll, and only with an empty queue, so replies cannot pile up
      // without a cycle to pace them.
      if (cont.running() && out.Pending() == 0 && !state.faults.silent) Reading(now, now);
      return;
    }
    for (base::Clock::TimePoint t : cont.TakeDue(now)) {
      Reading(t, now);
      // A reading's reply can drop the link; the remaining due readings must then not be made.
      if (gate.dropped()) return;
    }
  }

  // Also forgets a half-received line, so the next byte starts a new one. Faults, scripted changes
  // and queued errors stay.
  void EndLink() {
    out.Clear();
    cont.Stop();
    state.continuous = false;
    input.clear();
    discarding = false;
  }

  mutable std::mutex mu;
  base::Clock& clock;
  InstrumentState state;
  Interpreter interp;
  OutputQueue out;
  ContinuousSchedule cont;
  PreparedLine reading_line;    // cont.line(), ready to run
  PreparedReply reading_reply;  // the bytes of the last reading
  ReplyGate gate;
  std::string input;
  bool discarding = false;  // the current line grew too long
  bool baud_ok = true;
  base::Clock::Duration step_elapsed{0};  // the stepped clock, with clock_start
  std::unique_ptr<std::FILE, FileCloser> log;
};

// Matches the exact spelling; on failure *out is left untouched.
bool ParseEmission(std::string_view text, Emission* out) {
  if (text == "within-class-a") *out = Emission::WithinClassA;
  else if (text == "above-class-a") *out = Emission::AboveClassA;
  else return false;
  return true;
}

Analyzer::Analyzer(Options options, base::Clock& clock)
    : impl_(std::make_unique<Impl>(std::move(options), clock)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
Analyzer::~Analyzer() = default;

// Works byte by byte, so a command may be split over several calls and one call may hold several
// commands.
void Analyzer::Write(std::string_view bytes) {
  std::lock_guard lock(impl_->mu);
  Impl& m = *impl_;
  if (m.gate.dropped()) return;
  // At the wrong line speed the analyzer sees only framing errors.
  if (!m.baud_ok) return;
  for (char c : bytes) {
    // A serial clear sends filler bytes ahead of its break; NUL is never part of a command.
    if (c == '\0') continue;
    // The length limit applies to formulas too: at kMaxLine characters a line feed ends the line
    // even inside an open quote.
    if (c == '\n' && !m.discarding && InsideFormula(m.input) && m.input.size() < kMaxLine) {
      m.input.push_back(c);
    } else if (c == '\n') {
      if (m.discarding) {
        // Reported once, at the line feed, instead of for each surplus byte; the part already
        // stored is not executed.
        m.state.status.PushError(err::kInputOverrun, "Input buffer overrun");
      } else {
        m.Line(m.input);
      }
      m.input.clear();
      m.discarding = false;
    } else if (m.input.size() < kMaxLine) {
      m.input.push_back(c);
    } else {
      // A line of exactly 16384 characters still runs; the next one marks it for discarding.
      m.discarding = true;
    }
  }
}

std::string Analyzer::Read(std::size_t max, base::Clock::TimePoint now) {
  std::string out;
  ReadInto(out, max, now);
  return out;
}

void Analyzer::ReadInto(std::string& out, std::size_t max, base::Clock::TimePoint now) {
  std::lock_guard lock(impl_->mu);
  impl_->Pump(now);
  impl_->out.ReadInto(out, max, now);
}

// Predicts without making readings, so asking does not advance the simulation.
std::optional<base::Clock::TimePoint> Analyzer::NextOutputTime() const {
  std::lock_guard lock(impl_->mu);
  const Impl& m = *impl_;
  std::optional<base::Clock::TimePoint> next = m.out.Next();
  if (m.gate.dropped() || m.state.faults.silent) return next;
  if (m.FreeRunning()) {
    // A free-running reading is made on demand, so the next output can be had right away.
    if (!next && m.cont.running()) next = m.clock.Now();
    return next;
  }
  if (auto c = m.cont.Next()) {
    // The earlier of queue and cycle wins: queued for 5 s, against a cycle ending at 3 s plus 1 s
    // delay, gives 4 s.
    const base::Clock::TimePoint t = *c + m.state.faults.reply_delay;
    if (!next || t < *next) next = t;
  }
  return next;
}

// Const, yet it makes the readings due by `now`, so polling moves the instrument state on.
std::size_t Analyzer::Available(base::Clock::TimePoint now) const {
  std::lock_guard lock(impl_->mu);
  impl_->Pump(now);
  return impl_->out.Available(now);
}

void Analyzer::DeviceClear() {
  std::lock_guard lock(impl_->mu);
  impl_->Log("<device clear>");
  impl_->EndLink();
  impl_->state.language = Language::Scpi;
}

std::uint8_t Analyzer::StatusByte(base::Clock::TimePoint now) const {
  std::lock_guard lock(impl_->mu);
  impl_->Pump(now);
  // A reply still waiting for its due time does not count as available output.
  return impl_->state.status.StatusByte(impl_->out.Available(now) > 0);
}

void Analyzer::SetHostBaud(std::uint32_t baud) {
  std::lock_guard lock(impl_->mu);
  Impl& m = *impl_;
  const bool ok = m.state.options.link != Link::Serial || baud == m.state.options.baud;
  // A partial line is dropped only when the match changes; repeating the same setting keeps it.
  if (ok != m.baud_ok) m.input.clear();
  m.baud_ok = ok;
}

bool Analyzer::Dropped() const {
  std::lock_guard lock(impl_->mu);
  return impl_->gate.dropped();
}

void Analyzer::SetFaults(const Faults& faults) {
  std::lock_guard lock(impl_->mu);
  impl_->state.faults = faults;
}

void Analyzer::PressKey(int code) {
  std::lock_guard lock(impl_->mu);
  impl_->state.pending_key = code;
}

void Analyzer::PressKeyAfter(int reading, int code) {
  std::lock_guard lock(impl_->mu);
  // Only one key can wait: a new call replaces it, and zero or less cancels the countdown.
  impl_->state.key_after = reading > 0 ? reading : 0;
  impl_->state.key_code = code;
}

void Analyzer::SetDigitalInputs(std::uint32_t word) {
  std::lock_guard lock(impl_->mu);
  impl_->state.digital_word = word;
}

void Analyzer::SetDigitalInputsAfter(int reading, std::uint32_t word) {
  std::lock_guard lock(impl_->mu);
  // Zero or less acts at once; 1 means the next counted reading.
  if (reading <= 0) {
    impl_->state.digital_word = word;
    return;
  }
  impl_->state.schedule.push_back({reading, std::nullopt, word});
}

void Analyzer::ScheduleFault(int reading, const Faults& faults) {
  std::lock_guard lock(impl_->mu);
  if (reading <= 0) {
    impl_->state.faults = faults;
    return;
  }
  // The empty last field leaves the digital word alone when these faults take effect.
  impl_->state.schedule.push_back({reading, faults, std::nullopt});
}

void Analyzer::SetTransientDelay(std::optional<base::Clock::Duration> delay) {
  std::lock_guard lock(impl_->mu);
  impl_->state.scope.SetTriggerDelay(delay);
}

const Options& Analyzer::options() const { return impl_->state.options; }

void Analyzer::ResetLink() {
  std::lock_guard lock(impl_->mu);
  impl_->gate.Reset();
  impl_->EndLink();
}

bool Analyzer::Continuous() const {
  std::lock_guard lock(impl_->mu);
  return impl_->state.continuous;
}

RemoteState Analyzer::Remote() const {
  std::lock_guard lock(impl_->mu);
  return impl_->state.remote;
}

}  // namespace sim
