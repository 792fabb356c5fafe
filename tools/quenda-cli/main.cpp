// quenda-cli: QUENDA without its windows, for scripts, test benches and unattended
// runs. Every command plays the program's own flows on the headless panel model.

#include <cstdio>
#include <string>

#include "tools/quenda-cli/command.h"
#ifdef QUENDA_CLI_REPORT
#include "tools/quenda-cli/report.h"
#endif

namespace {

const cli::Command* const kCommands[] = {
    &cli::RunCommand(),  &cli::SettingsCommand(), &cli::CaptureCommand(),
    &cli::SpectrumCommand(), &cli::FindCommand(), &cli::ProjectsCommand(), &cli::ExportCommand(),
    &cli::ConfigCommand(),
#ifdef QUENDA_CLI_REPORT
    &cli::ReportCommand(),
#endif
};

constexpr const char* kEpilogue =
    "\n"
    "Analyzers are reached as the program reaches them: serial ports and GPIB, with the\n"
    "aliases of visa.conf (working directory, then ~/.config/quenda), which may point a\n"
    "serial resource at a pseudo-terminal or at tcp:HOST:PORT.\n"
    "Exit codes: 0 done, 1 a measurement or file error (the program's message on standard\n"
    "error), 2 a usage error, 130 stopped by Ctrl+C before anything was done.\n";

void MainHelp() {
  std::printf(
      "Usage: quenda-cli COMMAND [options]   (quenda-cli COMMAND --help for each)\n"
      "QUENDA without its windows: the program's own flows on a VARO analyzer or a VEDRA drive.\n"
      "\n");
  for (const cli::Command* c : kCommands) std::printf("  %s\n", c->summary);
  std::fputs(kEpilogue, stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string word = argc > 1 ? argv[1] : "";
  for (const cli::Command* c : kCommands)
    if (word == c->name) return cli::Dispatch(*c, argc - 1, argv + 1);
  if (word == "--help" || word == "-h" || word == "help") {
    MainHelp();
    return cli::kDone;
  }
  if (word == "--version") {
    std::puts(opts::VersionLine(cli::kTool).c_str());
    return cli::kDone;
  }
  const std::string problem = word.empty() ? "give a command"
                              : word[0] == '-' ? "unknown option " + word
                                               : "unknown command " + word;
  return opts::UsageError(cli::kTool, problem, cli::kTool);
}
