#pragma once
// The program started headless on a fake clock, with its VISA aliases given by the
// test, in a working directory of its own; the start page is what the operator sees.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "resources/quenda_uir.h"
#include "shell/ui/headless.h"
#include "state/state.h"
#include "visa/visa_config.h"

namespace logger_test {

namespace fs = std::filesystem;

class StartPage : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quenda_logger_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::create_directory(dir / "dev");
    old_dir = fs::current_path();
    fs::current_path(dir);
    h.op.SetFailHandler([](const std::string& f) { ADD_FAILURE() << f; });
    visa::ResetForTests();
    visa::SetClock(h.clock);
    // No real serial port takes part.
    visa::SetDeviceDirectory((dir / "dev").string());
  }
  void TearDown() override {
    visa::ResetForTests();
    fs::current_path(old_dir);
    fs::remove_all(dir);
    EXPECT_EQ(h.op.Report(), "");
  }

  /// Starts the program with these alias lines.
  void Start(const std::string& aliases) {
    visa::LoadAliasText(aliases);
    ASSERT_EQ(app::StartQuenda(ui, s), 0);
    start = s.panels.panelStart;
  }

  /// The operator clicks the direct-connection switch (it starts the search).
  void Search() { ASSERT_EQ(ui.UserClick(start, res::start::kDirect), 0); }

  std::vector<ui::ListItem> Items(int panel, int control) const {
    auto v = ui.ViewControl(panel, control);
    return v ? v->items : std::vector<ui::ListItem>{};
  }
  std::vector<std::string> Labels(int panel, int control) const {
    std::vector<std::string> out;
    for (const ui::ListItem& i : Items(panel, control)) out.push_back(i.label);
    return out;
  }
  std::vector<std::string> Lines(int panel, int control) const {
    auto v = ui.ViewControl(panel, control);
    return v ? v->lines : std::vector<std::string>{};
  }
  int Int(int panel, int control) const {
    int v = 0;
    ui.GetInt(panel, control, &v);
    return v;
  }
  int Active(int panel, int control) const {
    int i = -1;
    ui.GetActiveIndex(panel, control, &i);
    return i;
  }
  bool Visible(int panel, int control) const {
    auto v = ui.ViewControl(panel, control);
    return v && v->visible;
  }
  bool Dimmed(int panel, int control) const {
    auto v = ui.ViewControl(panel, control);
    return v && v->dimmed;
  }

  fs::path dir, old_dir;
  ui::Headless h;
  ui::Ui& ui = h.ui;
  state::State s;
  int start = 0;
};

}  // namespace logger_test
