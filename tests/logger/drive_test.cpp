// Names on a VEDRA drive and what the program may touch there.

#include "logger/drive.h"

#include <gtest/gtest.h>

#include "logger/drive_path.h"
#include "logger/project_status.h"
#include "tests/logger/logger_fixture.h"
#include "tests/support/case_name.h"

namespace logger_test {
namespace {

// One data-file path with the directory and project name expected from it; a project of nullopt
// means the path yields no usable name.
struct NameCase {
  const char* data_path;
  const char* directory;
  std::optional<std::string> project;
};

class ProjectNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProjectNames, TheFileNameAloneNamesTheProject) {
  const NameCase& c = GetParam();
  // The directory keeps its closing separator and its own mix of slashes, so
  // "E:/mixed\dir/Run.Txt" gives "E:/mixed\dir/".
  EXPECT_EQ(logger::DriveDirectory(c.data_path), c.directory);
  EXPECT_EQ(logger::ProjectName(c.data_path), c.project);
}

// The name ends at the first ".txt" in any letter case, so "a.txt.b.txt" gives "a". An empty name,
// a missing ".txt", a further dot before it or a control byte gives no project.
INSTANTIATE_TEST_SUITE_P(
    Paths, ProjectNames,
    ::testing::Values(NameCase{"E:\\Test.TXT", "E:\\", "Test"},
                      NameCase{"E:\\a.txt.b.txt", "E:\\", "a"},
                      // The project file stays in the drive directory of the data file.
                      NameCase{"E:\\logs.txt\\run.txt", "E:\\logs.txt\\", "run"},
                      NameCase{"/media/vedra/run1.txt", "/media/vedra/", "run1"},
                      NameCase{"E:/mixed\\dir/Run.Txt", "E:/mixed\\dir/", "Run"},
                      NameCase{"E:\\.txt", "E:\\", std::nullopt},
                      NameCase{"E:\\notext.dat", "E:\\", std::nullopt},
                      NameCase{"E:\\a..b.txt", "E:\\", std::nullopt},
                      // The name goes into a line of the settings script.
                      NameCase{"E:\\a\nb.txt", "E:\\", std::nullopt},
                      NameCase{"E:\\a\x1b" "b.txt", "E:\\", std::nullopt}),
    [](const auto& info) {
      std::string words;
      // Line feeds, escapes and double dots are spelled out so that they still show in the test's
      // name. Looking at c[1] stays within the string, because after the last character it reads
      // the terminating zero.
      for (const char* c = info.param.data_path; *c != 0; ++c)
        words += *c == '\n' ? " LF " : *c == '\x1b' ? " ESC " : c[0] == '.' && c[1] == '.' ? " dot" : std::string(1, *c);
      return test_support::CaseWords(words);
    });

TEST(DriveNames, PlainNamesStayInTheDirectory) {
  using namespace std::string_literals;
  // The s suffix keeps the full length: as a plain C string, "P\0/x.tml" would end at the zero
  // byte and be tested as just "P".
  for (const std::string& bad : {""s, ".."s, "../x.tml"s, "a/b.tml"s, "a\\b.tml"s, "C:x.tml"s, "P\0/x.tml"s})
    EXPECT_FALSE(logger::PlainDriveName(bad)) << logger::Shown(bad);
  // Control bytes are the name's own; only a label or a message changes them.
  for (const char* good : {"P.tml", "P_1.hdr", "logconf.cfg", "a b.tml", "a\x1b" "b.tml", "c\x01" "d.tml"})
    EXPECT_TRUE(logger::PlainDriveName(good)) << logger::Shown(good);
}

class HostileDrive : public LoggerTest {};

TEST_F(HostileDrive, LinksAndForeignNamesAreNeverReadWrittenOrDeleted) {
  // The target lies beside the drive directory, so both the link and "../outside.tml" lead to a
  // file that exists.
  const fs::path outside = dir / "outside.tml";
  std::ofstream(outside, std::ios::binary) << Le(1) << "keep";
  fs::create_symlink(outside, drive / "link.tml");
  Put("plain.tml", Le(1));
  const logger::Drive d(drive.string());
  EXPECT_EQ(d.dir(), drive.string() + "/");

  EXPECT_FALSE(d.Owns("link.tml"));
  EXPECT_EQ(d.Word("link.tml"), std::nullopt);
  EXPECT_LT(d.WriteWord("link.tml", 0), 0);
  EXPECT_LT(d.Replace("link.tml", "x"), 0);
  EXPECT_EQ(d.Remove("link.tml"), logger::Removal::kLeftAlone);
  // "sub/x.tml" does not exist, yet the answer is kLeftAlone and not kAbsent: the form of the name
  // decides first.
  for (const char* name : {"../outside.tml", "..", "sub/x.tml"}) {
    EXPECT_EQ(d.Remove(name), logger::Removal::kLeftAlone) << name;
    EXPECT_LT(d.Replace(name, "x"), 0) << name;
  }
  // Read after all the attempts: a followed link would have turned the leading status word into 0
  // or the content into "x".
  std::ifstream in(outside, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Le(1) + "keep");
  EXPECT_TRUE(fs::is_symlink(drive / "link.tml"));

  // Files of its own it handles.
  EXPECT_EQ(d.Word("plain.tml"), 1);
  EXPECT_EQ(d.WriteWord("plain.tml", 3), 0);
  EXPECT_EQ(Status("plain.tml"), 3u);
  EXPECT_EQ(d.Remove("plain.tml"), logger::Removal::kDeleted);
  EXPECT_EQ(d.Remove("plain.tml"), logger::Removal::kAbsent);
  // A name longer than any file's is no file.
  EXPECT_EQ(d.Remove(std::string(300, 'L')), logger::Removal::kAbsent);
  // "plain.tml" is deleted by now. The link is still listed, so a listed name is not necessarily
  // one the drive owns.
  EXPECT_EQ(d.Matching(".tml"), std::vector<std::string>{"link.tml"});
}

TEST_F(HostileDrive, ALogconfNamingSomethingOutsideNamesNoActiveProject) {
  const logger::Drive d(drive.string());
  Put("P.tml", Le(1));
  // "P.tml" exists with status 1, so a refusal here comes from the path in the third line and not
  // from an absent project.
  for (const char* third : {"/home/operator/../P", "/home/operator/sub/P", "/home/operator/..\\P",
                            "/home/operator/"}) {
    Put("logconf.cfg", std::string("2\n\n") + third + "\n");
    EXPECT_EQ(logger::ActiveProject(d), std::nullopt) << third;
  }
  // With CR LF line ends the carriage return must not become part of the name, or "P" would not
  // match.
  Put("logconf.cfg", "2\r\n\r\n/home/operator/P\r\n");
  EXPECT_EQ(logger::ActiveProject(d), "P");
  EXPECT_EQ(logger::CheckRunningStatus(d, "P.tml"), 1);
}

}  // namespace
}  // namespace logger_test
