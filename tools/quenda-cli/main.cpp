// quenda-cli: QUENDA without its windows, for scripts, test benches and unattended
// runs. Every command plays the program's own flows on the headless panel model.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "setupfile/replace_file.h"
#include "tools/quenda-cli/args.h"
#include "tools/quenda-cli/commands.h"
#include "tools/quenda-cli/capture.h"
#include "tools/quenda-cli/remote_options.h"
#include "tools/quenda-cli/run.h"
#include "tools/quenda-cli/spectrum.h"
#include "tools/quenda-cli/work_dir.h"
#include "visa/alias_file.h"
#include "visa/visa_config.h"

namespace {

namespace fs = std::filesystem;
using cli::kDone;
using cli::kFailed;
using cli::kUsage;

// Prefixes this tool's own lines on standard error, and is handed to each Program so that its
// messages carry the same name.
constexpr const char* kTool = "quenda-cli";

constexpr const char* kMainHelp =
    "Usage: quenda-cli COMMAND [options]   (quenda-cli COMMAND --help for each)\n"
    "QUENDA without its windows: the program's own flows on a VARO analyzer or a VEDRA drive.\n"
    "\n"
    "  run CONFIG.qcf       load a configuration and run the measurement it describes\n"
    "  settings CONFIG.qcf  the settings script \"setting.cfg\" the configuration makes\n"
    "  capture CONFIG.qcf   one capture of the scope memory into a samples file\n"
    "  spectrum SAMPLES.txt the spectrum file of one item of a samples file\n"
    "  find                 the instrument search, as a table\n"
    "  projects DIR         the projects and recordings on a VEDRA drive; stop or remove one\n"
    "\n"
    "Analyzers are reached as the program reaches them: serial ports and GPIB, with the\n"
    "aliases of visa.conf (working directory, then ~/.config/quenda), which may point a\n"
    "serial resource at a pseudo-terminal or at tcp:HOST:PORT.\n"
    "Exit codes: 0 done, 1 a measurement or file error (the program's message on standard\n"
    "error), 2 a usage error.\n";

constexpr const char* kAnalyzerHelp =
    "  --resource NAME      probe only this resource (ASRLn::INSTR, GPIB0::ADDRESS::INSTR)\n"
    "                       instead of searching every serial port and GPIB instrument\n"
    "  --baud RATE          with a serial --resource: the rate to try (115200, 57600,\n"
    "                       38400 or 230400; default 115200)\n";

constexpr const char* kRunHelp =
    "Usage: quenda-cli run CONFIG.qcf [--resource NAME] [--baud RATE] [--duration hh:mm:ss]\n"
    "                      [--out DIR] [--note TEXT] [--steps N] [--serve [ADDR:]PORT]\n"
    "                      [--publish mqtt[s]://HOST[:PORT]/TOPIC [--publish-login FILE]\n"
    "                      [--publish-ca FILE]]\n"
    "Finds the analyzer, loads CONFIG.qcf as \"Load a configuration\" does (a file made for\n"
    "another model, other sensors or other options is an error), writes \"setting.cfg\",\n"
    "connects and initialises the analyzer, runs the measurement in the file's operational\n"
    "mode until one of its end conditions (key 84 twice at the analyzer, the duration, the\n"
    "stop date and time, the end of a flicker evaluation, a failure), then stops and leaves\n"
    "the analyzer in local operation. Ctrl+C or SIGTERM stops the run the same way and\n"
    "counts as done. A progress line is shown when standard output is a terminal.\n"
    "\n"
    "  --duration hh:mm:ss  end the run after this time instead of the file's own limit\n"
    "  --out DIR            directory of \"setting.cfg\", the log files and the notebook\n"
    "                       (made if missing; default: the working directory). The log\n"
    "                       file is named as in the configuration (its last path part), or\n"
    "                       after CONFIG when the configuration names none\n"
    "  --note TEXT          a notebook line (after its time stamp), stored beside the log\n"
    "  --steps N            step operation: take N readings, one per logging interval\n"
    "                       (default 1)\n";

constexpr const char* kSettingsHelp =
    "Usage: quenda-cli settings CONFIG.qcf [-o FILE] [--resource NAME] [--baud RATE]\n"
    "Prints the settings script (\"setting.cfg\") that confirming CONFIG.qcf writes, or\n"
    "writes it to FILE. Loading checks the file against the analyzer, so it is looked for\n"
    "as by run; nothing is sent to it but the identity and discovery queries.\n"
    "\n"
    "  -o FILE              write the script to FILE instead of standard output\n";

constexpr const char* kCaptureHelp =
    "Usage: quenda-cli capture CONFIG.qcf --out FILE [--resource NAME] [--baud RATE]\n"
    "Finds the analyzer, loads CONFIG.qcf (normal or transient measurement), switches on\n"
    "step operation and the measurement of the sampling values where the file has them\n"
    "off, connects, captures once (freezing the scope memory, or waiting for a\n"
    "transient), retrieves every offered signal of the offered channels in the windows of\n"
    "the configuration's capture record (kept inside what the analyzer holds), writes the\n"
    "samples file FILE and disconnects. Prints the capture's message and the channel\n"
    "frequencies. Ctrl+C interrupts a transient search.\n"
    "\n"
    "  --out FILE           the samples file (replaced when it exists)\n";

constexpr const char* kSpectrumHelp =
    "Usage: quenda-cli spectrum SAMPLES.txt --item NAME [--periods P --frequency HZ\n"
    "                           [--from HZ] [--to HZ] [--natural]] [-o FILE]\n"
    "The spectrum file (frequency, RMS amplitude, phase in degrees) of the item NAME\n"
    "(e.g. u1) of a samples file QUENDA wrote with its header line, computed as the\n"
    "program's view computes it. Without --periods every sample is analysed and the\n"
    "lines lie at multiples of the sampling frequency over the sample count. The file\n"
    "takes the separator and decimal mark of the samples file.\n"
    "\n"
    "  --periods P          analyse P whole periods from the first rising zero crossing\n"
    "  --frequency HZ       the signal frequency of the item's channel (capture prints it)\n"
    "  --from HZ, --to HZ   the lines' frequency range (default 0 to half the sampling\n"
    "                       frequency)\n"
    "  --natural            lines at the window's own spacing instead of multiples of HZ\n"
    "  -o FILE              write the file to FILE instead of standard output\n";

constexpr const char* kFindHelp =
    "Usage: quenda-cli find [--resource NAME] [--baud RATE]\n"
    "Searches the serial ports (at the trial rates 115200, 57600, 38400, 230400) and GPIB\n"
    "instruments for VARO analyzers as the start page does and prints one line per\n"
    "resource: its link, the rate of its last trial, the flow control, whether it can be\n"
    "used and its identity or the reason it cannot. Exit code 0 when an analyzer answered.\n"
    "\n";

constexpr const char* kProjectsHelp =
    "Usage: quenda-cli projects DIR [--stop NAME | --remove NAME]\n"
    "Lists the recordings and projects on the VEDRA drive DIR as the start page does, with\n"
    "their start, last activity and status. --stop asks the VEDRA to stop a running one\n"
    "and waits for its acknowledgement (at most 60 s); --remove deletes a stopped one with\n"
    "all its files. NAME is the file name as listed (P.tml, P_0.hdr) or that name without\n"
    "its extension.\n";

// Puts the problem before the help text, both on standard error, so that standard output holds
// nothing a script could take for a result. Returning the code lets a command leave with "return
// Usage(...)" at the check that failed.
int Usage(const std::string& problem, const char* help) {
  std::fprintf(stderr, "%s: %s\n%s", kTool, problem.c_str(), help);
  return kUsage;
}

// Help that was asked for is a success: it goes to standard output with exit code 0, whereas the
// same text through Usage gives 2.
int Help(const char* help) {
  std::fputs(help, stdout);
  return kDone;
}

/// The analyzer options, or a usage problem.
std::string AnalyzerOptions(const cli::Args& a, cli::AnalyzerChoice* choice) {
  choice->resource = a.Value("--resource");
  // The bounds here are coarse; CheckChoice below enforces the list of trial rates. 9600 gets past
  // this line and is refused there, while a missing --baud leaves 0, which stands for the first
  // trial rate.
  if (a.Has("--baud") && !cli::ParseInt(a.Value("--baud"), 1, 4000000, &choice->baud))
    return "bad baud rate " + a.Value("--baud");
  return cli::CheckChoice(*choice);
}

/// visa.conf is looked for where the command was started, whatever directory it works in.
void KeepAliasFile() {
  // Must run before the command changes directory, since the search begins in the working
  // directory. The path is made absolute so that it names the same file afterwards. An empty path
  // means that no file was found, and nothing is loaded.
  const std::string path = visa::FindAliasFilePath();
  if (!path.empty()) visa::LoadAliasFile(fs::absolute(path).string());
}

/// An existing regular file's absolute path, or "" after telling why not.
std::string ConfigFile(const std::string& path) {
  // With an error code passed in, a path that cannot be examined makes is_regular_file return
  // false instead of throwing, so it ends in the message below.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    std::fprintf(stderr, "%s: %s: %s\n", kTool, path.c_str(),
                 fs::exists(path, ec) ? "not a regular file" : "no such file");
    return {};
  }
  // Absolute, because run, settings and capture change the working directory before the file is
  // opened; the caller's relative name would then point elsewhere.
  return fs::absolute(path, ec).string();
}

