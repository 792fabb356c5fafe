// The documents themselves: the command line's exit codes, the JSON's numbers in any
// locale, the HTML's charts and the PDF's pages.
#include <gtest/gtest.h>

#include <ostream>

#include <clocale>
#include <fstream>
#include <sstream>

#include "analysis/log_reader.h"
#include "report/report.h"
#include "tests/report/run_fixture.h"
#include "tools/quenda-cli/report.h"

namespace report_test {
namespace {


// Builds reports from one small hand-written log and compares them with values that can be worked
// out from its few figures. The exit-code cases and the PDF test go through Cli and so cover the
// arguments and the writing of the file; the JSON and HTML tests read the log with ReadLog, then
// call MakeReport and the renderers directly. Each test writes the log into its own RunDir, which
// is also the process's working directory until the test ends, so these tests must not run on
// parallel threads of one process.
void Put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }


/// A CE run of two readings with orders 1 to 5: order 3 is above class A in the second.
const std::string kLog =
    "Date;Time;P1;Iharm1-1;Iharm1-2;Iharm1-3;Iharm1-4;Iharm1-5\n"
    "05-01-2027;10:00:00;1,000000e+03;5,000000e+00;1,000000e-02;2,000000e+00;1,000000e-02;1,000000e+00\n"
    "05-01-2027;10:00:01;1,000000e+03;5,000000e+00;1,000000e-02;3,500000e+00;1,000000e-02;1,000000e+00\n";

// One command line and its outcome. `said` need only occur somewhere in the standard output and
// error, which Cli joins.
struct ExitCase {
  const char* name;
  std::vector<std::string> args;  // "LOG" and "DIR" stand for the log and the directory
  int code;
  const char* said;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExitCase; failures then show the case's name instead of raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ReportExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ReportExit, Code) {
  RunDir dir;
  Put(dir.path() / "run_0.txt", kLog);
  // The length is given because the literal holds zero bytes: built from the pointer alone, the
  // string would end after 8 bytes instead of 10.
  Put(dir.path() / "picture.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
  std::vector<std::string> args;
  for (std::string a : GetParam().args) {
    if (a == "LOG") a = (dir.path() / "run_0.txt").string();
    // rfind from position 0 is a prefix test. "DIR/no/such/dir/r.json" becomes a path in this
    // test's directory whose parents do not exist, which is what makes that report unwritable.
    if (a.rfind("DIR/", 0) == 0) a = (dir.path() / a.substr(4)).string();
    args.push_back(a);
  }
  std::string said;
  EXPECT_EQ(Cli(args, &said), GetParam().code) << said;
  EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
}

// Exit 0 means that the report was written, even when its verdict is a failure; 1 that a file
// could not be read or written; 2 that the command line was wrong. The names become part of the
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportExit,
    ::testing::Values(
        ExitCase{"failing_verdict_is_written", {"LOG", "-o", "DIR/r.json"}, 0, "above the limits at order 3"},
        ExitCase{"class_D_with_power", {"LOG", "--class", "d", "--power", "200", "-o", "DIR/r.html"}, 0, "class D"},
        ExitCase{"not_a_log_file", {"DIR/picture.png", "-o", "DIR/r.json"}, 1, "binary data"},
        ExitCase{"missing_log_file", {"DIR/none_0.txt", "-o", "DIR/r.json"}, 1, "cannot be opened"},
        ExitCase{"unwritable_report", {"LOG", "-o", "DIR/no/such/dir/r.json"}, 1, "cannot be written"},
        ExitCase{"bad_class", {"LOG", "--class", "E", "-o", "DIR/r.json"}, 2, "bad class E"},
        ExitCase{"bad_power", {"LOG", "--power", "-5", "-o", "DIR/r.json"}, 2, "bad power"},
        ExitCase{"no_report_named", {"LOG"}, 2, "-o FILE"},
        ExitCase{"other_extension", {"LOG", "-o", "DIR/r.txt"}, 2, ".html, .pdf or .json"},
        ExitCase{"two_logs", {"LOG", "LOG", "-o", "DIR/r.json"}, 2, "one log file"}),
    [](const ::testing::TestParamInfo<ExitCase>& i) { return std::string(i.param.name); });

TEST(ReportJson, FiguresOfEachOrderInAnyLocale) {
  RunDir dir;
  Put(dir.path() / "run_0.txt", kLog);
  analysis::LogData log;
  std::string why;
  ASSERT_EQ(analysis::ReadLog((dir.path() / "run_0.txt").string(), &log, &why), analysis::kReadOk) << why;
  // A decimal comma in the process's locale must not reach the figures.
  const char* had = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string that `had` points to.
  const std::string before = had ? had : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  const std::string j = report::ReportJson(report::MakeReport((dir.path() / "run_0.txt").string(), log, {}));
  // The locale belongs to the whole process, so it is put back before anything else runs.
  std::setlocale(LC_ALL, before.c_str());
  // Order 3: limit 2.3 A, average (2.0 + 3.5) / 2 = 2.75 A, maximum 3.5 A.
  EXPECT_NE(j.find("{\"order\": 3, \"limit\": 2.3, \"average\": 2.75, \"maximum\": 3.5, \"pass\": false"),
            std::string::npos)
      << j;
  // Order 5 passes; orders 2 and 4 at 10 mA are below 0.6 % of the 5.6 A input current
  // (34 mA) and disregarded.
  EXPECT_NE(j.find("{\"order\": 5, \"limit\": 1.14, \"average\": 1, \"maximum\": 1, \"pass\": true"),
            std::string::npos);
  // A disregarded order counts as 0 in the average, while its maximum keeps the measured 0.01 A.
  EXPECT_NE(j.find("{\"order\": 2, \"limit\": 1.08, \"average\": 0, \"maximum\": 0.01, \"pass\": true, "
                   "\"disregarded\": true"),
            std::string::npos);
  // The fundamental has no limit, which is written as null and not as 0.
  EXPECT_NE(j.find("{\"order\": 1, \"limit\": null"), std::string::npos);
  EXPECT_NE(j.find("\"verdict\": \"fail\""), std::string::npos);
  // The time from the first reading to the last: two readings one second apart give 1, not 2. The
  // comma in the search keeps 10 or 1.5 from matching.
  EXPECT_NE(j.find("\"duration_s\": 1,"), std::string::npos);
  EXPECT_NE(j.find("IEC 61000-3-2:2018"), std::string::npos) << "the edition of the table used";
}

TEST(ReportHtml, BarsColouredByStateWithLimitLines) {
  RunDir dir;
  Put(dir.path() / "run_0.txt", kLog);
  analysis::LogData log;
  std::string why;
  ASSERT_EQ(analysis::ReadLog((dir.path() / "run_0.txt").string(), &log, &why), analysis::kReadOk);
  const report::Report r = report::MakeReport((dir.path() / "run_0.txt").string(), log, {});
  const report::Charts c = report::MakeCharts(r);
  // Orders 2 to 5: 3 is above 150 % in a reading (red), 5 below (green), 2 and 4 are
  // disregarded (plain).
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    // The search resumes one character after the last hit, so each occurrence is counted once.
    for (std::size_t at = c.harmonics.find(what); at != std::string::npos; at = c.harmonics.find(what, at + 1)) ++n;
    return n;
  };
  // Order 3 reaches 3.5 A in the second reading, and 150 % of its 2.3 A limit is 3.45 A.
  EXPECT_EQ(count("fill=\"#c62828\""), 1u);
  EXPECT_EQ(count("fill=\"#3b9b50\""), 1u);
  EXPECT_EQ(count("fill=\"#4a7bb7\""), 2u);
  // Order 1 has no limit and therefore no line, which leaves orders 2 to 5.
  EXPECT_EQ(count("stroke=\"#d00\""), 4u) << "a limit line per order";
  ASSERT_EQ(c.trends.size(), 1u) << "P1";
  const std::string h = report::ReportHtml(r, c);
  EXPECT_NE(h.find(analysis::kPrecheckDisclaimer), std::string::npos);
  EXPECT_NE(h.find("above the limits at order 3"), std::string::npos);
}

TEST(ReportPdf, IsADocumentOfPages) {
  RunDir dir;
  Put(dir.path() / "run_0.txt", kLog);
  std::string said;
  ASSERT_EQ(Cli({(dir.path() / "run_0.txt").string(), "-o", (dir.path() / "r.pdf").string()}, &said), 0) << said;
  const std::string pdf = Slurp(dir.path() / "r.pdf");
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("/Type /Page"), std::string::npos);
  // A successful run leaves only the finished document, with no partial file beside it.
  EXPECT_FALSE(fs::exists(dir.path() / "r.pdf.part"));
}

}  // namespace
}  // namespace report_test
