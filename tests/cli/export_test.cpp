// quenda-cli export: the program's files, as its own writers make them, read by other
// programs without options.

#include "tests/cli/cli_fixture.h"
#include "tools/quenda-cli/export.h"

namespace cli_test {
namespace {

struct LogCase {
  const char* name;
  char sep;
  int header, date_time;
  std::string csv;  // the export of the two rows below
};

/// A log file of two rows of Utrms1, Itrms1 and P1, written by the program's writers.
std::string LogFile(char sep, int header, int date_time) {
  state::AsParam a;
  a.separator = sep;
  a.header_line = header;
  a.date_time_cols = date_time;
  state::SignalList list;
  list.items = {{"Utrms1", 0, false}, {"Itrms1", 1, false}, {std::string("P1") + "\x1bp80c2", 2, false}};
  std::string file = measure::HeaderLine(a, list), line;
  const std::vector<std::vector<double>> rows = {{229.9815, 5.17718, 1041.549}, {-0.001, 0.0, 1e-30}};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::string> texts;
    for (double v : rows[r]) {
      char text[measure::kValueTextSize];
      texts.emplace_back(text, static_cast<std::size_t>(measure::FormatValue(v, text)));
    }
    std::vector<std::string_view> views(texts.begin(), texts.end());
    measure::DataLine(a, "04-01-2027", r == 0 ? "23:27:28" : "23:27:29", views.data(), 3, &line);
    file += line;
  }
  return file;
}

class Logs : public ::testing::TestWithParam<LogCase> {};

TEST_P(Logs, BecomeCsvWithIsoTimesPointDecimalsAndUnits) {
  const LogCase& c = GetParam();
  cli::Table t;
  ASSERT_EQ(cli::ReadProgramFile(LogFile(c.sep, c.header, c.date_time), &t), "");
  EXPECT_EQ(cli::WriteTable(t, ','), c.csv);
}

const std::string kRows = "2.299815e+02,5.177180e+00,1.041549e+03\r\n-1.000000e-03,0.000000e+00,1.000000e-30\r\n";
const std::string kStamped =
    "2027-01-04T23:27:28,2.299815e+02,5.177180e+00,1.041549e+03\r\n"
    "2027-01-04T23:27:29,-1.000000e-03,0.000000e+00,1.000000e-30\r\n";
const std::string kNamed = "Utrms1 [V],Itrms1 [A],P1 [W]\r\n";

INSTANTIATE_TEST_SUITE_P(
    Switches, Logs,
    ::testing::Values(LogCase{"Semicolon", ';', 1, 1, "time," + kNamed + kStamped},
                      LogCase{"Comma", ',', 1, 1, "time," + kNamed + kStamped},
                      LogCase{"Tab", '\t', 1, 1, "time," + kNamed + kStamped},
                      LogCase{"Space", ' ', 1, 1, "time," + kNamed + kStamped},
                      LogCase{"NoHeader", ';', 0, 1, "time,value1,value2,value3\r\n" + kStamped},
                      LogCase{"NoDateTime", ',', 1, 0, kNamed + kRows},
                      LogCase{"NeitherWithCommas", ',', 0, 0, "value1,value2,value3\r\n" + kRows},
                      LogCase{"NeitherWithSpaces", ' ', 0, 0, "value1,value2,value3\r\n" + kRows}),
    [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

TEST(Export, SamplesAndSpectrumFilesLoseTheirMessageLine) {
  cli::Table t;
  ASSERT_EQ(cli::ReadProgramFile("Scope memory frozen\nTime, s;u1;i1\n0,000000e+00;1,0e+00;\n", &t),
            "line 3 is no data line of this file");
  ASSERT_EQ(cli::ReadProgramFile("Scope memory frozen\nTime, s,u1,i1\n0.000000e+00,3.250000e+02,\n"
                                 "1.000000e-04,,1.500000e+00\n",
                                 &t),
            "");
  EXPECT_EQ(cli::WriteTable(t, '\t'),
            "time [s]\tu1 [V]\ti1 [A]\n0.000000e+00\t3.250000e+02\t\n1.000000e-04\t\t1.500000e+00\n");
  ASSERT_EQ(cli::ReadProgramFile("Frequency / Hz,Amplitude spectrum ,Phase / grad\n"
                                 "50,000000,229,981506,-90,000000\n100,000000,0,000000,0,000000\n",
                                 &t),
            "");
  EXPECT_EQ(cli::WriteTable(t, ','),
            "frequency [Hz],amplitude,phase [deg]\r\n50.000000,229.981506,-90.000000\r\n"
            "100.000000,0.000000,0.000000\r\n");
}

TEST(Export, ARunsContinuationFilesFollowWhileTheFileBeforeIsFull) {
  TempDir temp;
  const std::string two = LogFile(';', 1, 1);
  const std::string one = two.substr(0, two.rfind('\n', two.size() - 2) + 1);
  Write(temp.path() / "run_0.txt", two);
  Write(temp.path() / "run_1.txt", two);
  Write(temp.path() / "run_3.txt", one);  // the run's last file; numbers may skip
  Write(temp.path() / "run_4.txt", two);  // another session's
  Write(temp.path() / "other_1.txt", two);
  const fs::path d = temp.path();
  EXPECT_EQ(cli::RunFiles((d / "run_0.txt").string()),
            (std::vector<std::string>{(d / "run_0.txt").string(), (d / "run_1.txt").string(),
                                      (d / "run_3.txt").string()}));
  EXPECT_EQ(cli::RunFiles((d / "run_4.txt").string()), std::vector<std::string>{(d / "run_4.txt").string()});
}

// The files a script reads, read by pandas with no options at all.
TEST(Export, PandasReadsTheExportAsItIs) {
  TempDir temp;
  Write(temp.path() / "run_0.txt", LogFile(',', 1, 1));
  Write(temp.path() / "run_1.txt", LogFile(',', 1, 1));
  Cli exported(temp.path(), {"export", "run_0.txt", "-o", "run.csv"});
  ASSERT_EQ(exported.Wait(), 0) << exported.err();
  Cli read(temp.path(),
           {"-c",
            "import pandas as pd\n"
            "d = pd.read_csv('run.csv', parse_dates=['time'], index_col='time')\n"
            "print(len(d), list(d.columns), d.index[0].isoformat(), d.index[0].month)\n"
            "print(d.dtypes.unique().tolist(), d['P1 [W]'].iloc[0], d['Utrms1 [V]'].sum())\n"},
           false, "/usr/bin/python3");
  ASSERT_EQ(read.Wait(), 0) << read.err();
  EXPECT_EQ(read.out(),
            "4 ['Utrms1 [V]', 'Itrms1 [A]', 'P1 [W]'] 2027-01-04T23:27:28 1\n"
            "[dtype('float64')] 1041.549 459.961\n");
}

}  // namespace
}  // namespace cli_test
