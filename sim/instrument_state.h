#pragma once
// The settings and run state of one virtual analyzer that commands change; the
// transport-facing parts (output queue, timing of replies) live in the analyzer.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "sim/analyzer.h"
#include "sim/scope_memory.h"
#include "sim/status.h"
#include "sim/value_model.h"

namespace sim {

struct InstrumentState {
  InstrumentState(const Options& o) : options(o), values(o.model, o.harmonics), scope(o.model, o) {}

  /// "*RST": the power-on settings; status, errors and the link stay.
  void Reset() {
    language = Language::Scpi;
    packed = false;
    continuous = false;
    scope.Reset();
    integrating = false;
    integration_seconds = 0.0;
    cycle_seconds = kDefaultCycle;
    mode = 0;
    settings.clear();
    formula.clear();
    evaluating = false;
    evaluated_seconds = 0.0;
  }

  static constexpr double kDefaultCycle = 0.5;

  Options options;
  ValueModel values;
  ScopeMemory scope;
  StatusModel status;
  Faults faults;

  Language language = Language::Scpi;
  bool packed = false;
  bool continuous = false;
  RemoteState remote = RemoteState::Local;

  double cycle_seconds = kDefaultCycle;
  int mode = 0;
  /// Plain settings by canonical key ("COUPL,1", "SENS:CURR:RANG:AUTO#2"), as text.
  std::map<std::string, std::string> settings;

  bool integrating = false;
  double integration_seconds = 0.0;  // up to integration_mark
  base::Clock::TimePoint integration_mark{};

  /// The user formula of "FORM", without its quotes; its lines define the user variables.
  std::string formula;

  /// Flicker evaluation, started by "START": analyzer seconds evaluated up to the mark
  /// (wall time divided by the time scale, or cycles when there is no cycle delay).
  bool evaluating = false;
  double evaluated_seconds = 0.0;
  base::Clock::TimePoint evaluation_mark{};
  double evaluation_cycles = 0.0;  // cycles at the mark

  int pending_key = 0;
  int key_after = 0;  // > 0: readings to go until key_code is pressed
  int key_code = 0;
  std::uint32_t digital_word = 0;
  /// Changes that come with a later reading (continuous or step), counted down.
  struct Scheduled {
    int readings_left = 0;
    std::optional<Faults> faults;
    std::optional<std::uint32_t> digital_word;
  };
  std::vector<Scheduled> schedule;
  double cycles = 0.0;
  base::Clock::TimePoint power_on{};
};

}  // namespace sim
