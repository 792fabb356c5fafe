// Event semantics, modal popups, the loop, timers on the fake clock, the worker.
#include <atomic>
#include <chrono>
#include <future>

#include "fixture.h"

namespace ui_test {
namespace {

using namespace std::chrono_literals;

// Checks which events an operator's action produces, what blocks it, when timers tick and on which
// thread callbacks run. Actions either run at once or are queued with Post and carried out by
// ProcessSystemEvents, WaitForCommit or RunUserInterface. Callbacks add to calls and threads, and
// on_call supplies their result. Time comes from the fake clock in h, so timer tests need no real
// waiting, whereas the worker tests use real threads held in step by promises and joins. SetUp
// loads and displays the main panel before each test.
class LoopTest : public UiTest {
 protected:
  void SetUp() override {
    p = Load(kMain);
    ui.DisplayPanel(p);
  }
  // Seconds on the fake clock as a double. The tests compare it with a tolerance because these
  // fractions are not exact in binary.
  double Now() const { return std::chrono::duration<double>(h.clock.Now().time_since_epoch()).count(); }
  int p = 0;
};

TEST_F(LoopTest, OperatorActionsDeliverTheEventsOfARealToolkit) {
  ASSERT_EQ(ui.UserSetValue(p, kNum, 7), ui::kOk);
  ASSERT_EQ(ui.UserClick(p, kButton), ui::kOk);
  ASSERT_EQ(ui.UserClick(p, kToggle), ui::kOk);
  ASSERT_EQ(ui.UserKey(p, ui::KeyCtrl('D')), ui::kOk);
  ASSERT_EQ(ui.UserClosePanel(p), ui::kOk);
  // A value edit and a toggle click send ValueChanged before Commit, while a button sends Commit
  // alone. Key and close events belong to the panel, which shows as control 0, and the key code
  // travels in the first data field.
  EXPECT_EQ(calls, (std::vector<Call>{{p, kNum, Event::ValueChanged, 0, 0},
                                      {p, kNum, Event::Commit, 0, 0},
                                      {p, kButton, Event::Commit, 0, 0},
                                      {p, kToggle, Event::ValueChanged, 0, 0},
                                      {p, kToggle, Event::Commit, 0, 0},
                                      {p, 0, Event::KeyPress, ui::kKeyMenuModifier | 'D', 0},
                                      {p, 0, Event::Close, 0, 0}}));
  int on = 0;
  ui.GetInt(p, kToggle, &on);
  EXPECT_EQ(on, 1);
}

TEST_F(LoopTest, RefusedInputRunsNoCallback) {
  ui.SetAttr(p, kButton, ui::Attr::Dimmed, 1);
  // The codes tell the reasons apart: a dimmed, hidden or indicator control is blocked, a string
  // for a number is a bad value, and a label has no value to set.
  EXPECT_EQ(ui.UserClick(p, kButton), ui::kErrBlocked);
  EXPECT_EQ(ui.UserSetValue(p, kIndicator, 3), ui::kErrBlocked);
  EXPECT_EQ(ui.UserSetValue(p, kNum, std::string("3")), ui::kErrBadValue);
  EXPECT_EQ(ui.UserSetValue(p, kLabel, std::string("3")), ui::kErrBadAttribute);
  ui.SetAttr(p, kText, ui::Attr::Visible, 0);
  EXPECT_EQ(ui.UserSetValue(p, kText, std::string("y")), ui::kErrBlocked);
  EXPECT_TRUE(calls.empty());
  int v = 0;
  ui.GetInt(p, kIndicator, &v);
  // The refused 3 must not have been stored: the indicator still has the value it was loaded with.
  EXPECT_EQ(v, 1);
}

TEST_F(LoopTest, ModalPopupsStackAndBlockEverythingBelow) {
  int d1 = Load(kDialog), d2 = Load(kDialog);
  ASSERT_EQ(ui.InstallPopup(d1), ui::kOk);
  // A panel that is already on the popup stack cannot be installed again.
  EXPECT_EQ(ui.InstallPopup(d1), ui::kErrBadValue);
  // While d1 is up, the panel below takes no click, key, close or menu choice. None of these four
  // attempts appears in calls at the end.
  EXPECT_EQ(ui.UserClick(p, kButton), ui::kErrBlocked);
  EXPECT_EQ(ui.UserKey(p, 'a'), ui::kErrBlocked);
  EXPECT_EQ(ui.UserClosePanel(p), ui::kErrBlocked);
  EXPECT_EQ(ui.UserMenu(ui.PanelMenuBar(p), kOpen), ui::kErrBlocked);
  EXPECT_EQ(ui.UserClick(d1, kButton), ui::kOk);
  ui.InstallPopup(d2);
  EXPECT_EQ(ui.PopupStack(), (std::vector<int>{d1, d2}));
  EXPECT_EQ(ui.UserClick(d1, kButton), ui::kErrBlocked);
  EXPECT_EQ(ui.RemovePopup(0), ui::kOk);  // the top one
  // Removing a popup hides its panel but does not discard it, so its view can still be read.
  EXPECT_FALSE(ui.ViewPanel(d2)->visible);
  EXPECT_EQ(ui.UserClick(d1, kButton), ui::kOk);
  EXPECT_EQ(ui.RemovePopup(d1), ui::kOk);
  // Zero asks for the top popup, and with the stack empty there is none to name.
  EXPECT_EQ(ui.RemovePopup(0), ui::kErrBadPanel);
  EXPECT_EQ(ui.UserClick(p, kButton), ui::kOk);
  EXPECT_EQ(calls, (std::vector<Call>{{d1, kButton, Event::Commit, 0, 0},
                                      {d1, kButton, Event::Commit, 0, 0},
                                      {p, kButton, Event::Commit, 0, 0}}));
}

TEST_F(LoopTest, TabPageCallsCheckTheControlAndThePage) {
  int dialog = Load(kDialog), page0 = Load(kPage), page1 = Load(kPage), index = -1;
  // The codes separate two mistakes: a button exists but has no tab pages, while control 99 does
  // not exist at all.
  EXPECT_EQ(ui.AttachTabPages(dialog, kButton, {page0}, {"Start"}), ui::kErrBadAttribute);
  EXPECT_EQ(ui.SetActiveTabPage(dialog, kButton, 0), ui::kErrBadAttribute);
  EXPECT_EQ(ui.GetActiveTabPage(dialog, kButton, &index), ui::kErrBadAttribute);
  EXPECT_EQ(ui.GetActiveTabPage(dialog, 99, &index), ui::kErrBadControl);
  ASSERT_EQ(ui.AttachTabPages(dialog, kTab, {page0, page1}, {"Start", "Ranges"}), ui::kOk);
  // Two pages make 0 and 1 the only valid indexes, so both 2 and -1 are refused.
  EXPECT_EQ(ui.SetTabPageDimmed(dialog, kTab, 2, true), ui::kErrBadIndex);
  EXPECT_EQ(ui.SetActiveTabPage(dialog, kTab, -1), ui::kErrBadIndex);
  EXPECT_EQ(ui.SetActiveTabPage(dialog, kTab, 1), ui::kOk);
  EXPECT_EQ(ui.GetActiveTabPage(dialog, kTab, &index), ui::kOk);
  EXPECT_EQ(index, 1);
}

TEST_F(LoopTest, AHiddenTabPageTakesNoInputUntilShownAgain) {
  int dialog = Load(kDialog), page0 = Load(kPage), page1 = Load(kPage);
  ASSERT_EQ(ui.AttachTabPages(dialog, kTab, {page0, page1}, {"Start", "Ranges"}), ui::kOk);
  ui.InstallPopup(dialog);
  EXPECT_EQ(ui.ViewControl(dialog, kTab)->tab_hidden, (std::vector<bool>{false, false}));
  EXPECT_EQ(ui.SetTabPageVisible(dialog, kTab, 2, false), ui::kErrBadIndex);
  ASSERT_EQ(ui.SetTabPageVisible(dialog, kTab, 1, false), ui::kOk);
  EXPECT_EQ(ui.ViewControl(dialog, kTab)->tab_hidden, (std::vector<bool>{false, true}));
  EXPECT_FALSE(ui.ViewControl(dialog, kTab)->tab_dimmed[1]) << "hiding is not dimming";
  EXPECT_EQ(ui.UserSwitchTab(dialog, kTab, 1), ui::kErrBlocked);
  // The page is a panel with its own handle, so hiding has to block its controls as well as the
  // switch to its tab.
  EXPECT_EQ(ui.UserClick(page1, kButton), ui::kErrBlocked);
  ASSERT_EQ(ui.SetTabPageVisible(dialog, kTab, 1, true), ui::kOk);
  EXPECT_EQ(ui.UserSwitchTab(dialog, kTab, 1), ui::kOk);
  EXPECT_EQ(ui.UserClick(page1, kButton), ui::kOk);
  // Page 0 is hidden so that the two marks differ. If the marks did not move along when it is
  // discarded, page1 would inherit true here.
  ui.SetTabPageVisible(dialog, kTab, 0, false);
  ui.DiscardPanel(page0);  // a discarded page takes its hidden mark along
  EXPECT_EQ(ui.ViewControl(dialog, kTab)->tab_hidden, (std::vector<bool>{false}));
}

TEST_F(LoopTest, TabPagesOfThePopupTakeInputUnlessDimmed) {
  int dialog = Load(kDialog), page0 = Load(kPage), page1 = Load(kPage);
  ASSERT_EQ(ui.AttachTabPages(dialog, kTab, {page0, page1}, {"Start", "Ranges"}), ui::kOk);
  // Attaching makes the dialog the page's parent. The page is not itself on the popup stack, yet
  // the click below must get through while the dialog is up.
  EXPECT_EQ(ui.ViewPanel(page1)->parent, dialog);
  ui.InstallPopup(dialog);
  EXPECT_EQ(ui.UserClick(page1, kButton), ui::kOk);
  ui.SetTabPageDimmed(dialog, kTab, 1, true);
  EXPECT_EQ(ui.UserClick(page1, kButton), ui::kErrBlocked);
  EXPECT_EQ(ui.UserSwitchTab(dialog, kTab, 1), ui::kErrBlocked);
  EXPECT_EQ(ui.UserSwitchTab(dialog, kTab, 0), ui::kOk);
  ui.SetTabPageDimmed(dialog, kTab, 1, false);
  EXPECT_EQ(ui.UserSwitchTab(dialog, kTab, 1), ui::kOk);
  // Switching tabs sends ValueChanged with the new page's index and no Commit. The blocked click
  // and switch leave nothing in this list.
  EXPECT_EQ(calls, (std::vector<Call>{{page1, kButton, Event::Commit, 0, 0},
                                      {dialog, kTab, Event::ValueChanged, 0, 0},
                                      {dialog, kTab, Event::ValueChanged, 1, 0}}));
  ui.DiscardPanel(page0);
  EXPECT_EQ(ui.ViewControl(dialog, kTab)->tab_pages, (std::vector<int>{page1}));
  EXPECT_EQ(ui.ViewControl(dialog, kTab)->tab_labels, (std::vector<std::string>{"Ranges"}));
  ui.DiscardPanel(dialog);  // pages go with it, and so does the popup
  EXPECT_TRUE(ui.PopupStack().empty());
  EXPECT_FALSE(ui.ViewPanel(page1).has_value());
}

TEST_F(LoopTest, CallbacksCalledDirectlyReturnTheirResult) {
  on_call = [](int, int c, Event e) { return c == kNum && e == Event::Commit ? -7 : 3; };
  // The callback's own result comes back unchanged, and the two data values, 1 and 2, are handed
  // to it as given.
  EXPECT_EQ(ui.CallCtrlCallback(p, kNum, Event::Commit, 1, 2), -7);
  EXPECT_EQ(ui.CallPanelCallback(p, Event::Close, 0, 0), 3);
  // For an unknown control the error code takes the place of a result, and no callback is
  // recorded.
  EXPECT_EQ(ui.CallCtrlCallback(p, 999, Event::Commit, 0, 0), ui::kErrBadControl);
  EXPECT_EQ(calls, (std::vector<Call>{{p, kNum, Event::Commit, 1, 2}, {p, 0, Event::Close, 0, 0}}));
}

// ---- timers -------------------------------------------------------------------------------

TEST_F(LoopTest, TicksArriveInTimeOrderWithTheClockAtEachTick) {
  ui.SetAttr(p, kTimer2, ui::Attr::TimerEnabled, 1);  // 0.3 s from now; kTimer every 0.5 s
  std::vector<std::pair<int, double>> ticks;
  on_call = [&](int, int c, Event e) {
    // The time is read inside the callback, which shows that the clock stands at the tick itself
    // and has not already run on to the end of the span.
    if (e == Event::TimerTick) ticks.push_back({c, Now()});
    return 0;
  };
  h.RunFor(1.0);
  using T = std::vector<std::pair<int, double>>;
  ASSERT_EQ(ticks.size(), 5u);
  // Intervals of 0.3 s and 0.5 s interleave within one second. The tick due exactly at 1.0 still
  // belongs to the run, which makes five.
  T want{{kTimer2, 0.3}, {kTimer, 0.5}, {kTimer2, 0.6}, {kTimer2, 0.9}, {kTimer, 1.0}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(ticks[i].first, want[i].first) << i;
    EXPECT_NEAR(ticks[i].second, want[i].second, 1e-9) << i;
  }
  EXPECT_NEAR(Now(), 1.0, 1e-9);
}

TEST_F(LoopTest, ResetDisableAndDimStopOrRestartTheInterval) {
  int ticks = 0;
  // The comparison adds 1 for a timer tick and 0 otherwise; the comma then makes the lambda return
  // 0 whatever the event.
  on_call = [&](int, int, Event e) { return ticks += e == Event::TimerTick, 0; };
  h.RunFor(0.4);
  ui.ResetTimer(p, kTimer);  // next tick at 0.9
  // This brings the clock to 0.85. Without the reset the tick due at 0.5 would have come by now;
  // the next 0.05 s reaches 0.9.
  h.RunFor(0.45);
  EXPECT_EQ(ticks, 0);
  h.RunFor(0.05);
  EXPECT_EQ(ticks, 1);
  ui.SetAttr(p, kTimer, ui::Attr::Dimmed, 1);
  h.RunFor(2);
  EXPECT_EQ(ticks, 1);
  ui.SetAttr(p, kTimer, ui::Attr::Dimmed, 0);
  // The new interval counts from here: nothing comes in 1.9 s, and the tick arrives at 2.0 s. The
  // old half second would have ticked during the first wait.
  ui.SetAttr(p, kTimer, ui::Attr::TimerInterval, 2.0);
  h.RunFor(1.9);
  EXPECT_EQ(ticks, 1);
  h.RunFor(0.1);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(ui.ResetTimer(p, kNum), ui::kErrBadAttribute);
}

TEST_F(LoopTest, ProcessSystemEventsRunsWhatIsDueOnceAndNothingLater) {
  int ticks = 0;
  on_call = [&](int, int, Event e) { return ticks += e == Event::TimerTick, 0; };
  std::vector<int> order;
  ui.Post([&] {
    order.push_back(1);
    // Posted while the queue is being worked off, so it waits for the next call. Otherwise an
    // action that kept posting itself would hold ProcessSystemEvents forever.
    ui.Post([&] { order.push_back(3); });
  });
  ui.Post([&] { order.push_back(2); });
  h.clock.Advance(3s);  // six intervals late: one tick, not a burst
  ui.ProcessSystemEvents();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(ticks, 1);
  ui.ProcessSystemEvents();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  // The intervals missed during the jump are not made up later: the clock has not moved since, so
  // no further tick is due.
  EXPECT_EQ(ticks, 1);
}

// ---- waiting for a commit and the loop ----------------------------------------------------

TEST_F(LoopTest, WaitForCommitRunsPostedActionsUntilThatControlIsCommitted) {
  ui.Post([&] { ui.UserSetValue(p, kNum, 4); });   // a commit elsewhere does not end it
  ui.Post([&] { ui.UserClick(p, kButton); });
  ui.Post([&] { ui.UserClick(p, kToggle); });      // stays queued
  // Runs the queue in order and stops at the button's commit. Two commits are recorded by then,
  // one from the number and one from the button, and the toggle's click waits until
  // ProcessSystemEvents.
  EXPECT_EQ(ui.WaitForCommit(p, kButton), ui::kOk);
  EXPECT_EQ(calls.back(), (Call{p, kButton, Event::Commit, 0, 0}));  // its callback ran
  EXPECT_TRUE(Only(Event::Commit).size() == 2);
  ui.ProcessSystemEvents();
  EXPECT_EQ(calls.back().control, kToggle);
}

TEST_F(LoopTest, WaitForCommitFailsWhenNothingCanEndIt) {
  // With the timer off and the queue empty nothing could ever commit the button, so the wait
  // returns an error instead of hanging.
  ui.SetAttr(p, kTimer, ui::Attr::TimerEnabled, 0);
  EXPECT_EQ(ui.WaitForCommit(p, kButton), ui::kErrNoEvents);
  // The toggle's click runs first, but it is a commit of another control. After it nothing is
  // left, so the result is the same error.
  ui.Post([&] { ui.UserClick(p, kToggle); });
  EXPECT_EQ(ui.WaitForCommit(p, kButton), ui::kErrNoEvents);
  ui.Post([&] { ui.QuitUserInterface(5); });
  EXPECT_EQ(ui.WaitForCommit(p, kButton), ui::kErrQuit);
  EXPECT_EQ(ui.RunUserInterface(), 5);  // the quit was left for the outer loop
  ui.Post([&] { ui.DiscardPanel(p); });
  // Here the panel disappears during the wait; in the next call it is already gone at the start.
  // Both give the same code.
  EXPECT_EQ(ui.WaitForCommit(p, kButton), ui::kErrBadPanel);
  EXPECT_EQ(ui.WaitForCommit(p, kButton), ui::kErrBadPanel);
}

TEST_F(LoopTest, WaitForCommitFollowsTimersOnTheFakeClock) {
  int ticks = 0;
  on_call = [&](int, int, Event e) {
    // Only the third tick posts the click, so two ticks must pass without ending the wait. At half
    // a second each, the clock ends at 1.5.
    if (e == Event::TimerTick && ++ticks == 3) ui.Post([&] { ui.UserClick(p, kButton); });
    return 0;
  };
  EXPECT_EQ(ui.WaitForCommit(p, kButton), ui::kOk);
  EXPECT_NEAR(Now(), 1.5, 1e-9);
}

TEST_F(LoopTest, RunUserInterfaceEndsOnQuitOrWhenNothingIsLeft) {
  ui.SetAttr(p, kTimer, ui::Attr::TimerEnabled, 0);
  ui.Post([&] { ui.UserClosePanel(p); });
  on_call = [&](int, int, Event e) {
    if (e == Event::Close) ui.QuitUserInterface(0);
    return 0;
  };
  EXPECT_EQ(ui.RunUserInterface(), 0);
  // The first run used up its quit request, so the second finds neither a quit nor a timer nor
  // queued work and says so.
  EXPECT_EQ(ui.RunUserInterface(), ui::kErrNoEvents);
}

// ---- threads ------------------------------------------------------------------------------

TEST_F(LoopTest, WorkerResultAndRelease) {
  std::promise<void> go;
  // A shared_future can be copied, so the worker holds its own. The gate keeps it running for
  // certain until go is set, which makes the refused release below independent of thread timing.
  std::shared_future<void> gate = go.get_future().share();
  int id = ui.ScheduleFunction([gate] {
    gate.wait();
    return 42;
  });
  ASSERT_GT(id, 0);
  EXPECT_EQ(ui.ReleaseFunction(id), ui::kErrBlocked);  // still running
  go.set_value();
  int result = 0;
  EXPECT_EQ(ui.WaitForFunction(id, &result), ui::kOk);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(ui.WaitForFunction(id, &result), ui::kOk);  // may be asked again
  EXPECT_EQ(ui.ReleaseFunction(id), ui::kOk);
  // Releasing ends the id's life, so waiting for it or releasing it again reports an unknown
  // function.
  EXPECT_EQ(ui.WaitForFunction(id, &result), ui::kErrBadFunction);
  EXPECT_EQ(ui.ReleaseFunction(id), ui::kErrBadFunction);
}

TEST_F(LoopTest, AWorkersCallbackRunsOnTheUiThreadWhileTheUiWaitsForIt) {
  const auto ui_thread = std::this_thread::get_id();
  on_call = [](int, int, Event) { return 9; };
  int id = ui.ScheduleFunction([&] {
    int a = ui.CallCtrlCallback(p, kNum, Event::ValueChanged, 0, 0);
    int b = ui.UserClick(p, kButton);
    ui.AppendLine(p, kTextBox, "from the worker");
    return a * 10 + b;
  });
  int result = 0;
  // The wait has to serve the worker's calls while it blocks. If it only slept, the worker would
  // wait for its callback and the UI thread for the worker.
  ASSERT_EQ(ui.WaitForFunction(id, &result), ui::kOk);
  // The direct call brings back the callback's 9 and the click returns kOk, which is 0: 9 * 10 +
  // 0. AppendLine runs no callback, hence two entries in threads.
  EXPECT_EQ(result, 90);
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads[0], ui_thread);
  EXPECT_EQ(threads[1], ui_thread);
  EXPECT_EQ(ui.ViewControl(p, kTextBox)->lines.size(), 1u);
}

TEST_F(LoopTest, PopupsFromAWorkerAreAnsweredOnItsThread) {
  // The answers are set up before the worker starts. True for the confirmation becomes the 1
  // returned below, and the message need only contain "failed", as "Reading failed: -5" does.
  h.op.ExpectConfirm("Warning", "Overwrite?", true).ExpectMessage("Error", "failed", ui::Match::Substring);
  int id = ui.ScheduleFunction([&] {
    int yes = ui.ConfirmPopup("Warning", "Overwrite?");
    ui.MessagePopup("Error", "Reading failed: -5");
    return yes;
  });
  int result = 0;
  ui.WaitForFunction(id, &result);
  EXPECT_EQ(result, 1);
}

TEST_F(LoopTest, WaitingInTheLoopForAWorkerThatPostsLater) {
  // Headless, with no timer: a running worker is still something that can end the wait.
  ui.SetAttr(p, kTimer, ui::Attr::TimerEnabled, 0);
  int id = ui.ScheduleFunction([&] {
    ui.Post([&] { ui.UserClick(p, kButton); });
    return 0;
  });
  EXPECT_EQ(ui.WaitForCommit(p, kButton), ui::kOk);
  // The result is not wanted, so nullptr is passed. The call still makes sure that the worker has
  // ended before the test does.
  ui.WaitForFunction(id, nullptr);
}

TEST_F(LoopTest, ABoundThreadRunsEveryCallbackWhicheverThreadMadeTheModel) {
  // A desktop front end makes the model on its GUI thread and runs the program (its
  // start-up callbacks, then the loop) on another; the GUI thread never serves calls.
  ui.SetAttr(p, kTimer, ui::Attr::TimerEnabled, 0);
  // The loop on the program thread may find itself idle before the main thread has posted
  // anything. It has to stay until the quit arrives, not end with kErrNoEvents as an idle headless
  // run does.
  ui.SetWaitMode(ui::WaitMode::Interactive);
  on_call = [](int, int, Event) { return 4; };
  std::promise<void> started;
  std::thread::id program_id;
  int startup = 0, rc = 0;
  std::thread program([&] {
    // Binding comes first, so that even the start-up call, made before any loop runs, belongs to
    // this thread.
    ui.BindUiThread();
    program_id = std::this_thread::get_id();
    startup = ui.CallCtrlCallback(p, kNum, Event::ValueChanged, 0, 0);  // before any loop
    started.set_value();
    rc = ui.RunUserInterface();
  });
  // Were the maker still the UI thread, this is where it would run the start-up's call.
  auto ready = started.get_future();
  // The maker keeps processing events until start-up is done. A call sent to it by mistake would
  // then run here and show up as the wrong id in threads, not as a hang.
  while (ready.wait_for(0s) != std::future_status::ready) {
    ui.ProcessSystemEvents();
    std::this_thread::yield();
  }
  // Called from the thread that made the model, so it is carried over to the program thread, and
  // the 4 is brought back from there.
  const int direct = ui.CallCtrlCallback(p, kButton, Event::Commit, 0, 0);
  ui.Post([&] { ui.UserClick(p, kToggle); });
  ui.Post([&] { ui.QuitUserInterface(3); });
  // The join comes before the checks because startup, rc, program_id and calls are written on the
  // other thread.
  program.join();
  EXPECT_EQ(startup, 4);
  EXPECT_EQ(direct, 4);
  EXPECT_EQ(rc, 3);
  EXPECT_EQ(calls, (std::vector<Call>{{p, kNum, Event::ValueChanged, 0, 0},
                                      {p, kButton, Event::Commit, 0, 0},
                                      {p, kToggle, Event::ValueChanged, 0, 0},
                                      {p, kToggle, Event::Commit, 0, 0}}));
  EXPECT_EQ(threads, std::vector<std::thread::id>(calls.size(), program_id));
}

// Reads the changed control from a second thread during each ControlChanged and counts the reads
// that finish within five seconds. Using another thread matters: the notifying thread might be
// allowed to take its own lock again. The referenced Ui must outlive the listener.
class GrabbingListener : public ui::Listener {
 public:
  explicit GrabbingListener(ui::Ui& ui) : ui_(ui) {}
  void PanelChanged(int) override {}
  void ControlChanged(int panel, int control) override {
    // Another thread reads the model: it would hang if the lock were still held.
    auto f = std::async(std::launch::async, [&] { return ui_.ViewControl(panel, control); });
    if (f.wait_for(5s) == std::future_status::ready) ++reads;
  }
  void MenuChanged(int) override {}
  void ToolbarChanged(int) override {}
  void ProgressChanged(int) override {}
  void StdioChanged() override {}
  void CursorChanged(bool) override {}
  void Quit() override {}
  std::atomic<int> reads{0};

