// quenda-cli run against quenda-sim over a pseudo-terminal and over TCP, beside the
// desktop flow on the panels against the same simulator program for the same
// configuration; a lost link and Ctrl+C.
//
// The simulator programs of the comparison keep a stepped clock from a fixed start
// (--clock-start): their readings, dates and times depend only on the commands they
// were sent, so the two runs' log files are compared byte for byte. The notebook's
// time stamp is the computer's own and is left out.

#include <regex>

#include "shell/ui/headless.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/short_wait_clock.h"
#include "tests/support/sim_child.h"

namespace cli_test {
namespace {

enum class Route { Pty, Tcp };

constexpr const char* kClockStart = "01-02-2026 08:00:00";

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class RunOverLink : public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override { ASSERT_FALSE(dir().empty()); }
  void TearDown() override { visa::ResetForTests(); }

  const fs::path& dir() const { return temp.path(); }

  /// A simulated VARO on this route; its alias target.
  std::string Serve(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--time-scale", "0.01"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (GetParam() == Route::Pty) {
      const fs::path tty = dir() / ("tty" + std::to_string(sims.size()));
      args.insert(args.end(), {"--pty", tty.string()});
      sims.push_back(std::make_unique<test_support::SimChild>(QUENDA_SIM_PATH, args));
      return tty.string();
    }
    args.insert(args.end(), {"--tcp", "0"});
    sims.push_back(std::make_unique<test_support::SimChild>(QUENDA_SIM_PATH, args));
    return sims.back()->TcpTarget();
  }
  std::string Aliases(const std::string& target) const {
    return "default-serial-map = off\nASRL1::INSTR = " + target + "\n";
  }

  /// The configuration made on the panels (run in `dir()`, saved as dir()/bench.qcf).
  fs::path Config(const std::string& duration = "00:00:02") {
    InDir in(dir());
    const fs::path file = dir() / "bench.qcf";
    MakeConfig("VARO4", file, "bench.txt", duration);
    fs::remove(dir() / "setting.cfg");
    return file;
  }

  TempDir temp;
  std::vector<std::unique_ptr<test_support::SimChild>> sims;
};

TEST_P(RunOverLink, TheCommandLineRunWritesWhatTheDesktopFlowWrites) {
  const fs::path config = Config();
  const fs::path desk = dir() / "desk", cli = dir() / "cli";
  fs::create_directories(desk);
  fs::create_directories(cli);
  {
    // The desktop flow on the panels, in process, against its own simulator program.
    const std::string target = Serve({"--clock-start", kClockStart});
    ASSERT_FALSE(target.empty());
    InDir in(desk);
    test_support::ShortWaitClock clock;
    ui::ScriptedOperator op;
    op.SetFailHandler([](const std::string& f) { ADD_FAILURE() << f; });
    ui::Ui ui(clock, op);
    ui.SetWaitMode(ui::WaitMode::Headless);
    visa::ResetForTests();
    visa::SetClock(clock);
    visa::LoadAliasText(Aliases(target));
    auto s = std::make_unique<state::State>();
    ASSERT_NO_FATAL_FAILURE(PlayDesktop(ui, op, *s, config, desk / "bench.txt", "bench note"));
    EXPECT_EQ(op.Report(), "");
  }
  // quenda-cli, its visa.conf in the directory it starts in.
  Write(dir() / "visa.conf", Aliases(Serve({"--clock-start", kClockStart})));
  Cli run(dir(), {"run", config.string(), "--out", cli.string(), "--note", "bench note"});
  ASSERT_EQ(run.Wait(), 0) << run.err();
  EXPECT_EQ(run.err(), "");
  EXPECT_EQ(run.out(), (cli / "bench_0.txt").string() + "\n" + (cli / "bench_not.txt").string() + "\n" +
                          (cli / "setting.cfg").string() + "\n")
      << "the files written, and no progress line off a terminal";

  const auto want = Files(desk), got = Files(cli);
  std::vector<std::string> names_want, names_got;
  for (const auto& [name, bytes] : want) names_want.push_back(name);
  for (const auto& [name, bytes] : got) names_got.push_back(name);
  EXPECT_EQ(names_got, (std::vector<std::string>{"bench_0.txt", "bench_not.txt", "setting.cfg"}));
  ASSERT_EQ(names_got, names_want);
  // The script names the log file: the same name in either directory.
  std::string script = want.at("setting.cfg");
  for (std::size_t at; (at = script.find(desk.string())) != std::string::npos;)
    script.replace(at, desk.string().size(), cli.string());
  EXPECT_EQ(got.at("setting.cfg"), script);

  const std::vector<std::string> rows = LinesOf(got.at("bench_0.txt"));
  ASSERT_EQ(rows.size(), 5u) << "a header and 2 s of 0.5 s cycles";
  EXPECT_EQ(rows[0], "Date;Time;Utrms1;Itrms1;P1");
  const std::regex row(R"(01-02-2026;08:00:\d\d(;-?\d,\d{6}e[+-]\d\d){3})");
  for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_TRUE(std::regex_match(rows[k], row)) << rows[k];
  EXPECT_EQ(got.at("bench_0.txt"), want.at("bench_0.txt"));
  const std::regex note(R"(\d\d:\d\d:\d\d     bench note\n)");
  EXPECT_TRUE(std::regex_match(got.at("bench_not.txt"), note)) << got.at("bench_not.txt");
  EXPECT_TRUE(std::regex_match(want.at("bench_not.txt"), note)) << want.at("bench_not.txt");
}

