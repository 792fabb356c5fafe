// What watching costs the run: a continuous run of a 1 ms measuring cycle against
// quenda-sim over TCP, 8 values logged to a file, once alone and once with the live view
// serving W watchers (WebSocket clients in a process of their own, reading everything
// they are sent). Alternates the two, RUNS times each.
//
//   remote_live_view_bench SIM [READINGS=10000] [WATCHERS=20] [RUNS=5]
//
//   prints per pair "PAIR k plain_cpu watched_cpu server_cpu rows_logged rows_shown
//   messages", then "SERVER percent", the median share of the view's own thread against
//   the plain run, and "RESULT percent", the median of the pairs' rises in processor time
//   (this process, all threads, from the run's start to its end; the simulator and the
//   watchers are not counted). On a busy machine the rise wanders by several percent
//   from pair to pair; the server's share does not.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "bench/measure/paced_run.h"
#include "measure/row_tap.h"
#include "measure/run.h"
#include "measure/session_close.h"
#include "remote/live_view.h"
#include "remote/run_context.h"
#include "shell/ui/headless.h"
#include "shell/ui/ui.h"
#include "tests/remote/web_client.h"

namespace {

namespace fs = std::filesystem;

constexpr int kValues = 8;

int Fail(const char* what) {
  std::fprintf(stderr, "remote_live_view_bench: %s\n", what);
  return 1;
}

using bench_run::CpuSeconds;

/// The watchers: a child process that waits for "PORT TOKEN" on its standard input,
/// opens `n` push channels, reads every message until each closes and prints the count.
pid_t StartWatchers(int n, int* to_child, int* from_child) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid != 0) {
    ::close(in[0]);
    ::close(out[1]);
    *to_child = in[1];
    *from_child = out[0];
    return pid;
  }
  ::close(in[1]);
  ::close(out[0]);
  char line[256] = {};
  std::size_t got = 0;
  while (got + 1 < sizeof line && ::read(in[0], line + got, 1) == 1 && line[got] != '\n') ++got;
  int port = 0;
  char token[128] = {};
  if (std::sscanf(line, "%d %127s", &port, token) != 2) ::_exit(2);
  std::vector<std::unique_ptr<remote_test::Watcher>> ws;
  for (int i = 0; i < n; ++i)
    ws.push_back(std::make_unique<remote_test::Watcher>(port, std::string("/live?token=") + token));
  // Every one admitted with its first picture before the run starts.
  long messages = 0;
  for (auto& w : ws) messages += w->Message().opcode == 1;
  if (::write(out[1], "ready\n", 6) != 6) ::_exit(3);
  // Round robin would let one slow reader hold the others up: poll them all.
  std::vector<pollfd> fds;
  for (auto& w : ws) fds.push_back({w->fd(), POLLIN, 0});
  int open = n;
  while (open > 0 && ::poll(fds.data(), fds.size(), 60000) > 0) {
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const auto m = ws[i]->Message();
      if (m.opcode == 1) {
        ++messages;
      } else {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  ::dprintf(out[1], "%ld\n", messages);
  ::_exit(0);
}

struct Outcome {
  double cpu = 0;
  double server_cpu = 0;  // the live view's own thread
  long rows_logged = 0, rows_shown = 0, messages = 0;
};

bool RunOnce(const char* sim_path, int readings, int watchers, Outcome* result) {
  // The set 0.5 s cycle at 0.002 of real time: a reading every millisecond.
  std::string sim_port;
  const pid_t sim = bench_run::StartSim(sim_path, "0.002", &sim_port);
  if (sim < 0) return false;
  int to_watchers = -1, from_watchers = -1;
  const pid_t watcher_pid = watchers > 0 ? StartWatchers(watchers, &to_watchers, &from_watchers) : -1;

  char tmpl[] = "/tmp/quenda_view_bench_XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) return false;
  const fs::path dir = tmpl;
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  bool ok = true;
  {
    base::SystemClock clock;
    ui::ScriptedOperator op;
    ui::Ui ui{clock, op};
    ui.SetWaitMode(ui::WaitMode::Headless);
    visa::SetClock(clock);
    state::State state;
    if (const std::string problem = bench_run::PrepareRun(ui, state, {dir, sim_port, readings, kValues});
        !problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return false;
    }
    std::unique_ptr<remote::LiveView> view;
    if (watchers > 0) {
      std::string error;
      view = remote::LiveView::Start({}, &error);
      if (!view) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
      }
      remote::RunContext c;
      c.columns = remote::ColumnsOf(state);
      c.running = true;
      view->SetContext(c);
      measure::AttachRows(state, view->rows());
      ::dprintf(to_watchers, "%d %s\n", view->port(), view->token().c_str());
      char ready[8] = {};
      if (::read(from_watchers, ready, 6) != 6) return false;
    }
    const double cpu_before = CpuSeconds();
    const double server_before = view ? view->ServerCpuSeconds() : 0;
    if (measure::StartMeasure(ui, state) != 0 || state.functionID <= 0) return false;
    int rc = -1;
    ui.WaitForFunction(state.functionID, &rc);
    if (view) view->PushNow();  // the last rows reach the watchers within the run
    result->cpu = CpuSeconds() - cpu_before;
    if (view) result->server_cpu = view->ServerCpuSeconds() - server_before;
    ui.ProcessSystemEvents();
    if (state.VAROX_open.load() == 1) measure::CloseVAROSession(ui, state, 0);
    std::ifstream log(dir / "run_0.txt");
    result->rows_logged = 0;
    for (std::string line; std::getline(log, line);) result->rows_logged += !line.empty();
    if (view) {
      result->rows_shown = static_cast<long>(readings) - static_cast<long>(view->rows()->dropped());
      if (view->counts().dropped_slow != 0) std::fprintf(stderr, "a watcher was dropped as slow\n");
      view.reset();  // closes the watchers
      char count[32] = {};
      if (::read(from_watchers, count, sizeof count - 1) > 0) result->messages = std::atol(count);
    }
  }
  fs::current_path(old);
  fs::remove_all(dir);
  if (watcher_pid > 0) {
    ::close(to_watchers);
    ::close(from_watchers);
    ::waitpid(watcher_pid, nullptr, 0);
  }
  ::kill(sim, SIGTERM);
  ::waitpid(sim, nullptr, 0);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: remote_live_view_bench SIM [READINGS] [WATCHERS] [RUNS]");
  const int readings = argc > 2 ? std::atoi(argv[2]) : 10000;
  const int watchers = argc > 3 ? std::atoi(argv[3]) : 20;
  const int runs = argc > 4 ? std::atoi(argv[4]) : 5;
  if (readings < 2 || readings % 2 != 0 || watchers < 1 || runs < 1)
    return Fail("READINGS even and positive, WATCHERS and RUNS positive");
  std::vector<double> rises, server_shares;
  for (int k = 0; k < runs; ++k) {
    Outcome plain, watched;
    if (!RunOnce(argv[1], readings, 0, &plain) || !RunOnce(argv[1], readings, watchers, &watched))
      return Fail("a run failed");
    std::printf("PAIR %d %.4f %.4f %.4f %ld %ld %ld\n", k, plain.cpu, watched.cpu, watched.server_cpu,
                watched.rows_logged, watched.rows_shown, watched.messages);
    std::fflush(stdout);
    rises.push_back(100.0 * (watched.cpu - plain.cpu) / plain.cpu);
    server_shares.push_back(100.0 * watched.server_cpu / plain.cpu);
  }
  std::sort(rises.begin(), rises.end());
  std::sort(server_shares.begin(), server_shares.end());
  std::printf("SERVER %.1f\n", server_shares[server_shares.size() / 2]);
  std::printf("RESULT %.1f\n", rises[rises.size() / 2]);
  return 0;
}
