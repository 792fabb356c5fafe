// Writing a project and its settings script onto the drive.

#include <gtest/gtest.h>

#include "logger/transfer.h"
#include "tests/logger/logger_fixture.h"
#include "tests/support/case_name.h"

namespace logger_test {
namespace {

// Transfers a project with CopyFileToVEDRA and checks the two files that arrive beside the data
// file's path: the project file and logconf.cfg, made from setting.cfg in the working directory.
// SetUp writes that script and a state with a single signal; Copy sets the data file's path and
// then runs the transfer, returning its result. In the script only the last part of the path on
// the third line changes, to the project's name. A refused or failed transfer returns -1, and its
// popup must be scripted before Copy is called.
class Transfer : public LoggerTest {
 protected:
  void SetUp() override {
    LoggerTest::SetUp();
    Settings("1\n2\n/home/operator/whatever\n4\nMODE 0;*OPC?\n");
    s.as_param.separator = ';';
    s.config.signals.items = {{"U1", 1, false}};
    s.number0 = 1, s.numbytes = 1;
    s.item_num = {1}, s.long_flag = {0};
  }
  void Settings(const std::string& text) { std::ofstream("setting.cfg", std::ios::binary) << text; }
  int Copy(const std::string& path) {
    state::SetFileName(&s.as_param, path.c_str());
    return logger::CopyFileToVEDRA(ui, s);
  }
};

struct PlaceCase {
  std::string sub;    // the data file's directory below the drive
  std::string name;   // its name
  // The expected project name: the file name up to its first ".txt", in either letter case, so
  // "a.txt.b.txt" gives "a". A ".txt" in the directory's name must not count, as
  // "logs.txt/run.txt" shows with "run".
  std::string project;
};

class TransferNames : public Transfer, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(TransferNames, ProjectFileAndActiveNameFollowOneRule) {
  const PlaceCase& c = GetParam();
  fs::create_directories(drive / c.sub);
  ASSERT_EQ(Copy((drive / c.sub / c.name).string()), 0);
  const fs::path where = drive / c.sub;
  EXPECT_TRUE(fs::is_regular_file(where / (c.project + ".tml")));
  std::ifstream in(where / "logconf.cfg", std::ios::binary);
  const std::string script(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(script, "1\n2\n/home/operator/" + c.project + "\n4\nMODE 0;*OPC?\n");
  // Nothing else, no temporary left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(where), fs::directory_iterator()), 2);
}

INSTANTIATE_TEST_SUITE_P(Places, TransferNames,
                         ::testing::Values(PlaceCase{"", "Test.TXT", "Test"},
                                           PlaceCase{"", "a.txt.b.txt", "a"},
                                           PlaceCase{"logs.txt", "run.txt", "run"}),
                         [](const auto& info) { return test_support::CaseWords(info.param.sub + " " + info.param.name); });

TEST_F(Transfer, ANameWhoseOnlyTxtIsItsStartIsRefused) {
  op.ExpectMessage("Error", "Unable to copy file");
  EXPECT_EQ(Copy(At(".txt")), -1);
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(Transfer, AnExistingScriptIsReplacedAfterTwoSeconds) {
  Put("logconf.cfg", "old");
  std::optional<bool> gone_meanwhile;
  // Runs as the fake clock advances and keeps the last answer. The optional stays empty if there
  // is no wait at all, so the comparison with true also proves that the hook ran.
  clock.on_step = [&] { gone_meanwhile = !Has("logconf.cfg"); };
  ASSERT_EQ(Copy(At("p.txt")), 0);
  EXPECT_EQ(clock.fake.Slept(), 2s);
  EXPECT_EQ(gone_meanwhile, true);
  EXPECT_EQ(Get("logconf.cfg")->substr(0, 4), "1\n2\n");
}

TEST_F(Transfer, CopyErrorsAreReportedAndLeaveNoPartialScript) {
  fs::remove("setting.cfg");
  op.ExpectMessage("Error", "Unable to copy file setting.cfg");
  EXPECT_EQ(Copy(At("p.txt")), -1);
  EXPECT_FALSE(Has("logconf.cfg"));

  Settings("1\n2\n3\n");
  // Something in the way of the temporary name: the write cannot be made.
  fs::create_directory(drive / ".logconf.cfg.part");
  op.ExpectMessage("Error", "Unable to copy file setting.cfg to " + At("logconf.cfg"), ui::Match::Substring);
  EXPECT_EQ(Copy(At("p.txt")), -1);
  EXPECT_FALSE(Has("logconf.cfg"));
  // Left in place, this directory would make the next copy fail too, and the link case below would
  // prove nothing about links.
  fs::remove(drive / ".logconf.cfg.part");

  // A script that is a link to elsewhere is not written through.
  const fs::path outside = dir / "elsewhere.cfg";
  std::ofstream(outside) << "keep";
  fs::create_symlink(outside, drive / "logconf.cfg");
  op.ExpectMessage("Error", "Unable to copy file setting.cfg to", ui::Match::Substring);
  EXPECT_EQ(Copy(At("p.txt")), -1);
  EXPECT_TRUE(fs::is_symlink(drive / "logconf.cfg"));
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

TEST_F(Transfer, AProjectFileThatIsALinkIsNotWrittenThrough) {
  const fs::path outside = dir / "elsewhere.tml";
  std::ofstream(outside) << "keep";
  fs::create_symlink(outside, drive / "p.tml");
  op.ExpectMessage("Error", "Unable to copy file " + At("p.tml"), ui::Match::Substring);
  EXPECT_EQ(Copy(At("p.txt")), -1);
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
  // When the project file cannot be written, the transfer must end without a script, or
  // logconf.cfg would name a project that is not on the drive.
  EXPECT_FALSE(Has("logconf.cfg"));
}

}  // namespace
}  // namespace logger_test
