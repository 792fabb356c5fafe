#pragma once
// The whole program headless for one command: started on a clock, its popups answered
// by a batch operator that prints every message to standard error, the analyzer
// found through the start page as an operator finds it. Leaves a connected analyzer
// in local operation when it goes.

#include <memory>
#include <optional>
#include <string>

#include "app/batch_operator.h"
#include "base/clock.h"
#include "shell/ui/ui.h"
#include "state/state.h"

namespace cli {

// Exit codes a script can rely on.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;  // a measurement or file error, told on standard error
inline constexpr int kUsage = 2;

/// Which analyzer to work with: the search's one, or a named serial or GPIB resource
/// probed alone at `baud` (serial; 0 is the first trial rate).
struct AnalyzerChoice {
  std::string resource;
  int baud = 0;
};

/// A usage problem of the choice ("" when it is usable).
std::string CheckChoice(const AnalyzerChoice& choice);

class Program {
 public:
  /// `tool` prefixes the tool's own messages on standard error.
  Program(base::Clock& clock, std::string tool);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  /// Start-up as the desktop program does it; kDone or kFailed.
  int Start();
  /// Plays the start page's search, or the manual probe of the named resource; one
  /// analyzer found is explored by the discovery at once. kFailed only when the start
  /// page refused the choice; the entries are in `s.search`.
  int Search(const AnalyzerChoice& choice);
  /// Search, then kDone when exactly one analyzer was found and explored.
  int FindAnalyzer(const AnalyzerChoice& choice);
  /// The first confirmation of the parameters dialog, then the configuration loaded
  /// from `path` as the menu command loads it (log choosers as the operator answers).
  /// The analyzer found before stays the one used: the interface saved in the file is
  /// where the analyzer was then, not where the command was told to find it.
  int LoadConfiguration(const std::string& path);

  /// True once the program told of a failure: a message, or the error panel shown
  /// (whose text goes to standard error once).
  bool Failed();
  /// The tool's own failure on standard error; returns kFailed.
  int Fail(const std::string& text) const;

  base::Clock& clock;
  app::BatchOperator op;
  std::unique_ptr<state::State> state;  // large; outlives the model's workers
  ui::Ui ui;
  state::State& s;

 private:
  std::string tool_;
  bool error_panel_told_ = false;
  std::optional<state::Iface> found_;  // the interface of the analyzer found
};

}  // namespace cli
