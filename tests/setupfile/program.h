#pragma once
// The whole program on the headless runtime, in a working directory of its own, with a
// simulated analyzer in process behind the first serial port, found by the start page's
// search as an operator would find it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "measure/log_files.h"
#include "resources/quenda_uir.h"
#include "setupfile/config_file.h"
#include "setupfile/setup_state.h"
#include "shell/ui/headless.h"
#include "state/state.h"
#include "visa/visa_config.h"

namespace setupfile_test {

namespace fs = std::filesystem;

inline std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/// The simulated `model` with every measuring mode: a VARO1 and a VARO4 have the CE
/// harmonics (option bit 17) only when the options word names them besides the usual
/// interfaces, flicker, order 99 and transients.
inline std::string EveryMode(const std::string& model) {
  constexpr unsigned kOptions = 0x1 | 0x2 | 0x8 | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 17);
  return model == "VARO8" ? model : model + "?options=" + std::to_string(kOptions);
}

/// One program run: started, its analyzer found and explored.
class Program {
 public:
  Program(const fs::path& dir, const std::string& model) {
    h.op.SetFailHandler([](const std::string& f) { ADD_FAILURE() << f; });
    visa::ResetForTests();
    visa::SetClock(h.clock);
    visa::SetDeviceDirectory((dir / "dev").string());
    visa::LoadAliasText("default-serial-map = off\nASRL1::INSTR = sim:" + model + "\n");
    started = app::StartQuenda(ui, s) == 0 && ui.UserClick(s.panels.panelStart, res::start::kDirect) == 0 &&
              s.VAROX.model[0] != '\0';
    for (const ui::PanelDef& panel : res::QuendaUir().panels)
      for (const ui::ControlDef& c : panel.controls)
        if (s.unavailable.count(c.callback)) without_handler.insert({ui.PanelByName(panel.name), c.id});
  }
  ~Program() {
    EXPECT_EQ(h.op.Report(), "");
    visa::ResetForTests();
  }

  /// The parameters dialog confirmed by the operator, logging to `log` when it is on.
  int Confirm(const fs::path& log) {
    if (s.as_param.data_file || Int(s.panels.panelParam, res::param::kSaving))
      h.op.ExpectFile(measure::kLogChooserTitle, 2, log.string());
    return ui.UserClick(s.panels.panelPar2, res::par2::kOk);
  }
  int Save(const fs::path& path) {
    h.op.ExpectFile(setupfile::kSaveFileTitle, 2, path.string());
    return ui.UserMenu(s.panels.menuHandle, res::menu::kSave);
  }
  int Load(const fs::path& path, const fs::path& log) {
    h.op.ExpectFile(setupfile::kLoadFileTitle, 1, path.string());
    // The confirmation that ends a load asks for the log file again.
    h.op.ExpectFile(measure::kLogChooserTitle, 2, log.string());
    return ui.UserMenu(s.panels.menuHandle, res::menu::kLoad);
  }

  int Int(int panel, int control) {
    int v = 0;
    ui.GetInt(panel, control, &v);
    return v;
  }
  /// A value the operator gives a control that takes input on this model; false (and
  /// nothing done) for a control hidden or dimmed here, or on a dimmed page. A control
  /// whose handler this version lacks just takes the value.
  bool Enter(int panel, int control, const ui::Value& v) {
    const auto view = ui.ViewControl(panel, control);
    if (!view || !view->visible || view->dimmed) return false;
    if (without_handler.count({panel, control})) return ui.SetValue(panel, control, v) == 0;
    const int status = ui.UserSetValue(panel, control, v);
    if (status == ui::kErrBlocked) return false;
    EXPECT_EQ(status, 0) << panel << "/" << control;
    return status == 0;
  }
  /// The last choice of a ring, as the operator picks it.
  bool Last(int panel, int ring) {
    const auto view = ui.ViewControl(panel, ring);
    if (!view || view->items.size() < 2) return false;
    return Enter(panel, ring, view->items.back().value);
  }
  std::vector<std::string> Lines(int panel, int control) {
    const auto view = ui.ViewControl(panel, control);
    return view ? view->lines : std::vector<std::string>{};
  }

  ui::Headless h;
  ui::Ui& ui = h.ui;
  state::State s;
  bool started = false;
  std::set<std::pair<int, int>> without_handler;  // (panel, control)
};

/// A working directory under /tmp for a test's life.
class Workspace : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quenda_setupfile_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::create_directory(dir / "dev");
    old_dir = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    program.reset();
    fs::current_path(old_dir);
    fs::remove_all(dir);
  }
  Program& Start(const std::string& model) {
    program.reset();
    program = std::make_unique<Program>(dir, model);
    EXPECT_TRUE(program->started) << model;
    return *program;
  }

  fs::path dir, old_dir;
  std::unique_ptr<Program> program;
};

}  // namespace setupfile_test
