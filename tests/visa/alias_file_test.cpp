/*
 * Checks how the text of an alias file becomes a list of resources with their targets, and how
 * that list steers opening and searching. The plain tests hand text straight to the parsers and
 * need no session. The fixture tests go through the VISA calls instead: they put an alias file in
 * force, open or search under a resource manager, and ask for the reason right after the call that
 * failed, since a later call replaces it. Files created in the fixture's device directory stand
 * for the machine's serial ports, so the results do not depend on the hardware present.
 */
#include "visa/alias_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/visa/test_support.h"

namespace visa {
namespace {

TEST(AliasFile, ParsesResourcesTargetsAndComments) {
  const AliasFile f = ParseAliasFile(
      "# serial ports\n"
      "ASRL1::INSTR = /dev/ttyUSB0\n"
      "  asrl3 =/tmp/quenda-varo4     # a pseudo-terminal\n"
      "ASRL4::INSTR = tcp:127.0.0.1:5025\r\n"
      "\n"
      "ASRL5::INSTR = sim:VARO4?baud=115200&serial=101234\n"
      "GPIB::7 = sim:VARO8\n",
      "visa.conf");
  EXPECT_TRUE(f.errors.empty());
  ASSERT_EQ(f.aliases.size(), 5u);
  // Aliases keep the order of the file, and the lower-case `asrl3` without a class equals
  // ASRL3::INSTR once canonical.
  EXPECT_EQ(f.aliases[1].resource.Canonical(), "ASRL3::INSTR");
  EXPECT_EQ(f.aliases[1].target, "/tmp/quenda-varo4");
  EXPECT_EQ(f.aliases[1].line, 3);
  // This line ends in "\r\n"; the exact match shows that the carriage return does not stay on the
  // port.
  EXPECT_EQ(f.aliases[2].target, "tcp:127.0.0.1:5025");
  // The target holds '=' signs of its own, so only the first one on the line separates resource
  // from target.
  EXPECT_EQ(f.aliases[3].target, "sim:VARO4?baud=115200&serial=101234");
  // The file says `GPIB::7`. It is found under the full name because a missing board means 0 and a
  // missing class means INSTR.
  const Alias* gpib = f.Find(*ParseResourceName("GPIB0::7::INSTR"));
  ASSERT_NE(gpib, nullptr);
  EXPECT_EQ(gpib->target, "sim:VARO8");
}

TEST(AliasFile, LaterLineWinsForTheSameResource) {
  // The two spellings name one resource, so the second line has to win through the canonical name,
  // not through equal text.
  const AliasFile f = ParseAliasFile("ASRL1 = /dev/a\nASRL1::INSTR = /dev/b\n", "x");
  EXPECT_EQ(f.Find(*ParseResourceName("ASRL1::INSTR"))->target, "/dev/b");
}

TEST(AliasFile, BadLinesAreReportedWithTheirNumberAndSkipped) {
  // `why` is a fragment of the message, so the rest of its wording may change without breaking the
  // test.
  struct Bad {
    const char* line;
    const char* why;
  };
  const Bad cases[] = {
      {"ASRL1::INSTR /dev/x", "expected RESOURCE = TARGET"},
      {"COM1 = /dev/ttyS0", "'COM1' is no resource name"},
      {"ASRL1 =", "no target"},
      {"ASRL1 = tcp:host", "expected tcp:HOST:PORT"},
      {"ASRL1 = tcp:host:99999", "expected tcp:HOST:PORT"},
      {"ASRL1 = sim:", "expected sim:MODEL"},
      {"ASRL1 = ttyS0", "absolute path"},
      {"default-serial-map = no", "default-serial-map is on or off"},
  };
  for (const Bad& c : cases) {
    const AliasFile f = ParseAliasFile(std::string("ASRL2 = /dev/ok\n") + c.line + "\n", "visa.conf");
    ASSERT_EQ(f.errors.size(), 1u) << c.line;
    EXPECT_NE(f.errors[0].find("visa.conf:2: "), std::string::npos) << f.errors[0];
    EXPECT_NE(f.errors[0].find(c.why), std::string::npos) << f.errors[0];
    EXPECT_EQ(f.aliases.size(), 1u);
  }
}

TEST(AliasFile, TcpTargets) {
  std::string host;
  std::uint16_t port = 0;
  // The brackets keep the colons of an IPv6 address apart from the one before the port, and they
  // are not part of the host handed back.
  ASSERT_TRUE(ParseTcpTarget("tcp:[::1]:5025", &host, &port));
  EXPECT_EQ(host, "::1");
  EXPECT_EQ(port, 5025);
  // An empty host and port 0 are refused, just as 99999 is above, being over the 65535 that a port
  // can hold.
  EXPECT_FALSE(ParseTcpTarget("tcp::5025", &host, &port));
  EXPECT_FALSE(ParseTcpTarget("tcp:h:0", &host, &port));
}

using AliasOpen = visa_test::VisaTest;

TEST_F(AliasOpen, UnmappedResourceFailsWithAClearReason) {
  Aliases("ASRL1::INSTR = /dev/ttyUSB0\n");
  const ViStatus st = OpenFails("ASRL9::INSTR");
  EXPECT_EQ(st, VI_ERROR_RSRC_NFOUND);
  const std::string desc = visa_test::Desc(st);
  EXPECT_NE(desc.find("ASRL9::INSTR maps to nothing"), std::string::npos) << desc;
  EXPECT_NE(desc.find("visa.conf"), std::string::npos) << desc;
}

TEST_F(AliasOpen, AliasToAMissingDeviceNamesTheLineAndThePath) {
  Aliases("ASRL2::INSTR = /nonexistent/tty\n");
  // The alias is well formed, so the missing device comes to light at the open. The reason then
  // needs both the path and the line that gave it.
  const ViStatus st = OpenFails("ASRL2::INSTR");
  EXPECT_EQ(st, VI_ERROR_RSRC_NFOUND);
  const std::string desc = visa_test::Desc(st);
  EXPECT_NE(desc.find("/nonexistent/tty"), std::string::npos) << desc;
  EXPECT_NE(desc.find("visa.conf:1"), std::string::npos) << desc;
}

TEST_F(AliasOpen, AReasonSpeaksOfTheCallThatFailedOnly) {
  Aliases("ASRL5::INSTR = sim:VARO4\n");
  ViFindList list = 0;
  ViUInt32 count = 0;
  char desc[VI_FIND_BUFLEN];
  // The file gives one match, which comes back in `desc` at once, so the list is already at its
  // end for viFindNext below.
  ASSERT_EQ(viFindRsrc(rm_, "ASRL?*INSTR", &list, &count, desc), VI_SUCCESS);
  // Leaves a reason behind for VI_ERROR_RSRC_NFOUND, the same status that the end of the list
  // gives. A reason kept by status alone would turn up again after viFindNext.
  ASSERT_EQ(OpenFails("ASRL9::INSTR"), VI_ERROR_RSRC_NFOUND);
  ASSERT_NE(visa_test::Desc(VI_ERROR_RSRC_NFOUND).find("maps to nothing"), std::string::npos);
  EXPECT_EQ(viFindNext(list, desc), VI_ERROR_RSRC_NFOUND);  // the list's end, which has no reason
  EXPECT_EQ(visa_test::Desc(VI_ERROR_RSRC_NFOUND).find("maps to nothing"), std::string::npos)
      << visa_test::Desc(VI_ERROR_RSRC_NFOUND);
}

TEST_F(AliasOpen, OnlySerialResourcesMayNameADevice) {
  Aliases("GPIB0::5::INSTR = /dev/ttyS0\n");
  // `GPIB::5` does find its alias, so the status is a wrong setup and not a missing resource.
  const ViStatus st = OpenFails("GPIB::5");
  EXPECT_EQ(st, VI_ERROR_INV_SETUP);
  EXPECT_NE(visa_test::Desc(st).find("only a serial resource"), std::string::npos) << visa_test::Desc(st);
}

TEST(AliasFile, TheDefaultSerialMapIsOnUnlessALineSwitchesItOff) {
  struct Case {
    const char* text;
    bool map;
    std::size_t errors;
  };
  // The fourth row shows that the later switch wins. The last shows that the value is
  // case-sensitive and that a refused line leaves the setting as it was.
  const Case cases[] = {
      {"ASRL1 = sim:VARO4\n", true, 0},
      {"default-serial-map = off\nASRL1 = sim:VARO4\n", false, 0},
      {"default-serial-map=off # only the simulated analyzer\n", false, 0},
      {"default-serial-map = off\ndefault-serial-map = on\n", true, 0},
      {"default-serial-map = OFF\n", true, 1},  // refused, so the map stays
  };
  for (const Case& c : cases) {
    const AliasFile f = ParseAliasFile(c.text, "visa.conf");
    EXPECT_EQ(f.default_serial_map, c.map) << c.text;
    EXPECT_EQ(f.errors.size(), c.errors) << c.text;
    // The expected count comes from the text: a row that mentions ASRL holds exactly one alias
    // line, the others none.
    EXPECT_EQ(f.aliases.size(), std::string(c.text).find("ASRL") == std::string::npos ? 0u : 1u);
  }
}

TEST_F(AliasOpen, WithoutTheDefaultMapOnlyAliasedSerialResourcesExist) {
  // With the default map on, these two files would be ASRL1 and ASRL2, so the refusals below come
  // from the switch and not from a lack of devices.
  for (const char* n : {"ttyUSB0", "ttyACM0"}) std::ofstream(empty_dev_dir_ + "/" + n).put('\0');
  Aliases("default-serial-map = off\nASRL3::INSTR = sim:VARO4\n");
  EXPECT_EQ(visa_test::FindResources(rm_, "ASRL?*INSTR"), std::vector<std::string>{"ASRL3::INSTR"});
  for (const char* name : {"ASRL1::INSTR", "ASRL2::INSTR"}) {
    const ViStatus st = OpenFails(name);
    EXPECT_EQ(st, VI_ERROR_RSRC_NFOUND) << name;
    EXPECT_NE(visa_test::Desc(st).find("default-serial-map = off"), std::string::npos)
        << visa_test::Desc(st);
  }
  ViSession vi = Open("ASRL3::INSTR");
  EXPECT_NE(vi, 0u);
  viClose(vi);
}

TEST_F(AliasOpen, DefaultMapNumbersSerialDevicesInFamilyOrder) {
  // The names are created out of order. Families go ttyS, ttyUSB, ttyACM, and numbers compare as
  // numbers, so ttyS10 follows ttyS2; ttyUSBx has no number and is left out.
  for (const char* n : {"ttyUSB0", "ttyS1", "ttyS0", "ttyACM0", "ttyS10", "ttyS2", "ttyUSBx"}) {
    std::ofstream(empty_dev_dir_ + "/" + n).put('\0');
  }
  const std::vector<std::string> want = {"ttyS0", "ttyS1", "ttyS2", "ttyS10", "ttyUSB0", "ttyACM0"};
  const auto got = DefaultSerialDevices();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], empty_dev_dir_ + "/" + want[i]);
}