/// Enters `dir` (made if missing), without "." or ".." parts, which would cut the
/// notebook's name short. "" after telling why not.
std::string EnterDirectory(const std::string& dir) {
  // Each filesystem call below overwrites ec, so the test after them sees the result of
  // current_path alone. A directory that could not be made cannot be entered either, so that
  // failure still shows; one that already exists is no error.
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path at = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  fs::current_path(at, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot work in %s: %s\n", kTool, dir.c_str(), ec.message().c_str());
    return {};
  }
  return at.string();
}

/// `bytes` as the file `path`, replaced whole; kDone or kFailed (told).
int WriteWhole(const std::string& path, const std::string& bytes) {
  // ReplaceFile takes bytes with a length, so a zero byte in the text does not cut it short; a
  // negative result means it failed.
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (setupfile::ReplaceFile(path, {data, bytes.size()}) < 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", kTool, path.c_str());
    return kFailed;
  }
  return kDone;
}

/// `play` on a program of its own, in a private working directory (left with the
/// program, whose quit may still write there).
int PlayPrivately(const std::function<int(cli::Program&)>& play) {
  // Destruction runs in reverse: first p, whose destructor may play the quit menu command, then
  // clock, then this directory. Declaring work after p would take the directory away while the
  // program can still write to it.
  cli::PrivateWorkDir work;
  if (!work.ok()) {
    std::fprintf(stderr, "%s: cannot make a working directory\n", kTool);
    return kFailed;
  }
  base::SystemClock clock;
  visa::SetClock(clock);
  cli::Program p(clock, kTool);
  return play(p);
}

