// Whole runs against the simulated VARO4 behind the first serial port, on a fake clock:
// session start, continuous and step runs, end conditions, faults and log files.

#include "measure/run.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "config/catalogue.h"
#include "config/signal_list.h"
#include "config/signal_panel.h"
#include "measure/session_close.h"
#include "measure/session_init.h"
#include "resources/quenda_uir.h"
#include "shell/ui/headless.h"
#include "sim/analyzer.h"
#include "tests/measure_run/run_fixture.h"
#include "visa/visa_config.h"
#include "tests/support/case_name.h"

namespace {

namespace fs = std::filesystem;
using run_test::Bytes;
using run_test::Lines;

// Drives a measuring session from opening to close and compares what the operator sees with what
// is on disk. Tests fill state.as_param first, because Init opens the session and already writes
// the log header; RunToEnd or StartMeasure then takes the readings, and the data table is checked
// against the log files. Faults, stop keys and digital inputs go to the simulated analyzer after
// Init, so that they meet the run and not the opening. Messages the operator should see are
// registered with op before the step that raises them. A reading takes 0.5 s of the clock, so a
// limit of 10 s means 20 rows.
class Run : public run_test::RunSession {};

TEST_F(Run, InitialisationWritesTheFirstFileAndTheTableHeader) {
  Init();
  EXPECT_EQ(state.VAROX_open.load(), 1);
  EXPECT_EQ(state.number0, 2);
  EXPECT_EQ(state.numbytes, 2);
  EXPECT_EQ(Bytes(File(0)), "Date;Time;Utrms1;Itrms1\n");
  std::string header;
  ui.GetLine(state.panels.panelHandle, res::main_panel::kDataTable, 0, &header);
  // The table pads a column to 15 characters, while the file separates the same names with
  // semicolons.
  EXPECT_EQ(header, "Date           Time           Utrms1         Itrms1         ");
  EXPECT_NE(analyzer->Remote(), sim::RemoteState::Lockout);
}

TEST_F(Run, DurationLimitEndsAfterTwentyReadingsAndBumpsTheCounter) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 10;
  Init();
  RunToEnd();
  ExpectRowsMirrorTable({File(0)}, 20);
  EXPECT_EQ(state.global_counter, 1);
  EXPECT_FALSE(analyzer->Continuous());
  EXPECT_EQ(analyzer->Remote(), sim::RemoteState::Local);
}

TEST_F(Run, OrderNinetyNineDurationCountsTheCyclesTimedBetweenReadings) {
  state.as_param.mode = config::kModeH100;
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 10;
  Init();
  // A run whose timed cycles stayed zero would never end; let it fail instead.
  sim::Faults silent;
  silent.silent = true;
  // The run should stop at 20 rows, so this fault stays out of reach; if the limit failed, the
  // silence would end the run after 59 rows and the row check would fail.
  analyzer->ScheduleFault(60, silent);
  RunToEnd();
  ExpectRowsMirrorTable({File(0)}, 20);
}

TEST_F(Run, ContinuationFilesEveryThreeLinesNeverOverwriteEarlierFiles) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 4;  // 8 readings
  // The header counts as a line in the first file only: 2 rows there, then 3 rows under a header
  // of their own in each of the next two, 2 + 3 + 3 = 8.
  state.as_param.lines_per_file = 3;
  Init();
  RunToEnd();
  ExpectRowsMirrorTable({File(0), File(1), File(2)}, 8);
  EXPECT_EQ(Lines(File(0)).size(), 3u);  // header and 2 rows
  EXPECT_EQ(Lines(File(1)).size(), 4u);
  EXPECT_EQ(Lines(File(2)).size(), 4u);
}

TEST_F(Run, IntervalWithMeanLogsEverySecondReading) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 4;
  // Two 0.5 s readings are averaged into one row per 1 s interval, so the 8 readings of 4 s leave
  // 4 rows.
  state.as_param.interval = 1.0f;
  state.as_param.averaging = 1;
  Init();
  RunToEnd();
  ExpectRowsMirrorTable({File(0)}, 4);
}

TEST_F(Run, DateTimeLimitEndsPastTheStopInstant) {
  state::AsParam& a = state.as_param;
  a.date_limited = 1;
  a.start_year = 2026, a.start_month = 1, a.start_day = 1;
  a.stop_year = 2026, a.stop_month = 1, a.stop_day = 1;
  a.stop_sec = 3;
  Init();
  RunToEnd();
  const std::vector<std::string> rows = TableRows();
  ASSERT_FALSE(rows.empty());
  // The reading that passes the stop instant of 00:00:03 is still logged, so the last row shows
  // second 4. The 23 characters are the 15 of the padded date column and the 8 of the time.
  EXPECT_EQ(rows.back().substr(0, 23), "01-01-2026     00:00:04");
  EXPECT_EQ(rows.size(), Lines(File(0)).size() - 1);
}

