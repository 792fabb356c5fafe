#pragma once
// The in-process simulated analyzer behind "sim:MODEL[?key=value&...]" alias targets.
// One analyzer per target text, made on first use and kept until ForgetSimAnalyzers(),
// so its state survives close and open as a real instrument's would.

#include <memory>
#include <string>

#include "base/clock.h"
#include "visa/backend.h"
#include "visa/resource_name.h"

namespace sim {
class Analyzer;
}

namespace visa {

/// Backend on the analyzer of `target`, seen over `intf` (serial or GPIB). `clock` is
/// the session clock: reads wait on it, so a fake clock makes time-outs free.
std::unique_ptr<Backend> OpenSimBackend(const std::string& target, Interface intf, base::Clock& clock,
                                        ViStatus* status, std::string* why);

/// The analyzer of `target`, made when there is none yet; null when the target is
/// malformed or the simulator is not part of this build.
sim::Analyzer* SimAnalyzerFor(const std::string& target, Interface intf, base::Clock& clock);

void ForgetSimAnalyzers();

}  // namespace visa
