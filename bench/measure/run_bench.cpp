// A continuous run end to end against quenda-sim over TCP: the session, the worker's
// reader and the whole per-reading pipeline, for N readings of the first K values of the
// normal-mode catalogue.
//
//   measure_run_bench SIM READINGS VALUES     prints "RESULT quenda K N seconds values/s cpu"
//   (cpu: processor seconds of this process, all its threads; the simulator not counted)

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "base/clock.h"
#include "config/catalogue.h"
#include "config/signal_list.h"
#include "config/signal_panel.h"
#include "measure/run.h"
#include "measure/session_close.h"
#include "measure/session_init.h"
#include "shell/ui/headless.h"
#include "shell/ui/ui.h"
#include "visa/visa_config.h"

namespace {

namespace fs = std::filesystem;

int Fail(const char* what) {
  std::fprintf(stderr, "measure_run_bench: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: measure_run_bench SIM READINGS VALUES");
  const int readings = std::atoi(argv[2]), values = std::atoi(argv[3]);
  int out[2];
  if (::pipe(out) != 0) return Fail("pipe");
  const pid_t sim = ::fork();
  if (sim == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::execl(argv[1], argv[1], "--tcp", "0", "--time-scale", "0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string banner;
  for (char c; ::read(out[0], &c, 1) == 1 && c != '\n';) banner += c;
  const std::size_t at = banner.find("tcp 127.0.0.1:");
  if (at == std::string::npos) return Fail("the simulator did not say where it listens");

  char tmpl[] = "/tmp/quenda_run_bench_XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) return Fail("mkdtemp");
  const fs::path dir = tmpl;
  fs::current_path(dir);
  int rc = 0;
  {
    base::SystemClock clock;
    ui::ScriptedOperator op;
    ui::Ui ui{clock, op};
    ui.SetWaitMode(ui::WaitMode::Headless);
    visa::SetClock(clock);
    visa::LoadAliasText("ASRL1::INSTR = tcp:127.0.0.1:" + banner.substr(at + 14) + "\n");
    state::State state;
    if (app::StartQuenda(ui, state) != 0) return Fail("start-up failed");
    ui.RemovePopup(state.panels.panelPar2);
    state.iface.baud = 115200;
    std::ofstream(dir / "setting.cfg") << "2\n\n" << (dir / "run") << "\n\n"
                                       << "SYST:LANG SHORT;*OPC?\nCYCL 0.500000;*OPC?\n"
                                       << "FRMT PACKED;*OPC?\n";
    config::ResetCatalogue(state.config, config::kModeNormal);
    for (int i = 0; i < static_cast<int>(state.config.sig_list.size()) &&
                    static_cast<int>(state.config.signals.items.size()) < values;
         ++i) {
      int to = 1;
      config::Pick(state.config, i, 1, &to, 0);
    }
    config::ShowSignalList(ui, state);
    const int k = static_cast<int>(state.config.signals.items.size());
    state::AsParam& a = state.as_param;
    a.data_file = 1;
    state::SetFileName(&a, (dir / "run.txt").c_str());
    a.lines_per_file = readings + 10;
    a.interval = 0;
    // The replies' cycle is the set 0.5 s whatever the simulator's pace: the duration
    // limit counts readings.
    a.duration_limited = 1;
    a.dur_hour = 0;
    a.dur_min = 0;
    a.dur_sec = readings / 2;
    state.config.meas_param0.cycle = 0.5f;
    measure::ChangeOperationalMode(ui, state, 0);
    if (measure::InitVAROSession(ui, state) != 0) return Fail("session did not open");
    const auto start = std::chrono::steady_clock::now();
    if (measure::StartMeasure(ui, state) != 0 || state.functionID <= 0) return Fail("no run");
    int result = -1;
    ui.WaitForFunction(state.functionID, &result);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ui.ProcessSystemEvents();
    const int n = 2 * a.dur_sec;
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    const double cpu = use.ru_utime.tv_sec + use.ru_stime.tv_sec +
                       1e-6 * (use.ru_utime.tv_usec + use.ru_stime.tv_usec);
    std::printf("RESULT quenda %d %d %.3f %.1f %.3f\n", k, n, took, static_cast<double>(n) * k / took,
                cpu);
    if (state.VAROX_open.load() == 1) measure::CloseVAROSession(ui, state, 0);
  }
  fs::current_path("/");
  fs::remove_all(dir);
  ::kill(sim, SIGTERM);
  ::waitpid(sim, nullptr, 0);
  return rc;
}