TEST_F(Run, StepRunAppendsToTheChosenFile) {
  measure::ChangeOperationalMode(ui, state, 1);
  Init();
  // In step mode one StartMeasure call adds one row and leaves the session open, so the close has
  // to be asked for.
  for (int k = 0; k < 3; ++k) ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  EXPECT_EQ(state.VAROX_open.load(), 1);
  // Three lines for three rows: the step file gets no header, and its name carries no run number.
  EXPECT_EQ(Lines(dir / "run.txt").size(), 3u);
  EXPECT_EQ(TableRows().size(), 3u);
  measure::cbCloseSession(ui, state);
  EXPECT_EQ(state.VAROX_open.load(), 0);
  // The operator's close switches saving off, whereas a run that ends by itself leaves data_file
  // at 1.
  EXPECT_EQ(state.as_param.data_file, 0);
}

TEST_F(Run, OperatorCloseStopsTheWorkerAndResetsTheCounter) {
  // The counter picks the number in the file name, so this run writes File(4). The operator's
  // close puts it back to 0, where a run reaching its end adds one.
  state.global_counter = 4;
  Init();
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  measure::cbCloseSession(ui, state);
  EXPECT_EQ(state.functionID, 0);
  EXPECT_EQ(state.global_counter, 0);
  EXPECT_EQ(state.VAROX_open.load(), 0);
  EXPECT_FALSE(analyzer->Continuous());
  const std::vector<std::string> lines = Lines(File(4));
  ASSERT_FALSE(lines.empty());
  // How many readings fit in before the close is not fixed, so only file and table are compared,
  // less the header line. The check for an empty file above keeps the unsigned subtraction from
  // wrapping.
  EXPECT_EQ(lines.size() - 1, TableRows().size());
}

class RunExit : public Run, public ::testing::WithParamInterface<run_test::Exit> {};

TEST_P(RunExit, EndsTheRunWithEveryRowLoggedAndTheAnalyzerLocal) {
  Init();
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  // Waiting for rows makes sure that the exit interrupts a run that is already logging.
  ASSERT_TRUE(run_test::WaitForRows(ui, state, 3));
  const std::vector<std::string> before = run_test::ExitDuringRun(ui, state, GetParam());
  EXPECT_FALSE(analyzer->Continuous());
  EXPECT_EQ(analyzer->Remote(), sim::RemoteState::Local);
  // A fast run may have gone on to continuation files before the exit came.
  run_test::ExpectLogHolds(run_test::LoggedRows(run_test::RunFiles(dir)), before);
}

INSTANTIATE_TEST_SUITE_P(Exits, RunExit,
                         ::testing::Values(run_test::Exit::CloseWindow, run_test::Exit::Quit),
                         run_test::ExitName);

TEST_F(Run, ASilentAnalyzerIsReportedOneReplyLimitAfterItsLastReading) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 100;
  Init();
  sim::Faults silent;
  silent.silent = true;
  // Readings 1 to 5 arrive whole and the sixth gets no answer, hence the 5 rows below.
  analyzer->ScheduleFault(6, silent);
  op.ExpectMessage("Error", "No return data\nError ", ui::Match::Substring);
  const base::Clock::TimePoint start = clock.Now();
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  // Waits on the worker directly, so that the clock is read as soon as it ends; events still
  // queued are processed afterwards, before the table is read.
  ui.WaitForFunction(state.functionID, nullptr);
  const auto waited = clock.Now() - start;
  ui.ProcessSystemEvents();
  ExpectRowsMirrorTable({File(0)}, 5);
  // Five readings of 0.5 s, then one wait of the reader's limit: the polled reader's
  // 10 s and two cycles. A wait that overran it by a whole time-out would take 10 s more.
  EXPECT_GE(waited, std::chrono::milliseconds(13500));
  // 5 x 0.5 s + 10 s + 2 x 0.5 s = 13.5 s, which is the lower bound; the upper one leaves 1 s of
  // slack, well short of the 23.5 s that a second time-out would give.
  EXPECT_LE(waited, std::chrono::milliseconds(14500));
}

struct FaultCase {
  const char* name;
  sim::Faults faults;
};

