// Stands in for sim_backend.cpp in builds without the simulator, so that a sim: alias
// fails with a reason instead of a link error.
#include "visa/sim_backend.h"

namespace visa {

std::unique_ptr<Backend> OpenSimBackend(const std::string& target, Interface, base::Clock&, ViStatus* status,
                                        std::string* why) {
  *status = VI_ERROR_RSRC_NFOUND;
  *why = "'" + target + "' needs the simulated analyzer, which this build does not include";
  return nullptr;
}

sim::Analyzer* SimAnalyzerFor(const std::string&, Interface, base::Clock&) { return nullptr; }

void ForgetSimAnalyzers() {}

}  // namespace visa