TEST_F(AliasOpen, AliasFileIsFoundInTheWorkingDirectory) {
  char templ[] = "/tmp/visa-cwd-XXXXXX";
  // mkdtemp writes the chosen name into `templ`, which therefore has to be a writable array.
  ASSERT_NE(::mkdtemp(templ), nullptr);
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(templ), 0);
  std::ofstream("visa.conf") << "ASRL7::INSTR = sim:VARO1\n";
  UseDefaultAliasFile();
  ViSession rm = 0;
  ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
  EXPECT_EQ(visa_test::FindResources(rm, "ASRL?*INSTR"), std::vector<std::string>{"ASRL7::INSTR"});
  viClose(rm);
  // The working directory belongs to the whole process, so it is put back before other tests run
  // and before the directory is removed.
  ASSERT_EQ(::chdir(old), 0);
  std::remove((std::string(templ) + "/visa.conf").c_str());
  ::rmdir(templ);
}

// One state of the alias file on disk and what the library should say of it. The markers kMe and
// kMine are replaced by the real ids when the test runs.
struct TrustCase {
  const char* what;
  mode_t mode;
  uid_t owner;  // kMe: this user
  gid_t group;  // kMine: this user's group
  const char* refusal;  // empty: the file is used
};
constexpr uid_t kMe = static_cast<uid_t>(-2);
constexpr gid_t kMine = static_cast<gid_t>(-2);

