// The one option parser, in process: the forms a Linux user types.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/options/options.h"

namespace {

struct ParseCase {
  const char* name;
  std::vector<std::string> words;  // after the program's name
  opts::Outcome outcome;
  std::vector<std::string> positional;
  std::string out, note;  // the values of -o and --note
  std::vector<std::string> faults;  // the values of --fault, in order
  std::string error;
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, ReadsTheLineAsGetoptDoes) {
  const ParseCase& c = GetParam();
  std::vector<std::string> words = c.words;
  words.insert(words.begin(), "prog");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::vector<opts::Option> table = {
      {nullptr, 'o', "FILE"}, {"note", 0, "TEXT"}, {"fault", 0, "F", true}, {"natural"}, {"notebook"}};
  opts::Parsed p;
  std::string error;
  ASSERT_EQ(opts::Parse(table, static_cast<int>(words.size()), argv.data(), &p, &error), c.outcome)
      << error;
  EXPECT_EQ(error, c.error);
  if (c.outcome == opts::Outcome::kError) return;
  EXPECT_EQ(p.positional, c.positional);
  EXPECT_EQ(p.Value("-o"), c.out);
  EXPECT_EQ(p.Value("note"), c.note);
  EXPECT_EQ(p.Values("fault"), c.faults);
  // The words given are left as they were.
  EXPECT_EQ(std::string(argv[1] ? argv[1] : ""), c.words.empty() ? "" : c.words[0]);
}

using O = opts::Outcome;
INSTANTIATE_TEST_SUITE_P(
    Lines, Parse,
    ::testing::Values(
        ParseCase{"ValueAsNextWord", {"a", "--note", "x y"}, O::kParsed, {"a"}, "", "x y"},
        ParseCase{"ValueAfterEquals", {"--note=x=y", "a"}, O::kParsed, {"a"}, "", "x=y"},
        ParseCase{"EmptyValueAfterEquals", {"--note=", "a"}, O::kParsed, {"a"}, "", ""},
        ParseCase{"ShortValueJoined", {"-oout.txt", "a"}, O::kParsed, {"a"}, "out.txt"},
        ParseCase{"ShortValueApart", {"a", "-o", "out.txt"}, O::kParsed, {"a"}, "out.txt"},
        ParseCase{"DashIsAFileName", {"-", "-o", "-"}, O::kParsed, {"-"}, "-"},
        ParseCase{"DoubleDashEndsOptions", {"--note", "n", "--", "--natural", "-o"}, O::kParsed,
                  {"--natural", "-o"}, "", "n"},
        ParseCase{"ValueMayStartWithADash", {"--note", "-5"}, O::kParsed, {}, "", "-5"},
        ParseCase{"UniquePrefix", {"--fa=silent", "--fault", "delay-ms=5"}, O::kParsed, {}, "", "", {"silent", "delay-ms=5"}},
        ParseCase{"OrderOfPositionals", {"b", "--natural", "a"}, O::kParsed, {"b", "a"}},
        ParseCase{"AnErrorBeforeHelpIsTold", {"--bogus-later", "--help"}, O::kError, {}, "", "", {}, "unknown option --bogus-later"},
        ParseCase{"Help", {"a", "-h"}, O::kHelp, {"a"}},
        ParseCase{"Version", {"--version"}, O::kVersion},
        ParseCase{"Ambiguous", {"--not", "x"}, O::kError, {}, "", "", {}, "ambiguous option --not"},
        ParseCase{"ExactNameIsNotAmbiguous", {"--note", "x", "--notebook"}, O::kParsed, {}, "", "x"},
        ParseCase{"Twice", {"--note", "a", "--note=b"}, O::kError, {}, "", "", {}, "--note given twice"},
        ParseCase{"FlagWithValue", {"--natural=yes"}, O::kError, {}, "", "", {}, "option --natural takes no value"},
        ParseCase{"MissingShortValue", {"a", "-o"}, O::kError, {}, "", "", {}, "missing value after -o"},
        ParseCase{"UnknownShort", {"-q"}, O::kError, {}, "", "", {}, "unknown option -q"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(Parse, StartsAfreshEveryTime) {
  // getopt keeps state between calls; a second parse must not see the first.
  for (int round = 0; round < 2; ++round) {
    std::string prog = "prog", word = "-oX";
    char* argv[] = {prog.data(), word.data(), nullptr};
    opts::Parsed p;
    std::string error;
    ASSERT_EQ(opts::Parse({{nullptr, 'o', "FILE"}}, 2, argv, &p, &error), opts::Outcome::kParsed);
    EXPECT_EQ(p.Value("-o"), "X");
  }
}

}  // namespace
