// A continuous run end to end against quenda-sim over TCP: the session, the worker's
// reader and the whole per-reading pipeline, for N readings of the first K values of the
// normal-mode catalogue, logged to a file.
//
//   measure_run_bench SIM READINGS VALUES [options]
//     --time-scale X       the simulator's (default 0: no cycle delay; the set cycle is 0.5 s)
//     --lines-per-file N   rows per log file before a continuation file (default: one file)
//     --count              the last value is the simulator's cycle counter ("count1"), so
//                          the rows can be checked for gaps, repeats and order
//     --keep DIR           the run's files go to DIR (made if missing) and stay there
//     --no-log             logging off: what the run costs without its log file
//
//   prints "RESULT quenda K N seconds values/s run_cpu total_cpu switches" and
//   "MEMORY before_run at_1s end" (VmHWM in kB). run_cpu: processor seconds of this
//   process, all its threads, from the run's start to its end; total_cpu: since the
//   process started. The simulator is not counted.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "base/clock.h"
#include "base/process_memory.h"
#include "config/catalogue.h"
#include "config/signal_list.h"
#include "config/signal_panel.h"
#include "measure/run.h"
#include "measure/session_close.h"
#include "measure/session_init.h"
#include "shell/ui/headless.h"
#include "shell/ui/ui.h"
#include "bench/measure/paced_run.h"
#include "visa/visa_config.h"

namespace {

namespace fs = std::filesystem;

int Fail(const char* what) {
  std::fprintf(stderr, "measure_run_bench: %s\n", what);
  return 1;
}

// Context switches of this process, all its threads, voluntary or not: its wake-ups.
long Switches() {
  rusage use{};
  ::getrusage(RUSAGE_SELF, &use);
  return use.ru_nvcsw + use.ru_nivcsw;
}

using bench_run::CpuSeconds;

struct Options {
  std::string time_scale = "0";
  int lines_per_file = 0;
  bool count = false;
  bool no_log = false;
  std::string keep;
};

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 4; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--count") {
      o->count = true;
    } else if (arg == "--no-log") {
      o->no_log = true;
    } else if (arg == "--time-scale" && has_value) {
      o->time_scale = argv[++i];
    } else if (arg == "--lines-per-file" && has_value) {
      o->lines_per_file = std::atoi(argv[++i]);
    } else if (arg == "--keep" && has_value) {
      o->keep = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

// Peak resident memory once the run has gone on for a second (its table and plot
// buffer are full by then), without waking the process while it runs.
class EarlyPeak {
 public:
  EarlyPeak()
      : thread_([this] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; }))
            kb_ = base::PeakRssKb();
        }) {}
  ~EarlyPeak() { Stop(); }
  long Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    done_.notify_one();
    if (thread_.joinable()) thread_.join();
    return kb_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool stop_ = false;
  long kb_ = -1;  // -1: the run ended within the second
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (argc < 4 || !ParseOptions(argc, argv, &opt))
    return Fail("usage: measure_run_bench SIM READINGS VALUES [--time-scale X] "
                "[--lines-per-file N] [--count] [--keep DIR] [--no-log]");
  const int readings = std::atoi(argv[2]), values = std::atoi(argv[3]);
  if (readings < 2 || readings % 2 != 0 || values < (opt.count ? 2 : 1))
    return Fail("READINGS must be even and positive, VALUES positive (2 or more with --count)");
  std::string sim_port;
  const pid_t sim = bench_run::StartSim(argv[1], opt.time_scale, &sim_port);
  if (sim < 0) return Fail("the simulator did not say where it listens");

  char tmpl[] = "/tmp/quenda_run_bench_XXXXXX";
  if (opt.keep.empty() && ::mkdtemp(tmpl) == nullptr) return Fail("mkdtemp");
  std::error_code made;
  if (!opt.keep.empty()) fs::create_directories(opt.keep, made);
  const fs::path dir = fs::absolute(opt.keep.empty() ? fs::path(tmpl) : fs::path(opt.keep));
  fs::current_path(dir);
  int rc = 0;
  {
    base::SystemClock clock;
    ui::ScriptedOperator op;
    ui::Ui ui{clock, op};
    ui.SetWaitMode(ui::WaitMode::Headless);
    visa::SetClock(clock);
    state::State state;
    bench_run::RunSetup setup{dir, sim_port, readings, values, opt.count, opt.no_log, opt.lines_per_file};
    if (const std::string problem = bench_run::PrepareRun(ui, state, setup); !problem.empty())
      return Fail(problem.c_str());
    const int k = static_cast<int>(state.config.signals.items.size());
    const state::AsParam& a = state.as_param;
    const long peak_before = base::PeakRssKb();
    const double cpu_before = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    EarlyPeak early;
    if (measure::StartMeasure(ui, state) != 0 || state.functionID <= 0) return Fail("no run");
    int result = -1;
    ui.WaitForFunction(state.functionID, &result);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak_early = early.Stop();
    const double cpu_end = CpuSeconds();
    ui.ProcessSystemEvents();
    const int n = 2 * a.dur_sec;
    std::printf("RESULT quenda %d %d %.3f %.1f %.4f %.4f %ld\n", k, n, took,
                static_cast<double>(n) * k / took, cpu_end - cpu_before, cpu_end, Switches());
    std::printf("MEMORY %ld %ld %ld\n", peak_before, peak_early, base::PeakRssKb());
    if (state.VAROX_open.load() == 1) measure::CloseVAROSession(ui, state, 0);
  }
  fs::current_path("/");
  if (opt.keep.empty()) fs::remove_all(dir);
  ::kill(sim, SIGTERM);
  ::waitpid(sim, nullptr, 0);
  return rc;
}
