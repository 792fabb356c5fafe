// The README's first run, headless: the demo flow through the real layers leaves a log
// file with rows and the notebook.

#include <gtest/gtest.h>

#include <fstream>

#include "sim/analyzer.h"
#include "tests/logger/start_page.h"
#include "tools/quenda-demo/demo_flow.h"

namespace logger_test {
namespace {

/// Whether the simulated analyzer answers the discovery's option query yet.
bool SimAnswersOptions(base::FakeClock& clock) {
  sim::Analyzer a(sim::Options{}, clock);
  a.Write(":SYST:OPT?\n");
  clock.Advance(std::chrono::seconds(1));
  return !a.Read(100, clock.Now()).empty();
}

class Demo : public StartPage {};

TEST_F(Demo, HeadlessRunLeavesRowsInTheLogFile) {
  if (!SimAnswersOptions(h.clock)) GTEST_SKIP() << "the simulated analyzer lacks :SYST:OPT?";
  Start("ASRL1::INSTR = sim:VARO4\n");
  h.op.SetLogOnly(true);
  demo::Options o;
  o.dir = dir.string();
  o.seconds = 3;
  std::vector<std::string> steps;
  const int status = demo::Play(h, s, o, &steps);
  std::string done;
  for (const std::string& line : steps) done += line + "\n";
  ASSERT_EQ(status, 0) << done;
  EXPECT_EQ(s.config.rchan_num, 4);
  EXPECT_GE(s.config.signals.items.size(), 3u);
  for (const std::string& line : steps) EXPECT_EQ(line.find("failed"), std::string::npos) << line;

  std::vector<fs::path> logs;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("demo", 0) == 0 && name.find("_not") == std::string::npos) logs.push_back(e.path());
  }
  ASSERT_FALSE(logs.empty()) << done;
  std::ifstream in(logs.front());
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_GE(lines, 2) << "a header and at least one row";
}

}  // namespace
}  // namespace logger_test
