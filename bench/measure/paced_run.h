#pragma once
// What the run benchmarks share: the process's processor time, quenda-sim started on a
// TCP port, and a program made ready for a continuous run of N readings of the first K
// values of the normal-mode catalogue, logged to a file (the session open).

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "config/catalogue.h"
#include "config/signal_list.h"
#include "config/signal_panel.h"
#include "measure/run.h"
#include "measure/session_init.h"
#include "shell/ui/ui.h"
#include "state/state.h"
#include "visa/visa_config.h"

namespace bench_run {

/// Processor seconds of this process, all its threads, so far.
inline double CpuSeconds() {
  rusage use{};
  ::getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
}

/// quenda-sim on a free TCP port at `time_scale`; its pid (or -1) and in `port` where it
/// listens.
inline pid_t StartSim(const char* sim, const std::string& time_scale, std::string* port) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::execl(sim, sim, "--tcp", "0", "--time-scale", time_scale.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string banner;
  for (char c; ::read(out[0], &c, 1) == 1 && c != '\n';) banner += c;
  ::close(out[0]);
  const std::size_t at = banner.find("tcp 127.0.0.1:");
  if (at == std::string::npos) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  *port = banner.substr(at + 14);
  return pid;
}

struct RunSetup {
  std::filesystem::path dir;  // the working directory; the log file is dir/run.txt
  std::string sim_port;
  int readings = 0, values = 0;
  bool count = false;        // the last value is the simulator's cycle counter
  bool no_log = false;
  int lines_per_file = 0;    // 0: one file
};

/// Start-up, the values picked, logging and the duration set, the session opened; "" or
/// what failed.
inline std::string PrepareRun(ui::Ui& ui, state::State& state, const RunSetup& r) {
  visa::LoadAliasText("ASRL1::INSTR = tcp:127.0.0.1:" + r.sim_port + "\n");
  if (app::StartQuenda(ui, state) != 0) return "start-up failed";
  ui.RemovePopup(state.panels.panelPar2);
  state.iface.baud = 115200;
  std::ofstream(r.dir / "setting.cfg") << "2\n\n" << (r.dir / "run") << "\n\n"
                                       << "SYST:LANG SHORT;*OPC?\nCYCL 0.500000;*OPC?\n"
                                       << "FRMT PACKED;*OPC?\n";
  config::ResetCatalogue(state.config, config::kModeNormal);
  const int leading = r.count ? r.values - 1 : r.values;
  int count_entry = -1;
  for (int i = 0; i < static_cast<int>(state.config.sig_list.size()); ++i) {
    if (state.config.sig_list[i].label == "count1") count_entry = i;
    if (static_cast<int>(state.config.signals.items.size()) >= leading) continue;
    int to = 1;
    config::Pick(state.config, i, 1, &to, 0);
  }
  if (r.count) {
    int to = 1;
    if (count_entry < 0 ||
        config::Pick(state.config, count_entry, 1, &to, 0) != config::PickResult::kAdded)
      return "no cycle counter in the catalogue";
  }
  config::ShowSignalList(ui, state);
  state::AsParam& a = state.as_param;
  a.data_file = r.no_log ? 0 : 1;
  state::SetFileName(&a, (r.dir / "run.txt").c_str());
  a.lines_per_file = r.lines_per_file > 0 ? r.lines_per_file : r.readings + 10;
  a.interval = 0;
  // The replies' cycle is the set 0.5 s whatever the simulator's pace: the duration
  // limit counts readings.
  a.duration_limited = 1;
  a.dur_hour = 0;
  a.dur_min = 0;
  a.dur_sec = r.readings / 2;
  state.config.meas_param0.cycle = 0.5f;
  measure::ChangeOperationalMode(ui, state, 0);
  if (measure::InitVAROSession(ui, state) != 0) return "session did not open";
  return {};
}

}  // namespace bench_run
