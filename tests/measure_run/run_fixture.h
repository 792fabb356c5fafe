#pragma once
// What the run tests share: reading log files back, the session set-up with two
// signals and a log file, a run to its end, and the check that the log rows mirror the
// data table.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "config/signal_list.h"
#include "config/signal_panel.h"
#include "measure/run.h"
#include "measure/session_close.h"
#include "measure/session_init.h"
#include "resources/quenda_uir.h"
#include "shell/ui/headless.h"
#include "shell/ui/ui.h"
#include "sim/analyzer.h"
#include "visa/visa_config.h"

namespace run_test {

namespace fs = std::filesystem;

/// A simulator fault switched on by one flag.
inline sim::Faults FaultOf(bool sim::Faults::*flag) {
  sim::Faults f;
  f.*flag = true;
  return f;
}

/// The simulator's link drops once it has sent `replies` replies.
inline sim::Faults DropAfter(int replies) {
  sim::Faults f;
  f.drop_after_replies = replies;
  return f;
}

inline std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/// A fresh directory under /tmp that is the working directory for its life.
class WorkDir {
 public:
  explicit WorkDir(const char* prefix) : old_(fs::current_path()) {
    std::string tmpl = std::string("/tmp/") + prefix + "_XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) return;
    path_ = tmpl;
    fs::current_path(path_);
  }
  ~WorkDir() {
    fs::current_path(old_);
    if (!path_.empty()) fs::remove_all(path_);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path old_, path_;
};

/// Picks the catalogue entry `label` into the signal list; false when it cannot.
inline bool PickLabel(ui::Ui& ui, state::State& state, const std::string& label) {
  for (std::size_t i = 0; i < state.config.sig_list.size(); ++i) {
    int to = 1;
    if (state.config.sig_list[i].label == label &&
        config::Pick(state.config, static_cast<int>(i), 1, &to, 0) != config::PickResult::kAdded)
      return false;
  }
  config::ShowSignalList(ui, state);
  return true;
}

inline void Pick(ui::Ui& ui, state::State& state, const std::string& label) {
  ASSERT_TRUE(PickLabel(ui, state, label));
}

/// Passes every popup on to the script, and fails the test when one is shown on a
/// thread other than the one that made it (the UI thread): a popup there would hold the
/// acquisition until the operator answers.
class UiThreadOperator final : public ui::Operator {
 public:
  explicit UiThreadOperator(ui::Operator& script) : script_(script) {}
  void Message(const std::string& title, const std::string& text) override {
    Check(title + ": " + text);
    script_.Message(title, text);
  }
  int Confirm(const std::string& title, const std::string& text) override {
    Check(title + ": " + text);
    return script_.Confirm(title, text);
  }
  int SelectFile(const ui::FileRequest& request, std::string* path) override {
    Check(request.title);
    return script_.SelectFile(request, path);
  }
  int SelectDirectory(const std::string& default_dir, const std::string& title,
                      std::string* path) override {
    Check(title);
    return script_.SelectDirectory(default_dir, title, path);
  }

