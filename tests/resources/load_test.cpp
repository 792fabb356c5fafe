// The resource in the headless runtime: every panel loads, and every callback named by
// a definition is the one the operator's action reaches.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "resources/quenda_uir.h"
#include "tests/resources/tab_pages.h"
#include "shell/ui/headless.h"
#include "shell/ui/ui.h"

namespace {

// Loads every panel of the resource into a headless runtime and logs which named callbacks run
// when an operator acts or time passes. SetUp registers the definitions, hooks a recorder to each
// callback name found in them, then loads the panels and files their handles under the panel ids.
// Tests translate ids from the definitions into those handles, act through ui_, and read the
// shared calls_ list. The button and menu tests clear that list before each action, so that
// exactly one entry can be demanded afterwards.
class LoadedResource : public ::testing::Test {
 protected:
  // A panel that fails to load is a fatal failure here, and googletest then skips the test body.
  // Tests can therefore index handles_ directly; with a missing id, operator[] would quietly
  // insert handle 0.
  void SetUp() override {
    ui_.RegisterResource(uir_);
    for (const auto& p : uir_.panels) {
      if (!p.callback.empty()) Record(p.callback);
      for (const auto& c : p.controls)
        if (!c.callback.empty()) Record(c.callback);
      if (p.menu_bar)
        for (const auto& m : p.menu_bar->menus)
          for (const auto& item : m.items)
            if (!item.callback.empty())
              ui_.RegisterMenuCallback(item.callback, [this, name = item.callback](
                                                          int, int, void*, int) {
                // The menu signature differs from the control one, so these names bypass Record.
                // The 0 fills the control field, which the menu test does not read.
                calls_.push_back({name, 0});
              });
    }
    for (const auto& p : uir_.panels) {
      const int h = ui_.LoadPanel(0, res::kFileName, p.id);
      ASSERT_GT(h, 0) << p.name << ": " << h;
      handles_[p.id] = h;
    }
  }

  // Hooks a recorder to one callback name. Events other than Commit and TimerTick are dropped, so
  // any further event delivered during a click does not disturb the count of one call per action.
  // A name shared by several controls is registered again with an equivalent lambda.
  void Record(const std::string& name) {
    ui_.RegisterCallback(name, [this, name](int, int control, ui::Event e, void*, int, int) {
      if (e == ui::Event::Commit || e == ui::Event::TimerTick) calls_.push_back({name, control});
      return 0;
    });
  }

  struct Call {
    std::string name;
    int control;
  };