// The steps are ordered around the change of directory. The configuration path and visa.conf are
// settled against the caller's directory first; then EnterDirectory makes the output directory
// current, so that "setting.cfg", the log files and the notebook land there.
int RunCommand(int argc, char** argv) {
  // Parsing starts at index 2, after the tool name and the command. The options listed are those
  // that take a value.
  const cli::Args a = cli::ParseArgs(
      argc, argv, 2, {"--resource", "--baud", "--duration", "--out", "--note", "--steps",
                      cli::kServeOption, cli::kPublishOption, cli::kPublishLoginOption,
                      cli::kPublishCaOption});
  // The comma operator prints both texts and returns the second call's kDone. Testing for help
  // before the count of files lets "run --help" work without a configuration.
  if (a.help) return Help(kRunHelp), Help(cli::kRemoteHelp);
  if (!a.error.empty()) return Usage(a.error, kRunHelp);
  if (a.positional.size() != 1) return Usage("give one configuration file", kRunHelp);
  cli::RunOptions o;
  if (const std::string problem = AnalyzerOptions(a, &o.analyzer); !problem.empty())
    return Usage(problem, kRunHelp);
  // An empty string from NormalDuration marks a bad duration. Without the option o.duration stays
  // as constructed and the limits in the configuration file apply.
  if (a.Has("--duration")) {
    o.duration = cli::NormalDuration(a.Value("--duration"));
    if (o.duration.empty()) return Usage("bad duration " + a.Value("--duration"), kRunHelp);
  }
  if (a.Has("--steps") && !cli::ParseInt(a.Value("--steps"), 1, 1000000000, &o.steps))
    return Usage("bad step count " + a.Value("--steps"), kRunHelp);
  o.note = a.Value("--note");
  // ConfigFile has already told what is wrong, so the command just returns. A missing file counts
  // as a file error with exit code 1, not as a usage error.
  o.config = ConfigFile(a.positional[0]);
  if (o.config.empty()) return kFailed;
  KeepAliasFile();
  // Without --out this enters ".", which changes nothing but still gives o.out_dir as an absolute
  // path.
  o.out_dir = EnterDirectory(a.Has("--out") ? a.Value("--out") : ".");
  if (o.out_dir.empty()) return kFailed;
  o.progress = ::isatty(STDOUT_FILENO) == 1;
  cli::RemoteWatch watch;
  if (const std::string problem = watch.Configure(a); !problem.empty()) return Usage(problem, kRunHelp);
  // o.watch points at a local object. It stays valid because watch is declared before p, and so
  // lives until cli::Run has returned and the program is destroyed.
  if (watch.wanted()) o.watch = &watch;

  // The order of these locals matters: Program keeps a reference to the clock, and its destructor
  // may still play quit, so the clock must be built before it and go after it.
  cli::StopSignals stop;
  base::SystemClock clock;
  visa::SetClock(clock);
  cli::Program p(clock, kTool);
  return cli::Run(p, o, stop);
}

