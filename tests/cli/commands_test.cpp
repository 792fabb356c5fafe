// quenda-cli find, settings and projects as a script calls them.

#include "tests/cli/cli_fixture.h"
#include "tests/support/case_name.h"

namespace cli_test {
namespace {

// Puts the low byte first whatever the host's byte order, and gives four bytes even for a small
// value: Le(3) is 03 00 00 00.
std::string Le(std::uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

// The reverse of Le, from the first four bytes of a file: 03 00 00 00 reads back as 3. A shorter
// file gives 0xFFFFFFFF, which no test here expects, so a truncated file fails the comparison.
std::uint32_t WordOf(const fs::path& p) {
  const std::string b = Bytes(p);
  if (b.size() < 4) return 0xFFFFFFFF;
  // Through plain char, signed on many platforms, a byte of 0x80 or more would become a negative
  // int and set the higher bits of the word.
  const auto* u = reinterpret_cast<const unsigned char*>(b.data());
  return u[0] | u[1] << 8 | u[2] << 16 | static_cast<std::uint32_t>(u[3]) << 24;
}

TEST(Find, TheSearchsEntriesWithTheirRatesAndIdentities) {
  TempDir temp;
  // One analyzer at the first trial rate, one at the third, and one that never answers.
  Write(temp.path() / "visa.conf",
        "default-serial-map = off\nASRL1::INSTR = sim:VARO4\nASRL2::INSTR = sim:VARO1?baud=38400\n"
        "ASRL3::INSTR = sim:VARO8?baud=9600\n");
  Cli find(temp.path(), {"find"});
  EXPECT_EQ(find.Wait(120s), 0) << find.err();
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    std::istringstream in(find.out());
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }();
  // The heading and one row for each alias. It is an ASSERT because the lines are indexed below.
  ASSERT_EQ(lines.size(), 4u) << find.out();
  EXPECT_EQ(lines[0].rfind("RESOURCE", 0), 0u);
  EXPECT_TRUE(std::regex_search(lines[1], std::regex(R"(^ASRL1::INSTR +serial +sim:VARO4 +115200 +1 +yes +.*VARO4)")))
      << lines[1];
  EXPECT_TRUE(std::regex_search(lines[2], std::regex(R"(^ASRL2::INSTR +serial +sim:VARO1\?baud=38400 +38400 +1 +yes +.*VARO1)")))
      << lines[2];
  // The silent analyzer keeps its row: usable says no, the reason stands in place of an identity,
  // and the rate shown is 230400, not the 9600 of its alias.
  EXPECT_TRUE(std::regex_search(
      lines[3], std::regex(R"(^ASRL3::INSTR +serial +sim:VARO8\?baud=9600 +230400 +1 +no +No response from the instrument)")))
      << lines[3];
}

// What a script reads from the JSON form, read back by Python's own parser.
TEST(Find, AsJsonEveryEntryWithItsDeviceRateAndIdentityOrReason) {
  TempDir temp;
  Write(temp.path() / "visa.conf",
        "default-serial-map = off\nASRL1::INSTR = sim:VARO4\nASRL2::INSTR = sim:VARO1?baud=38400\n"
        "ASRL5::INSTR = /nonexistent/tty\n");
  Cli find(temp.path(), {"find", "--format=json"});
  ASSERT_EQ(find.Wait(120s), 0) << find.err();
  Write(temp.path() / "found.json", find.out());
  // The fixture runs Python in the directory that holds found.json. The first five keys are
  // indexed, so a missing one fails the script; identity and reason go through get because an
  // entry may lack them.
  Cli read(temp.path(),
           {"-c",
            "import json, sys\n"
            "for e in json.load(open(sys.argv[1])):\n"
            "    print(e['resource'], e['link'], e['device'], e['baud'], e['usable'],\n"
            "          'VARO' in e.get('identity', ''), bool(e.get('reason')))\n",
            "found.json"},
           false, "/usr/bin/python3");
  ASSERT_EQ(read.Wait(), 0) << read.err() << find.out();
  EXPECT_EQ(read.out(),
            "ASRL1::INSTR serial sim:VARO4 115200 True True False\n"
            "ASRL2::INSTR serial sim:VARO1?baud=38400 38400 True True False\n"
            "ASRL5::INSTR serial /nonexistent/tty None False False True\n")
      << find.out();
}

TEST(Find, TheNamedResourceAloneAtTheGivenRate) {
  TempDir temp;
  Write(temp.path() / "visa.conf", "default-serial-map = off\nASRL1::INSTR = sim:VARO4\n");
  Cli found(temp.path(), {"find", "--resource", "ASRL1::INSTR"});
  EXPECT_EQ(found.Wait(), 0) << found.err();
  EXPECT_NE(found.out().find("yes"), std::string::npos) << found.out();
  // The simulated analyzer answers at 115200, so at 57600 alone it is not found. The rate tried is
  // still told on standard output, the failure on standard error.
  Cli wrong_rate(temp.path(), {"find", "--resource", "ASRL1::INSTR", "--baud", "57600"});
  EXPECT_EQ(wrong_rate.Wait(), 1);
  EXPECT_NE(wrong_rate.out().find("57600"), std::string::npos) << wrong_rate.out();
  EXPECT_EQ(wrong_rate.err(), "Search result: No instrument found\n");
}

// A line of visa.conf that was skipped is told with its file and line, not left to
// show as a missing analyzer.
TEST(Find, SkippedAliasLinesAreToldWithFileAndLine) {
  TempDir temp;
  // Lines count from 1 with the setting as the first, so the bad ones are 2 and 4. The good alias
  // stands between them to show that a bad line costs only itself.
  Write(temp.path() / "visa.conf",
        "default-serial-map = off\nASRL2::INSTR = tcp:127.0.0.1\nASRL1::INSTR = sim:VARO4\nnonsense\n");
  Cli find(temp.path(), {"find"});
  EXPECT_EQ(find.Wait(120s), 0) << find.err();
  EXPECT_NE(find.err().find("visa.conf:2: expected tcp:HOST:PORT\n"), std::string::npos) << find.err();
  EXPECT_NE(find.err().find("visa.conf:4: expected RESOURCE = TARGET\n"), std::string::npos) << find.err();
  EXPECT_NE(find.out().find("VARO4"), std::string::npos) << find.out();
}

TEST(Settings, TheScriptTheConfirmationWritesOnStandardOutputOrIntoAFile) {
  TempDir temp;
  const fs::path config = temp.path() / "bench.qcf";
  {
    InDir in(temp.path());
    MakeConfig("VARO4", config, "bench.txt", "00:00:02");
  }
  const std::string script = Bytes(temp.path() / "setting.cfg");
  // Without this, an empty reference would equal an empty output and the comparisons below would
  // prove nothing.
  ASSERT_NE(script.find("FRMT PACKED"), std::string::npos);
  // Removed so that the last check can tell whether either command wrote it again.
  fs::remove(temp.path() / "setting.cfg");
  Write(temp.path() / "visa.conf", "default-serial-map = off\nASRL1::INSTR = sim:VARO4\n");
  Cli printed(temp.path(), {"settings", "bench.qcf"});
  EXPECT_EQ(printed.Wait(), 0) << printed.err();
  EXPECT_EQ(printed.out(), script);
  Cli written(temp.path(), {"settings", "bench.qcf", "-o", "script.cfg"});
  EXPECT_EQ(written.Wait(), 0) << written.err();
  EXPECT_EQ(Bytes(temp.path() / "script.cfg"), script);
  EXPECT_FALSE(fs::exists(temp.path() / "setting.cfg")) << "the caller's directory is left alone";
}

// A drive with a stopped project P1, status word 0, a text file P1_0.txt named after it, and a
// project P2 marked running by the word 1. Each test gets its own copy, so it may change the
// files.
class Projects : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(drive);
    for (const auto& [name, status] : {std::pair{"P1", 0u}, std::pair{"P2", 1u}})
      Write(drive / (std::string(name) + ".tml"), Le(status) + std::string(1752, '\0'));
    Write(drive / "P1_0.txt", "notes");
  }
  TempDir temp;
  // Initialised from temp, so it must stay declared after it.
  fs::path drive = temp.path() / "drive";
};

