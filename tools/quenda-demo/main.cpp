// quenda-demo: QUENDA with a simulated VARO4 on the first serial port.
//   quenda-demo --headless --seconds N --out DIR   plays search, discovery, picks (one
//       of them a harmonic order range), confirmation with logging, connect, a notebook
//       line, a continuous run of N seconds and stop on a fake clock, and leaves the log
//       files and the notebook in DIR.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "tools/options/options.h"
#include "tools/quenda-demo/demo_flow.h"

namespace {

constexpr const char* kHelp =
    "Usage: quenda-demo --headless [--seconds N] --out DIR [--analyzer sim:MODEL[?OPTIONS]]\n"
    "                   [--mode 0..3] [--values A,B,...] [--harmonic LABEL:FROM:TO | --no-harmonic]\n"
    "QUENDA with a simulated VARO4 on the first serial port, played without windows on a\n"
    "fake clock: search, discovery, picks (one of them a harmonic order range),\n"
    "confirmation with logging, connect, a notebook line, a continuous run of N seconds\n"
    "and the stop. Prints each step.\n"
    "\n"
    "  --headless           without windows (the only way it runs)\n"
    "  --seconds N          the run's length on the fake clock (default 5)\n"
    "  --out DIR            where the log files and the notebook go (made if missing)\n"
    "  --analyzer TARGET    the simulated analyzer (default sim:VARO4)\n"
    "  --mode M             the measuring mode to choose (default 3, harmonics to order 99)\n"
    "  --values A,B,...     the values to pick instead of the usual three\n"
    "  --harmonic L:F:T     the harmonic value L with the orders F to T (default Uharm1:1:5)\n"
    "  --no-harmonic        no harmonic order range\n"
    "  --help               this text\n"
    "  --version            the version\n";

int Usage(const std::string& problem) {
  return opts::UsageError("quenda-demo", problem, "quenda-demo");
}

// Splits at commas and drops empty parts: "P1,,Utrms1," gives P1 and Utrms1, and an empty list
// gives no labels.
std::vector<std::string> Labels(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // After a trailing comma, start equals the size; substr accepts that position and returns an
  // empty string, which is dropped.
  while (start <= list.size()) {
    const std::size_t comma = list.find(',', start);
    const std::string one = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!one.empty()) out.push_back(one);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

// Usage errors return before the output directory is made, so they leave nothing on disk. After
// that the order matters: enter the directory, set up the analyzer, start the program, then play
// the flow.
int main(int argc, char** argv) {
  demo::Options o;
  opts::Parsed a;
  // A result of 0 or more is the exit code to end with; a negative one lets the run go on.
  if (const int rc = opts::ParseOrAnswer({{"headless"},
                                           {"seconds", 0, "N"},
                                           {"out", 0, "DIR"},
                                           {"analyzer", 0, "TARGET"},
                                           {"mode", 0, "M"},
                                           {"values", 0, "A,B,..."},
                                           {"harmonic", 0, "L:F:T"},
                                           {"no-harmonic"}}, argc,
                                         argv, "quenda-demo", "quenda-demo", kHelp, &a);
      rc >= 0)
    return rc;
  if (!a.positional.empty()) return Usage("quenda-demo takes no file: " + a.positional[0]);
  if (!a.Has("headless")) return Usage("give --headless");
  if (!a.Has("out")) return Usage("give the output directory with --out");
  if (a.Has("seconds")) {
    const std::string text = a.Value("seconds");
    char* end = nullptr;
    const long seconds = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so "5s" leaves end at the "s" and is
    // refused. The upper limit is one day, which fits an int and which Play formats as "24:00:00".
    if (*end != '\0' || text.empty() || seconds <= 0 || seconds > 86400)
      return Usage("bad number of seconds " + text);
    o.seconds = static_cast<int>(seconds);
  }
  if (a.Has("mode")) {
    const std::string text = a.Value("mode");
    if (text.size() != 1 || text[0] < '0' || text[0] > '4') return Usage("bad mode " + text);
    o.mode = text[0] - '0';
  }
  // Replaces the default labels as a whole; a list of commas alone leaves no plain values to pick.
  if (a.Has("values")) o.values = Labels(a.Value("values"));
  // An empty label makes Play skip the order range. This comes before --harmonic, so when both are
  // given the harmonic value wins.
  if (a.Has("no-harmonic")) o.harmonic.clear();
  if (a.Has("harmonic")) {
    const std::vector<std::string> parts = [&] {
      std::vector<std::string> out;
      std::string rest = a.Value("harmonic");
      // Each pass takes the text before the next colon and erases it with the colon: "Uharm1:1:5"
      // gives "Uharm1" and "1" here, and the remaining "5" is added after the loop.
      for (std::size_t at; (at = rest.find(':')) != std::string::npos; rest.erase(0, at + 1))
        out.push_back(rest.substr(0, at));
      out.push_back(rest);
      return out;
    }();
    char* end1 = nullptr;
    char* end2 = nullptr;
    const long from = parts.size() == 3 ? std::strtol(parts[1].c_str(), &end1, 10) : 0;
    const long to = parts.size() == 3 ? std::strtol(parts[2].c_str(), &end2, 10) : 0;
    // The count must be tested first: with other than three parts, end1 and end2 are still null,
    // and the short circuit keeps them from being dereferenced. An empty FROM, as in "Uharm1::5",
    // parses as 0 and fails from < 1.
    if (parts.size() != 3 || parts[0].empty() || *end1 != '\0' || *end2 != '\0' || from < 1 || to < from)
      return Usage("bad harmonic " + a.Value("harmonic") + " (LABEL:FROM:TO)");
    o.harmonic = parts[0];
    o.order_from = static_cast<int>(from);
    o.order_to = static_cast<int>(to);
  }
  o.dir = a.Value("out");
  std::error_code ec;
  // The directory is made and its path turned absolute before it is entered; a relative path would
  // afterwards be resolved against the new working directory.
  std::filesystem::create_directories(o.dir, ec);
  // A "." in the path would cut the notebook's name short, so no "./" or "../" parts.
  o.dir = std::filesystem::weakly_canonical(std::filesystem::absolute(o.dir, ec), ec).string();
  // The program reads "setting.cfg" from its working directory.
  std::filesystem::current_path(o.dir, ec);
  // Each filesystem call above overwrites ec, so this sees the result of current_path alone. A
  // directory that could not be made is still caught, because it cannot be entered.
  if (ec) {
    std::fprintf(stderr, "quenda-demo: cannot enter %s\n", o.dir.c_str());
    return 1;
  }

  // The simulated analyzer runs on this object's clock, so it has to outlive the run; declared
  // before the state, it is destroyed after it.
  ui::Headless h;
  h.op.SetLogOnly(true);
  h.op.SetLogSink([](const std::string& line) { std::printf("popup: %s\n", line.c_str()); });
  demo::UseSimulatedAnalyzer(h, a.Has("analyzer") ? a.Value("analyzer") : "sim:VARO4");

  state::State s;
  if (app::StartQuenda(h.ui, s) != 0) {
    std::fprintf(stderr, "quenda-demo: start-up failed\n");
    return 1;
  }
  std::vector<std::string> steps;
  const int status = demo::Play(h, s, o, &steps);
  // Printed on failure too, since the last entry then names the step that failed.
  for (const std::string& line : steps) std::printf("%s\n", line.c_str());
  // The notebook is stored when the session closes, so its path is given only after a complete
  // run.
  if (status == 0)
    std::printf("log files in %s, notebook %s\n", o.dir.c_str(), demo::NotebookPath(o.dir).c_str());
  std::printf("%s\n", status == 0 ? "done" : "the demo stopped");
  return status == 0 ? 0 : 1;
}