int SettingsCommand(int argc, char** argv) {
  const cli::Args a = cli::ParseArgs(argc, argv, 2, {"-o", "--resource", "--baud"});
  if (a.help) return Help(kSettingsHelp);
  if (!a.error.empty()) return Usage(a.error, kSettingsHelp);
  if (a.positional.size() != 1) return Usage("give one configuration file", kSettingsHelp);
  cli::AnalyzerChoice choice;
  if (const std::string problem = AnalyzerOptions(a, &choice); !problem.empty())
    return Usage(problem, kSettingsHelp);
  const std::string config = ConfigFile(a.positional[0]);
  if (config.empty()) return kFailed;
  std::error_code ec;
  // Resolved against the caller's directory before PlayPrivately works in another. An empty string
  // then stands for standard output.
  const std::string out = a.Has("-o") ? fs::absolute(a.Value("-o"), ec).string() : std::string();
  KeepAliasFile();
  // The confirmation writes its script into the working directory: a private one, so
  // that no "setting.cfg" of the caller's is replaced.
  std::string script;
  // The script is filled through the captured reference. When PlayPrivately returns, the program's
  // destructor has run, so quitting is over before the output is written.
  const int rc = PlayPrivately([&](cli::Program& p) { return cli::Settings(p, choice, config, &script); });
  // A failure returns before any output, so an existing FILE is kept and standard output gets no
  // partial script.
  if (rc != kDone) return rc;
  if (out.empty()) {
    std::fwrite(script.data(), 1, script.size(), stdout);
    return kDone;
  }
  return WriteWhole(out, script);
}

// Unlike settings and spectrum, this has no fallback to standard output: cli::Capture gets
// std::cout for its messages and the path in o.out for the samples, which is why --out is
// required.
int CaptureCommand(int argc, char** argv) {
  const cli::Args a = cli::ParseArgs(argc, argv, 2, {"--out", "--resource", "--baud"});
  if (a.help) return Help(kCaptureHelp);
  if (!a.error.empty()) return Usage(a.error, kCaptureHelp);
  if (a.positional.size() != 1) return Usage("give one configuration file", kCaptureHelp);
  if (!a.Has("--out")) return Usage("give the samples file with --out", kCaptureHelp);
  cli::CaptureOptions o;
  if (const std::string problem = AnalyzerOptions(a, &o.analyzer); !problem.empty())
    return Usage(problem, kCaptureHelp);
  o.config = ConfigFile(a.positional[0]);
  if (o.config.empty()) return kFailed;
  std::error_code ec;
  o.out = fs::absolute(a.Value("--out"), ec).string();
  KeepAliasFile();
  cli::StopSignals stop;
  return PlayPrivately([&](cli::Program& p) { return cli::Capture(p, o, stop, std::cout); });
}

