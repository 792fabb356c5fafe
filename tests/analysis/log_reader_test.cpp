// Log files read back: continuation files joined, columns and clock, and the files that
// are refused with their reason.
#include <gtest/gtest.h>

#include <ostream>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/log_reader.h"

namespace analysis {
namespace {

namespace fs = std::filesystem;

// ReadLog follows neighbouring file names from the one it is given, so each test gets a directory
// of its own: in a shared one, a run_1.txt left by one test would join the run of the next.
class LogDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X in place, which is why this is a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/quenda_analysis_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Put(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is handed to the reader. Binary mode keeps line ends and NUL bytes as given, which
    // the refused files below depend on.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  fs::path dir_;
};

// Four columns, but two values: date and time become log.times, so Utrms1 is value column 0 and
// Iharm1-3 is value column 1.
constexpr const char* kHeader = "Date;Time;Utrms1;Iharm1-3\n";

TEST_F(LogDir, JoinsContinuationFilesInOrderIntoColumns) {
  // Fields are split at ';' and the comma is the decimal sign: 2,301000e+02 reads as 230.1.
  const std::string first = Put("run_0.txt", std::string(kHeader) +
                                                 "17-05-2006;09:30:00;2,301000e+02;1,500000e+00\n"
                                                 "17-05-2006;09:30:01;2,302000e+02;-1,000000e-03\n");
  Put("run_1.txt", std::string(kHeader) + "17-05-2006;09:30:02;2,303000e+02;1,250000e+00\n");
  Put("run_2.txt", std::string(kHeader) + "17-05-2006;09:30:03;2,304000e+02;1,000000e+00\n");
  Put("run_4.txt", std::string(kHeader) + "17-05-2006;09:30:09;2,309000e+02;1,000000e+00\n");
  LogData log;
  std::string why;
  ASSERT_EQ(ReadLog(first, &log, &why), kReadOk) << why;
  EXPECT_EQ(log.files.size(), 3u) << "run_3.txt is missing, so run_4.txt is another run";
  EXPECT_EQ(log.names, (std::vector<std::string>{"Utrms1", "Iharm1-3"}));
  ASSERT_EQ(log.rows(), 4u);
  // 17 May 2006 is day 13285 after 1 January 1970: 13285 x 86400 = 1147824000, plus 34200 s for
  // 09:30.
  EXPECT_DOUBLE_EQ(log.times[0], 1147858200.0);  // 2006-05-17 09:30:00 UTC
  EXPECT_DOUBLE_EQ(log.times[3], 1147858203.0);
  // The first index is the value, the second the row over all joined files. run_0.txt fills rows 0
  // and 1, so row 2 is the first row of run_1.txt.
  EXPECT_FLOAT_EQ(log.columns[0][2], 230.3f);
  EXPECT_FLOAT_EQ(log.columns[1][1], -0.001f);
  EXPECT_EQ(log.Find("Iharm1-3"), 1);
  EXPECT_EQ(log.Find("P1"), -1);
}

// The next number in the name is not enough to be joined. With other columns in run_1.txt, its P1
// values would end up under Utrms1.
TEST_F(LogDir, AFileWithAnotherHeaderIsNoContinuation) {
  const std::string first = Put("run_0.txt", std::string(kHeader) + "17-05-2006;09:30:00;1;2\n");
  Put("run_1.txt", "Date;Time;P1\n17-05-2006;09:30:01;1\n");
  EXPECT_EQ(LogFileSet(first), std::vector<std::string>{first});
}

TEST_F(LogDir, ReadsLogsWithoutDateAndTimeColumnsAndOtherSeparators) {
  const std::string f = Put("plain.txt", "Utrms1\tP1\n2,300000e+02\t1,000000e+03\n");
  LogData log;
  std::string why;
  ASSERT_EQ(ReadLog(f, &log, &why), kReadOk) << why;
  EXPECT_FALSE(log.date_time);
  EXPECT_EQ(log.separator, '\t');
  ASSERT_EQ(log.rows(), 1u);
  EXPECT_FLOAT_EQ(log.columns[1][0], 1000.0f);
}

// The last line stops inside the time and has no line end. It costs a note, not the file, whereas
// a short line that does end in a newline is refused, as too_few_columns below shows.
TEST_F(LogDir, LeavesOutACutLastLineAndSaysSo) {
  const std::string f =
      Put("cut_0.txt", std::string(kHeader) + "17-05-2006;09:30:00;1,0e+00;2,0e+00\n17-05-2006;09:3");
  LogData log;
  std::string why;
  ASSERT_EQ(ReadLog(f, &log, &why), kReadOk) << why;
  EXPECT_EQ(log.rows(), 1u);
  // Times and value columns must stay equally long, so nothing of the dropped line may remain in
  // either.
  EXPECT_EQ(log.columns[0].size(), 1u);
  ASSERT_EQ(log.notes.size(), 1u);
  EXPECT_NE(log.notes[0].find("cut off"), std::string::npos);
}

// `bytes` is a std::string because the binary case holds NUL bytes; `reason` is a part of the
// expected message, not the whole of it.
struct Refused {
  const char* name;
  std::string bytes;
  const char* reason;
};
// gtest finds this by argument-dependent lookup and prints the case by its name; without it, a
// failure would show a dump of the object's bytes.
void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

// LogDir already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class RefusedFile : public LogDir, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedFile, WithTheReason) {
  const std::string f = Put("x_0.txt", GetParam().bytes);
  LogData log;
  std::string why;
  EXPECT_EQ(ReadLog(f, &log, &why), kReadFailed);
  EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
  EXPECT_NE(why.find("x_0.txt"), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    NotLogs, RefusedFile,
    ::testing::Values(
        Refused{"empty", "", "is empty"},
        Refused{"binary", std::string("PK\x03\x04\0\0", 6), "binary data"},
        Refused{"numbers_first", "1,0e+00;2,0e+00\n", "no header line"},
        Refused{"only_date_and_time", "Date;Time\n", "names no values"},
        Refused{"too_few_columns", std::string(kHeader) + "17-05-2006;09:30:00;1,0e+00\n",
                "line 2 holds 3 columns where the header names 4"},
        Refused{"not_a_number", std::string(kHeader) + "17-05-2006;09:30:00;1,0e+00;abc\n",
                "holds 'abc' where a value of Iharm1-3 belongs"},
        Refused{"bad_date", std::string(kHeader) + "2006-05-17;09:30:00;1;2\n",
                "no date and time"}),
    [](const ::testing::TestParamInfo<Refused>& i) { return std::string(i.param.name); });

TEST_F(LogDir, MissingFileSaysWhy) {
  LogData log;
  std::string why;
  EXPECT_EQ(ReadLog((dir_ / "none_0.txt").string(), &log, &why), kReadFailed);
  EXPECT_NE(why.find("cannot be opened"), std::string::npos) << why;
}

TEST_F(LogDir, ProgressSeesEveryByteAndCanCancel) {
  const std::string first = Put("p_0.txt", std::string(kHeader) + "17-05-2006;09:30:00;1;2\n");
  Put("p_1.txt", std::string(kHeader) + "17-05-2006;09:30:01;1;2\n");
  // The two files differ in one digit, so they are equally long and twice the first is the size of
  // the set. Changing the length of either row breaks this sum.
  const std::uint64_t total = fs::file_size(first) * 2;
  std::uint64_t last = 0, seen_total = 0;
  LogData log;
  std::string why;
  // Both figures cover the whole set of files, not the one being read; the last call has to report
  // everything as done.
  ASSERT_EQ(ReadLog(first, &log, &why, [&](std::uint64_t done, std::uint64_t all) {
              last = done, seen_total = all;
              return true;
            }),
            kReadOk);
  EXPECT_EQ(last, total);
  EXPECT_EQ(seen_total, total);
  EXPECT_EQ(ReadLog(first, &log, &why, [](std::uint64_t, std::uint64_t) { return false; }),
            kReadCancelled);
}

TEST_F(LogDir, NotebookBesideTheLog) {
  const std::string log = Put("demo_0.txt", kHeader);
  // Asked before the notebook exists, the path is empty; once demo_not.txt lies beside demo_0.txt,
  // the same question finds it.
  EXPECT_EQ(NotebookPathOf(log), "");
  const std::string note = Put("demo_not.txt", "09:30:00     first line\nsecond\n");
  EXPECT_EQ(NotebookPathOf(log), note);
  // Line ends are dropped, the final one adds no empty line, and the spaces inside a line stay.
  EXPECT_EQ(ReadLines(note), (std::vector<std::string>{"09:30:00     first line", "second"}));
}

struct NameCase {
  const char* name;
  const char* stem;
  // An order of -1 stands for a name without a "-n" part: PFind/cap2 gives channel 2 and order -1.
  int channel, order;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ColumnNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ColumnNames, SplitIntoStemChannelAndOrder) {
  const ColumnName c = SplitColumnName(GetParam().name);
  EXPECT_EQ(c.stem, GetParam().stem);
  EXPECT_EQ(c.channel, GetParam().channel);
  EXPECT_EQ(c.order, GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, ColumnNames,
    ::testing::Values(NameCase{"Iharm2-5", "Iharm", 2, 5}, NameCase{"Uharm12-40", "Uharm", 12, 40},
                      NameCase{"I(ph)1-3", "I(ph)", 1, 3}, NameCase{"PFind/cap2", "PFind/cap", 2, -1},
                      NameCase{"d(t)1", "d(t)", 1, -1}, NameCase{"f1", "f", 1, -1},
                      NameCase{"Var3", "Var", 3, -1}),
    [](const ::testing::TestParamInfo<NameCase>& i) {
      std::string n;
      // Test names may not hold signs such as '-' or '(', so Iharm2-5 becomes Iharm2_5. The cast
      // is needed because isalnum is undefined for negative char values.
      for (const char* c = i.param.name; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return n;
    });

}  // namespace
}  // namespace analysis
