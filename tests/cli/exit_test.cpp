// Exit codes and messages a script relies on.

#include "tests/cli/cli_fixture.h"
#include "tests/support/case_name.h"

namespace cli_test {
namespace {

struct UsageCase {
  std::vector<std::string> args;
  std::string says;  // part of standard error
};

class Usage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(Usage, IsCodeTwoWithTheProblemAndTheHelp) {
  TempDir temp;
  Cli cli(temp.path(), GetParam().args);
  EXPECT_EQ(cli.Wait(), 2);
  EXPECT_NE(cli.err().find(GetParam().says), std::string::npos) << cli.err();
  EXPECT_NE(cli.err().find("Usage: quenda-cli"), std::string::npos) << cli.err();
  EXPECT_FALSE(fs::exists(temp.path() / "setting.cfg"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Usage,
    ::testing::Values(UsageCase{{}, "give a command"}, UsageCase{{"measure"}, "unknown command measure"},
                      UsageCase{{"run"}, "give one configuration file"},
                      UsageCase{{"run", "a.qcf", "--speed", "2"}, "unknown option --speed"},
                      UsageCase{{"run", "a.qcf", "--duration", "1:70:00"}, "bad duration 1:70:00"},
                      UsageCase{{"run", "a.qcf", "--duration", "00:00:00"}, "bad duration"},
                      UsageCase{{"run", "a.qcf", "--duration"}, "missing value after --duration"},
                      UsageCase{{"run", "a.qcf", "--resource", "TCPIP0::h::5025::SOCKET"},
                                "visa.conf aliases"},
                      UsageCase{{"run", "a.qcf", "--baud", "9600"}, "the baud rate must be"},
                      UsageCase{{"run", "a.qcf", "--steps", "0"}, "bad step count 0"},
                      UsageCase{{"find", "x"}, "find takes no file"},
                      UsageCase{{"capture", "a.qcf"}, "give the samples file with --out"},
                      UsageCase{{"spectrum", "s.txt"}, "name the item with --item"},
                      UsageCase{{"spectrum", "s.txt", "--item", "u1", "--periods", "5"},
                                "give --frequency HZ"},
                      UsageCase{{"spectrum", "s.txt", "--item", "u1", "--to", "500"}, "give --periods"},
                      UsageCase{{"spectrum", "s.txt", "--item", "u1", "--periods", "2", "--frequency", "5O"},
                                "bad value of --frequency 5O"},
                      UsageCase{{"projects", "d", "--stop", "a", "--remove", "b"}, "not both"}),
    [](const auto& info) { return test_support::CaseWords(info.param.args); });

TEST(Help, EveryCommandHasItsOwnOnStandardOutput) {
  TempDir temp;
  for (const char* command : {"run", "settings", "capture", "spectrum", "find", "projects"}) {
    Cli cli(temp.path(), {command, "--help"});
    EXPECT_EQ(cli.Wait(), 0) << command;
    EXPECT_EQ(cli.out().rfind(std::string("Usage: quenda-cli ") + command, 0), 0u) << cli.out();
    EXPECT_EQ(cli.err(), "");
  }
}

TEST(Files, AMissingInputIsAFileError) {
  TempDir temp;
  const std::vector<std::vector<std::string>> lines = {
      {"run", "nothing.qcf"}, {"capture", "nothing.qcf", "--out", "w.txt"}, {"spectrum", "nothing.qcf", "--item", "u1"}};
  for (const auto& line : lines) {
    Cli cli(temp.path(), line);
    EXPECT_EQ(cli.Wait(), 1) << line[0];
    EXPECT_EQ(cli.err(), "quenda-cli: nothing.qcf: no such file\n");
  }
}

/// Runs in a directory whose visa.conf holds `aliases`, with a configuration made for a
/// simulated VARO4.
class Refused : public ::testing::Test {
 protected:
  void SetUp() override {
    InDir in(temp.path());
    MakeConfig("VARO4", config, "bench.txt", "00:00:02");
    fs::remove(temp.path() / "setting.cfg");
  }
  int Run(const std::string& aliases, Cli** out, const std::vector<std::string>& more = {}) {
    Write(temp.path() / "visa.conf", aliases);
    std::vector<std::string> args{"run", config.string()};
    args.insert(args.end(), more.begin(), more.end());
    cli = std::make_unique<Cli>(temp.path(), args);
    *out = cli.get();
    return cli->Wait();
  }
  TempDir temp;
  fs::path config = temp.path() / "bench.qcf";
  std::unique_ptr<Cli> cli;
};

TEST_F(Refused, NoAnalyzerIsTheSearchsMessage) {
  Cli* c = nullptr;
  EXPECT_EQ(Run("default-serial-map = off\n", &c), 1);
  EXPECT_EQ(c->err(), "Search result: No instrument found\n");
  EXPECT_FALSE(fs::exists(temp.path() / "bench_0.txt"));
}

TEST_F(Refused, AnotherModelIsTheLoadsMessageAndNothingIsMeasured) {
  Cli* c = nullptr;
  EXPECT_EQ(Run("default-serial-map = off\nASRL1::INSTR = sim:VARO8\n", &c), 1);
  EXPECT_EQ(c->err(), std::string(setupfile::kNonFatalTitle) + ": " +
                          setupfile::kAnalyzerMismatchText + "\n");
  EXPECT_FALSE(fs::exists(temp.path() / "bench_0.txt"));
}

// The file was saved with the analyzer on ASRL1; it is now on ASRL2. The run goes to the
// analyzer named or found, the file's interface being only where it was.
TEST_F(Refused, TheAnalyzerNamedOrFoundIsTheOneMeasured) {
  for (const std::vector<std::string>& more : {std::vector<std::string>{"--resource", "ASRL2::INSTR"},
                                               std::vector<std::string>{}}) {
    fs::remove(temp.path() / "bench_0.txt");
    Cli* c = nullptr;
    EXPECT_EQ(Run("default-serial-map = off\nASRL2::INSTR = sim:VARO4\n", &c, more), 0) << c->err();
    EXPECT_TRUE(fs::exists(temp.path() / "bench_0.txt")) << (more.empty() ? "found" : "named");
  }
}

// The notebook has one encoding, the desktop program's Windows-1252: a note given in
// UTF-8 is written in it, and one it cannot hold is refused before anything is measured.
TEST_F(Refused, TheNoteIsWrittenInTheNotebooksCodePageOrRefused) {
  const std::string aliases = "default-serial-map = off\nASRL1::INSTR = sim:VARO4\n";
  Cli* c = nullptr;
  EXPECT_EQ(Run(aliases, &c, {"--note", "Prüfung 1 € — ok"}), 0) << c->err();
  EXPECT_NE(Bytes(temp.path() / "bench_not.txt").find("Pr\xFC" "fung 1 \x80 \x97 ok"), std::string::npos)
      << Bytes(temp.path() / "bench_not.txt");
  fs::remove(temp.path() / "bench_0.txt");
  EXPECT_EQ(Run(aliases, &c, {"--note", "Запуск"}), 1);
  EXPECT_EQ(c->err(), "quenda-cli: the notebook is written in Windows-1252, which has no 'З' (U+0417)\n");
  EXPECT_FALSE(fs::exists(temp.path() / "bench_0.txt"));
}

}  // namespace
}  // namespace cli_test