// Works on a samples file alone, so it takes no analyzer options and sets up no alias file, stop
// handling or private directory. The option checks come before the file is looked at, so a usage
// error is told ahead of a missing file.
int SpectrumCommand(int argc, char** argv) {
  const cli::Args a = cli::ParseArgs(argc, argv, 2,
                                     {"--item", "--periods", "--frequency", "--from", "--to", "-o"},
                                     {"--natural"});
  if (a.help) return Help(kSpectrumHelp);
  if (!a.error.empty()) return Usage(a.error, kSpectrumHelp);
  if (a.positional.size() != 1) return Usage("give one samples file", kSpectrumHelp);
  if (!a.Has("--item")) return Usage("name the item with --item", kSpectrumHelp);
  cli::SpectrumOptions o;
  o.item = a.Value("--item");
  o.natural = a.Has("--natural");
  // o.periods left at 0 stands for an analysis of all samples, which the combination checks
  // further down rely on.
  if (a.Has("--periods") && !cli::ParseInt(a.Value("--periods"), 1, 1000000000, &o.periods))
    return Usage("bad number of periods " + a.Value("--periods"), kSpectrumHelp);
  for (const auto& [option, field] : {std::pair{"--frequency", &o.frequency}, std::pair{"--from", &o.from}}) {
    if (a.Has(option) && !cli::ParseReal(a.Value(option), field))
      return Usage(std::string("bad value of ") + option + " " + a.Value(option), kSpectrumHelp);
  }
  if (a.Has("--to")) {
    // Parsed into a local first, so that o.to is assigned only when --to was given and is a valid
    // number.
    double to = 0;
    if (!cli::ParseReal(a.Value("--to"), &to)) return Usage("bad value of --to " + a.Value("--to"), kSpectrumHelp);
    o.to = to;
  }
  // These four options shape a periods analysis alone, so without one they are refused rather than
  // ignored: "--to 1000" by itself ends with exit code 2.
  if (o.periods == 0 && (a.Has("--frequency") || a.Has("--from") || a.Has("--to") || o.natural))
    return Usage("--frequency, --from, --to and --natural belong to a periods analysis: give --periods",
                 kSpectrumHelp);
  // Written as !(x > 0) so that 0, a negative number and NaN all fail; a test for <= 0 would let
  // NaN through.
  if (o.periods > 0 && !(o.frequency > 0))
    return Usage("a periods analysis needs the signal frequency: give --frequency HZ", kSpectrumHelp);
  std::error_code ec;
  if (!fs::is_regular_file(a.positional[0], ec)) {
    std::fprintf(stderr, "%s: %s: no such file\n", kTool, a.positional[0].c_str());
    return kFailed;
  }
  o.samples = a.positional[0];
  std::string file;
  int rc = kFailed;
  {
    // The inner block destroys the program before the result is written; rc and file are declared
    // outside it so that they survive.
    base::SystemClock clock;
    cli::Program p(clock, kTool);
    rc = cli::Spectrum(p, o, &file);
  }
  if (rc != kDone) return rc;
  if (!a.Has("-o")) {
    std::fwrite(file.data(), 1, file.size(), stdout);
    return kDone;
  }
  return WriteWhole(a.Value("-o"), file);
}

// Reads no configuration and enters no other directory. The table goes to standard output and the
// result of cli::Find becomes the exit code, so a script can test for an analyzer without reading
// the table.
int FindCommand(int argc, char** argv) {
  const cli::Args a = cli::ParseArgs(argc, argv, 2, {"--resource", "--baud"});
  if (a.help) return Help(kFindHelp);
  if (!a.error.empty()) return Usage(a.error, kFindHelp);
  if (!a.positional.empty()) return Usage("find takes no file", kFindHelp);
  cli::AnalyzerChoice choice;
  if (const std::string problem = AnalyzerOptions(a, &choice); !problem.empty())
    return Usage(problem, kFindHelp);
  base::SystemClock clock;
  visa::SetClock(clock);
  cli::Program p(clock, kTool);
  return cli::Find(p, choice, std::cout);
}

int ProjectsCommand(int argc, char** argv) {
  const cli::Args a = cli::ParseArgs(argc, argv, 2, {"--stop", "--remove"});
  if (a.help) return Help(kProjectsHelp);
  if (!a.error.empty()) return Usage(a.error, kProjectsHelp);
  if (a.positional.size() != 1) return Usage("give one drive directory", kProjectsHelp);
  // Both options fill the same action, and the later assignment, --remove, would win, so the pair
  // is refused first.
  if (a.Has("--stop") && a.Has("--remove")) return Usage("--stop or --remove, not both", kProjectsHelp);
  std::error_code ec;
  if (!fs::is_directory(a.positional[0], ec)) {
    std::fprintf(stderr, "%s: %s: no such directory\n", kTool, a.positional[0].c_str());
    return kFailed;
  }
  cli::ProjectAction action;
  if (a.Has("--stop")) action = {cli::ProjectAction::Kind::kStop, a.Value("--stop")};
  if (a.Has("--remove")) action = {cli::ProjectAction::Kind::kRemove, a.Value("--remove")};
  base::SystemClock clock;
  cli::Program p(clock, kTool);
  return cli::Projects(p, fs::absolute(a.positional[0], ec).string(), action, std::cout);
}

}  // namespace

// The first argument must match a command name exactly, and each command parses the rest itself.
// What it returns becomes the exit code: kDone, kFailed or kUsage.
int main(int argc, char** argv) {
  // argc is tested before argv[1] is read. A missing argument and an empty one both give an empty
  // command, which the last line reports as no command given.
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "run") return RunCommand(argc, argv);
  if (command == "settings") return SettingsCommand(argc, argv);
  if (command == "capture") return CaptureCommand(argc, argv);
  if (command == "spectrum") return SpectrumCommand(argc, argv);
  if (command == "find") return FindCommand(argc, argv);
  if (command == "projects") return ProjectsCommand(argc, argv);
  if (command == "--help" || command == "-h" || command == "help") return Help(kMainHelp);
  return Usage(command.empty() ? "give a command" : "unknown command " + command, kMainHelp);
}
