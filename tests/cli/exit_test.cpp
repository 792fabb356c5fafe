// Exit codes and messages a script relies on.

#include "tests/cli/cli_fixture.h"

namespace cli_test {
namespace {

/// A command line of one of the programs and what it must answer.
struct LineCase {
  const char* name;  // the case in words, for the test's name
  const char* program;
  std::vector<std::string> args;
  int code;
  std::string err;  // standard error exactly; with code 2 the line of the problem
};

// Takes the words that stand before --help, a program alone or with its command, as in
// Try("quenda-cli run"), and ends the line, so it can close an expected message.
std::string Try(const std::string& help) {
  return "Try '" + help + " --help' for more information.\n";
}

// Runs each row in a temporary directory where the test has written nothing, so the input files
// the rows name do not exist. A row that names a.qcf and still ends with code 2 shows that the
// line is judged before a missing file is told.
class Lines : public ::testing::TestWithParam<LineCase> {};

TEST_P(Lines, AnswerWithTheirCodeAndMessage) {
  const LineCase& c = GetParam();
  TempDir temp;
  Cli cli(temp.path(), c.args, false, c.program);
  EXPECT_EQ(cli.Wait(), c.code) << cli.err();
  EXPECT_EQ(cli.err(), c.err);
  // Standard output must be empty after a usage error; for the other codes it is left unchecked.
  if (c.code == 2) {
    EXPECT_EQ(cli.out(), "");
  }
  EXPECT_FALSE(fs::exists(temp.path() / "setting.cfg"));
}

// The build gives these paths as macros. As constants they are ready when the rows below are built
// at program start.
const char* const kCli = QUENDA_CLI_PATH;
const char* const kSim = QUENDA_SIM_PATH;
const char* const kDemo = QUENDA_DEMO_PATH;

// The whole standard error of a usage error in run: the problem on one line, the hint on the next.
// RunUsage("unknown option -x") starts with "quenda-cli run: unknown option -x".
std::string RunUsage(const std::string& problem) {
  return "quenda-cli run: " + problem + "\n" + Try("quenda-cli run");
}

// Some rows turn on a detail. --dur is completed to --duration, and the message gives the full
// name, while --f fits more than one option and is refused. 1:70:00 has 70 minutes, and 5O ends in
// a letter. After -- the word --natural is a file name, so that row ends with 1, not 2.
INSTANTIATE_TEST_SUITE_P(
    Programs, Lines,
    ::testing::Values(
        LineCase{"NoCommand", kCli, {}, 2, "quenda-cli: give a command\n" + Try("quenda-cli")},
        LineCase{"UnknownCommand", kCli, {"measure"}, 2,
                 "quenda-cli: unknown command measure\n" + Try("quenda-cli")},
        LineCase{"UnknownTopOption", kCli, {"--verbose"}, 2,
                 "quenda-cli: unknown option --verbose\n" + Try("quenda-cli")},
        LineCase{"RunWithoutFile", kCli, {"run"}, 2, RunUsage("give one configuration file")},
        LineCase{"UnknownOption", kCli, {"run", "a.qcf", "--speed", "2"}, 2,
                 RunUsage("unknown option --speed")},
        LineCase{"UnknownShortOption", kCli, {"run", "a.qcf", "-x"}, 2, RunUsage("unknown option -x")},
        LineCase{"BadDurationAfterEquals", kCli, {"run", "--duration=1:70:00", "a.qcf"}, 2,
                 RunUsage("bad duration 1:70:00")},
        LineCase{"ZeroDuration", kCli, {"run", "a.qcf", "--duration", "00:00:00"}, 2,
                 RunUsage("bad duration 00:00:00")},
        LineCase{"MissingValue", kCli, {"run", "a.qcf", "--duration"}, 2,
                 RunUsage("missing value after --duration")},
        LineCase{"MissingValueOfAPrefix", kCli, {"run", "a.qcf", "--dur"}, 2,
                 RunUsage("missing value after --duration")},
        LineCase{"AmbiguousPrefix", kCli, {"spectrum", "s.txt", "--f", "5"}, 2,
                 "quenda-cli spectrum: ambiguous option --f\n" + Try("quenda-cli spectrum")},
        LineCase{"FlagWithAValue", kCli, {"spectrum", "s.txt", "--natural=1"}, 2,
                 "quenda-cli spectrum: option --natural takes no value\n" + Try("quenda-cli spectrum")},
        LineCase{"GivenTwice", kCli, {"run", "a.qcf", "--out", "a", "--out=b"}, 2,
                 RunUsage("--out given twice")},
        LineCase{"TwoFiles", kCli, {"run", "a.qcf", "b.qcf"}, 2, RunUsage("give one configuration file")},
        LineCase{"ResourceNotReachable", kCli, {"run", "a.qcf", "--resource", "TCPIP0::h::5025::SOCKET"},
                 2,
                 RunUsage("the analyzer is reached on a serial port ASRLn::INSTR (n from 1) or on GPIB "
                          "board 0 (GPIB0::ADDRESS::INSTR); other links go through visa.conf aliases: "
                          "TCPIP0::h::5025::SOCKET")},
        LineCase{"BadBaud", kCli, {"run", "a.qcf", "--baud", "9600"}, 2,
                 RunUsage("the baud rate must be 115200, 57600, 38400 or 230400")},
        LineCase{"ZeroSteps", kCli, {"run", "a.qcf", "--steps", "0"}, 2, RunUsage("bad step count 0")},
        LineCase{"FindWithAFile", kCli, {"find", "x"}, 2,
                 "quenda-cli find: find takes no file\n" + Try("quenda-cli find")},
        LineCase{"FindInAnUnknownFormat", kCli, {"find", "--format", "xml"}, 2,
                 "quenda-cli find: unknown format xml (table, tsv or json)\n" + Try("quenda-cli find")},
        LineCase{"CaptureWithoutOut", kCli, {"capture", "a.qcf"}, 2,
                 "quenda-cli capture: give the samples file with --out\n" + Try("quenda-cli capture")},
        LineCase{"SpectrumWithoutItem", kCli, {"spectrum", "s.txt"}, 2,
                 "quenda-cli spectrum: name the item with --item\n" + Try("quenda-cli spectrum")},
        LineCase{"PeriodsWithoutFrequency", kCli, {"spectrum", "s.txt", "--item", "u1", "--periods", "5"}, 2,
                 "quenda-cli spectrum: a periods analysis needs the signal frequency: give --frequency "
                 "HZ\n" + Try("quenda-cli spectrum")},
        LineCase{"BadFrequency", kCli,
                 {"spectrum", "s.txt", "--item", "u1", "--periods", "2", "--frequency", "5O"}, 2,
                 "quenda-cli spectrum: bad value of --frequency 5O\n" + Try("quenda-cli spectrum")},
        LineCase{"DoubleDashEndsTheOptions", kCli, {"spectrum", "--item", "u1", "--", "--natural"}, 1,
                 "quenda-cli: --natural: no such file\n"},
        LineCase{"StopAndRemove", kCli, {"projects", "d", "--stop", "a", "--remove", "b"}, 2,
                 "quenda-cli projects: --stop or --remove, not both\n" + Try("quenda-cli projects")},
        LineCase{"SimUnknownOption", kSim, {"--bogus"}, 2,
                 "quenda-sim: unknown option --bogus\n" + Try("quenda-sim")},
        LineCase{"SimNothingToServe", kSim, {}, 2,
                 "quenda-sim: give --pty PATH, --tcp PORT or --vedra DIR\n" + Try("quenda-sim")},
        LineCase{"SimBadModel", kSim, {"--model=VARO2", "--tcp", "0"}, 2,
                 "quenda-sim: unknown model VARO2\n" + Try("quenda-sim")},
        LineCase{"SimPtyPathItCannotMake", kSim, {"--pty", "/nonexistent/dir/varo"}, 1,
                 "quenda-sim: cannot serve a pseudo-terminal at /nonexistent/dir/varo: No such file or "
                 "directory\n"},
        LineCase{"DemoWithoutHeadless", kDemo, {"--out", "x"}, 2,
                 "quenda-demo: give --headless\n" + Try("quenda-demo")},
        LineCase{"DemoBadSeconds", kDemo, {"--headless", "--out", "x", "--seconds", "0"}, 2,
                 "quenda-demo: bad number of seconds 0\n" + Try("quenda-demo")}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(Lines, APortInUseIsARuntimeFailureOfTheSimulator) {
  TempDir temp;
  // Port 0 lets the system choose a free one, so tests running side by side do not collide.
  Cli first(temp.path(), {"--tcp", "0"}, false, kSim);
  // The port is known only from this line, and waiting for it keeps the second simulator from
  // starting before the first has told its port.
  ASSERT_TRUE(first.WaitForOutputMatching(R"(tcp 127\.0\.0\.1:\d+)", 10s)) << first.err();
  const std::string port = std::regex_replace(first.out(), std::regex(R"([^]*:(\d+)\s*$)"), "$1");
  Cli second(temp.path(), {"--tcp", port}, false, kSim);
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_EQ(second.err(), "quenda-sim: cannot listen on 127.0.0.1:" + port + ": Address already in use\n");
  // Kept running until here so that the port stays taken; SIGTERM is its orderly end, with code 0.
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(), 0);
}

// An analyzer that never answers keeps the search going through every trial rate for
// many seconds; Ctrl+C, a real SIGINT, ends it at once and the command exits 130.
TEST(CtrlC, DuringTheSearchEndsTheCommandAtOnce) {
  TempDir temp;
  Write(temp.path() / "visa.conf", "default-serial-map = off\nASRL1::INSTR = sim:VARO8?baud=9600\n");
  Write(temp.path() / "a.qcf", "unread: the search comes first");
  // Each command goes with the words it prints once its search is under way.
  const std::vector<std::pair<std::vector<std::string>, std::string>> lines = {
      {{"run", "a.qcf"}, "searching for the analyzer"}, {{"find"}, "searching the serial ports"}};
  for (const auto& [args, phase] : lines) {
    Cli cli(temp.path(), args, /*terminal=*/true);
    // The signal must fall within the search; sent sooner, it could reach the program before it is
    // ready to handle it.
    ASSERT_TRUE(cli.WaitForOutput(phase, 10s)) << cli.out();
    cli.Signal(SIGINT);
    // 130 is 128 plus 2, the number of SIGINT. The 5 seconds are the bound on ending at once.
    EXPECT_EQ(cli.Wait(5s), 130) << args[0] << ": " << cli.out();
    // A shell reports 130 for a program killed by SIGINT too, so how it ended is checked apart
    // from the code.
    EXPECT_FALSE(cli.signaled()) << "its own exit, not the signal's default";
  }
}

TEST(Help, EveryCommandHasItsOwnOnStandardOutput) {
  TempDir temp;
  for (const char* command : {"run", "settings", "capture", "spectrum", "find", "projects", "export"}) {
    Cli cli(temp.path(), {command, "--help"});
    EXPECT_EQ(cli.Wait(), 0) << command;
    // rfind at position 0 looks only at the start, so the output must begin with the usage line of
    // this very command.
    EXPECT_EQ(cli.out().rfind(std::string("Usage: quenda-cli ") + command, 0), 0u) << cli.out();
    EXPECT_EQ(cli.err(), "");
  }
}

TEST(Version, EveryProgramTellsItsOwn) {
  TempDir temp;
  const std::vector<std::pair<const char*, std::vector<std::string>>> lines = {
      {kCli, {"--version"}}, {kCli, {"run", "--version"}}, {kSim, {"--version"}}, {kDemo, {"--version"}}};
  for (const auto& [program, args] : lines) {
    Cli cli(temp.path(), args, false, program);
    EXPECT_EQ(cli.Wait(), 0) << program;
    // regex_match covers the whole output, so a second line or a third part in the version would
    // fail.
    EXPECT_TRUE(std::regex_match(cli.out(), std::regex(R"(quenda-(cli|sim|demo) \d+\.\d+\n)"))) << cli.out();
  }
}

TEST(Files, AMissingInputIsAFileError) {
  TempDir temp;
  const std::vector<std::vector<std::string>> lines = {
      {"run", "nothing.qcf"}, {"capture", "nothing.qcf", "--out", "w.txt"}, {"spectrum", "nothing.qcf", "--item", "u1"}};
  for (const auto& line : lines) {
    Cli cli(temp.path(), line);
    EXPECT_EQ(cli.Wait(), 1) << line[0];
    // Unlike a usage error, this message names the file but not the command, and no hint follows
    // it.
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
    // MakeConfig leaves a setting.cfg here. It is removed so that one listed after a run is the
    // run's own.
    fs::remove(temp.path() / "setting.cfg");
  }
  // Returns the exit code and points *out at the finished command, which the fixture owns: the
  // pointer holds until the next Run or the end of the test. It is set whatever the code, so a
  // failure can print the messages.
  int Run(const std::string& aliases, Cli** out) {
    Write(temp.path() / "visa.conf", aliases);
    cli = std::make_unique<Cli>(temp.path(), std::vector<std::string>{"run", config.string()});
    *out = cli.get();
    return cli->Wait();
  }
  TempDir temp;
  fs::path config = temp.path() / "bench.qcf";
  // Declared after temp, so it is destroyed before the directory the program ran in.
  std::unique_ptr<Cli> cli;
};

// A script reads the files a run wrote from its standard output; --quiet keeps it empty.
TEST_F(Refused, ARunListsItsFilesUnlessQuiet) {
  Cli* c = nullptr;
  EXPECT_EQ(Run(kAliases, &c), 0) << c->err();
  EXPECT_EQ(c->out(), "bench_0.txt\nsetting.cfg\n") << "no note, no notebook";
  EXPECT_EQ(c->err(), "");
  Write(temp.path() / "visa.conf", kAliases);
  Cli quiet(temp.path(), {"run", "--quiet", config.string(), "--out", "q"});
  EXPECT_EQ(quiet.Wait(), 0) << quiet.err();
  EXPECT_EQ(quiet.out(), "");
  EXPECT_EQ(quiet.err(), "");
  // Quiet silences the list, not the work: the log is still written, in a directory q that the
  // test did not make.
  EXPECT_TRUE(fs::exists(temp.path() / "q" / "bench_0.txt"));
}

TEST_F(Refused, NoAnalyzerIsTheSearchsMessage) {
  Cli* c = nullptr;
  // With the default map off and no alias given, the search has nothing to find.
  EXPECT_EQ(Run("default-serial-map = off\n", &c), 1);
  EXPECT_EQ(c->err(), "Search result: No instrument found\n");
  EXPECT_FALSE(fs::exists(temp.path() / "bench_0.txt"));
}

TEST_F(Refused, AnotherModelIsTheLoadsMessageAndNothingIsMeasured) {
  Cli* c = nullptr;
  // A VARO8 answers, but the configuration was made for a VARO4, so the search succeeds and the
  // load is what stops the run.
  EXPECT_EQ(Run("default-serial-map = off\nASRL1::INSTR = sim:VARO8\n", &c), 1);
  // Built from the constants in setupfile, so the check follows a change of their wording.
  EXPECT_EQ(c->err(), std::string(setupfile::kNonFatalTitle) + ": " +
                          setupfile::kAnalyzerMismatchText + "\n");
  EXPECT_FALSE(fs::exists(temp.path() / "bench_0.txt"));
}

}  // namespace
}  // namespace cli_test
