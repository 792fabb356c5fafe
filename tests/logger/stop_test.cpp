// Stopping what runs on the drive before a new project is transferred.

#include <gtest/gtest.h>

#include "logger/stop_request.h"
#include "logger/transfer.h"
#include "tests/logger/logger_fixture.h"

namespace logger_test {
namespace {

class StopBeforeTransfer : public LoggerTest {
 protected:
  int StopAll() { return logger::StopRunningProjects(ui, s, At("new.txt")); }
  void ExpectQuestion(bool yes) { op.ExpectConfirm(logger::kRunningTitle, logger::kRunningText, yes); }
  bool NoticeShown() const {
    auto v = ui.ViewControl(s.panels.panelHandle, res::main_panel::kDriveNotice);
    return v && v->visible;
  }
};

TEST_F(StopBeforeTransfer, OneQuestionStaleFilesMarkedAndOnlyTheOwnAcknowledgementTaken) {
  Boot();
  Running("A");
  // Left running by a VEDRA that has since moved on: nobody will answer for them.
  Project("B", 1);
  Put("B_0.hdr", Le(1));
  Put("B_0_0.pqr", Le(0) + Le(0));
  // Somebody else's acknowledgement, lying about.
  Put("C.stp", "");
  ExpectQuestion(true);
  EXPECT_EQ(StopAll(), 1);
  EXPECT_EQ(Status("A.tml"), 3u);
  EXPECT_EQ(Status("A_0.hdr"), 3u);
  EXPECT_EQ(Status("B.tml"), 3u);
  EXPECT_EQ(Status("B_0.hdr"), 3u);
  EXPECT_FALSE(Has("A.stp"));
  EXPECT_TRUE(Has("C.stp"));
  // One request, acknowledged at once: its pause, no recording's pause, no time-out.
  EXPECT_EQ(clock.fake.Slept(), 500ms + 2s);
  EXPECT_FALSE(NoticeShown());
  EXPECT_FALSE(ui.WaitCursor());
}

TEST_F(StopBeforeTransfer, DecliningChangesNothing) {
  Boot();
  Running("A");
  Project("B", 1);
  ExpectQuestion(false);
  EXPECT_EQ(StopAll(), 0);
  EXPECT_EQ(Status("A.tml"), 1u);
  EXPECT_EQ(Status("B.tml"), 1u);
}

TEST_F(StopBeforeTransfer, TheActiveRecordingIsAskedWithoutAQuestionAndWaitedFor) {
  Activate("Q");
  Project("Q", 0);
  Put("Qcounter.bin", Le(2));
  Put("Q_2.hdr", Le(1));
  Put("Q_1.hdr", Le(1));  // an older recording: stale
  // The box's answer to a request in the header, and to nothing else.
  clock.on_step = [this] {
    if (Status("Q_2.hdr") == 0u) {
      std::fstream(drive / "Q_2.hdr", std::ios::binary | std::ios::in | std::ios::out) << Le(3);
      Put("Q_2.stp", "");
    }
  };
  EXPECT_EQ(StopAll(), 1);
  EXPECT_EQ(Status("Q_1.hdr"), 3u);
  EXPECT_EQ(Status("Q_2.hdr"), 3u);
  EXPECT_FALSE(Has("Q_2.stp"));
  EXPECT_EQ(clock.fake.Slept(), 2s + 5s);
}

TEST_F(StopBeforeTransfer, AHungVedraIsGivenSixtySecondsAndNamed) {
  sim::VedraOptions hung;
  hung.stop_ack_delay.reset();
  Boot(hung);
  Running("A");
  bool shown_meanwhile = false;
  clock.on_step = [&] {
    box->Tick();
    shown_meanwhile = shown_meanwhile || NoticeShown();
  };
  ExpectQuestion(true);
  op.ExpectMessage("VEDRA", "The VEDRA has not acknowledged the stop of " + At("A.tml") + " within 60 seconds",
                   ui::Match::Substring);
  EXPECT_EQ(StopAll(), 0);
  EXPECT_TRUE(shown_meanwhile);
  EXPECT_FALSE(NoticeShown());
  EXPECT_GE(clock.fake.Slept(), 500ms + 2s + 60s);
  EXPECT_LE(clock.fake.Slept(), 500ms + 2s + 60s + logger::kAckPoll);
}

TEST_F(StopBeforeTransfer, TheWaitCanBeCancelledFromItsProgressPopup) {
  sim::VedraOptions hung;
  hung.stop_ack_delay.reset();
  Boot(hung);
  Running("A");
  const auto asked = clock.Now() + 10s;
  clock.on_step = [&] {
    box->Tick();
    if (clock.Now() < asked) return;
    for (int h = 1; h < 1000; ++h) {
      auto p = ui.ViewProgress(h);
      if (p && p->title == logger::kAckProgressTitle) ui.UserCancelProgress(h);
    }
  };
  ExpectQuestion(true);
  EXPECT_EQ(StopAll(), 0);
  EXPECT_LT(clock.fake.Slept(), 500ms + 15s);
}

}  // namespace
}  // namespace logger_test
