/*
 * Defines the capture subcommand: it checks the parsed line, fixes the file paths while still in
 * the starting directory, and then plays Capture in a private one. The paths must be absolute by
 * then, because relative ones would be looked up in the private directory. A named samples file is
 * written by the play itself, while for standard output the samples pass through a private file.
 */
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/quenda-cli/capture.h"
#include "tools/quenda-cli/command.h"

namespace cli {
namespace {

constexpr const char* kHelp =
    "Usage: quenda-cli capture CONFIG.qcf --out FILE [--resource NAME] [--baud RATE]\n"
    "Finds the analyzer, loads CONFIG.qcf (normal or transient measurement), switches on\n"
    "step operation and the measurement of the sampling values where the file has them\n"
    "off, connects, captures once (freezing the scope memory, or waiting for a\n"
    "transient), retrieves every offered signal of the offered channels in the windows of\n"
    "the configuration's capture record (kept inside what the analyzer holds), writes the\n"
    "samples file FILE and disconnects. Prints the capture's message and the channel\n"
    "frequencies (on standard error when FILE is -). Ctrl+C interrupts a transient search.\n"
    "\n"
    "  --out FILE           the samples file (replaced when it exists; - for standard\n"
    "                       output)\n";

int Play(const opts::Parsed& a) {
  if (!a.Has("out")) return Usage("capture", "give the samples file with --out");
  CaptureOptions o;
  if (const std::string problem = OneConfigAndAnalyzer(a, &o.analyzer); !problem.empty())
    return Usage("capture", problem);
  // Kept in this scope until the play is over, since its destructor deletes the private copy of
  // standard input.
  const InputFile config(a.positional[0], "stdin.qcf");
  if (config.path().empty()) return kFailed;
  o.config = config.path();
  const std::string out = OutputPath(a.Value("out"));
  KeepAliasFile();
  StopSignals stop;
  return PlayPrivately([&](Program& p) {
    if (out != "-") {
      o.out = out;
      return Capture(p, o, stop, std::cout);
    }
    // The samples are made in the private directory, then copied out whole.
    o.out = (std::filesystem::current_path() / "samples.txt").string();
    // The messages go to standard error, so that standard output carries the samples alone.
    const int rc = Capture(p, o, stop, std::cerr);
    if (rc != kDone) return rc;
    std::ifstream in(o.out, std::ios::binary);
    return WriteWhole("-", std::string(std::istreambuf_iterator<char>(in), {}));
  });
}

}  // namespace

const Command& CaptureCommand() {
  // Built on the first call; later calls hand back the same object.
  static const Command c{"capture", "capture CONFIG.qcf    one capture of the scope memory into a samples file",
                         kHelp, WithAnalyzerOptions({{"out", 0, "FILE"}}), Play};
  return c;
}

}  // namespace cli
