/*
 * Runs command lines against the simulated instrument's state and collects their answers as text,
 * words or samples. A line is split into units; Prepare looks a unit up in the two command tables
 * by the language in force, Run checks its form, suffix and parameters against the row found, and
 * the row's handler does the work through Exec. A SHORT mnemonic without a row goes to ValueQuery
 * as a measured value. Execute prepares and runs unit by unit, so a command affects the units
 * after it. Replay keeps the prepared queries of a line for repeated readings and runs them with
 * settings and error reports suppressed.
 */
#include "sim/commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <functional>
#include <optional>

#include "sim/command_parser.h"
#include "sim/value_model.h"

namespace sim {
namespace {

// Which forms a row accepts. Run refuses the other form as an undefined header, not as a bad
// parameter.
enum class Form { Set, Query, Both };
// Run looks just at None or not None. The other kinds matter to Setting, which picks its parser
// and the type of its answer by them; the remaining handlers parse their text themselves.
enum class Param { None, Int, Real, Text, Any };

// Declared ahead because Handler names both types, while Command holds a Handler and Call refers
// back to a Command.
struct Exec;
struct Call;
using Handler = void (*)(Exec&, const Call&);

// One table row. A null name hides the row from that language, so the same header can be known in
// one language and undefined in the other.
struct Command {
  const char* scpi;        // keyword path, "[...]" marks an optional node; nullptr: none
  const char* short_name;  // SHORT mnemonic; nullptr: none
  Form form;
  Param param;
  bool suffix;  // accepts a numeric suffix (a channel, input or output number)
  Handler handler;
};

// What a handler learns about its unit. It holds references to the row and the unit, so it must
// not be kept beyond the handler call.
struct Call {
  const Command& cmd;
  const Unit& unit;
  // Also the first part of a setting's storage key, so it must come out the same however the host
  // spelled the header.
  std::string name;  // canonical name: the SHORT mnemonic or the SCPI pattern
  // -1 when the header had none; the handler then picks its own default.
  int suffix;
};

// Calendar fields in the ranges people write: the full year, and months from 1.
struct CivilTime {
  int year, month, day, hour, minute, second;
};

// Works in whole seconds. The _r variants fill the caller's own struct, so threads share no static
// buffer.
CivilTime Civil(base::Clock::WallTime wall, bool local) {
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(wall));
  std::tm tm{};
  if (local) {
    localtime_r(&t, &tm);
  } else {
    gmtime_r(&t, &tm);
  }
  // struct tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 become January
  // 2024.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// The context of one run of a line. It holds references to the state, the instant and the outcome,
// so it lives no longer than the run. The instant stays fixed, which makes the answers of one line
// belong together.
struct Exec {
  InstrumentState& st;
  const Moment& at;
  LineOutcome& out;
  // True while a kept line is run again for a reading. Set effects and error reports are then
  // suppressed, but a query that uses up state, such as "KEY?", still does so.
  bool replay;
  /// The signals of this line's instant, shared by its value queries.
  SignalCache& signals;
  /// The formula's user variables, parsed again only when the formula has changed.
  FormulaVariables& formula_variables;
  /// Those of the formula as it was at the line's first value query.
  const std::vector<std::optional<double>>* variables = nullptr;
  /// The calendar time of the line's instant, for its date and time queries.
  std::optional<CivilTime> civil{};
  /// Results of `out` this line has made. Those after them were left by an earlier run
  /// of the same line and are overwritten, so that their storage serves again.
  std::size_t made = 0;