TEST_F(Projects, TheListThenAStopAndARemoval) {
  Cli list(temp.path(), {"projects", drive.string()});
  EXPECT_EQ(list.Wait(), 0) << list.err();
  EXPECT_TRUE(std::regex_search(list.out(), std::regex(R"(\nP1\.tml +project +- +- +stopped\n)")))
      << list.out();
  EXPECT_TRUE(std::regex_search(list.out(), std::regex(R"(\nP2\.tml +project +- +- +running\n)")))
      << list.out();

  // P2 is no project "logconf.cfg" names active: its running mark is stale.
  Cli stop(temp.path(), {"projects", drive.string(), "--stop", "P2"});
  EXPECT_EQ(stop.Wait(), 0) << stop.err();
  // The stop turns the word from 1 into 3, which the list then shows as "stopped OK" rather than
  // the "stopped" of a word 0.
  EXPECT_EQ(WordOf(drive / "P2.tml"), 3u);
  EXPECT_TRUE(std::regex_search(stop.out(), std::regex(R"(\nP2\.tml +project +- +- +stopped OK\n)")))
      << stop.out();

  Cli remove(temp.path(), {"projects", drive.string(), "--remove", "P1.tml"});
  EXPECT_EQ(remove.Wait(), 0) << remove.err();
  EXPECT_NE(remove.out().find("Project removed: Total disk space: "), std::string::npos)
      << remove.out();
  EXPECT_FALSE(fs::exists(drive / "P1.tml"));
  EXPECT_FALSE(fs::exists(drive / "P1_0.txt"));
  EXPECT_EQ(remove.out().find("P1.tml"), std::string::npos) << remove.out();
}