class RunFault : public Run, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RunFault, EndsTheRunClosesTheSessionAndKeepsEveryRow) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 100;
  Init();
  // Set only once the session is open, since Init must succeed for the run to start.
  analyzer->SetFaults(GetParam().faults);
  op.ExpectMessage("Error", "No return data\nError ", ui::Match::Substring);
  // With the connection gone, clearing the device fails too, so the drop case alone brings a
  // second message.
  if (GetParam().faults.drop_after_replies >= 0) op.ExpectMessage("Error", "Cannot clear device\n", ui::Match::Substring);
  RunToEnd();
  const std::size_t rows = TableRows().size();
  // The full 100 s would give 200 rows; fewer show that the fault ended the run and not the
  // duration limit.
  EXPECT_LT(rows, 200u);
  ExpectRowsMirrorTable({File(0)}, rows);
  // A run ended by a fault still moves the counter on, as a finished one does.
  EXPECT_EQ(state.global_counter, 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, RunFault,
                         ::testing::Values(
                             FaultCase{"silent", run_test::FaultOf(&sim::Faults::silent)},
                             FaultCase{"corrupt", run_test::FaultOf(&sim::Faults::corrupt_header)},
                             FaultCase{"short", run_test::FaultOf(&sim::Faults::short_block)},
                             FaultCase{"drop", run_test::DropAfter(5)}),
                         test_support::ByName());

TEST_F(Run, AnUnwritableLogIsReportedOnceAndTheRunGoesOn) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 2;
  // The folder is never created, so no log file can be opened, yet the table still receives the 4
  // readings of 2 s.
  state::SetFileName(&state.as_param, (dir / "missing" / "run.txt").c_str());
  // The header at the session start fails first; the run's rows are the same burst.
  op.ExpectMessage("Error", "Unable to write the log file\n" + (dir / "missing" / "run_0.txt").string());
  Init();
  RunToEnd();
  EXPECT_EQ(TableRows().size(), 4u);
}

int Shown(ui::Ui& ui, int panel, int control) {
  // Stays -1 if GetInt stores nothing, so a failed read cannot pass for a lamp or switch that is
  // off or on.
  int v = -1;
  ui.GetInt(panel, control, &v);
  return v;
}

TEST_F(Run, EveryFailingContinuationFileIsOneMessageAndTheNextRunShowsItSaves) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 4;  // 8 readings
  state.as_param.lines_per_file = 3;  // three files, every one failing
  const fs::path folder = dir / "later";
  state::SetFileName(&state.as_param, (folder / "run.txt").c_str());
  op.ExpectMessage("Error", "Unable to write the log file\n", ui::Match::Substring);
  Init();
  RunToEnd();
  // The header at Init and the rows of three files all fail, but this counts as one burst and one
  // message.
  EXPECT_EQ(op.Seen().size(), 1u);
  const int main = state.panels.panelHandle, page = state.panels.panelParam;
  // Saving stays chosen, and the next run saves: the lamp and the switch say so.
  EXPECT_EQ(state.as_param.data_file, 1);
  EXPECT_EQ(Shown(ui, main, res::main_panel::kSavingLed), 1);
  EXPECT_EQ(Shown(ui, page, res::param::kSaving), 1);
  // With the folder in place the same file name becomes writable, so the second run needs no new
  // setting.
  fs::create_directories(folder);
  Init();
  EXPECT_EQ(Shown(ui, main, res::main_panel::kSavingLed), 1);
  RunToEnd();
  // Seen() still holds the first run's message, so a count of 1 means that nothing was added.
  EXPECT_EQ(op.Seen().size(), 1u) << "the next run writes without a message";
  // The first run has moved the counter on, so the path is taken from the state instead of being
  // built from a fixed number.
  ASSERT_EQ(fs::path(state.first_log_file).parent_path(), folder);
  EXPECT_EQ(Lines(state.first_log_file).size(), 3u) << "the header and two rows";
  EXPECT_EQ(Shown(ui, main, res::main_panel::kSavingLed), 1);
}

}  // namespace

namespace {

// A log file for readers outside the program (tests/measure_run/pandas_check.py): with
// QUENDA_LOG_COPY set, the run's file is copied there.
TEST_F(Run, LogFileForOutsideReaders) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 10;
  Init();
  RunToEnd();
  ExpectRowsMirrorTable({File(0)}, 20);
  // Without the variable the test still checks the run. A copy that fails throws and so fails the
  // test, and an older copy is replaced.
  if (const char* copy = std::getenv("QUENDA_LOG_COPY"))
    fs::copy_file(File(0), copy, fs::copy_options::overwrite_existing);
}

}  // namespace