  const ui::Resource uir_ = res::QuendaUir();
  // Members are constructed in declaration order, so the clock and the operator must stay above
  // ui_, which is built from both.
  base::FakeClock clock_;
  ui::ScriptedOperator op_;
  ui::Ui ui_{clock_, op_};
  std::map<int, int> handles_;
  std::vector<Call> calls_;
};

TEST_F(LoadedResource, EveryPanelLoadsWithAllItsControls) {
  for (const auto& p : uir_.panels) {
    const auto view = ui_.ViewPanel(handles_[p.id]);
    ASSERT_TRUE(view) << p.name;
    EXPECT_EQ(view->name, p.name);
    EXPECT_EQ(view->title, p.title);
    EXPECT_EQ(view->controls.size(), p.controls.size()) << p.name;
    EXPECT_EQ(ui_.PanelByName(p.name), handles_[p.id]);
  }
  EXPECT_GT(ui_.PanelMenuBar(handles_[res::kPanelMain]), 0);
  EXPECT_TRUE(op_.Clean()) << op_.Report();
}

TEST_F(LoadedResource, ButtonsReachTheirNamedCallbacks) {
  std::set<std::string> reached;
  for (const auto& p : uir_.panels) {
    for (const auto& c : p.controls) {
      if (c.kind != ui::ControlKind::Button || c.callback.empty()) continue;
      const int h = handles_[p.id];
      // Buttons that start hidden or dimmed are brought up the way the program does.
      ui_.SetAttr(h, c.id, ui::Attr::Visible, 1);
      ui_.SetAttr(h, c.id, ui::Attr::Dimmed, 0);
      // Clearing comes after the attribute changes, so a call made by them is not counted as the
      // click's.
      calls_.clear();
      ASSERT_EQ(ui_.UserClick(h, c.id), ui::kOk) << p.name << " " << c.label;
      ui_.ProcessSystemEvents();
      // Fatal because calls_[0] is read next; it also catches a callback that runs twice for one
      // click.
      ASSERT_EQ(calls_.size(), 1u) << p.name << " " << c.label;
      EXPECT_EQ(calls_[0].name, c.callback);
      EXPECT_EQ(calls_[0].control, c.id);
      reached.insert(c.callback);
    }
  }
  // The loop above checks only the buttons it finds, so a removed button would go unnoticed there.
  // This list demands that these callbacks are still reached by some button.
  for (const char* name : {"cbPar2_OK", "cbPar2_Cancel", "cbList_OK", "cbFile", "cbRecOK",
                           "cbRecCancel", "CALLGETDATA", "cbConfirm", "cbNoteOK", "cbXtrigOK",
                           "cbXTrigCancel", "cbHideGraph", "cbRecal", "cbParam_OK"})
    EXPECT_TRUE(reached.count(name)) << name;
}

TEST_F(LoadedResource, MenuItemsReachTheirNamedCallbacks) {
  const int bar = ui_.PanelMenuBar(handles_[res::kPanelMain]);
  // Indexing by id - 1 relies on panel ids running from 1 in storage order, which the resource
  // tests assert.
  const auto& main = *uir_.panels[res::kPanelMain - 1].menu_bar;
  for (const auto& menu : main.menus) {
    for (const auto& item : menu.items) {
      if (item.separator) {
        EXPECT_EQ(ui_.UserMenu(bar, item.id), ui::kErrBadMenu) << "a separator is no command";
        continue;
      }
      calls_.clear();
      ASSERT_EQ(ui_.UserMenu(bar, item.id), ui::kOk) << item.label;
      ui_.ProcessSystemEvents();
      ASSERT_EQ(calls_.size(), 1u) << item.label;
      EXPECT_EQ(calls_[0].name, item.callback);
    }
  }
}

TEST_F(LoadedResource, AcquisitionTimerTicksOnlyOnceEnabled) {
  const int main = handles_[res::kPanelMain];
  ui_.RunTimersUntil(clock_.Now() + std::chrono::seconds(100));
  EXPECT_TRUE(calls_.empty()) << "the timer runs before a measurement starts";
  ASSERT_EQ(ui_.SetAttr(main, res::main_panel::kTimer, ui::Attr::TimerEnabled, 1), ui::kOk);
  // Counted from the moment of enabling, ticks fall at 15 s and 30 s, while the third at 45 s lies
  // outside the 31 s run.
  ui_.RunTimersUntil(clock_.Now() + std::chrono::seconds(31));
  ASSERT_EQ(calls_.size(), 2u);  // every 15 s
  EXPECT_EQ(calls_[0].name, "cbTimer");
}

TEST_F(LoadedResource, DialogPagesAttachToTheirTabs) {
  for (const auto& tc : AllTabPages()) {
    std::vector<int> pages;
    std::vector<std::string> labels;
    // Handles and titles are collected in the same pass, so each label keeps the index of its
    // page.
    for (int id : tc.pages) {
      pages.push_back(handles_[id]);
      labels.push_back(uir_.panels[id - 1].title);
    }
    ASSERT_EQ(ui_.AttachTabPages(handles_[tc.owner], tc.tab, pages, labels), ui::kOk);
    const auto view = ui_.ViewControl(handles_[tc.owner], tc.tab);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->tab_pages, pages);
  }
}

}  // namespace
