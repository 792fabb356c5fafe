#pragma once
// What the run tests share: reading log files back, the session set-up with two
// signals and a log file, a run to its end, and the check that the log rows mirror the
// data table.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "config/signal_list.h"
#include "config/signal_panel.h"
#include "measure/run.h"
#include "resources/quenda_uir.h"
#include "shell/ui/ui.h"

namespace run_test {

namespace fs = std::filesystem;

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

inline void Pick(ui::Ui& ui, state::State& state, const std::string& label) {
  for (std::size_t i = 0; i < state.config.sig_list.size(); ++i)
    if (state.config.sig_list[i].label == label) {
      int to = 1;
      ASSERT_EQ(config::Pick(state.config, static_cast<int>(i), 1, &to, 0),
                config::PickResult::kAdded);
    }
  config::ShowSignalList(ui, state);
}

/// The program started in `dir` (the working directory) with Utrms1 and Itrms1 picked,
/// a 0.5 s cycle, packed replies and logging to dir/run.txt, continuous mode.
inline void PrepareSession(ui::Ui& ui, state::State& state, const fs::path& dir) {
  ASSERT_EQ(app::StartQuenda(ui, state), 0);
  ui.RemovePopup(state.panels.panelPar2);
  state.iface.baud = 115200;
  std::ofstream(dir / "setting.cfg") << "2\n\n" << (dir / "run") << "\n\n"
                                     << "SYST:LANG SHORT;*OPC?\nCYCL 0.500000;*OPC?\n"
                                     << "FRMT PACKED;*OPC?\n";
  config::ResetCatalogue(state.config, 0);
  Pick(ui, state, "Utrms1");
  Pick(ui, state, "Itrms1");
  state::AsParam& a = state.as_param;
  a.data_file = 1;
  state::SetFileName(&a, (dir / "run.txt").c_str());
  a.lines_per_file = 1000;
  state.config.meas_param0.cycle = 0.5f;
  measure::ChangeOperationalMode(ui, state, 0);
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

/// Every data row of the log files, in order, byte for byte the table row it mirrors
/// in the log format: "DD-MM-YYYY;hh:mm:ss;v;v" with "%.6e" values and decimal commas.
inline void ExpectRowsMirrorTable(ui::Ui& ui, const state::State& state,
                                  const std::vector<fs::path>& files, std::size_t rows) {
  std::vector<std::string> logged;
  for (const fs::path& f : files) {
    std::vector<std::string> lines = Lines(f);
    ASSERT_FALSE(lines.empty()) << f;
    EXPECT_EQ(lines[0], "Date;Time;Utrms1;Itrms1") << f;
    logged.insert(logged.end(), lines.begin() + 1, lines.end());
  }
  ASSERT_EQ(logged.size(), rows);
  const std::vector<std::string> table = TableRows(ui, state);
  ASSERT_EQ(table.size(), rows);
  const std::regex row(R"(\d\d-\d\d-\d{4};\d\d:\d\d:\d\d(;-?\d,\d{6}e[+-]\d\d){2})");
  for (std::size_t k = 0; k < rows; ++k) {
    EXPECT_TRUE(std::regex_match(logged[k], row)) << logged[k];
    std::istringstream cols(table[k]);
    std::string expect, col;
    while (cols >> col) expect += (expect.empty() ? "" : ";") + col;
    for (char& c : expect)
      if (c == '.') c = ',';
    EXPECT_EQ(logged[k], expect);
  }
}

}  // namespace run_test
