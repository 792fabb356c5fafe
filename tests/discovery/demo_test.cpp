// The README's first run, headless: the demo flow through the real layers leaves a log
// file whose columns hold the picked harmonic orders, and the notebook with the typed line.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "tests/discovery/start_page.h"
#include "tools/quenda-demo/demo_flow.h"
#include "tests/support/case_name.h"

namespace logger_test {
namespace {

std::vector<std::string> FileLines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ';')
      out.emplace_back();
    else
      out.back().push_back(c);
  }
  return out;
}

/// Seconds of the day of a "hh:mm:ss" time field.
int SecondsOf(const std::string& t) {
  return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 +
         std::stoi(t.substr(6, 2));
}

class Demo : public StartPage {
 protected:
  /// Plays the flow; the steps done, one a line, for failure messages.
  std::string Play(int seconds, const std::string& note) {
    Start("ASRL1::INSTR = sim:VARO4\n");
    h.op.SetLogOnly(true);
    demo::Options o;
    o.dir = dir.string();
    o.seconds = seconds;
    o.note = note;
    std::vector<std::string> steps;
    status = demo::Play(h, s, o, &steps);
    std::string done;
    for (const std::string& line : steps) done += line + "\n";
    return done;
  }
  /// The log files the run wrote, the notebook aside.
  std::vector<fs::path> Logs() const {
    std::vector<fs::path> logs;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("demo", 0) == 0 && name.find("_not") == std::string::npos)
        logs.push_back(e.path());
    }
    return logs;
  }
  int status = -1;
};

/// Run lengths in seconds.
class DemoRun : public Demo, public ::testing::WithParamInterface<int> {};

TEST_P(DemoRun, HarmonicOrdersAreLoggedForTheRunsLength) {
  const int seconds = GetParam();
  {
    const std::string done = Play(seconds, "a note");
    ASSERT_EQ(status, 0) << done;
    EXPECT_EQ(done.find("failed"), std::string::npos) << done;
    EXPECT_EQ(s.config.rchan_num, 4);
    // A VARO4's two detectors: one voltage list, internal and external current lists,
    // a line for each channel.
    auto lines_of = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
    EXPECT_EQ(lines_of(s.config.uranges), 4) << s.config.uranges;
    EXPECT_EQ(s.config.uranges_ext, "");
    EXPECT_EQ(lines_of(s.config.iranges_int), 4) << s.config.iranges_int;
    EXPECT_EQ(lines_of(s.config.iranges_ext), 4) << s.config.iranges_ext;
    EXPECT_EQ(s.config.iranges_hf, "");
    EXPECT_EQ(s.config.signals.text, "UTRMS1?;ITRMS1?;P1?;HUAM1? (1:5)");

    const std::vector<fs::path> logs = Logs();
    ASSERT_EQ(logs.size(), 1u) << done;
    const std::vector<std::string> lines = FileLines(logs.front());
    ASSERT_GE(lines.size(), 3u) << "a header and rows";
    const std::vector<std::string> head = Fields(lines.front());
    EXPECT_EQ(head, (std::vector<std::string>{"Date", "Time", "Utrms1", "Itrms1", "P1", "Uharm1-1",
                                              "Uharm1-2", "Uharm1-3", "Uharm1-4", "Uharm1-5"}));
    for (std::size_t i = 1; i < lines.size(); ++i)
      EXPECT_EQ(Fields(lines[i]).size(), head.size()) << lines[i];
    // The run is stopped once its time is over: the rows span about that time, no more.
    const int span = SecondsOf(Fields(lines.back())[1]) - SecondsOf(Fields(lines[1])[1]);
    EXPECT_GE(span, seconds - 2) << lines.back();
    EXPECT_LE(span, seconds + 1) << lines.back();
    EXPECT_EQ(s.VAROX_open.load(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, DemoRun, ::testing::Values(3, 8, 20),
                         [](const auto& info) { return std::to_string(info.param) + "Seconds"; });

TEST_F(Demo, TheTypedNotebookLineIsStoredBesideTheLogFile) {
  const std::string done = Play(2, "load bank at half power");
  ASSERT_EQ(status, 0) << done;
  const fs::path note = demo::NotebookPath(dir.string());
  EXPECT_EQ(note, dir / "demo_not.txt");
  const std::vector<std::string> lines = FileLines(note);
  ASSERT_EQ(lines.size(), 1u) << done;
  EXPECT_TRUE(
      std::regex_match(lines[0], std::regex("\\d\\d:\\d\\d:\\d\\d     load bank at half power")))
      << lines[0];
}

}  // namespace
}  // namespace logger_test