 private:
  void Check(const std::string& what) const {
    if (std::this_thread::get_id() != ui_thread_)
      ADD_FAILURE() << "a popup held up another thread: " << what;
  }
  ui::Operator& script_;
  const std::thread::id ui_thread_ = std::this_thread::get_id();
};

/// The settings script of the sessions: SHORT language, 0.5 s cycle, packed replies,
/// then `extra` lines.
inline void WriteSettings(const fs::path& dir, const std::string& extra = {}) {
  std::ofstream(dir / "setting.cfg") << "2\n\n" << (dir / "run") << "\n\n"
                                     << "SYST:LANG SHORT;*OPC?\nCYCL 0.500000;*OPC?\n"
                                     << "FRMT PACKED;*OPC?\n" << extra;
}

/// The program started in `dir` (the working directory) with Utrms1 and Itrms1 picked,
/// a 0.5 s cycle, packed replies and logging to dir/run.txt, continuous mode; false
/// when start-up fails.
inline bool SetUpSession(ui::Ui& ui, state::State& state, const fs::path& dir) {
  if (app::StartQuenda(ui, state) != 0) return false;
  ui.RemovePopup(state.panels.panelPar2);
  state.iface.baud = 115200;
  WriteSettings(dir);
  config::ResetCatalogue(state.config, 0);
  if (!PickLabel(ui, state, "Utrms1") || !PickLabel(ui, state, "Itrms1") ||
      state.config.signals.items.size() != 2)
    return false;
  state::AsParam& a = state.as_param;
  a.data_file = 1;
  state::SetFileName(&a, (dir / "run.txt").c_str());
  a.lines_per_file = 1000;
  state.config.meas_param0.cycle = 0.5f;
  measure::ChangeOperationalMode(ui, state, 0);
  return true;
}

inline void PrepareSession(ui::Ui& ui, state::State& state, const fs::path& dir) {
  ASSERT_TRUE(SetUpSession(ui, state, dir));
}

/// Starts a continuous run and waits until it has ended by itself.
inline void RunToEnd(ui::Ui& ui, state::State& state) {
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  const int id = state.functionID;
  ASSERT_GT(id, 0);
  int result = -1;
  ui.WaitForFunction(id, &result);
  EXPECT_EQ(result, 1) << "the run ended by itself";
  ui.ProcessSystemEvents();
  EXPECT_EQ(state.functionID, 0);
  EXPECT_EQ(state.VAROX_open.load(), 0);
}

inline std::vector<std::string> TableRows(ui::Ui& ui, const state::State& state) {
  std::vector<std::string> lines;
  ui.GetLines(state.panels.panelHandle, res::main_panel::kDataTable, 1, -1, &lines);
  return lines;
}

/// The data table's rows that start with `starting`.
inline std::vector<std::string> TableLines(ui::Ui& ui, const state::State& state, const std::string& starting) {
  std::vector<std::string> out;
  for (const std::string& line : TableRows(ui, state))
    if (line.rfind(starting, 0) == 0) out.push_back(line);
  return out;
}

/// Serves the UI thread, as its loop does, until `done` holds (bounded in real time).
template <class Done>
bool ServeUntil(ui::Ui& ui, Done done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    ui.ProcessSystemEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// Waits (bounded, in real time) until a running worker has put `rows` rows into the
/// data table.
inline bool WaitForRows(ui::Ui& ui, const state::State& state, std::size_t rows) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (TableRows(ui, state).size() < rows) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// Ends the program while a continuous run goes on, as the operator does: by closing
/// the main window or by "Quit"; runs the event loop until the program has ended.
/// Returns the table rows shown right before.
enum class Exit { CloseWindow, Quit };
inline std::vector<std::string> ExitDuringRun(ui::Ui& ui, const state::State& state, Exit how) {
  std::vector<std::string> before;
  ui.Post([&] {
    before = TableRows(ui, state);
    if (how == Exit::CloseWindow)
      ui.UserClosePanel(state.panels.panelHandle);
    else
      ui.UserMenu(state.panels.menuHandle, res::menu::kQuit);
  });
  EXPECT_EQ(ui.RunUserInterface(), 0);
  EXPECT_FALSE(ui.ViewPanel(state.panels.panelHandle).has_value());
  EXPECT_EQ(state.functionID, 0) << "the worker was joined";
  EXPECT_EQ(state.VAROX_open.load(), 0);
  EXPECT_EQ(state.VAROX_start.load(), 0);
  return before;
}

inline const char* ExitName(const ::testing::TestParamInfo<Exit>& info) {
  return info.param == Exit::CloseWindow ? "CloseWindow" : "Quit";
}

/// The log files of a run in `dir` logged to "run": the first and its continuations.
inline std::vector<fs::path> RunFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  for (int n = 0;; ++n) {
    fs::path f = dir / ("run_" + std::to_string(n) + ".txt");
    if (!fs::exists(f)) return files;
    files.push_back(std::move(f));
  }
}

/// The data rows of log files after their headers, in order.
inline std::vector<std::string> LoggedRows(const std::vector<fs::path>& files) {
  std::vector<std::string> logged;
  for (const fs::path& f : files) {
    std::vector<std::string> lines = Lines(f);
    EXPECT_FALSE(lines.empty()) << f;
    if (lines.empty()) continue;
    EXPECT_EQ(lines[0], "Date;Time;Utrms1;Itrms1") << f;
    logged.insert(logged.end(), lines.begin() + 1, lines.end());
  }
  return logged;
}

/// A whole log row: "DD-MM-YYYY;hh:mm:ss;v;v" with "%.6e" values and decimal commas.
inline bool WholeRow(const std::string& line) {
  static const std::regex row(R"(\d\d-\d\d-\d{4};\d\d:\d\d:\d\d(;-?\d,\d{6}e[+-]\d\d){2})");
  return std::regex_match(line, row);
}

/// A data-table row in the log format.
inline std::string AsLogged(const std::string& table_row) {
  std::istringstream cols(table_row);
  std::string line, col;
  while (cols >> col) line += (line.empty() ? "" : ";") + col;
  for (char& c : line)
    if (c == '.') c = ',';
  return line;
}

/// Every logged row is whole, and the table rows `table` (the table keeps only the
/// latest) are logged in the same order, one after the other; returns where the first
/// of them is in `logged`.
inline std::size_t ExpectLogHolds(const std::vector<std::string>& logged,
                                  const std::vector<std::string>& table) {
  for (const std::string& line : logged) EXPECT_TRUE(WholeRow(line)) << line;
  if (table.empty()) return 0;
  std::size_t at = 0;
  const std::string first = AsLogged(table.front());
  while (at < logged.size() && logged[at] != first) ++at;
  EXPECT_LE(at + table.size(), logged.size()) << first << " and the rows after it are logged";
  for (std::size_t k = 0; k < table.size() && at + k < logged.size(); ++k)
    EXPECT_EQ(logged[at + k], AsLogged(table[k]));
  return at;
}

/// Every data row of the log files, in order, byte for byte the table row it mirrors.
inline void ExpectRowsMirrorTable(ui::Ui& ui, const state::State& state,
                                  const std::vector<fs::path>& files, std::size_t rows) {
  const std::vector<std::string> logged = LoggedRows(files);
  ASSERT_EQ(logged.size(), rows);
  const std::vector<std::string> table = TableRows(ui, state);
  ASSERT_EQ(table.size(), rows);
  EXPECT_EQ(ExpectLogHolds(logged, table), 0u);
}

/// A session prepared by PrepareSession in a fresh working directory, against the
/// simulated VARO4 behind the first serial port, on a fake clock.
/// A limit on the size of the files this process writes, standing in for a disk that
/// fills up; writes past it fail instead of raising SIGXFSZ.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit now = old;
    now.rlim_cur = bytes;
    ok = ::setrlimit(RLIMIT_FSIZE, &now) == 0;
    signal_was = ::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, signal_was);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  rlimit old{};
  bool ok = false;
  sighandler_t signal_was{};
};