// GoogleTest finds this by argument type and prints the name of the case instead of the bytes of
// the struct.
void PrintTo(const TrustCase& c, std::ostream* os) { *os << c.what; }

class AliasFileTrust : public visa_test::VisaTest, public ::testing::WithParamInterface<TrustCase> {};

// The file says which device or library is used: one another user could have written
// is reported and not used, and no resource manager opens under it.
TEST_P(AliasFileTrust, OnlyAFileOfThisUserOrRootIsUsed) {
  const TrustCase& c = GetParam();
  const std::string path = empty_dev_dir_ + "/visa.conf";
  std::ofstream(path) << "ASRL7::INSTR = sim:VARO1\n";
  // The mode is set after the file exists, because the umask trims the mode a new file gets.
  ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
  const uid_t owner = c.owner == kMe ? ::geteuid() : c.owner;
  const gid_t group = c.group == kMine ? ::getegid() : c.group;
  // An ordinary user may set their own ids again but may not give a file away, so the rows with
  // foreign ids are skipped without privileges.
  if (::chown(path.c_str(), owner, group) != 0) GTEST_SKIP() << "changing the owner needs privileges";
  // The verdict on the file is given when a manager opens, so the fixture's manager is closed and
  // a new one opened under this file.
  viClose(rm_);
  rm_ = 0;
  // Loading succeeds even for a file that will be refused; the refusal comes from viOpenDefaultRM
  // and is also listed in AliasErrors.
  ASSERT_EQ(LoadAliasFile(path), VI_SUCCESS);
  ViSession rm = 0;
  const ViStatus st = viOpenDefaultRM(&rm);
  if (std::string(c.refusal).empty()) {
    EXPECT_EQ(st, VI_SUCCESS) << visa_test::Desc(st);
    EXPECT_TRUE(AliasErrors().empty());
    viClose(rm);
    return;
  }
  EXPECT_EQ(st, VI_ERROR_INV_SETUP);
  EXPECT_NE(visa_test::Desc(st).find(path + " " + c.refusal), std::string::npos) << visa_test::Desc(st);
  ASSERT_EQ(AliasErrors().size(), 1u);
  EXPECT_NE(AliasErrors()[0].find("it is not used"), std::string::npos) << AliasErrors()[0];
}

