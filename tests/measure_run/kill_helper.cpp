// A test helper, not a test: the program headless on the system clock, with a
// continuous run logging to DIR/run.txt from the analyzer at an alias target, kept
// going until the process is killed. Whenever the data table shows a new latest row it
// prints "row " and that row, so a test knows which rows had been placed before it
// killed the process.
//   measure_run_kill_helper TARGET DIR

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "measure/run.h"
#include "measure/session_init.h"
#include "shell/ui/headless.h"
#include "tests/measure_run/run_fixture.h"
#include "visa/visa_config.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::filesystem::path dir = argv[2];
  std::error_code ec;
  std::filesystem::current_path(dir, ec);  // "setting.cfg" is read from here
  if (ec) return 2;
  base::SystemClock clock;
  ui::ScriptedOperator op;
  op.SetLogOnly(true);
  ui::Ui ui{clock, op};
  ui.SetWaitMode(ui::WaitMode::Headless);
  visa::SetClock(clock);
  visa::LoadAliasText(std::string("ASRL1::INSTR = ") + argv[1] + "\n");
  state::State state;
  if (!run_test::SetUpSession(ui, state, dir)) return 1;
  if (measure::InitVAROSession(ui, state) != 0 || measure::StartMeasure(ui, state) != 0) return 1;
  std::string last;
  // Bounded in case nobody kills it.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up && state.functionID != 0) {
    ui.ProcessSystemEvents();
    const std::vector<std::string> rows = run_test::TableRows(ui, state);
    if (!rows.empty() && rows.back() != last) {
      last = rows.back();
      std::printf("row %s\n", last.c_str());
      std::fflush(stdout);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 3;
}