TEST_F(Projects, ARowIsNamedAndRemovedByTheExactBytesOfItsFile) {
  // Split into two literals because a hex escape takes every hex digit that follows it, and b is
  // one.
  const std::string with_escape = "a\x1b" "b";
  Write(drive / (with_escape + ".tml"), Le(3));
  Write(drive / (with_escape + "_0.txt"), "notes");
  // These would go too if the name were matched as a wildcard or by a printed form with ? for the
  // escape byte.
  for (const char* look_alike : {"a?b.tml", "a?b_0.txt"}) Write(drive / look_alike, Le(3));
  Cli list(temp.path(), {"projects", drive.string()});
  EXPECT_EQ(list.Wait(), 0) << list.err();
  EXPECT_TRUE(std::regex_search(list.out(), std::regex(R"(\na\\x1bb\.tml +project +- +- +stopped OK\n)")))
      << list.out();

  Cli remove(temp.path(), {"projects", drive.string(), "--remove", with_escape + ".tml"});
  EXPECT_EQ(remove.Wait(), 0) << remove.err();
  EXPECT_FALSE(fs::exists(drive / (with_escape + ".tml")));
  EXPECT_FALSE(fs::exists(drive / (with_escape + "_0.txt")));
  EXPECT_TRUE(fs::exists(drive / "a?b.tml"));
  EXPECT_TRUE(fs::exists(drive / "a?b_0.txt"));
  for (const Cli* cli : {&list, &remove})
    EXPECT_EQ(cli->out().find('\x1b'), std::string::npos) << "no escape byte reaches the terminal";
}

struct Refusal {
  std::vector<std::string> args;
  std::string says;
};

// Projects already is a ::testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ProjectRefusals : public Projects, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ProjectRefusals, AreFileErrorsThatChangeNothing) {
  std::vector<std::string> args = {"projects", drive.string()};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  Cli cli(temp.path(), args);
  EXPECT_EQ(cli.Wait(), 1);
  EXPECT_NE(cli.err().find(GetParam().says), std::string::npos) << cli.err();
  EXPECT_EQ(WordOf(drive / "P1.tml"), 0u);
  EXPECT_EQ(WordOf(drive / "P2.tml"), 1u);
}

// P9 is not on the drive, P1 has the word 0 and P2 the word 1, so each row meets a different
// refusal.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProjectRefusals,
    ::testing::Values(Refusal{{"--stop", "P9"}, "no project or recording P9"},
                      Refusal{{"--stop", "P1"}, "P1.tml is not running"},
                      Refusal{{"--remove", "P2"}, "P2.tml is running; stop it first"}),
    [](const auto& info) { return test_support::CaseWords(info.param.args); });

TEST(ProjectsDrive, ADriveThatCannotBeReadIsAFileErrorWithTheReason) {
  TempDir temp;
  const fs::path drive = temp.path() / "drive";
  fs::create_directories(drive);
  fs::permissions(drive, fs::perms::none);
  // Mode bits do not stop a privileged user, and then the error cannot be provoked. The mode is
  // put back before GTEST_SKIP, which leaves the test at once.
  if (::access(drive.c_str(), R_OK) == 0) {
    fs::permissions(drive, fs::perms::owner_all);
    GTEST_SKIP() << "this user reads every directory";
  }
  Cli cli(temp.path(), {"projects", drive.string()});
  EXPECT_EQ(cli.Wait(), 1);
  EXPECT_EQ(cli.err(), "quenda-cli: cannot read the drive " + drive.string() + ": Permission denied\n");
  // Reached even after a failed check, as the EXPECTs above do not end the test.
  fs::permissions(drive, fs::perms::owner_all);
}

TEST(ProjectsDrive, AMissingDirectoryIsAFileError) {
  TempDir temp;
  Cli cli(temp.path(), {"projects", "nowhere"});
  EXPECT_EQ(cli.Wait(), 1);
  EXPECT_EQ(cli.err(), "quenda-cli: nowhere: no such directory\n");
}

TEST(ProjectsDrive, AFileGivenAsTheDriveIsNotADirectory) {
  TempDir temp;
  Write(temp.path() / "drive.txt", "x");
  Cli cli(temp.path(), {"projects", "drive.txt"});
  EXPECT_EQ(cli.Wait(), 1);
  EXPECT_EQ(cli.err(), "quenda-cli: drive.txt: not a directory\n");
}

}  // namespace
}  // namespace cli_test
