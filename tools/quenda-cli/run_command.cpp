#include <unistd.h>

#include "tools/quenda-cli/args.h"
#include "tools/quenda-cli/command.h"
#include "tools/quenda-cli/run.h"
#include "visa/visa_config.h"

namespace cli {
namespace {

constexpr const char* kHelp =
    "Usage: quenda-cli run CONFIG.qcf [--resource NAME] [--baud RATE] [--duration hh:mm:ss]\n"
    "                      [--out DIR] [--note TEXT] [--steps N]\n"
    "Finds the analyzer, loads CONFIG.qcf as \"Load a configuration\" does (a file made for\n"
    "another model, other sensors or other options is an error), writes \"setting.cfg\",\n"
    "connects and initialises the analyzer, runs the measurement in the file's operational\n"
    "mode until one of its end conditions (key 84 twice at the analyzer, the duration, the\n"
    "stop date and time, the end of a flicker evaluation, a failure), then stops and leaves\n"
    "the analyzer in local operation. Ctrl+C or SIGTERM stops the run the same way and\n"
    "counts as done. A progress line is shown when standard output is a terminal.\n"
    "CONFIG.qcf may be - for standard input.\n"
    "\n"
    "  --duration hh:mm:ss  end the run after this time instead of the file's own limit\n"
    "  --out DIR            directory of \"setting.cfg\", the log files and the notebook\n"
    "                       (made if missing; default: the working directory). The log\n"
    "                       file is named as in the configuration (its last path part), or\n"
    "                       after CONFIG when the configuration names none\n"
    "  --note TEXT          a notebook line (after its time stamp), stored beside the log\n"
    "  --steps N            step operation: take N readings, one per logging interval\n"
    "                       (default 1)\n";

int Play(const opts::Parsed& a) {
  RunOptions o;
  if (const std::string problem = OneConfigAndAnalyzer(a, &o.analyzer); !problem.empty())
    return Usage("run", problem);
  if (a.Has("duration")) {
    o.duration = NormalDuration(a.Value("duration"));
    if (o.duration.empty()) return Usage("run", "bad duration " + a.Value("duration"));
  }
  if (a.Has("steps") && !ParseInt(a.Value("steps"), 1, 1000000000, &o.steps))
    return Usage("run", "bad step count " + a.Value("steps"));
  o.note = a.Value("note");
  const InputFile config(a.positional[0], "stdin.qcf");
  if (config.path().empty()) return kFailed;
  o.config = config.path();
  KeepAliasFile();
  o.out_dir = EnterDirectory(a.Has("out") ? a.Value("out") : ".");
  if (o.out_dir.empty()) return kFailed;
  o.progress = ::isatty(STDOUT_FILENO) == 1;

  StopSignals stop;
  base::SystemClock clock;
  visa::SetClock(clock);
  Program p(clock, kTool);
  return Run(p, o, stop);
}

}  // namespace

const Command& RunCommand() {
  static const Command c{"run", "run CONFIG.qcf       load a configuration and run the measurement it describes",
                         kHelp,
                         WithAnalyzerOptions({{"duration", 0, "hh:mm:ss"},
                                              {"out", 0, "DIR"},
                                              {"note", 0, "TEXT"},
                                              {"steps", 0, "N"}}),
                         Play};
  return c;
}

}  // namespace cli