namespace {

// One stop key is not enough, whichever reading brings it. (A key pressed before the
// run is taken by the acquisition query itself, so the key comes with a reading.)
class RunStopKey : public Run, public ::testing::WithParamInterface<int> {};

TEST_P(RunStopKey, OneKeyDoesNotEndTheRun) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 5;  // 10 readings
  Init();
  analyzer->PressKeyAfter(GetParam(), measure::kStopKey);
  RunToEnd();
  ExpectRowsMirrorTable({File(0)}, 10);
}

// The first two and the last two of the 10 readings, so that a key is tried at both edges of the
// run.
INSTANTIATE_TEST_SUITE_P(Keys, RunStopKey, ::testing::Values(1, 2, 9, 10),
                         [](const auto& info) { return "Key" + std::to_string(info.param); });

struct MidRunFault {
  const char* name;
  sim::Faults faults;
};

class RunMidFault : public Run, public ::testing::WithParamInterface<MidRunFault> {};

TEST_P(RunMidFault, EndsAfterTheRowsBeforeIt) {
  state.as_param.duration_limited = 1;
  state.as_param.dur_sec = 100;
  Init();
  // Unlike RunFault, where the fault holds from the first reading, this one starts at the sixth,
  // so exactly 5 good rows must survive it.
  analyzer->ScheduleFault(6, GetParam().faults);
  op.ExpectMessage("Error", "No return data\nError ", ui::Match::Substring);
  RunToEnd();
  ExpectRowsMirrorTable({File(0)}, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RunMidFault,
    ::testing::Values(MidRunFault{"silent", run_test::FaultOf(&sim::Faults::silent)},
                      MidRunFault{"corrupt", run_test::FaultOf(&sim::Faults::corrupt_header)},
                      MidRunFault{"short", run_test::FaultOf(&sim::Faults::short_block)}),
    test_support::ByName());

struct GateCase {
  const char* name;
  int hold;  // 1: log while the start condition holds; 0: start and stop conditions
  std::vector<std::pair<int, std::uint32_t>> inputs;  // from reading N on, this word
  std::vector<int> logged;  // the digital input's value in each logged row
};

class RunGate : public Run, public ::testing::WithParamInterface<GateCase> {};

TEST_P(RunGate, LogsOnlyTheReadingsTheInputsLetThrough) {
  // Dinput1 must be the first signal picked: the loop below takes the third word of a row, after
  // date and time, as the input's value.
  state.config.signals.items.clear();
  run_test::Pick(ui, state, "Dinput1");
  run_test::Pick(ui, state, "Utrms1");
  state::AsParam& a = state.as_param;
  a.duration_limited = 1;
  // The limit counts logged readings only; those the gate holds back do not use up the 2 s.
  a.dur_sec = 2;  // four logged readings
  a.cond_logging = 1;
  a.cond_hold = GetParam().hold;
  a.start_input[0] = 1;
  a.stop_input[0] = 2;
  Init();
  for (const auto& [reading, word] : GetParam().inputs)
    analyzer->SetDigitalInputsAfter(reading, word);
  RunToEnd();
  const std::vector<std::string> rows = TableRows();
  std::vector<int> seen;
  for (const std::string& row : rows) {
    std::istringstream cols(row);
    std::string date, time, input;
    cols >> date >> time >> input;
    seen.push_back(std::atoi(input.c_str()));
  }
  EXPECT_EQ(seen, GetParam().logged);
  EXPECT_EQ(Lines(File(0)).size(), rows.size() + 1);
}

// "hold" logs readings 3, 4, 8 and 9. "start_stop" logs 3 to 5, stops at 6 where word 3 also meets
// the stop condition, and starts again at 9. In "start_before_stop" word 3 meets both conditions
// at reading 2: logging is off, so the start counts and a 3 is logged; at reading 3 the stop
// counts and nothing is logged; readings 4 to 6 give the three ones.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RunGate,
    ::testing::Values(GateCase{"hold", 1, {{3, 1}, {5, 0}, {8, 1}}, {1, 1, 1, 1}},
                      GateCase{"start_stop", 0, {{3, 1}, {6, 3}, {7, 0}, {9, 1}}, {1, 1, 1, 1}},
                      GateCase{"start_before_stop", 0, {{2, 3}, {4, 1}}, {3, 1, 1, 1}}),
    test_support::ByName());

}  // namespace