TEST_P(RunOverLink, ALostLinkEndsTheRunWithTheProgramsMessageAndTheRowsBefore) {
  const fs::path config = Config("00:01:00");
  Write(dir() / "visa.conf", Aliases(Serve({"--fault-after", "4=drop-after=0"})));
  Cli run(dir(), {"run", config.string()});
  EXPECT_EQ(run.Wait(), 1);
  EXPECT_NE(run.err().find("Error: No return data"), std::string::npos) << run.err();
  const std::string log = Bytes(dir() / "bench_0.txt");
  const std::vector<std::string> rows = LinesOf(log);
  ASSERT_GE(rows.size(), 2u) << log;
  EXPECT_LE(rows.size(), 5u) << "the rows before the link went: " << log;
  EXPECT_EQ(log.back(), '\n') << "the log was closed after a whole row";
}

TEST_P(RunOverLink, CtrlCStopsTheRunThroughTheProgramsCloseOnATerminal) {
  const fs::path config = Config();
  const fs::path commands = dir() / "commands.log";
  Write(dir() / "visa.conf", Aliases(Serve({"--log", commands.string()})));
  Cli run(dir(), {"run", config.string(), "--duration", "01:00:00"}, /*terminal=*/true);
  // The progress line counts rows: some are logged before the interrupt.
  ASSERT_TRUE(run.WaitForOutputMatching(R"((^|[^0-9])[1-9][0-9]* rows )", 60s))
      << run.out() << run.err();
  run.Signal(SIGINT);
  EXPECT_EQ(run.Wait(), 0) << run.err();
  EXPECT_EQ(run.err(), "");
  EXPECT_NE(run.out().find("left 00:59:"), std::string::npos) << "the duration given: " << run.out();
  EXPECT_NE(run.out().find("\rsearching for the analyzer and exploring it"), std::string::npos) << run.out();
  EXPECT_EQ(run.out().back(), '\n');
  EXPECT_NE(run.out().find("\nbench_0.txt\r\n"), std::string::npos) << "the files written after the line: " << run.out();
  const std::string log = Bytes(dir() / "bench_0.txt");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n') << "closed after a whole row";
  const std::vector<std::string> rows = LinesOf(log);
  ASSERT_GE(rows.size(), 2u);
  const std::regex row(R"(\d\d-\d\d-\d{4};\d\d:\d\d:\d\d(;-?\d,\d{6}e[+-]\d\d){3})");
  for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_TRUE(std::regex_match(rows[k], row)) << rows[k];
  // The close ends continuous measurement and hands the analyzer back to local operation.
  // Device clears are no commands; the last command is the full close's. The simulator
  // may log it a moment after the program has gone.
  auto last_command = [&] {
    std::string last;
    for (const std::string& line : LinesOf(Bytes(commands)))
      if (line.find("<device clear>") == std::string::npos) last = line;
    return last;
  };
  EXPECT_TRUE(Eventually([&] { return last_command().find("CONT OFF;:GTL") != std::string::npos; }))
      << last_command();
}

INSTANTIATE_TEST_SUITE_P(Links, RunOverLink, ::testing::Values(Route::Pty, Route::Tcp),
                         [](const auto& info) {
                           return std::string(info.param == Route::Pty ? "Pty" : "Tcp");
                         });

}  // namespace
}  // namespace cli_test
