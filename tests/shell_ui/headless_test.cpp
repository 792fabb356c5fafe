// The scripted operator of the headless runtime.
#include <gtest/gtest.h>

#include "shell/ui/headless.h"

namespace {

using ui::Match;
using ui::ScriptedOperator;

TEST(ScriptedOperator, AnswersTheScriptInOrder) {
  ScriptedOperator op;
  // Each Expect call returns the operator, so the script can be chained. The third entry needs
  // Substring because the message shown later has ": START" appended.
  op.ExpectConfirm("Warning", "Overwrite the file?", false)
      .ExpectFile("Save a configuration", 2, "/tmp/a.qcf")
      .ExpectMessage("Error", "Unable to set command", Match::Substring)
      .ExpectDirectory("Drive", true, "/mnt/vedra");
  // The scripted false comes back as 0. Further down, the file popup returns its scripted 2 and
  // fills path, and an accepted directory returns 1.
  EXPECT_EQ(op.Confirm("Warning", "Overwrite the file?"), 0);
  ui::FileRequest req;
  req.title = "Save a configuration";
  std::string path;
  EXPECT_EQ(op.SelectFile(req, &path), 2);
  EXPECT_EQ(path, "/tmp/a.qcf");
  op.Message("Error", "Unable to set command: START");
  EXPECT_EQ(op.SelectDirectory("/", "Drive", &path), 1);
  EXPECT_EQ(path, "/mnt/vedra");
  EXPECT_TRUE(op.Clean()) << op.Report();
  EXPECT_EQ(op.Seen().size(), 4u);
}

TEST(ScriptedOperator, AStrayPopupFailsWithItsKindTitleAndTextAndKeepsTheScript) {
  ScriptedOperator op;
  std::vector<std::string> reported;
  op.SetFailHandler([&](const std::string& f) { reported.push_back(f); });
  op.ExpectConfirm("Question", "Continue?", true);
  // The script expects a confirm at this point, so the message is recorded as a failure without
  // using up that entry; the next Confirm still gets its 1.
  op.Message("Error", "No return data\nError -5");
  EXPECT_EQ(op.Confirm("Question", "Continue?"), 1);  // still answered as scripted
  EXPECT_EQ(op.Confirm("Question", "Again?"), 0);     // unexpected: the safe answer
  // One failure is the stray message, the other the second Confirm, which met an empty script. The
  // handler receives the same texts that Failures keeps.
  ASSERT_EQ(op.Failures().size(), 2u);
  EXPECT_EQ(reported, op.Failures());
  const std::string first = op.Failures()[0];
  EXPECT_NE(first.find("message"), std::string::npos);
  EXPECT_NE(first.find("\"Error\""), std::string::npos);
  EXPECT_NE(first.find("No return data\nError -5"), std::string::npos);
  EXPECT_NE(first.find("Continue?"), std::string::npos);  // what was expected instead
  EXPECT_FALSE(op.Clean());
}

TEST(ScriptedOperator, ExactMatchesRefuseNearMissesAndUnusedExpectationsAreReported) {
  ScriptedOperator op;
  // Without a Match argument the whole text must be equal, so a scripted beginning is not enough.
  // The entry therefore stays pending while the popup itself counts as a failure.
  op.ExpectMessage("Error", "Unable to open");
  op.Message("Error", "Unable to open the file");
  EXPECT_EQ(op.Pending(), 1u);
  EXPECT_NE(op.Report().find("never shown"), std::string::npos);
  EXPECT_EQ(op.Failures().size(), 1u);
}

TEST(ScriptedOperator, LogOnlyAnswersEverythingAndLogsIt) {
  ScriptedOperator op;
  std::vector<std::string> log;
  op.SetLogSink([&](const std::string& line) { log.push_back(line); });
  // No script is needed in this mode: Confirm returns 1 here, file selection acts as cancelled
  // with 0, and each of the three popups adds one log line without a failure.
  op.SetLogOnly(true, 1);
  op.Message("Search result", "No instrument found");
  EXPECT_EQ(op.Confirm("Q", "?"), 1);
  std::string path = "unchanged";
  EXPECT_EQ(op.SelectFile({}, &path), 0);
  EXPECT_EQ(path, "unchanged");
  EXPECT_TRUE(op.Clean());
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[0].find("No instrument found"), std::string::npos);
}

TEST(ScriptedOperator, CancelledSelectionsLeaveThePathAlone) {
  ui::Headless h;
  h.op.ExpectFile("Load", 0).ExpectDirectory("Dir", false);
  std::string path = "keep";
  // This goes through the runtime's own popup functions, which reach the scripted operator. The
  // last field, "Load", is the title matched against the script.
  EXPECT_EQ(h.ui.FileSelectPopup({"", "", "*.qcf", "Load"}, &path), 0);
  EXPECT_EQ(h.ui.DirSelectPopup("", "Dir", &path), 0);
  EXPECT_EQ(path, "keep");
  EXPECT_TRUE(h.op.Clean()) << h.op.Report();
}

}  // namespace
