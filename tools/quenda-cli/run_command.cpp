/*
 * Turns the command's arguments into RunOptions, plays the measurement through Run and prints the
 * files that appeared or changed. Play settles the input and the output directory, takes the
 * directory's time stamps, then gives the Program a block of its own; comparing the stamps from
 * before and after that block yields the list. RunCommand hands out the one Command record that
 * ties the help text and the option table to Play.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "tools/quenda-cli/args.h"
#include "tools/quenda-cli/command.h"
#include "tools/quenda-cli/remote_options.h"
#include "tools/quenda-cli/run.h"
#include "visa/visa_config.h"

namespace cli {
namespace {

constexpr const char* kHelp =
    "Usage: quenda-cli run CONFIG.qcf [--resource NAME] [--baud RATE] [--duration hh:mm:ss]\n"
    "                      [--out DIR] [--note TEXT] [--steps N] [--quiet] [--serve [ADDR:]PORT]\n"
    "                      [--publish mqtt[s]://HOST[:PORT]/TOPIC [--publish-login FILE]\n"
    "                      [--publish-ca FILE]]\n"
    "Finds the analyzer, loads CONFIG.qcf as \"Load a configuration\" does (a file made for\n"
    "another model, other sensors or other options is an error), writes \"setting.cfg\",\n"
    "connects and initialises the analyzer, runs the measurement in the file's operational\n"
    "mode until one of its end conditions (key 84 twice at the analyzer, the duration, the\n"
    "stop date and time, the end of a flicker evaluation, a failure), then stops and leaves\n"
    "the analyzer in local operation. At the end it prints the files it wrote (the log\n"
    "files, the notebook, \"setting.cfg\"), one per line. On a terminal a progress line on\n"
    "standard error shows the search, the discovery and the set-up, then the rows logged.\n"
    "Ctrl+C or SIGTERM stops the run the same way and counts as done; before the analyzer\n"
    "is connected it ends the command at once (exit 130), as a second Ctrl+C always does.\n"
    "CONFIG.qcf may be - for standard input.\n"
    "\n"
    "  --duration hh:mm:ss  end the run after this time instead of the file's own limit\n"
    "  --out DIR            directory of \"setting.cfg\", the log files and the notebook\n"
    "                       (made if missing; default: the working directory). The log\n"
    "                       file is named as in the configuration (its last path part), or\n"
    "                       after CONFIG when the configuration names none\n"
    "  --note TEXT          a notebook line (after its time stamp), stored beside the log\n"
    "  --steps N            step operation: take N readings, one per logging interval\n"
    "                       (default 1)\n"
    "  --quiet              print nothing but errors\n";

namespace fs = std::filesystem;

/// The regular files of `dir` with their modification times.
std::map<std::string, fs::file_time_type> Stamps(const std::string& dir) {
  // Keyed by bare file name, so two snapshots of one directory compare name by name and list in
  // name order. A directory that cannot be opened gives an empty map, not an exception.
  std::map<std::string, fs::file_time_type> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file(ec)) out[e.path().filename().string()] = e.last_write_time(ec);
  return out;
}

int Play(const opts::Parsed& a) {
  RunOptions o;
  if (const std::string problem = OneConfigAndAnalyzer(a, &o.analyzer); !problem.empty())
    return Usage("run", problem);
  if (a.Has("duration")) {
    // An empty duration means the file's own limit to Run, so a bad one has to be refused here:
    // "0:00:00" is under one second, comes back as "" and would otherwise pass as if no --duration
    // had been given.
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
  const bool quiet = a.Has("quiet");
  // With standard error redirected to a file there is no progress line, even without --quiet.
  o.progress = !quiet && ::isatty(STDERR_FILENO) == 1;
  // Declared outside the Program's block because o.watch is a plain pointer to it that Run uses;
  // it stays null when no view or publisher was asked for.
  RemoteWatch watch;
  if (const std::string problem = watch.Configure(a); !problem.empty()) return Usage("run", problem);
  if (watch.wanted()) o.watch = &watch;

  // Must be taken before the Program exists, or files it writes early would count as old. A
  // "setting.cfg" from an earlier run is listed only if its stamp differs afterwards.
  const auto before = Stamps(o.out_dir);
  StopSignals stop;
  int rc = kFailed;
  {
    base::SystemClock clock;
    visa::SetClock(clock);
    Program p(clock, kTool);
    rc = Run(p, o, stop);
  }
  // The program's quit may still write: the files are listed once it has gone.
  if (rc == kDone && !quiet) {
    // The names are printed under the directory as the user typed it: with --out logs a file shows
    // as logs/NAME, without --out as the bare name.
    const std::string shown = a.Has("out") ? a.Value("out") : "";
    for (const auto& [name, stamp] : Stamps(o.out_dir)) {
      const auto it = before.find(name);
      if (it == before.end() || it->second != stamp)
        std::printf("%s\n", shown.empty() ? name.c_str() : (fs::path(shown) / name).c_str());
    }
  }
  return rc;
}

}  // namespace

const Command& RunCommand() {
  // Static and initialised before the record below, which is built from a raw pointer into this
  // string.
  static const std::string help = std::string(kHelp) + kRemoteHelp;
  static const Command c{"run", "run CONFIG.qcf        load a configuration and run the measurement it describes",
                         help.c_str(),
                         [] {
                           std::vector<opts::Option> own = WithAnalyzerOptions(
                               {{"duration", 0, "hh:mm:ss"}, {"out", 0, "DIR"}, {"note", 0, "TEXT"},
                                {"steps", 0, "N"}, {"quiet", 'q'}});
                           // The options that kRemoteHelp describes are added here, so the
                           // parser's table and the joined help text must change together.
                           for (const opts::Option& o : RemoteOptions()) own.push_back(o);
                           return own;
                         }(),
                         Play};
  return c;
}

}  // namespace cli
