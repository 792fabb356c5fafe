/*
 * Produces the settings script of a configuration without leaving files in the caller's directory.
 * Play has Settings run the program inside PlayPrivately, keeps the script in memory and hands it
 * to WriteWhole only after success.
 */
#include "tools/quenda-cli/command.h"
#include "tools/quenda-cli/commands.h"

namespace cli {
namespace {

constexpr const char* kHelp =
    "Usage: quenda-cli settings CONFIG.qcf [-o FILE] [--resource NAME] [--baud RATE]\n"
    "Prints the settings script (\"setting.cfg\") that confirming CONFIG.qcf writes, or\n"
    "writes it to FILE. Loading checks the file against the analyzer, so it is looked for\n"
    "as by run; nothing is sent to it but the identity and discovery queries.\n"
    "CONFIG.qcf may be - for standard input.\n"
    "\n"
    "  -o FILE              write the script to FILE instead of standard output\n";

int Play(const opts::Parsed& a) {
  AnalyzerChoice choice;
  if (const std::string problem = OneConfigAndAnalyzer(a, &choice); !problem.empty())
    return Usage("settings", problem);
  const InputFile config(a.positional[0], "stdin.qcf");
  if (config.path().empty()) return kFailed;
  // Settled before PlayPrivately switches to its private directory; without -o the target is "-",
  // standard output.
  const std::string out = OutputPath(a.Has("-o") ? a.Value("-o") : "-");
  KeepAliasFile();
  // The confirmation writes its script into the working directory: a private one, so
  // that no "setting.cfg" of the caller's is replaced.
  std::string script;
  // Settings reads the written file back into the string while the private directory is still in
  // use, so nothing is needed from there afterwards.
  const int rc = PlayPrivately([&](Program& p) { return Settings(p, choice, config.path(), &script); });
  return rc != kDone ? rc : WriteWhole(out, script);
}

}  // namespace

const Command& SettingsCommand() {
  static const Command c{"settings",
                         "settings CONFIG.qcf   the settings script \"setting.cfg\" the configuration makes",
                         kHelp, WithAnalyzerOptions({{nullptr, 'o', "FILE"}}), Play};
  return c;
}

}  // namespace cli
