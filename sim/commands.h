#pragma once
// The command table of the virtual analyzer and the interpreter that runs a line
// against it. Every command is listed once with its SCPI and its SHORT form; the
// common IEEE 488.2 commands are understood in both languages, the value queries of
// the catalogue in SHORT only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "sim/instrument_state.h"
#include "sim/reply_format.h"
#include "sim/value_model.h"

namespace sim {

/// When a line is executed.
struct Moment {
  base::Clock::TimePoint mono{};
  base::Clock::WallTime wall{};
};

struct LineOutcome {
  std::vector<QueryResult> results;  // one per query, in order
  bool had_query = false;            // the line asked for something, answered or not
  bool acquisition = false;          // "ACTN" prefix: the line is the per-cycle reading
};

struct PreparedStep;

/// The user variables of a formula's lines, parsed again only when the formula changes.
class FormulaVariables {
 public:
  const std::vector<std::optional<double>>& Of(const std::string& formula);

 private:
  bool made_ = false;
  std::string formula_;
  std::vector<std::optional<double>> values_;
};

/// A line split and looked up once, to be run again and again as the continuous
/// readings run their acquisition line.
class PreparedLine {
 public:
  PreparedLine();
  ~PreparedLine();
  PreparedLine(PreparedLine&&) noexcept;
  PreparedLine& operator=(PreparedLine&&) noexcept;

 private:
  friend class Interpreter;
  bool ready_ = false;
  std::string text_;
  Language language_ = Language::Scpi;
  std::vector<PreparedStep> steps_;  // its queries
  // Kept from one run to the next for their storage.
  LineOutcome outcome_;
  SignalCache signals_;
  FormulaVariables variables_;
};

class Interpreter {
 public:
  explicit Interpreter(InstrumentState& state) : state_(state) {}

  /// Runs a line (without its line feed). With `replay` only its queries are answered,
  /// as a continuous-mode reading does, and nothing enters the error queue.
  LineOutcome Execute(std::string_view line, const Moment& at, bool replay = false);
  /// Runs `text` as Execute does with `replay`, with the same outcome, from `line`, which
  /// it prepares first when `text` or the language has changed since.
  /// The outcome lives in `line` until its next run.
  const LineOutcome& Replay(PreparedLine& line, std::string_view text, const Moment& at);

 private:
  InstrumentState& state_;
};

/// Names of every command of the table in one language (for --help and tests).
std::vector<std::string> CommandNames(Language language);

}  // namespace sim
