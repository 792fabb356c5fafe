// The start page's project list: rows, stopping and removing.

#include <gtest/gtest.h>

#include <climits>

#include "logger/project_list.h"
#include "tests/logger/logger_fixture.h"

namespace logger_test {
namespace {

// Builds small drives of project and recording files, lists them on the start page and checks what
// a double click (stop) or a right click (remove) does to rows, popups and files. The files are
// written before ListDrive, since the rows come from that listing, and expected popups are
// scripted before the click that raises them. After a click the rows are read again without a new
// listing. A label is one string, with marks carrying x positions between its columns.
std::string Mark(int x) { return "\x1bp" + std::to_string(x) + "l"; }

// Each hex digit stands for one decimal digit: 0x20260215 is shown day first as 15-02-2026, and
// 0x12345600 as 12:34:56, its last two digits not being shown.
constexpr std::uint32_t kDate = 0x20260215;  // 15-02-2026
constexpr std::uint32_t kTime = 0x12345600;  // 12:34:56
constexpr std::uint32_t kActDate = 0x20260216;
constexpr std::uint32_t kActTime = 0x01020300;

class ProjectList : public LoggerTest {
 protected:
  /// Recording R with its first data file and activity.
  void Recording(const std::string& r, std::uint32_t status) {
    Put(r + ".hdr", Le(status));
    Put(r + "_0.pqr", Le(kDate) + Le(kTime));
    Put(r + ".act", Le(kActDate) + Le(kActTime));
  }
  // A project has no date columns, so the status mark follows its name directly. Multiplying
  // before dividing matters: a width of 100 gives 83, where 5 / 6 taken first would give 0.
  std::string ProjectRow(const std::string& name, const std::string& status) const {
    return At(name) + Mark(5 * Width() / 6) + status;
  }
  int DoubleClick(int row) { return ui.UserDoubleClick(start, res::start::kProjectList, row); }
  int RightClick(int row) { return ui.UserRightClick(start, res::start::kProjectList, row); }
  void ExpectRemoved() { op.ExpectMessage("Project removed", "Total disk space: ", ui::Match::Substring); }
};

TEST_F(ProjectList, RecordingsThenProjectsWithTheirColumns) {
  Project("P1", 0);
  Project("P2", 1);
  Project("P3", 3);
  Recording("P2_0", 1);
  Put("P1_0.hdr", Le(1));  // its first data file is missing
  ListDrive();
  const int w = Width();
  ASSERT_GT(w, 0);
  const std::vector<ui::ListItem> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  // The marks 100 and 180 are fixed while the others scale with the list: a width of 600 puts them
  // at 300, 380 and 500.
  EXPECT_EQ(rows[0].label, At("P2_0.hdr") + Mark(100) + "15-02-2026" + Mark(180) + "12:34:56" +
                               Mark(w / 2) + "16-02-2026" + Mark(19 * w / 30) + "01:02:03" +
                               Mark(5 * w / 6) + "running");
  EXPECT_EQ(rows[1].label, ProjectRow("P1.tml", "stopped"));
  EXPECT_EQ(rows[2].label, ProjectRow("P2.tml", "running"));
  EXPECT_EQ(rows[3].label, ProjectRow("P3.tml", "stopped OK"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i].value, ui::Value(i));
}

TEST_F(ProjectList, StoppedRowsAreNotStoppedAndRunningRowsNotRemoved) {
  Project("running", 1);  // a name that holds the word is not a running mark
  Project("R", 1);
  ListDrive();
  // No popup: the scripted operator fails the test on any.
  EXPECT_EQ(RightClick(1), 0);
  EXPECT_EQ(Rows().size(), 2u);
  // Now the same row is a stopped project: a double click must leave its status word at 0 and not
  // turn it into 3.
  Put("running.tml", Le(0));
  ListDrive();
  EXPECT_EQ(DoubleClick(1), 0);
  EXPECT_EQ(Status("running.tml"), 0u);
}

TEST_F(ProjectList, AStaleRunningMarkIsTakenOffWithoutARequest) {
  Activate("other");
  Project("P", 1);
  ListDrive();
  op.ExpectConfirm("Stop Project", "Do you really want to stop the measurement?", true);
  EXPECT_EQ(DoubleClick(0), 0);
  EXPECT_EQ(Status("P.tml"), 3u);
  EXPECT_EQ(clock.fake.Slept(), 0s);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].label, ProjectRow("P.tml", "stopped OK"));
}

