// The run of quenda-cli, played in process on the analyzer simulated in process and a
// fake clock, writes byte for byte what the desktop flow on the panels writes for the
// same configuration: log file, notebook and settings script. Both start from the same
// instant and take the same steps, so the simulated readings are the same.

#include "tests/cli/cli_fixture.h"
#include "tools/quenda-cli/run.h"

namespace cli_test {
namespace {

TEST(SameBytes, TheRunWritesWhatTheDesktopFlowWrites) {
  TempDir temp;
  const fs::path config = temp.path() / "bench.qcf";
  {
    InDir in(temp.path());
    MakeConfig("VARO4", config, "bench.txt", "00:00:03");
  }
  const fs::path desk = temp.path() / "desk", cli = temp.path() / "cli";
  fs::create_directories(desk);
  fs::create_directories(cli);
  {
    InDir in(desk);
    ui::Headless h;
    h.op.SetFailHandler([](const std::string& f) { ADD_FAILURE() << f; });
    visa::ResetForTests();
    visa::SetClock(h.clock);
    visa::LoadAliasText(kAliases);
    state::State s;
    ASSERT_NO_FATAL_FAILURE(PlayDesktop(h.ui, h.op, s, config, desk / "bench.txt", "the same note"));
    EXPECT_EQ(h.op.Report(), "");
  }
  {
    InDir in(cli);
    base::FakeClock clock;
    visa::ResetForTests();
    visa::SetClock(clock);
    visa::LoadAliasText(kAliases);
    cli::Program p(clock, "quenda-cli");
    cli::RunOptions o;
    o.config = config.string();
    o.out_dir = cli.string();
    o.note = "the same note";
    NoStop no_stop;
    EXPECT_EQ(cli::Run(p, o, no_stop), cli::kDone);
    EXPECT_EQ(p.op.MessageCount(), 0u);
  }
  visa::ResetForTests();

  auto want = Files(desk);
  const auto got = Files(cli);
  std::string& script = want["setting.cfg"];
  for (std::size_t at; (at = script.find(desk.string())) != std::string::npos;)
    script.replace(at, desk.string().size(), cli.string());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got, want);
  EXPECT_EQ(std::count(got.at("bench_0.txt").begin(), got.at("bench_0.txt").end(), '\n'), 7)
      << "a header and 3 s of 0.5 s cycles";
}

TEST(StepOperation, TakesTheGivenReadingsIntoTheLogFileAndCloses) {
  TempDir temp;
  const fs::path config = temp.path() / "steps.qcf";
  InDir in(temp.path());
  MakeConfig("VARO4", config, "steps.txt", "00:00:03", Extra::kStep);
  base::FakeClock clock;
  visa::ResetForTests();
  visa::SetClock(clock);
  visa::LoadAliasText(kAliases);
  {
    cli::Program p(clock, "quenda-cli");
    cli::RunOptions o;
    o.config = config.string();
    o.out_dir = temp.path().string();
    o.steps = 3;
    NoStop no_stop;
    EXPECT_EQ(cli::Run(p, o, no_stop), cli::kDone);
    EXPECT_EQ(p.s.trans_mode, 1);
    EXPECT_EQ(p.s.VAROX_open.load(), 0);
  }
  visa::ResetForTests();
  // Steps append their rows to the log file itself, without a header.
  const std::string log = Bytes(temp.path() / "steps.txt");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
  EXPECT_EQ(log.find("Date"), std::string::npos) << log;
}

}  // namespace
}  // namespace cli_test