  // Dropped in a replay, so a query that fails does not add another error with each reading.
  void Error(int code, std::string_view message) {
    if (!replay) st.status.PushError(code, message);
  }
  // Hands out the next slot of `out`. If an earlier run left three results, the first call reuses
  // slot 0 and sets `made` to 1. Clearing instead of replacing keeps the storage of the text and
  // words. Use the returned reference before asking for another result, as growing the list may
  // move it.
  QueryResult& Result(bool ascii, bool samples) {
    if (made == out.results.size()) out.results.emplace_back();
    QueryResult& r = out.results[made++];
    r.ascii = ascii;
    r.samples = samples;
    r.text.clear();
    r.words.clear();
    return r;
  }
  void Ascii(std::string text) { Result(true, false).text = std::move(text); }
  /// The empty words of a new result, to be filled.
  std::vector<Word>& Words() { return Result(false, false).words; }
  void Words(std::initializer_list<Word> w) { Words().assign(w); }
  void Samples(std::vector<Word> w) { Result(false, true).words = std::move(w); }
  /// A refused query answers nothing: its result is not one.
  void TakeBack() { --made; }
  /// Drops what an earlier run left beyond this one's results.
  void Finish() { out.results.resize(made); }
  /// Set commands do nothing while a continuous reading is replayed.
  bool Settable() const { return !replay; }
  // Converted on first use and kept, so "DATE?;TIME?" in one line costs one conversion.
  const CivilTime& Calendar() {
    if (!civil) civil = Civil(at.wall, st.options.local_time);
    return *civil;
  }
};

// Signed: positive when b is the later point, so the earlier one goes first.
double SecondsBetween(base::Clock::TimePoint a, base::Clock::TimePoint b) {
  return std::chrono::duration<double>(b - a).count();
}

// The stored sum plus, while running, the time since the mark. Started at 10 s and asked at 14 s
// it gives 4 s; after Stop the stored 4 s no longer grow.
double IntegrationSeconds(const InstrumentState& st, base::Clock::TimePoint now) {
  return st.integration_seconds + (st.integrating ? SecondsBetween(st.integration_mark, now) : 0.0);
}

// Leaves `value` untouched when it returns false. Letter case does not matter, but the text must
// match as a whole, so "01" is refused.
bool OnOff(std::string_view p, bool& value) {
  const std::string u = Upper(p);
  if (u == "ON" || u == "1") {
    value = true;
    return true;
  }
  if (u == "OFF" || u == "0") {
    value = false;
    return true;
  }
  return false;
}

/// The key of a plain setting: name, "#" suffix, "," group (the last of several
/// parameters; group 0 when there is only one).
std::string SettingKey(const Call& c, const std::vector<std::string>& params, bool query) {
  // For example "FLPS 10" is stored under "FLPS,0", "TACR2 1" under "TACR#2,0" and "FILT 1,2"
  // under "FILT,2", where "FILT? 2" finds it again.
  std::string key = c.name;
  if (c.suffix >= 0) key += "#" + std::to_string(c.suffix);
  std::string group = "0";
  // A query carries no value, so even a single parameter is the group.
  if (query && !params.empty()) group = params.back();
  // When setting, a single parameter is the value; a group needs at least a second one.
  if (!query && params.size() >= 2) group = params.back();
  return key + "," + group;
}

// --- handlers ---------------------------------------------------------------------

void Idn(Exec& e, const Call&) {
  // The four comma-separated fields of an IEEE 488.2 identification: maker, model, serial number
  // and firmware. The last two come from the options.
  e.Ascii(std::string("ORTELL,") + TraitsOf(e.st.options.model).name + "," +
          e.st.options.serial_number + "," + e.st.options.firmware);
}

void Rst(Exec& e, const Call&) {
  if (e.Settable()) e.st.Reset();
}

// A unit has finished before the next one runs, so neither form has anything to wait for. The
// wrong_opc fault changes the query's answer but not the status bit.
void Opc(Exec& e, const Call& c) {
  if (c.unit.query) {
    e.Ascii(e.st.faults.wrong_opc ? "0" : "1");
  } else if (e.Settable()) {
    e.st.status.SetOperationComplete();
  }
}

void Cls(Exec& e, const Call&) {
  if (e.Settable()) e.st.status.Clear();
}

/// An enable register ("*ESE", "*SRE"): its query, or a byte to set.
void EnableRegister(Exec& e, const Call& c, std::uint8_t (StatusModel::*get)() const,
                    void (StatusModel::*set)(std::uint8_t)) {
  // The member pointers let "*ESE" and "*SRE" share this code; they differ in nothing but the
  // accessors passed in.
  if (c.unit.query) return e.Ascii(std::to_string((e.st.status.*get)()));
  long v = 0;
  if (!ParseInt(c.unit.params, v)) return e.Error(err::kDataType, "Data type error");
  // Checked before the cast to one byte, which would otherwise turn 256 into 0.
  if (v < 0 || v > 255) return e.Error(err::kDataOutOfRange, "Data out of range");
  if (e.Settable()) (e.st.status.*set)(static_cast<std::uint8_t>(v));
}

void Ese(Exec& e, const Call& c) { EnableRegister(e, c, &StatusModel::ese, &StatusModel::set_ese); }
void Sre(Exec& e, const Call& c) { EnableRegister(e, c, &StatusModel::sre, &StatusModel::set_sre); }

void Esr(Exec& e, const Call&) { e.Ascii(std::to_string(e.st.status.TakeEsr())); }

void Stb(Exec& e, const Call&) {
  // The reply being made is the message; no earlier one can be pending here.
  e.Ascii(std::to_string(e.st.status.StatusByte(false)));
}

// In IEEE 488.2 an answer of 0 means that the self-test found no error.
void Tst(Exec& e, const Call&) { e.Ascii("0"); }
// For commands that are accepted without effect. Run has still checked their form and parameters.
// "*WAI" needs no more than this, as units run one after the other.
void Nothing(Exec&, const Call&) {}

// The new language applies from the next unit of the same line, because Execute looks a unit up
// just before running it. A line kept for Replay notices the change and is prepared again.
void Lang(Exec& e, const Call& c) {
  if (c.unit.query) return e.Ascii(e.st.language == Language::Short ? "SHORT" : "SCPI");
  const std::string p = Upper(c.unit.params);
  if (p != "SHORT" && p != "SCPI") return e.Error(err::kIllegalValue, "Illegal parameter value");
  if (e.Settable()) e.st.language = p == "SHORT" ? Language::Short : Language::Scpi;
}

void ErrAll(Exec& e, const Call&) { e.Ascii(e.st.status.TakeAll()); }
void ErrNext(Exec& e, const Call&) { e.Ascii(e.st.status.TakeNext()); }

// Execute moves Local to Remote once, before the first unit, so Local set here lasts through the
// rest of the line and ends with the next executed line.
void Gtl(Exec& e, const Call&) {
  if (e.Settable()) e.st.remote = RemoteState::Local;
}

// Execute raises just Local to Remote, so the lockout survives later lines until a command such as
// "GTL" changes it.
void Len(Exec& e, const Call&) {
  if (e.Settable()) e.st.remote = RemoteState::Lockout;
}

/// A switch ("CONT", "FRZ"): its query as 0 or 1, or ON/OFF to set.
void Switch(Exec& e, const Call& c, bool InstrumentState::*flag) {
  if (c.unit.query) return e.Words({Word::Int(e.st.*flag ? 1 : 0)});
  bool on = false;
  if (!OnOff(c.unit.params, on)) return e.Error(err::kIllegalValue, "Illegal parameter value");
  if (e.Settable()) e.st.*flag = on;
}

// Changes nothing but the flag; the readings themselves are not made here.
void Cont(Exec& e, const Call& c) { Switch(e, c, &InstrumentState::continuous); }

void Format(Exec& e, const Call& c) {
  if (c.unit.query) return e.Ascii(e.st.packed ? "PACKED" : "ASCII");
  const std::string p = Upper(c.unit.params);
  // Left unset on purpose: both accepting branches assign it and the refusing one returns before
  // it is read.
  bool packed;
  if (p == "PACKED" || p == "PACK") {
    packed = true;
  } else if (p == "ASCII" || p == "ASC" || p == "TEXT") {
    packed = false;
  } else {
    return e.Error(err::kIllegalValue, "Illegal parameter value");
  }
  if (e.Settable()) e.st.packed = packed;
}

/// Analyzer seconds of the flicker evaluation, in whole measuring cycles: a host that
/// sends "CONT ON" a little after "START" must not lose a cycle to that gap.
double EvaluatedSeconds(const InstrumentState& st, base::Clock::TimePoint now) {
  // Once stopped, the seconds stored by Stop are the answer, whatever the clock does afterwards.
  if (!st.evaluating) return st.evaluated_seconds;
  const double scale = st.options.time_scale;
  // Cycles counted since "START". This count stands when the clock is stepped or when time_scale
  // is 0, where elapsed time says nothing about cycles. Otherwise elapsed time replaces it: with
  // time_scale 0.01 and a cycle of 0.5 s, a cycle takes 0.005 s, so 0.012 s give floor(2.4) = 2
  // cycles, or 1.0 analyzer second. The 1e-6 keeps a quotient that rounding left just under a
  // whole number from losing a cycle.
  double cycles = st.cycles - st.evaluation_cycles;
  // A stepped clock moves by whole cycles already.
  if (scale > 0.0 && !st.options.clock_start)
    cycles = std::floor(SecondsBetween(st.evaluation_mark, now) / (scale * st.cycle_seconds) + 1e-6);
  // A count below the one remembered at the start adds nothing instead of taking time away.
  return st.evaluated_seconds + std::max(cycles, 0.0) * st.cycle_seconds;
}

// nullopt for a key never set or holding no number, which lets a caller tell that apart from a
// stored 0. The key needs its group part, as in "TREC,0".
std::optional<double> SettingValue(const InstrumentState& st, const std::string& key) {
  auto it = st.settings.find(key);
  double v = 0.0;
  if (it == st.settings.end() || !ParseReal(it->second, v)) return std::nullopt;
  return v;
}

// For callers to whom an unset value and 0 mean the same.
double SettingNumber(const InstrumentState& st, const std::string& key) {
  return SettingValue(st, key).value_or(0.0);
}

// The "FSTA?" answer while the evaluation still brings results.
constexpr std::int32_t kFlickerNewResults = 2;
// The "FSTA?" answer for readings after the one that completed the last period.
constexpr std::int32_t kFlickerFinished = 3;

/// The evaluation lasts "FLPS" periods of "FTIM" seconds; the reading that completes
/// the last period still brings new results, the readings after it report the end.
bool FlickerFinished(const InstrumentState& st, base::Clock::TimePoint now) {
  // In seconds. Unset it reads 0, and without a period length the evaluation never counts as
  // finished.
  const double period = SettingNumber(st, "FTIM,0");
  if (period <= 0.0) return false;
  // At least one period, so an unset "FLPS" does not end the evaluation at once.
  const double periods = std::max(1.0, SettingNumber(st, "FLPS,0"));
  // Strictly greater, so that the completing reading still counts as new. With "FTIM" 600 and
  // "FLPS" 12 the limit is 7200 s: a reading at 7200 s brings results, and with 0.5 s cycles the
  // one at 7200.5 s reports the end. The margin absorbs rounding in the sums.
  return EvaluatedSeconds(st, now) > periods * period + 1e-6;
}

// Restarts integration and flicker evaluation together from the line's instant. A second "START"
// without a "STOP" discards what had been gathered.
void Start(Exec& e, const Call&) {
  if (!e.Settable()) return;
  e.st.integrating = true;
  e.st.integration_seconds = 0.0;
  e.st.integration_mark = e.at.mono;
  e.st.evaluating = true;
  e.st.evaluated_seconds = 0.0;
  e.st.evaluation_mark = e.at.mono;
  // EvaluatedSeconds subtracts this count, so cycles from before the start do not count.
  e.st.evaluation_cycles = e.st.cycles;
  // In transient mode the same command arms the transient search.
  if (e.st.mode == 4) e.st.scope.Arm(e.at.mono);
}

// Each of the two measurements is closed only if it is running, so a repeated "STOP" leaves the
// stored figures alone.
void Stop(Exec& e, const Call&) {
  if (!e.Settable()) return;
  if (e.st.evaluating) {
    // Must come before the flag is cleared: with `evaluating` false, EvaluatedSeconds would return
    // the old stored figure and the time since "START" would be lost.
    e.st.evaluated_seconds = EvaluatedSeconds(e.st, e.at.mono);
    e.st.evaluating = false;
  }
  if (!e.st.integrating) return;
  // The same order matters here, since IntegrationSeconds adds the running part only while
  // `integrating` is set.
  e.st.integration_seconds = IntegrationSeconds(e.st, e.at.mono);
  e.st.integrating = false;
}

/// "FORM" with one quoted text (a doubled quote stands for one); the text may span lines.
void Formula(Exec& e, const Call& c) {
  // Answers in the form the command accepts: quotes around the text and inner quotes doubled, so
  // a"b is sent as "a""b". The reply can be sent back as a parameter unchanged.
  if (c.unit.query) {
    std::string quoted = "\"";
    for (char ch : e.st.formula) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return e.Ascii(quoted + "\"");
  }
  const std::string_view p = c.unit.params;
  // The length test matters for a lone quote, which would pass as both the first and the last
  // character.
  if (p.size() < 2 || p.front() != '"' || p.back() != '"')
    return e.Error(err::kDataType, "Data type error");
  std::string text;
  // Walks the text between the outer quotes; the bound leaves out the closing one.
  for (std::size_t i = 1; i + 1 < p.size(); ++i) {
    if (p[i] == '"') {
      // An inner quote needs its partner before the closing quote. In "a"b" the quote after a is
      // followed by b, and in "a"" its only neighbour is the closing quote; both are syntax
      // errors.
      if (i + 2 >= p.size() || p[i + 1] != '"') return e.Error(err::kSyntax, "Syntax error");
      ++i;
    }
    text.push_back(p[i]);
  }
  // Stored after the whole text has passed, so a refused formula leaves the old one in place.
  if (e.Settable()) e.st.formula = std::move(text);
}

// Only flags the request in the outcome; the caller of Execute has to act on it.
void Actn(Exec& e, const Call&) { e.out.acquisition = true; }

void Date(Exec& e, const Call&) {
  const CivilTime& t = e.Calendar();
  e.Words({Word::DateOf(DateWord(t.year, t.month, t.day))});
}

void Time(Exec& e, const Call&) {
  const CivilTime& t = e.Calendar();
  e.Words({Word::TimeOf(TimeWord(t.hour, t.minute, t.second))});
}

// The configured cycle, the same value that "CYCL?" gives, not a measured duration.
void Cycr(Exec& e, const Call&) { e.Words({Word::Real(e.st.cycle_seconds)}); }

void Key(Exec& e, const Call&) {
  e.Words({Word::Int(e.st.pending_key)});
  // A key press is delivered once; after that the answer is 0 until another key is pending. This
  // is not held back in a replay, so a repeated reading uses up the key as well.
  e.st.pending_key = 0;
}

void Fsta(Exec& e, const Call&) {
  e.Words({Word::Int(FlickerFinished(e.st, e.at.mono) ? kFlickerFinished : kFlickerNewResults)});
}

/// A setting kept as text and answered back by its query.
void Setting(Exec& e, const Call& c) {
  // One handler serves the plain settings. The row's Param decides how values are checked and how
  // the query answers, and the key decides where the text is kept.
  const std::vector<std::string> params = SplitParams(c.unit.params);
  const std::string key = SettingKey(c, params, c.unit.query);
  if (c.unit.query) {
    auto it = e.st.settings.find(key);
    // A setting that was never sent reads as 0.
    const std::string v = it == e.st.settings.end() ? "0" : it->second;
    if (c.cmd.param == Param::Text) return e.Ascii(v);
    double d = 0.0;
    ParseReal(v, d);
    // Parsed as a real first, so the stored text is read in one way for both number types and then
    // cut to a whole number.
    if (c.cmd.param == Param::Int) return e.Words({Word::Int(static_cast<std::int32_t>(d))});
    return e.Words({Word::Real(d)});
  }
  if (params.empty()) return e.Error(err::kMissingParameter, "Missing parameter");
  for (std::size_t i = 0; i < params.size(); ++i) {
    long l = 0;
    double d = 0.0;
    // The last of several parameters names the group: in "FILT 1,2" the value is 1 and the group
    // 2.
    const bool group = params.size() >= 2 && i + 1 == params.size();
    // A group must be an integer whatever the row's kind, a Text value just has to be non-empty,
    // and other values are parsed by their kind.
    const bool ok = c.cmd.param == Param::Text && !group
                        ? !params[i].empty()
                        : (c.cmd.param == Param::Real && !group ? ParseReal(params[i], d)
                                                                : ParseInt(params[i], l));
    // Returns before anything is stored, so a bad group does not leave a half-applied setting.
    if (!ok) return e.Error(err::kDataType, "Data type error");
    // Groups run from 0 to 3.
    if (group && (l < 0 || l > 3)) return e.Error(err::kDataOutOfRange, "Data out of range");
  }
  // Kept as the host wrote it and converted when it is read.
  std::string value = params.front();
  if (!e.Settable()) return;
  e.st.settings[key] = value;
}

void Mode(Exec& e, const Call& c) {
  if (c.unit.query) return e.Words({Word::Int(e.st.mode)});
  long v = 0;
  if (!ParseInt(c.unit.params, v)) return e.Error(err::kDataType, "Data type error");
  // Mode 4 is the transient mode, in which "START" also arms the search.
  if (v < 0 || v > 4) return e.Error(err::kDataOutOfRange, "Data out of range");
  if (e.Settable()) e.st.mode = static_cast<int>(v);
}

void Cycl(Exec& e, const Call& c) {
  if (c.unit.query) return e.Words({Word::Real(e.st.cycle_seconds)});
  double v = 0.0;
  if (!ParseReal(c.unit.params, v)) return e.Error(err::kDataType, "Data type error");
  // Written as a negated range so that NaN, which fails every comparison, is refused too. The
  // lower limit also keeps the cycle usable as a divisor in EvaluatedSeconds.
  if (!(v >= 0.05 && v <= 3600.0)) return e.Error(err::kDataOutOfRange, "Data out of range");
  if (e.Settable()) e.st.cycle_seconds = v;
}

// --- scope memory and transient search ---------------------------------------------

ScopeInputs ScopeIn(const InstrumentState& st) {
  // Gathers what the scope memory needs from the rest of the state. It is built anew for a query,
  // so a changed cycle, mode or setting shows at the next one.
  ScopeInputs in;
  in.power_on = st.power_on;
  in.cycle_seconds = st.cycle_seconds;
  in.mode = st.mode;
  // The member's own default is the fallback, so an unset "TREC" keeps the default while a stored
  // 0 is passed on as 0.
  in.record_seconds = SettingValue(st, "TREC,0").value_or(in.record_seconds);
  in.pre_percent = SettingValue(st, "TPRE,0").value_or(in.pre_percent);
  return in;
}

/// The group a scope query names, or the active one when it names none.
bool ScopeGroup(Exec& e, const Call& c, long& group) {
  // Preset to the active group, which stays when the parameter is empty. On false an error has
  // been reported and the caller simply returns.
  group = e.st.scope.active_group();
  const std::string_view p = Trim(c.unit.params);
  if (!p.empty() && !ParseInt(p, group)) {
    e.Error(err::kDataType, "Data type error");
    return false;
  }
  if (e.st.scope.CheckGroup(group) < 0) {
    e.Error(err::kIllegalValue, "Illegal parameter value");
    return false;
  }
  return true;
}

/// A scope setting taken as one integer by `set`, which answers 0 or an error number.
void ScopeSet(Exec& e, const Call& c, int (ScopeMemory::*set)(long)) {
  long v = 0;
  if (!ParseInt(c.unit.params, v)) return e.Error(err::kDataType, "Data type error");
  // Must precede the call, because the setter both checks and stores; a replay may not reach it.
  if (!e.Settable()) return;
  const int rc = (e.st.scope.*set)(v);
  // The setter's number is reported as it is and just selects the message. An answer of 0 passes
  // both tests and reports nothing.
  if (rc == err::kDataOutOfRange) return e.Error(rc, "Data out of range");
  if (rc < 0) return e.Error(rc, "Illegal parameter value");
}

void Smpl(Exec& e, const Call&) { e.Words({Word::Real(e.st.scope.BaseRate())}); }
void Gmem(Exec& e, const Call&) { e.Words({Word::Int(e.st.scope.MemorySize())}); }

void Gfrq(Exec& e, const Call&) {
  // The rate of the capture as it stands at the line's instant, whereas "SMPL?" gives the base
  // rate.
  e.Words({Word::Real(e.st.scope.Current(ScopeIn(e.st), e.at.mono).rate)});
}

void Gmul(Exec& e, const Call& c) {
  if (c.unit.query) return e.Words({Word::Int(e.st.scope.multiplier())});
  ScopeSet(e, c, &ScopeMemory::SetMultiplier);
}

void Ssam(Exec& e, const Call& c) {
  long group = 0;
  if (!c.unit.query) return ScopeSet(e, c, &ScopeMemory::SetMask);
  if (ScopeGroup(e, c, group)) e.Words({Word::Int(e.st.scope.Mask(ScopeIn(e.st), e.at.mono))});
}

void Sact(Exec& e, const Call& c) {
  if (c.unit.query) return e.Words({Word::Int(e.st.scope.active_group())});
  ScopeSet(e, c, &ScopeMemory::SetActiveGroup);
}

/// "SBTR? g" and "SATR? g": the lowest and highest sample index around the trigger point.
void Window(Exec& e, const Call& c, bool before) {
  long group = 0;
  if (!ScopeGroup(e, c, group)) return;
  // Taken at the line's instant, so "SBTR?;SATR?" in one line describe the capture at the same
  // moment.
  const Capture cap = e.st.scope.Current(ScopeIn(e.st), e.at.mono);
  e.Words({Word::Int(before ? cap.before : cap.after)});
}
void Sbtr(Exec& e, const Call& c) { Window(e, c, true); }
void Satr(Exec& e, const Call& c) { Window(e, c, false); }

/// "FRZ?" is 1 while the memory is frozen, which is also how a transient search
/// reports that it has triggered.
void Frz(Exec& e, const Call& c) {
  // Asked with the current instant, because an armed search can trigger merely by time passing,
  // without a further command.
  if (c.unit.query) return e.Words({Word::Int(e.st.scope.Frozen(ScopeIn(e.st), e.at.mono) ? 1 : 0)});
  bool on = false;
  if (!OnOff(c.unit.params, on)) return e.Error(err::kIllegalValue, "Illegal parameter value");
  if (!e.Settable()) return;
  if (on) {
    e.st.scope.Freeze(ScopeIn(e.st), e.at.mono);
  } else {
    // The same call that "TCTL 0" makes.
    e.st.scope.Release();
  }
}

// Arms the search in any mode, whereas "START" does so in mode 4 alone. Values other than 0 and 1
// are refused.
void Tctl(Exec& e, const Call& c) {
  if (c.unit.query) return e.Words({Word::Int(e.st.scope.Armed() ? 1 : 0)});
  long v = 0;
  if (!ParseInt(c.unit.params, v)) return e.Error(err::kDataType, "Data type error");
  if (v != 0 && v != 1) return e.Error(err::kIllegalValue, "Illegal parameter value");
  if (!e.Settable()) return;
  if (v == 1) {
    e.st.scope.Arm(e.at.mono);
  } else {
    e.st.scope.Release();
  }
}

void Tsta(Exec& e, const Call&) {
  e.Words({Word::Int(e.st.scope.SearchStatus(ScopeIn(e.st), e.at.mono))});
}

/// "WAVEk? code,(a:b)": samples a to b, relative to the trigger point, of signal `code`
/// of display channel k.
void Wave(Exec& e, const Call& c) {
  // The range uses a colon, so splitting at commas leaves it whole: "WAVE2? 3,(0:99)" gives "3"
  // and "(0:99)", that is samples 0 to 99 of signal code 3 on display channel 2.
  const std::vector<std::string> params = SplitParams(c.unit.params);
  if (params.size() != 2) return e.Error(err::kMissingParameter, "Missing parameter");
  long code = 0;
  bool malformed = false;
  const std::optional<Range> r = ParseRange(params[1], malformed);
  // An empty result covers both a missing and a malformed range, so the flag needs no test of its
  // own.
  if (!ParseInt(params[0], code) || !r) return e.Error(err::kSyntax, "Syntax error");
  const Capture cap = e.st.scope.Current(ScopeIn(e.st), e.at.mono);
  std::vector<Word> words;
  const int channel = c.suffix < 0 ? 1 : c.suffix;
  // Fills a local list, so a refusal has no result to take back.
  const int rc = e.st.scope.Samples(cap, channel, static_cast<int>(code), r->from, r->to, words);
  if (rc == err::kHeaderSuffix) return e.Error(rc, "Header suffix out of range");
  if (rc == err::kIllegalValue) return e.Error(rc, "Illegal parameter value");
  if (rc < 0) return e.Error(rc, "Data out of range");
  e.Samples(std::move(words));
}

// --- what a discovery asks ----------------------------------------------------------

std::uint32_t OptionWord(const Options& o) {
  // A word given in the options replaces the model's usual one as a whole, channel count included.
  if (o.option_word) return *o.option_word;
  // Both interfaces, IEEE488, flicker, harmonics to 99, transients; a VARO8 also CE.
  constexpr std::uint32_t kCommon = 0x1 | 0x2 | 0x8 | (1u << 8) | (1u << 9) | (1u << 10);
  // 8u << 24 puts the channel count 8 into bits 24 to 27, where MeasuringChannels reads it back.
  if (o.model == Model::VARO8) return kCommon | (1u << 17) | (8u << 24);
  return kCommon;
}

/// Measuring channels the analyzer reports to a discovery.
int MeasuringChannels(const Options& o) {
  // The smaller models have a fixed count; their option word does not change it.
  if (o.model == Model::VARO1) return 1;
  if (o.model == Model::VARO4) return 4;
  // A word of 0x06000000 gives 6 channels. A count of 0 means none was stated, and the model's own
  // number is used.
  const int n = static_cast<int>((OptionWord(o) >> 24) & 0xF);
  return n > 0 ? n : TraitsOf(o.model).measuring;
}

void Opt(Exec& e, const Call&) { e.Ascii(std::to_string(OptionWord(e.st.options))); }

/// Without a suffix a channel query is about the first channel.
int ChannelOf(const Call& c) { return c.suffix < 0 ? 1 : c.suffix; }

// Reports the error itself, so callers just return on false.
bool ChannelOk(Exec& e, const Call& c) {
  const int n = ChannelOf(c);
  if (n >= 1 && n <= MeasuringChannels(e.st.options)) return true;
  e.Error(err::kHeaderSuffix, "Header suffix out of range");
  return false;
}

/// The sensor on a channel's current input, quoted; the first three phases carry clamps.
void Iden(Exec& e, const Call& c) {
  if (!ChannelOk(e, c)) return;
  const int n = ChannelOf(c);
  e.Ascii(n <= 3 ? "\"Clamp 100A, 1mV/A\"" : "\"No clamp\"");
}

/// The range list of the input the detector setting selects: the count, then the ranges.
void RangeList(Exec& e, const Call& c, bool voltage) {
  // Three steps: check the channel, read its detector setting, and answer with the list for that
  // detector.
  if (!ChannelOk(e, c)) return;
  const int n = ChannelOf(c);
  // Must equal the key that SettingKey builds for the detector rows, such as "SENS:CURR:DET#2,0".
  // Changing those patterns or the key format would make this lookup miss.
  const std::string key = std::string(voltage ? "SENS:VOLT:DET" : "SENS:CURR:DET") + "#" +
                          std::to_string(n) + ",0";
  auto it = e.st.settings.find(key);
  const std::string det = it == e.st.settings.end() ? "0" : it->second;
  // Indexed by the detector value. The first number states how many ranges follow and has to be
  // kept in step when a list is edited.
  static const char* const kVoltage[] = {"8,1,3,10,30,100,300,600,1000",
                                         "6,0.03,0.1,0.3,1,3,10"};
  static const char* const kCurrent[] = {"7,0.03,0.1,0.3,1,3,10,30", "6,0.01,0.03,0.1,0.3,1,3",
                                         "4,0.1,0.3,1,3"};
  long d = 0;
  ParseInt(det, d);
  // The last valid index: two voltage lists, three current lists. A detector outside them gets the
  // first list.
  const long top = voltage ? 1 : 2;
  e.Ascii((voltage ? kVoltage : kCurrent)[d < 0 || d > top ? 0 : d]);
}
void VoltageRanges(Exec& e, const Call& c) { RangeList(e, c, true); }
void CurrentRanges(Exec& e, const Call& c) { RangeList(e, c, false); }

// Choice lists: one leading character, then "value,label;" items.
void Filters(Exec& e, const Call&) { e.Ascii("\"0,Off;1,2 kHz;2,20 kHz;3,100 kHz;\""); }
void Couplings(Exec& e, const Call&) { e.Ascii("\"0,AC+DC;1,AC;2,DC;\""); }
void Wirings(Exec& e, const Call& c) {
  // The group has to be given; Run does not check parameters of queries, so an empty one is
  // refused here.
  const std::string group(Trim(c.unit.params));
  if (group != "0" && group != "1") return e.Error(err::kIllegalValue, "Illegal parameter value");
  // The second group exists when there are more than 4 measuring channels.
  if (group == "1" && MeasuringChannels(e.st.options) <= 4)
    return e.Error(err::kIllegalValue, "Illegal parameter value");
  e.Ascii("\"0,1 x single phase;1,3-phase 3-wire;2,3-phase 4-wire;3,3-phase 3-wire Aron;\"");
}

// --- the table --------------------------------------------------------------------

constexpr Param N = Param::None;
// Brief names that keep a table row to one line.
constexpr Param INT = Param::Int;
constexpr Param REAL = Param::Real;
constexpr Param TEXT = Param::Text;
constexpr Param ANY = Param::Any;
constexpr Form SET = Form::Set;
constexpr Form QRY = Form::Query;
constexpr Form BOTH = Form::Both;

// Found by their exact name in either language, before the language is considered. They have no
// short or long form and take no suffix.
const Command kCommon[] = {
    {"*IDN", "*IDN", QRY, N, false, Idn},   {"*RST", "*RST", SET, N, false, Rst},
    {"*OPC", "*OPC", BOTH, N, false, Opc},  {"*CLS", "*CLS", SET, N, false, Cls},
    {"*ESE", "*ESE", BOTH, INT, false, Ese}, {"*SRE", "*SRE", BOTH, INT, false, Sre},
    {"*ESR", "*ESR", QRY, N, false, Esr},   {"*STB", "*STB", QRY, N, false, Stb},
    {"*TST", "*TST", QRY, N, false, Tst},   {"*WAI", "*WAI", SET, N, false, Nothing},
};

// Searched from the top, and the first matching row wins. A plain setting needs no more than a row
// with Setting as its handler. Some names are also read back as keys, such as "FTIM,0", "FLPS,0",
// "TREC,0" and "TPRE,0", so renaming those rows needs the readers changed too. A SHORT name
// entered here takes precedence over a measured value of the same name, as values are looked up
// after the table has failed.
const Command kTable[] = {
    // language, errors, local/remote, output
    {"SYSTem:LANGuage", "LANG", BOTH, ANY, false, Lang},
    {"LANGuage", nullptr, SET, ANY, false, Lang},
    {"SYSTem:ERRor:ALL", "ERRALL", QRY, N, false, ErrAll},
    {"SYSTem:ERRor[:NEXT]", "ERR", QRY, N, false, ErrNext},
    {"GTL", "GTL", SET, N, false, Gtl},
    {"LEN", "LEN", SET, N, false, Len},
    {"CONTinuous", "CONT", BOTH, ANY, false, Cont},
    {"FORMat[:DATA]", "FRMT", BOTH, ANY, false, Format},
    // inputs, ranges and digital outputs
    {"SENSe:CURRent:DETector", nullptr, BOTH, INT, true, Setting},
    {"SENSe:VOLTage:DETector", nullptr, BOTH, INT, true, Setting},
    {"SENSe:CURRent:RANGe:AUTO", nullptr, BOTH, INT, true, Setting},
    {"SENSe:VOLTage:RANGe:AUTO", nullptr, BOTH, INT, true, Setting},
    {"SENSe:CURRent:RANGe[:UPPer]", nullptr, BOTH, REAL, true, Setting},
    {"SENSe:VOLTage:RANGe[:UPPer]", nullptr, BOTH, REAL, true, Setting},
    {"SENSe:CURRent:SCALe", nullptr, BOTH, REAL, true, Setting},
    {"SENSe:VOLTage:SCALe", nullptr, BOTH, REAL, true, Setting},
    {"SOURce:DIGital:CONDition", nullptr, BOTH, INT, true, Setting},
    // what a discovery asks
    {"SYSTem:OPTion", nullptr, QRY, N, false, Opt},
    {"SENSe:CURRent:IDENtification", nullptr, QRY, N, true, Iden},
    {"SENSe:VOLTage:RANGe:LINTernal", nullptr, QRY, N, true, VoltageRanges},
    {"SENSe:CURRent:RANGe:LINTernal", nullptr, QRY, N, true, CurrentRanges},
    {"SENSe:FILTer:LFILter", nullptr, QRY, N, false, Filters},
    {"INPut:LCOupling", nullptr, QRY, N, false, Couplings},
    {"SENSe:LWIRing", nullptr, QRY, ANY, false, Wirings},
    // measuring control and readings
    {nullptr, "MODE", BOTH, INT, false, Mode},
    {nullptr, "CYCL", BOTH, REAL, false, Cycl},
    {nullptr, "START", SET, N, false, Start},
    {nullptr, "STOP", SET, N, false, Stop},
    {nullptr, "ACTN", SET, N, false, Actn},
    {nullptr, "INIM", SET, N, false, Nothing},
    {nullptr, "COPY", SET, N, false, Nothing},
    // scope memory and transient search
    {nullptr, "FRZ", BOTH, ANY, false, Frz},
    {nullptr, "SMPL", QRY, N, false, Smpl},
    {nullptr, "GMEM", QRY, N, false, Gmem},
    {nullptr, "GFRQ", QRY, N, false, Gfrq},
    {nullptr, "GMUL", BOTH, INT, false, Gmul},
    {nullptr, "SSAM", BOTH, ANY, false, Ssam},
    {nullptr, "SACT", BOTH, INT, false, Sact},
    {nullptr, "SBTR", QRY, ANY, false, Sbtr},
    {nullptr, "SATR", QRY, ANY, false, Satr},
    {nullptr, "TCTL", BOTH, INT, false, Tctl},
    {nullptr, "TSTA", QRY, N, false, Tsta},
    {nullptr, "WAVE", QRY, ANY, true, Wave},
    {nullptr, "DATE", QRY, N, false, Date},
    {nullptr, "TIME", QRY, N, false, Time},
    {nullptr, "CYCR", QRY, N, false, Cycr},
    {nullptr, "KEY", QRY, N, false, Key},
    {nullptr, "FSTA", QRY, N, false, Fsta},
    {nullptr, "FORM", BOTH, ANY, false, Formula},
    // plain settings of the settings script
    {nullptr, "AVER", BOTH, INT, false, Setting},  {nullptr, "COUPL", BOTH, INT, false, Setting},
    {nullptr, "SYNC", BOTH, INT, false, Setting},  {nullptr, "FILT", BOTH, INT, false, Setting},
    {nullptr, "SCPL", BOTH, INT, false, Setting},  {nullptr, "HREF", BOTH, INT, false, Setting},
    {nullptr, "TRGA", BOTH, INT, false, Setting},  {nullptr, "TRGP", BOTH, INT, false, Setting},
    {nullptr, "TRGT", BOTH, INT, false, Setting},  {nullptr, "TRDE", BOTH, INT, false, Setting},
    {nullptr, "TRDF", BOTH, INT, false, Setting},  {nullptr, "TRDL", BOTH, REAL, false, Setting},
    {nullptr, "TRDH", BOTH, REAL, false, Setting}, {nullptr, "WIRE", BOTH, INT, false, Setting},
    {nullptr, "ARON", BOTH, INT, false, Setting},  {nullptr, "FLPS", BOTH, INT, false, Setting},
    {nullptr, "HTIM", BOTH, INT, false, Setting},  {nullptr, "EDIT", BOTH, INT, false, Setting},
    {nullptr, "EVAL", BOTH, INT, false, Setting},  {nullptr, "SMOO", BOTH, INT, false, Setting},
    {nullptr, "FTIM", BOTH, INT, false, Setting},  {nullptr, "FDIV", BOTH, INT, false, Setting},
    {nullptr, "TACR", BOTH, INT, true, Setting},   {nullptr, "TOCR", BOTH, INT, true, Setting},
    {nullptr, "TSRC", BOTH, INT, true, Setting},   {nullptr, "TLIA", BOTH, REAL, true, Setting},
    {nullptr, "TLIB", BOTH, REAL, true, Setting},  {nullptr, "TDT", BOTH, REAL, false, Setting},
    {nullptr, "TDU", BOTH, REAL, false, Setting},  {nullptr, "TDX", BOTH, INT, false, Setting},
    {nullptr, "TDUR", BOTH, REAL, true, Setting},  {nullptr, "TREC", BOTH, REAL, false, Setting},
    {nullptr, "TPRE", BOTH, INT, false, Setting},  {nullptr, "TFUN", BOTH, INT, true, Setting},
    {nullptr, "AIHI", BOTH, REAL, true, Setting},  {nullptr, "AILO", BOTH, REAL, true, Setting},
    {nullptr, "AOHI", BOTH, REAL, true, Setting},  {nullptr, "AOLO", BOTH, REAL, true, Setting},
    {nullptr, "AOIX", BOTH, TEXT, true, Setting},  {nullptr, "ZSUP", BOTH, INT, false, Setting},
};

/// Matches SCPI nodes against a pattern with optional "[:NODE]" parts; collects the
/// numeric suffix (the last one given).
bool MatchScpi(std::string_view pattern, const std::vector<ScpiNode>& nodes, int& suffix) {
  // Works in two steps: the pattern is cut into nodes, then these are matched against the header
  // with backtracking over the optional ones.
  struct PatternNode {
    std::string_view keyword;
    bool optional;
  };
  std::vector<PatternNode> pat;
  while (!pattern.empty()) {
    // "FORMat[:DATA]" yields FORMat as required and DATA as optional. A bracket opens before the
    // colon, so the two are removed in that order.
    bool optional = false;
    if (pattern.front() == '[') {
      optional = true;
      pattern.remove_prefix(1);
    }
    if (!pattern.empty() && pattern.front() == ':') pattern.remove_prefix(1);
    std::size_t end = 0;
    while (end < pattern.size() && pattern[end] != ':' && pattern[end] != '[' &&
           pattern[end] != ']')
      ++end;
    pat.push_back({pattern.substr(0, end), optional});
    pattern.remove_prefix(end);
    if (!pattern.empty() && pattern.front() == ']') pattern.remove_prefix(1);
  }
  // A std::function because the lambda has to call itself. p and n are the positions in the
  // pattern and in the header, and sfx is the last suffix seen.
  std::function<bool(std::size_t, std::size_t, int)> match = [&](std::size_t p, std::size_t n,
                                                                  int sfx) -> bool {
    if (p == pat.size()) {
      // Leftover header nodes mean no match: "SYST:ERR:ALL" fails against "SYSTem:ERRor[:NEXT]",
      // which keeps it apart from "SYST:ERR".
      if (n != nodes.size()) return false;
      // Written on a full match only, so a failed attempt leaves the caller's value alone.
      suffix = sfx;
      return true;
    }
    // First tries to use up a header node. A later suffix replaces an earlier one, and a node
    // without one keeps it.
    if (n < nodes.size() && KeywordMatches(pat[p].keyword, nodes[n].keyword) &&
        match(p + 1, n + 1, nodes[n].suffix >= 0 ? nodes[n].suffix : sfx))
      return true;
    // Otherwise an optional node is passed over with the header position unchanged, which is how
    // "SYST:ERR" matches without NEXT.
    return pat[p].optional && match(p + 1, n, sfx);
  };
  return match(0, 0, -1);
}

/// The canonical key part of a SCPI pattern: its short forms joined by ":".
std::string ScpiShortName(std::string_view pattern) {
  // "SENSe:CURRent:RANGe[:UPPer]" becomes "SENS:CURR:RANG". Optional nodes are left out, so a
  // setting has one key whether or not the host wrote them.
  std::string out;
  bool optional = false;
  for (char c : pattern) {
    if (c == '[') optional = true;
    if (c == ']') optional = false;
    if (optional) continue;
    // The cast is needed because isupper is undefined for negative char values.
    if (c == ':' || std::isupper(static_cast<unsigned char>(c)) || c == '*') out.push_back(c);
  }
  return out;
}

// With `cmd` null, a non-empty name is a SHORT mnemonic that may still be a measured value, and an
// empty one is an undefined header.
struct Found {
  const Command* cmd = nullptr;
  std::string name;
  int suffix = -1;
};

// The pointers returned lead into the constant tables, so a result may be kept after the lookup.
Found Lookup(Language language, const Unit& u) {
  if (!u.header.empty() && u.header.front() == '*') {
    const std::string h = Upper(u.header);
    for (const Command& c : kCommon)
      if (h == c.scpi) return {&c, c.scpi, -1};
    return {};
  }
  // The SCPI branch never returns a name without a command, so nothing falls through to the
  // measured values from here.
  if (language == Language::Scpi) {
    std::vector<ScpiNode> nodes;
    if (!ParseScpiHeader(u.header, nodes)) return {};
    for (const Command& c : kTable) {
      int suffix = -1;
      if (c.scpi && MatchScpi(c.scpi, nodes, suffix)) return {&c, ScpiShortName(c.scpi), suffix};
    }
    return {};
  }
  std::string mnemonic;
  int suffix = -1;
  if (!ParseShortHeader(u.header, mnemonic, suffix)) return {};
  for (const Command& c : kTable)
    if (c.short_name && mnemonic == c.short_name) return {&c, mnemonic, suffix};
  // Keeps the mnemonic and suffix, so Prepare can look for a measured value of that name.
  return {nullptr, mnemonic, suffix};
}

/// The channel-less readings a host's single-value query sends; SCPI understands them too.
constexpr std::string_view kFunctionQueries[] = {
    "UAC",  "UCF",  "UDC",  "UTRMS", "UFF",  "UMAX", "UMIN", "UPP",  "UREC", "IAC",  "ICF",
    "IDC",  "ITRMS", "IFF", "IMAX",  "IMIN", "IPP",  "IREC", "EP",   "ES",   "EI",   "EQ",
    "FLDC", "FLDX", "FLLT", "FLMO",  "FLST", "FLTR", "FSTR", "FREQ", "P",    "PM",   "SM",
    "QM",   "S",    "PF",   "PHI",   "Q",    "HUHD", "HIHD", "CYCL", "DIST"};

bool IsFunctionQuery(const Unit& u) {
  if (!u.query) return false;
  // One root colon is allowed, so ":UTRMS?" counts like "UTRMS?". The comparison is with the whole
  // header, so "UTRMS1?" is not in the list and stays with the language in force.
  const std::string h = Upper(Trim(u.header[0] == ':' ? std::string_view(u.header).substr(1)
                                                      : std::string_view(u.header)));
  for (std::string_view q : kFunctionQueries)
    if (h == q) return true;
  return false;
}

/// Line k of the formula defines variable k; a line "name = number" (or a bare number)
/// gives it that value, other lines leave it to the analyzer's own calculation.
std::vector<std::optional<double>> UserVariables(std::string_view formula) {
  // "a = 2", "b = x" and "3" on three lines give 2, nothing and 3. A line without a number still
  // takes its place, which keeps index and line number together.
  std::vector<std::optional<double>> vars;
  while (!formula.empty()) {
    // Without a further line break, find returns npos and the minimum becomes the rest of the
    // text, so a last line needs no break.
    const std::size_t end = std::min(formula.find('\n'), formula.size());
    std::string_view line = formula.substr(0, end);
    formula.remove_prefix(std::min(end + 1, formula.size()));
    // Takes what follows the last "=" of the line; without one the whole line is tried as a
    // number.
    if (const std::size_t eq = line.rfind('='); eq != std::string_view::npos)
      line = line.substr(eq + 1);
    double v = 0.0;
    vars.push_back(ParseReal(Trim(line), v) ? std::optional<double>(v) : std::nullopt);
  }
  return vars;
}

}  // namespace

/// One unit of a line with what it names looked up.
struct PreparedStep {
  // An owned copy, since Replay keeps the steps after the split line is gone.
  Unit unit;
  Language language;      // the language it was looked up in
  Found found;
  const ValueDef* value;  // a value query of the SHORT language; else nullptr
  std::optional<Range> range;  // of a value query
  // Recorded while preparing and reported when the step runs, so preparing has no effect on the
  // error queue.
  bool malformed_range = false;
};

// The reference points into this object and holds until a call with a different formula.
const std::vector<std::optional<double>>& FormulaVariables::Of(const std::string& formula) {
  if (!made_ || formula != formula_) {
    formula_ = formula;
    values_ = UserVariables(formula);
    made_ = true;
  }
  return values_;
}

namespace {

// Answers a measured value. It settles range and channel, passes on the line's common instant,
// cache and formula variables, and lets the value model fill a new result.
void ValueQuery(Exec& e, const PreparedStep& s) {
  const ValueDef* def = s.value;
  const int suffix = s.found.suffix;
  if (!def) return e.Error(err::kUndefinedHeader, "Undefined header");
  if (!s.unit.query) return e.Error(err::kUndefinedHeader, "Undefined header");
  // The array has 32 sub-values, numbered 0 to 31, so the range 31 to 31 is the last one.
  std::optional<Range> range = s.range;
  // A single-value query of a half-wave array reads its latest sub-value.
  if (suffix < 0 && !range && def->shape == ValueShape::Array32) range = Range{31, 31};
  if (s.malformed_range) return e.Error(err::kSyntax, "Syntax error");
  // Fixed at the line's first value query; a later "FORM" in the same line does not alter the
  // variables for the queries after it.
  if (!e.variables) e.variables = &e.formula_variables.Of(e.st.formula);
  ValueInputs in;
  in.seconds = SecondsBetween(e.st.power_on, e.at.mono);
  in.integration_seconds = IntegrationSeconds(e.st, e.at.mono);
  in.cycles = e.st.cycles;
  in.digital_word = e.st.digital_word;
  in.variables = *e.variables;
  in.cache = &e.signals;
  // Without a channel a reading is that of the first one.
  const int channel = suffix >= 0 ? suffix : (def->address == ValueAddress::None ? 0 : 1);
  // Opens a result before it is known whether the evaluation succeeds, so that the words go
  // straight into reused storage.
  const int rc = e.st.values.Evaluate(*def, channel, range, in, e.Words());
  if (rc >= 0) return;
  // Gives the slot back on failure. Without this the refused query would leave an empty or partial
  // result among the answers.
  e.TakeBack();
  if (rc == err::kHeaderSuffix) return e.Error(rc, "Header suffix out of range");
  if (rc == err::kParameterNotAllowed) return e.Error(rc, "Parameter not allowed");
  e.Error(rc, "Data out of range");
}

// Lookup and range parsing without touching the state, which is what lets Replay keep the steps
// for later runs.
PreparedStep Prepare(const Unit& u, Language state_language) {
  // The listed readings are looked up as SHORT even while SCPI is in force. "CYCL?" then finds its
  // table row, and "UTRMS?" goes on to the value model.
  const Language language =
      !u.header.empty() && IsFunctionQuery(u) ? Language::Short : state_language;
  PreparedStep s{u, language, Lookup(language, u), nullptr};
  if (!s.found.cmd && language == Language::Short && !s.found.name.empty()) {
    // An unknown name gives null here and becomes an undefined header when ValueQuery runs.
    s.value = ValueModel::Find(s.found.name);
    s.range = ParseRange(u.params, s.malformed_range);
  }
  return s;
}

// Checks a unit against its row before the handler sees it: form first, then suffix, then
// parameters. The first failure is the one reported.
void Run(Exec& e, const PreparedStep& s) {
  const Unit& u = s.unit;
  const Found& f = s.found;
  if (!f.cmd) {
    if (s.language == Language::Short && !f.name.empty()) {
      ValueQuery(e, s);
    } else {
      e.Error(err::kUndefinedHeader, "Undefined header");
    }
    return;
  }
  const Command& c = *f.cmd;
  if ((u.query && c.form == Form::Set) || (!u.query && c.form == Form::Query))
    return e.Error(err::kUndefinedHeader, "Undefined header");
  if (f.suffix >= 0 && !c.suffix) return e.Error(err::kHeaderSuffix, "Header suffix out of range");
  // Applies to set commands only; what a query may carry is left to its handler.
  if (!u.query && c.param == Param::None && !u.params.empty())
    return e.Error(err::kParameterNotAllowed, "Parameter not allowed");
  if (!u.query && c.param != Param::None && u.params.empty())
    return e.Error(err::kMissingParameter, "Missing parameter");
  c.handler(e, Call{c, u, f.name, f.suffix});
}

}  // namespace

// Defaulted here, where PreparedStep is complete, because destroying or moving the list of steps
// needs the full type.
PreparedLine::PreparedLine() = default;
PreparedLine::~PreparedLine() = default;
PreparedLine::PreparedLine(PreparedLine&&) noexcept = default;
PreparedLine& PreparedLine::operator=(PreparedLine&&) noexcept = default;

LineOutcome Interpreter::Execute(std::string_view line, const Moment& at, bool replay) {
  LineOutcome out;
  // Fresh for the line, so its value queries share signals of one instant and nothing carries over
  // to the next line.
  SignalCache signals;
  FormulaVariables variables;
  Exec e{state_, at, out, replay, signals, variables};
  // A received line ends local operation. This comes before the units so that a "GTL" in the line
  // has the last word.
  if (!replay && state_.remote == RemoteState::Local) state_.remote = RemoteState::Remote;
  for (const Unit& u : SplitLine(line)) {
    // Set as soon as a query is seen, even if it is then refused and leaves no result.
    if (u.query) out.had_query = true;
    if (replay && !u.query) continue;
    // Prepared just before it runs, with the language as it is by then, so "LANG SHORT;UTRMS1?"
    // reads its second unit as SHORT.
    Run(e, Prepare(u, state_.language));
  }
  e.Finish();
  return out;
}

// Runs the queries of a line again without splitting or looking them up anew. The returned outcome
// belongs to `line` and is overwritten by the next Replay with it, so copy what has to last.
const LineOutcome& Interpreter::Replay(PreparedLine& line, std::string_view text, const Moment& at) {
  // The language is part of the test because the same text can name something else in the other
  // one. Set commands are not kept, so the language cannot change while the steps run.
  if (!line.ready_ || line.language_ != state_.language || line.text_ != text) {
    line.text_ = std::string(text);
    line.language_ = state_.language;
    line.steps_.clear();
    for (const Unit& u : SplitLine(text))
      if (u.query) line.steps_.push_back(Prepare(u, state_.language));
    line.ready_ = true;
  }
  LineOutcome& out = line.outcome_;
  // "ACTN" has no query form and is never among the steps, so a replay requests no acquisition.
  out.acquisition = false;
  out.had_query = !line.steps_.empty();
  // The caches and the outcome live in the line, so the parsed formula and the result storage
  // serve the next reading too.
  Exec e{state_, at, out, true, line.signals_, line.variables_};
  for (const PreparedStep& s : line.steps_) Run(e, s);
  // Trims results left over when this run made fewer than the one before.
  e.Finish();
  return out;
}

// The common commands first, then the rows that have a name in this language. SCPI names are
// patterns such as "SYSTem:ERRor[:NEXT]", not headers ready to send, and measured values are not
// included.
std::vector<std::string> CommandNames(Language language) {
  std::vector<std::string> names;
  for (const Command& c : kCommon) names.emplace_back(c.scpi);
  for (const Command& c : kTable) {
    const char* n = language == Language::Scpi ? c.scpi : c.short_name;
    if (n) names.emplace_back(n);
  }
  return names;
}

}  // namespace sim
