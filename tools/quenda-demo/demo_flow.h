#pragma once
// The newcomer's first run, played as an operator would on the real panels: search,
// discovery, a few values (one of them a harmonic order range), confirmation with
// logging on, connect, a continuous run, stop. Log files and notebook land in `dir`.

#include <functional>
#include <string>
#include <vector>

#include "shell/ui/headless.h"
#include "state/state.h"

namespace demo {

struct Options {
  std::string dir;   // where the log files and the notebook go
  int seconds = 5;   // length of the continuous run, in the analyzer's time
  std::string note = "first run with the simulated analyzer";  // typed into the notebook
  /// The measuring mode (config::kMode...), the plain values picked in it and the
  /// harmonic value (none when empty) picked for orders `order_from` to `order_to`.
  int mode = 3;
  std::vector<std::string> values = {"Utrms1", "Itrms1", "P1"};
  std::string harmonic = "Uharm1";
  int order_from = 1, order_to = 5;
  /// Played on the panels once the values are picked, before the connect; negative stops.
  std::function<int()> before_connect;
  /// Called while the operator watches the run; false stops the run early.
  std::function<bool()> watching;
};

/// The one analyzer the flow finds: a simulated VARO4 on the first serial port, on the
/// program's clock; the machine's own ports are not searched. Call before the start.
/// `target` names another simulated analyzer ("sim:VARO8?harmonics=above-class-a").
void UseSimulatedAnalyzer(ui::Headless& h, const std::string& target = "sim:VARO4");

/// Plays the flow on a started program (measure::StartQuenda) whose VISA aliases put
/// an analyzer on a serial port. 0 on success; otherwise -1 with the step that failed
/// appended to `steps`, which also lists every step done.
int Play(ui::Headless& h, state::State& s, const Options& o, std::vector<std::string>* steps);

/// Log file name the flow chooses in `dir`.
std::string LogPath(const std::string& dir);
/// Where the session close stores the notebook of that log file.
std::string NotebookPath(const std::string& dir);

}  // namespace demo