 private:
  ui::Ui& ui_;
};

TEST_F(LoopTest, TheListenerIsCalledWithoutTheModelLock) {
  GrabbingListener listener(ui);
  ui.SetListener(&listener);
  ui.SetValue(p, kNum, 2);
  ui.AppendLine(p, kTextBox, "x");
  ui.PlotStrip(p, kStrip, {1, 2});
  // The value, the text line and the strip points each give one control notification, and each of
  // the three reads got through.
  EXPECT_EQ(listener.reads.load(), 3);
  // The listener is a local of this test and the model outlives it, so it has to be detached
  // before it goes out of scope.
  ui.SetListener(nullptr);
}

TEST_F(LoopTest, ProgressDialogReportsTheOperatorsCancel) {
  int d = ui.CreateProgressDialog("Init", "Sending", true);
  int fixed = ui.CreateProgressDialog("Init", "Sending", false);
  EXPECT_EQ(ui.UserClick(p, kButton), ui::kErrBlocked);  // modal while up
  EXPECT_EQ(ui.UpdateProgressDialog(d, 10, "line 1"), 0);
  EXPECT_EQ(ui.UserCancelProgress(fixed), ui::kErrBlocked);
  EXPECT_EQ(ui.UserCancelProgress(d), ui::kOk);
  // The operator's cancel does not close the dialog; the program learns of it from the next
  // update, which returns 1 instead of 0. The 150 is cut to 100 percent.
  EXPECT_EQ(ui.UpdateProgressDialog(d, 150, "line 2"), 1);
  EXPECT_EQ(ui.ViewProgress(d)->percent, 100);
  EXPECT_EQ(ui.DiscardProgressDialog(d), ui::kOk);
  EXPECT_EQ(ui.DiscardProgressDialog(fixed), ui::kOk);
  EXPECT_EQ(ui.UpdateProgressDialog(d, 10, ""), ui::kErrBadPanel);
  // Both dialogs have to be discarded before the panel takes input again.
  EXPECT_EQ(ui.UserClick(p, kButton), ui::kOk);
}

TEST_F(LoopTest, DelayAndSecondsSinceStartUseTheInjectedClock) {
  ui.Delay(2.0);
  // A negative delay adds nothing and does not turn the clock back, so the total slept stays at 2
  // s.
  ui.Delay(-1);
  EXPECT_EQ(h.clock.Slept(), 2s);
  EXPECT_NEAR(ui.SecondsSinceStart(), 2.0, 1e-9);
}

}  // namespace
}  // namespace ui_test
