// "Search again" on the start page, and the question a new discovery asks before it
// sets a chosen measuring mode back and empties the values to be logged.

#include <gtest/gtest.h>

#include "discovery/discovery.h"
#include "tests/discovery/start_page.h"
#include "tests/support/case_name.h"

namespace logger_test {
namespace {

namespace st = res::start;
namespace mp = res::main_panel;

class SearchAgain : public StartPage {
 protected:
  int Logged() const { return static_cast<int>(Items(s.panels.panelHandle, mp::kSignalList).size()); }
  int Mode() const { return Int(s.panels.panelMeas, res::meas::kMode); }
  /// Confirms the parameters, picks the first available value and opens the dialog again.
  void LogOneValue() {
    ASSERT_EQ(ui.UserClick(s.panels.panelPar2, res::par2::kOk), 0);
    ASSERT_EQ(ui.UserDoubleClick(s.panels.panelHandle, mp::kAvailableList, 0), 0);
    ASSERT_EQ(Logged(), 1);
    ASSERT_EQ(ui.InstallPopup(s.panels.panelPar2), 0);
  }
};

TEST_F(SearchAgain, RepeatsTheSearchAndListsWhatIsThereNow) {
  Start("ASRL1::INSTR = sim:VARO4\n");
  Search();
  ASSERT_EQ(Items(start, st::kDeviceList).size(), 1u);
  // A second analyzer plugged in since: nothing chosen yet, so no question.
  visa::LoadAliasText("ASRL1::INSTR = sim:VARO4\nASRL2::INSTR = sim:VARO8\n");
  ASSERT_EQ(ui.UserClick(start, st::kSearchAgain), 0);
  EXPECT_EQ(Items(start, st::kDeviceList).size(), 2u);
  EXPECT_EQ(s.search.viparam.size(), 2u);
  EXPECT_EQ(Int(start, st::kDirect), 1);
  EXPECT_FALSE(Visible(start, st::kSearching));
}

TEST_F(SearchAgain, FromTheLoggerItSwitchesToTheDirectConnection) {
  Start("ASRL1::INSTR = sim:VARO4\n");
  ASSERT_EQ(Int(start, st::kLogger), 1);
  ASSERT_EQ(ui.UserClick(start, st::kSearchAgain), 0);
  EXPECT_EQ(Int(start, st::kDirect), 1);
  EXPECT_EQ(Int(start, st::kLogger), 0);
  EXPECT_STREQ(s.VAROX.model, "VARO4");  // the one analyzer found is explored at once
}

struct Asked {
  const char* name;
  bool values;  // a value is logged (else only the mode is chosen)
  bool yes;
};

class NewDiscovery : public SearchAgain, public ::testing::WithParamInterface<Asked> {};

// No keeps the mode and the values as they were; yes discovers and starts afresh.
TEST_P(NewDiscovery, AsksBeforeTheSetUpIsLost) {
  const Asked c = GetParam();
  Start("ASRL1::INSTR = sim:VARO4\n");
  Search();
  ASSERT_STREQ(s.VAROX.model, "VARO4");
  int mode = 0;
  if (c.values) {
    LogOneValue();
  } else {
    ASSERT_EQ(ui.UserSetValue(s.panels.panelMeas, res::meas::kMode, 3), 0);
    mode = 3;
  }
  ASSERT_EQ(Mode(), mode);
  const std::vector<std::string> identity = Lines(start, st::kIdentity);
  std::snprintf(s.VAROX.model, sizeof s.VAROX.model, "%s", "kept");

  h.op.ExpectConfirm(discovery::kNewDiscoveryTitle, discovery::kNewDiscoveryText, c.yes);
  ASSERT_EQ(ui.UserClick(start, st::kSearchAgain), 0);
  EXPECT_EQ(h.op.Pending(), 0u);
  if (c.yes) {
    EXPECT_STREQ(s.VAROX.model, "VARO4");
    EXPECT_EQ(Mode(), 0);
    EXPECT_EQ(Logged(), 0);
  } else {
    EXPECT_STREQ(s.VAROX.model, "kept");  // not explored
    EXPECT_EQ(Mode(), mode);
    EXPECT_EQ(Logged(), c.values ? 1 : 0);
    EXPECT_EQ(Lines(start, st::kIdentity), identity);
  }
  EXPECT_FALSE(ui.WaitCursor());
}

INSTANTIATE_TEST_SUITE_P(Answers, NewDiscovery,
                         ::testing::Values(Asked{"ModeNo", false, false},
                                           Asked{"ModeYes", false, true},
                                           Asked{"ValuesNo", true, false},
                                           Asked{"ValuesYes", true, true}),
                         test_support::ByName());

}  // namespace
}  // namespace logger_test