TEST_F(ProjectList, AnUnansweredStopIsReportedWithItsPath) {
  sim::VedraOptions hung;
  hung.stop_ack_delay.reset();
  Boot(hung);
  Running("P");
  ListDrive();
  op.ExpectConfirm("Stop Project", "Do you really want to stop the measurement?", true);
  op.ExpectMessage("VEDRA", "The VEDRA has not acknowledged the stop of " + At("P.tml"),
                   ui::Match::Substring);
  EXPECT_EQ(DoubleClick(1), 0);
  // The 0 is the stop request itself. With no acknowledgement it never becomes 3, so the row reads
  // "stopped" and not "stopped OK".
  EXPECT_EQ(Status("P.tml"), 0u);
  EXPECT_EQ(Rows()[1].label, ProjectRow("P.tml", "stopped"));
  EXPECT_FALSE(ui.WaitCursor());
}

TEST_F(ProjectList, RemovingARecordingStopsAtTheFirstMissingDataFile) {
  Recording("R_1", 3);
  // R_1_2.pqr is left out on purpose: data files 0 and 1 go, the count ends at 2, and R_1_3.pqr
  // has to remain.
  for (const char* f : {"R_1_1.pqr", "R_1_3.pqr", "R_1_0.ev", "R_1harm.tmp", "R_1io.tmp"}) Put(f, "x");
  Put("keep.txt", "x");
  ListDrive();
  op.ExpectConfirm("Delete Project", "Would you like to remove this project?", true);
  ExpectRemoved();
  EXPECT_EQ(RightClick(0), 0);
  EXPECT_EQ(Files(), (std::vector<std::string>{"R_1_3.pqr", "keep.txt"}));
  EXPECT_TRUE(Rows().empty());
}