// Mode 0664 passes with the user's own group and fails with group 4242: what counts is who can
// write through the group, not the bit alone.
INSTANTIATE_TEST_SUITE_P(
    Files, AliasFileTrust,
    ::testing::Values(TrustCase{"mine", 0644, kMe, kMine, ""},
                      TrustCase{"writable_by_my_own_group", 0664, kMe, kMine, ""},
                      TrustCase{"writable_by_all", 0666, kMe, kMine, "may be changed by other users"},
                      TrustCase{"writable_by_another_group", 0664, kMe, 4242, "may be changed by other users"},
                      TrustCase{"another_users", 0644, 4242, kMine, "belongs to another user"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(AliasOpen, AnAliasFileLoadedByPathIsUsedAndAMissingOneSaysWhich) {
  const std::string path = empty_dev_dir_ + "/lab.conf";
  // The second line is bad because `ttyS0` is not an absolute path. The load still succeeds and
  // the first line is used.
  std::ofstream(path) << "ASRL6::INSTR = sim:VARO1\nASRL1 = ttyS0\n";
  ASSERT_EQ(LoadAliasFile(path), VI_SUCCESS);
  const std::vector<std::string> errors = AliasErrors();
  ASSERT_EQ(errors.size(), 1u);
  // A search backwards from position 0 can match only at the start, so this tests that the message
  // begins with path and line.
  EXPECT_EQ(errors[0].rfind(path + ":2: ", 0), 0u) << errors[0];
  EXPECT_EQ(visa_test::FindResources(rm_, "ASRL?*INSTR"), std::vector<std::string>{"ASRL6::INSTR"});

  const ViStatus st = LoadAliasFile(empty_dev_dir_ + "/none.conf");
  EXPECT_EQ(st, VI_ERROR_RSRC_NFOUND);
  EXPECT_NE(visa_test::Desc(st).find("none.conf"), std::string::npos) << visa_test::Desc(st);
  EXPECT_EQ(AliasErrors(), errors) << "a file that cannot be read leaves the loaded one in use";
}

// A port that visa.conf gives to a '++' adapter is the adapter's: the serial search
// leaves it out, whether the machine's map or an alias names it. The numbering of the
// other ports stays.
TEST_F(AliasOpen, FindLeavesOutTheSerialPortsOfAdapters) {
  for (const char* n : {"ttyUSB0", "ttyUSB1", "ttyUSB2"}) std::ofstream(empty_dev_dir_ + "/" + n).put('\0');
  // ttyUSB0 goes to an adapter for a whole board and ttyUSB2 to one for a single address, and
  // ASRL9 names ttyUSB2 again.
  Aliases("GPIB0 = gpib-adapter:" + empty_dev_dir_ + "/ttyUSB0\n" + "GPIB1::4::INSTR = gpib-adapter:" +
          empty_dev_dir_ + "/ttyUSB2\nASRL9::INSTR = " + empty_dev_dir_ + "/ttyUSB2\n");
  // By default the ports would be ASRL1 to ASRL3. The first and third are taken out, ASRL9 as
  // well, and ttyUSB1 remains ASRL2 instead of moving up to ASRL1.
  EXPECT_EQ(visa_test::FindResources(rm_, "ASRL[^0]*::?*INSTR"), std::vector<std::string>{"ASRL2::INSTR"});
}

TEST_F(AliasOpen, FindListsAliasesAndPresentDevicesThatMatch) {
  std::ofstream(empty_dev_dir_ + "/ttyUSB0").put('\0');
  Aliases("ASRL5::INSTR = sim:VARO4\nGPIB0::7::INSTR = sim:VARO8\nASRL10::INSTR = /dev/null\n");
  // Aliases come first in file order, then the devices of the default map. `[^0]*` admits no zero
  // before the colons, so ASRL10 does not match although its device exists.
  EXPECT_EQ(visa_test::FindResources(rm_, "(ASRL[^0]*::?*INSTR)|(GPIB?*INSTR)"),
            (std::vector<std::string>{"ASRL5::INSTR", "GPIB0::7::INSTR", "ASRL1::INSTR"}));
  ViFindList list = 7;
  ViUInt32 count = 3;  // a failed search must not leave what an earlier one said
  char desc[VI_FIND_BUFLEN] = "ASRL1::INSTR";
  EXPECT_EQ(viFindRsrc(rm_, "TCPIP?*", &list, &count, desc), VI_ERROR_RSRC_NFOUND);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(list, 0u);
  EXPECT_STREQ(desc, "");
  // The unclosed parenthesis makes the expression itself invalid, which has a status apart from a
  // search without a match.
  EXPECT_EQ(viFindRsrc(rm_, "(ASRL", &list, &count, desc), VI_ERROR_INV_EXPR);
}

}  // namespace
}  // namespace visa
