// quenda-cli config: set-ups made and changed without the desktop are the desktop's own
// files, byte for byte, and show tells what they hold.

#include "tests/cli/cli_fixture.h"

namespace cli_test {
namespace {

/// "" when the files are the same, else where they part.
std::string Differ(const std::string& a, const std::string& b) {
  if (a == b) return "";
  // Stops at the end of the shorter one, so "abc" against "abcd" gives sizes 3 and 4 and a first
  // difference at byte 3, counted from 0.
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
         std::to_string(at);
}

// Desktop makes the reference bytes and Cli runs the program in the same temporary directory, so a
// test compares two files built from the same paths.
class Config : public ::testing::Test {
 protected:
  /// The desktop's file: the values, bench.txt and a duration of `duration`.
  std::string Desktop(const std::string& model, const std::string& duration, Extra extra = Extra::kNone) {
    InDir in(temp.path());
    // The tail is the seconds: VARO4 with 00:00:09 gives desktop_VARO409.qcf. The extra is not in
    // the name, so a later call may overwrite an earlier file; the bytes already returned do not
    // change.
    const fs::path file = temp.path() / ("desktop_" + model + duration.substr(6) + ".qcf");
    MakeConfig(model, file, "bench.txt", duration, extra);
    return Bytes(file);
  }
  // The method hides the class of the same name, hence cli_test::Cli inside this fixture.
  int Cli(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    cli_test::Cli c(temp.path(), std::move(args));
    const int rc = c.Wait(120s);
    if (out) *out = c.out();
    if (err) *err = c.err();
    return rc;
  }
  TempDir temp;
};

TEST_F(Config, NewIsTheDesktopsFileForEveryModel) {
  for (const std::string model : {"VARO1", "VARO4", "VARO8"}) {
    const std::string desktop = Desktop(model, "00:00:02");
    std::string err;
    // An ASSERT, so that made.qcf is compared only when the command that makes it worked.
    ASSERT_EQ(Cli({"config", "new", "--model", model, "--values=Utrms1,Itrms1,P1", "--log", (temp.path() / "bench.txt").string(),
                   "--duration", "00:00:02", "-o", "made.qcf"},
                  nullptr, &err),
              0)
        << err;
    EXPECT_EQ(Differ(Bytes(temp.path() / "made.qcf"), desktop), "") << model;
  }
}

TEST_F(Config, SetChangesAFileAsTheDesktopWouldHaveMadeIt) {
  const std::string two = Desktop("VARO4", "00:00:02");
  const std::string step = Desktop("VARO4", "00:00:09", Extra::kStep);
  Write(temp.path() / "a.qcf", two);
  std::string err;
  ASSERT_EQ(Cli({"config", "set", "a.qcf", "duration=00:00:09", "operation=step"}, nullptr, &err), 0) << err;
  EXPECT_EQ(Differ(Bytes(temp.path() / "a.qcf"), step), "");
  // Into a file of its own, the one it was made from left as it was.
  const std::string nine = Desktop("VARO4", "00:00:09");
  // Written afresh, as the first command changed a.qcf in place.
  Write(temp.path() / "a.qcf", two);
  ASSERT_EQ(Cli({"config", "set", "a.qcf", "duration=00:00:09", "-o", "b.qcf"}, nullptr, &err), 0) << err;
  EXPECT_EQ(Differ(Bytes(temp.path() / "b.qcf"), nine), "");
  EXPECT_EQ(Bytes(temp.path() / "a.qcf"), two);
}

TEST_F(Config, ShowTellsWhatTheFileHolds) {
  // Hours, minutes and seconds all differ, so a mix-up of the fields would show.
  Write(temp.path() / "a.qcf", Desktop("VARO8", "01:02:03"));
  std::string out, err;
  ASSERT_EQ(Cli({"config", "show", "a.qcf"}, &out, &err), 0) << err;
  // Each line is sought on its own, so their order is free, but the newline at its end keeps a
  // longer value from passing.
  for (const std::string& line : std::vector<std::string>{"model      VARO8\n", "mode       normal\n", "values     Utrms1, Itrms1, P1\n",
                                 "limit      duration 01:02:03\n", "log        " + (temp.path() / "bench.txt").string() + "\n",
                                 "operation  continuous\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  // With -o the JSON goes into a.json, which Python then reads from the same directory.
  ASSERT_EQ(Cli({"config", "show", "--format=json", "a.qcf", "-o", "a.json"}, &out, &err), 0) << err;
  cli_test::Cli read(temp.path(),
                     {"-c",
                      "import json\n"
                      "d = json.load(open('a.json'))\n"
                      "print(d['model'], d['limit'], [v['name'] for v in d['values']], d['operation'])\n"},
                     false, "/usr/bin/python3");
  ASSERT_EQ(read.Wait(), 0) << read.err();
  EXPECT_EQ(read.out(), "VARO8 duration 01:02:03 ['Utrms1', 'Itrms1', 'P1'] continuous\n");
}

// Code 2 marks a line wrong in itself, code 1 a choice that the model's catalogue or the
// parameters dialog turned down. The text in err need only be part of standard error.
struct ConfigRefusal {
  const char* name;
  std::vector<std::string> args;
  int code;
  std::string err;
};

class Refusals : public ::testing::TestWithParam<ConfigRefusal> {};

TEST_P(Refusals, AreToldWithTheReason) {
  TempDir temp;
  cli_test::Cli c(temp.path(), GetParam().args);
  EXPECT_EQ(c.Wait(120s), GetParam().code);
  EXPECT_NE(c.err().find(GetParam().err), std::string::npos) << c.err();
  // A refused command must not leave a half-made file under the name given with -o.
  EXPECT_FALSE(fs::exists(temp.path() / "x.qcf"));
}

// The test writes no files, so a.qcf in the UnknownKey row does not exist: its code 2 shows that
// the key is judged before the missing file is told.
INSTANTIATE_TEST_SUITE_P(
    Lines, Refusals,
    ::testing::Values(
        ConfigRefusal{"NoModel", {"config", "new", "--values", "P1", "-o", "x.qcf"}, 2, "give the model with --model"},
        ConfigRefusal{"UnknownKey", {"config", "set", "a.qcf", "speed=2"}, 2, "unknown key speed"},
        ConfigRefusal{"BadMode", {"config", "new", "--model", "VARO4", "--values", "P1", "--mode", "fast", "-o", "x.qcf"}, 2,
                "unknown mode fast"},
        ConfigRefusal{"NotInTheCatalogue", {"config", "new", "--model", "VARO1", "--values", "Utrms1,Nothing1", "-o", "x.qcf"},
                1, "quenda-cli: the catalogue of this mode offers no value Nothing1\n"},
        ConfigRefusal{"ModeTheModelLacks", {"config", "new", "--model", "VARO1", "--values", "P1", "--mode", "ce", "-o", "x.qcf"},
                1, "quenda-cli: the parameters dialog refused mode=ce\n"},
        ConfigRefusal{"SeparatorWithoutALogFile",
                {"config", "new", "--model", "VARO4", "--values", "P1", "--separator", "comma", "-o", "x.qcf"}, 1,
                "refused separator=comma (the log file's settings are dimmed without a log file: give log=NAME)"}),
    [](const ::testing::TestParamInfo<ConfigRefusal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli_test
