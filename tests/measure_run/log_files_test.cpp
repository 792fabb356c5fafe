// Log-file names, header and data lines.

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <string>
#include <vector>

#include "measure/log_files.h"
#include "tests/measure_run/run_fixture.h"

namespace {

using measure::LogBase;

// The cut comes at the first match, so "/tmp/a.txt.txt" loses both endings. A path without ".txt"
// comes back unchanged, and neither ".tx" nor the dot in a folder name counts as a match.
TEST(LogBase, CutsAtTheFirstTxtInAnyCase) {
  struct Case {
    const char* path;
    const char* base;
  } cases[] = {
      {"C:\\data\\run.txt", "C:\\data\\run"},
      {"C:\\data\\run.TXT", "C:\\data\\run"},
      {"C:\\data\\run", "C:\\data\\run"},
      {"/tmp/a.txt.txt", "/tmp/a"},
      {"/tmp/a.tx", "/tmp/a.tx"},
      {"/tmp/my.data/run.Txt", "/tmp/my.data/run"},
  };
  for (const Case& c : cases) EXPECT_EQ(LogBase(c.path), c.base) << c.path;
}

// The third argument is the lowest number wanted, and n receives the number given. All calls share
// s, which remembers the claims, so their order matters: with 0 to 2 claimed for "run", asking for
// 1 yields 3.
TEST(ClaimLogFileName, NeverHandsOutANumberTwiceInAProgramRun) {
  state::State s;
  int n = -1;
  // First file of a session with global_counter 0, then two continuation files.
  EXPECT_EQ(measure::ClaimLogFileName(s, "run", 0, &n), "run_0.txt");
  EXPECT_EQ(measure::ClaimLogFileName(s, "run", n + 1, &n), "run_1.txt");
  EXPECT_EQ(measure::ClaimLogFileName(s, "run", n + 1, &n), "run_2.txt");
  // The run ended by itself: global_counter 1 would have overwritten run_1.txt.
  EXPECT_EQ(measure::ClaimLogFileName(s, "run", 1, &n), "run_3.txt");
  // The operator closed: global_counter 0 again.
  EXPECT_EQ(measure::ClaimLogFileName(s, "run", 0, &n), "run_4.txt");
  // Another base has its own numbers.
  EXPECT_EQ(measure::ClaimLogFileName(s, "other", 0, &n), "other_0.txt");
}

TEST(ClaimLogFileName, SkipsNamesOfFilesThatExistAlready) {
  run_test::WorkDir dir("quenda_names");
  ASSERT_FALSE(dir.path().empty());
  // Left by an earlier program run: run_0.txt and run_2.txt.
  std::ofstream(dir.path() / "run_0.txt") << "kept\n";
  std::ofstream(dir.path() / "run_2.txt") << "kept\n";
  // This state has no claims yet, so only the files on disk can rule a number out: 0 is taken and
  // gives 1, then the search from 2 finds run_2.txt and gives 3.
  state::State s;
  int n = -1;
  const std::string base = (dir.path() / "run").string();
  EXPECT_EQ(measure::ClaimLogFileName(s, base, 0, &n), base + "_1.txt");
  EXPECT_EQ(measure::ClaimLogFileName(s, base, n + 1, &n), base + "_3.txt");
  EXPECT_EQ(run_test::Bytes(dir.path() / "run_0.txt"), "kept\n");
}

// header and date_time are 0/1 switches; every other field keeps the default of AsParam.
state::AsParam Logging(char sep, int header, int date_time) {
  state::AsParam a;
  a.separator = sep;
  a.header_line = header;
  a.date_time_cols = date_time;
  return a;
}

state::SignalList TwoItems() {
  state::SignalList list;
  // The second label has a tail starting with the escape character. The expected headers show
  // plain "Itrms1", so HeaderLine has to leave that tail out.
  list.items = {{"Utrms1", 0, false}, {std::string("Itrms1") + "\x1bp80c2", 1, true}};
  return list;
}

// With the header switched off the result is empty, without even a line feed, whatever the date
// and time switch says.
TEST(HeaderLine, FollowsTheSwitches) {
  struct Case {
    char sep;
    int header, date_time;
    const char* line;
  } cases[] = {
      {';', 1, 1, "Date;Time;Utrms1;Itrms1\n"},
      {';', 1, 0, "Utrms1;Itrms1\n"},
      {'\t', 1, 1, "Date\tTime\tUtrms1\tItrms1\n"},
      {';', 0, 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(measure::HeaderLine(Logging(c.sep, c.header, c.date_time), TwoItems()), c.line);
}

std::string Line(const state::AsParam& a, std::vector<double> values) {
  std::vector<std::string> texts;
  for (double v : values) {
    char buf[config::kValueTextSize];
    // The value returned by FormatValue serves as the text's length, and the text is copied out of
    // buf before the next value is formatted.
    texts.emplace_back(buf, config::FormatValue(v, buf));
  }
  // The views point into texts, so they are made only once it is complete: a growing vector would
  // move its strings and leave earlier views dangling.
  std::vector<std::string_view> views(texts.begin(), texts.end());
  // The old content shows that DataLine replaces the string and does not append to it.
  std::string out = "stale";
  measure::DataLine(a, "17-05-2006", "09:30:00", views.data(), static_cast<int>(views.size()), &out);
  return out;
}

TEST(DataLine, IsByteExact) {
  EXPECT_EQ(Line(Logging(';', 1, 1), {230.1, 1.5}), "17-05-2006;09:30:00;2,301000e+02;1,500000e+00\n");
  EXPECT_EQ(Line(Logging(';', 1, 0), {-1e-3}), "-1,000000e-03\n");
  EXPECT_EQ(Line(Logging(';', 1, 1), {}), "17-05-2006;09:30:00\n");
  // The change from point to comma covers the separator too, so "." between the fields also comes
  // out as ",".
  EXPECT_EQ(Line(Logging('.', 1, 0), {1.5, 2.0}), "1,500000e+00,2,000000e+00\n");
  EXPECT_EQ(Line(Logging('\t', 1, 1), {1.5, 2.0}), "17-05-2006\t09:30:00\t1,500000e+00\t2,000000e+00\n");
  // With "," between the fields the decimal mark stays "." so that the row parses.
  EXPECT_EQ(Line(Logging(',', 1, 1), {230.1, -1e-3}), "17-05-2006,09:30:00,2.301000e+02,-1.000000e-03\n");
  EXPECT_EQ(Line(Logging(',', 1, 0), {1.5}), "1.500000e+00\n");
  // A line without any fields still ends in its line feed.
  EXPECT_EQ(Line(Logging(';', 1, 0), {}), "\n");
  EXPECT_EQ(Line(Logging(';', 1, 0), {3.4e38f, 1.4e-45f, 0.0}),
            "3,400000e+38;1,401298e-45;0,000000e+00\n");
}

// Points sit at every offset of the line, in texts of every length, so none is missed
// by the word-wise conversion.
TEST(DataLine, MakesEveryPointACommaWhereverItFalls) {
  std::vector<std::string> texts;
  std::string expected = "17-05-2006;09:30:00;";
  for (int n = 0; n < 40; ++n) {
    std::string text;
    // For n = 4 only k = 2 gives a remainder of 0, so the text is "ab.d"; n = 0 gives an empty
    // field.
    for (int k = 0; k < n; ++k) text += (k * 7 + n) % 3 == 0 ? '.' : static_cast<char>('a' + k % 26);
    texts.push_back(text);
    // texts already holds its own copy with the points, so only the expected text changes here.
    for (char& c : text)
      if (c == '.') c = ',';
    expected += text + ";";
  }
  // The separator after the last field becomes the line feed.
  expected.back() = '\n';
  std::vector<std::string_view> views(texts.begin(), texts.end());
  std::string out;
  measure::DataLine(Logging(';', 1, 1), "17-05-2006", "09:30:00", views.data(),
                    static_cast<int>(views.size()), &out);
  EXPECT_EQ(out, expected);
}

TEST(DataLine, IgnoresTheProcessLocale) {
  // These locales write a decimal comma. setlocale returns null for one that is not installed and
  // leaves the current locale as it was.
  const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
  if (set == nullptr) set = std::setlocale(LC_ALL, "fr_FR.UTF-8");
  const std::string line = Line(Logging(';', 1, 0), {1234.5});
  // The locale belongs to the whole process, so it is put back before later tests run.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(line, "1,234500e+03\n");
}

}  // namespace