/// A fresh work folder named after `name`, the operator's surprises reported as
/// failures, the VISA layer on `clock` with the in-process VARO4 on ASRL1, and a session
/// prepared there: what every in-process run fixture starts from.
inline void SetUpInProcessSession(const char* name, base::FakeClock& clock,
                                  ui::ScriptedOperator& op, ui::Ui& ui, state::State& state,
                                  std::unique_ptr<WorkDir>& work, fs::path& dir) {
  work = std::make_unique<WorkDir>(name);
  dir = work->path();
  ASSERT_FALSE(dir.empty());
  op.SetFailHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
  visa::ResetForTests();
  visa::SetClock(clock);
  visa::LoadAliasText("ASRL1::INSTR = sim:VARO4\n");
  PrepareSession(ui, state, dir);
}

class RunSession : public ::testing::Test {
 protected:
  RunSession() { ui.SetWaitMode(ui::WaitMode::Headless); }

  void SetUp() override { SetUpInProcessSession("quenda_run", clock, op, ui, state, work, dir); }
  void TearDown() override {
    if (state.functionID != 0) measure::CloseVAROSession(ui, state, 0);
    visa::ResetForTests();
    work.reset();
    EXPECT_EQ(op.Report(), "");
  }

  void Init() {
    ASSERT_EQ(state.config.signals.items.size(), 2u);
    ASSERT_EQ(measure::InitVAROSession(ui, state), 0);
    analyzer = visa::SimAnalyzer("ASRL1::INSTR");
    ASSERT_NE(analyzer, nullptr);
  }

  void RunToEnd() { run_test::RunToEnd(ui, state); }

  std::vector<std::string> TableRows() { return run_test::TableRows(ui, state); }
  /// Every data row of the log files, in order, with the table rows they mirror.
  void ExpectRowsMirrorTable(const std::vector<fs::path>& files, std::size_t rows) {
    run_test::ExpectRowsMirrorTable(ui, state, files, rows);
  }

  fs::path File(int n) const { return dir / ("run_" + std::to_string(n) + ".txt"); }

  base::FakeClock clock;
  ui::ScriptedOperator op;
  UiThreadOperator popups_on_ui_thread{op};
  ui::Ui ui{clock, popups_on_ui_thread};
  state::State state;
  sim::Analyzer* analyzer = nullptr;
  std::unique_ptr<WorkDir> work;
  fs::path dir;
};

}  // namespace run_test