TEST_F(ProjectList, ARemovalEndsAtTheFirstNumberedNameTooLongToExist) {
  // 254 bytes: the project's counter and text files cannot have names on the drive.
  const std::string p(250, 'P');
  // With 250 letters, ".tml" makes 254 bytes, but "_0.txt" would make 256 and "counter.bin" 261,
  // above the usual limit of 255 bytes for one name.
  Project(p, 3);
  // 252 bytes: its data files R_0 to R_9 fit in a name, R_10 no more.
  const std::string r = std::string(246, 'R') + "_0";
  Recording(r, 3);
  for (int i = 1; i < 10; ++i) Put(r + "_" + std::to_string(i) + ".pqr", "x");
  Put(r + "_0.ev", "x");
  ListDrive();
  ASSERT_EQ(Rows().size(), 2u);
  // The lower row goes first. Removing row 0 before it would move the project up from row 1 to row
  // 0, and the second click would miss it.
  for (int row : {1, 0}) {
    op.ExpectConfirm("Delete Project", "Would you like to remove this project?", true);
    ExpectRemoved();
    EXPECT_EQ(RightClick(row), 0);
  }
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(ProjectList, ANameThatCannotBeLookedAtEndsTheNumberedFilesAndIsReported) {
  // So deep a directory that the project file's path is the longest one the system
  // takes: its counter and text files cannot be looked at, whether they exist or not.
  std::string deep = drive.string();
  while (deep.size() < 3900) deep += "/" + std::string(std::min<std::size_t>(200, 3900 - deep.size()), 'd');
  fs::create_directories(deep);
  // Of PATH_MAX, one byte is for the terminating null, one for the slash and four for ".tml". With
  // PATH_MAX 4096 and a directory of 3900 bytes, 190 letters remain and the path has 4095 bytes;
  // "_0.txt" is two bytes longer and no longer fits.
  const std::string p(PATH_MAX - 1 - (deep.size() + 1) - 4, 'P');
  std::ofstream(deep + "/" + p + ".tml", std::ios::binary) << Le(3);
  ListDrive(deep);
  ASSERT_EQ(Rows().size(), 1u);
  op.ExpectConfirm("Delete Project", "Would you like to remove this project?", true);
  ExpectRemoved();
  // The project file itself still goes, so the removal is announced first. Only text file 0 is
  // named, because the numbering ends there.
  op.ExpectMessage("Warning",
                   "These names of the drive " + deep + "/ could not be looked at; files numbered after "
                   "them may remain.\n" + p + "counter.bin\n" + p + "_0.txt",
                   ui::Match::Exact);
  EXPECT_EQ(RightClick(0), 0);
  EXPECT_TRUE(fs::is_empty(deep));
}

TEST_F(ProjectList, EveryRowActsOnTheExactBytesOfItsFileName) {
  // Both rows show "a?b.tml"; only the first is the file with the escape byte.
  Project("a\x1b" "b", 3);
  // The literals are split because "b" is a hex digit: written together, the escape would take it
  // in and no longer mean the byte 0x1b.
  Put("a\x1b" "b_0.txt", "x");
  Project("a?b", 3);
  Put("a?bcounter.bin", Le(0));
  Put("a?b_0.txt", "x");
  Project("c\x01" "d", 1);  // running, but no project is active: a stale mark
  ListDrive();
  ASSERT_EQ(Rows().size(), 3u);
  EXPECT_EQ(Rows()[0].label, ProjectRow("a?b.tml", "stopped OK"));
  EXPECT_EQ(Rows()[2].label, ProjectRow("c?d.tml", "running"));

  op.ExpectConfirm("Delete Project", "Would you like to remove this project?", true);
  ExpectRemoved();
  EXPECT_EQ(RightClick(0), 0);
  EXPECT_EQ(Files(), (std::vector<std::string>{"a?b.tml", "a?b_0.txt", "a?bcounter.bin", "c\x01" "d.tml"}));

  op.ExpectConfirm("Stop Project", "Do you really want to stop the measurement?", true);
  // The removal moved this project from row 2 to row 1. The new status must reach the name with
  // the byte 0x01; a fifth file would show that one was created under the displayed name.
  EXPECT_EQ(DoubleClick(1), 0);
  EXPECT_EQ(Status("c\x01" "d.tml"), 3u);
  EXPECT_EQ(Rows()[1].label, ProjectRow("c?d.tml", "stopped OK"));
  EXPECT_EQ(Files().size(), 4u);
}

TEST_F(ProjectList, TheScriptGoesOnlyWithTheProjectItNames) {
  // The two names differ in their last letter only. The script logconf.cfg names abc, so it must
  // outlast the removal of abd and go with abc.
  Activate("abc");
  for (const char* p : {"abc", "abd"}) Project(p, 3);
  Put("abdcounter.bin", Le(0));
  Put("abd_0.txt", "x");
  Put("abd_1.txt", "x");
  ListDrive();
  op.ExpectConfirm("Delete Project", "Would you like to remove this project?", true);
  ExpectRemoved();
  EXPECT_EQ(RightClick(1), 0);  // abd
  EXPECT_EQ(Files(), (std::vector<std::string>{"abc.tml", "logconf.cfg"}));
  op.ExpectConfirm("Delete Project", "Would you like to remove this project?", true);
  ExpectRemoved();
  EXPECT_EQ(RightClick(0), 0);  // abc
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(ProjectList, AHostileDriveIsListedAndLeftAlone) {
  const fs::path outside = dir / "outside";
  fs::create_directory(outside);
  std::ofstream(outside / "victim.tml", std::ios::binary) << Le(1);
  std::ofstream(outside / "victim_0.pqr", std::ios::binary) << "data";
  fs::create_symlink(outside / "victim.tml", drive / "link.tml");
  Put("x\\..\\y.tml", Le(3));  // a name that a Windows path would take elsewhere
  Recording("R_0", 3);
  fs::create_symlink(outside / "victim_0.pqr", drive / "R_0_1.pqr");
  ListDrive();
  ASSERT_EQ(Rows().size(), 3u);
  EXPECT_EQ(Rows()[1].label, ProjectRow("link.tml", "stopped"));  // not read through the link

  for (int row : {1, 2}) {
    op.ExpectConfirm("Delete Project", "Would you like to remove this project?", true);
    op.ExpectMessage("Warning", "These files were left on the drive", ui::Match::Substring);
    RightClick(row);
  }
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_TRUE(fs::is_symlink(drive / "link.tml"));
  EXPECT_TRUE(Has("x\\..\\y.tml"));

  op.ExpectConfirm("Delete Project", "Would you like to remove this project?", true);
  ExpectRemoved();
  // The link stands where data file 1 would be. The recording is still removed, but the link is
  // left and named in a second popup.
  op.ExpectMessage("Warning", "R_0_1.pqr", ui::Match::Substring);
  EXPECT_EQ(RightClick(0), 0);
  EXPECT_TRUE(fs::is_symlink(drive / "R_0_1.pqr"));
  EXPECT_FALSE(Has("R_0_0.pqr"));
  std::ifstream in(outside / "victim_0.pqr");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "data");
  EXPECT_TRUE(fs::exists(outside / "victim.tml"));
}

}  // namespace
}  // namespace logger_test
