// Forwarding to an installed VISA library, with our own built as one: loaded through
// "library = PATH", it serves the sessions of the managers opened under that line.
// The loaded library reads the visa.conf of the working directory, which maps the
// simulated analyzers; the aliases of the calling copy map nothing, so every answer
// below came through the library.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/visa/test_support.h"
#include "visa/forward_table.h"

namespace visa_test {
namespace {

namespace fs = std::filesystem;

// Opens managers and sessions that are served by a loaded library, and checks that calls,
// arguments, statuses and handles cross that border unchanged. ForwardTest writes a visa.conf into
// a temporary directory, makes that directory current and only then opens frm_; OpenForwarded
// opens sessions under it. ForwardTableTest exercises the handle table on its own, with made-up
// remote handles. RefusedLibraryTest covers libraries that must be turned down, where opening the
// manager itself has to fail.
const std::string kLibrary = QUENDA_VISA_SHARED_PATH;
const std::string kLacking = QUENDA_VISA_LACKING_PATH;

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Asks through a handle, so that for a forwarded object the text comes from the library.
// viStatusDesc is told no length; 256 bytes is the room VISA asks the caller to provide.
std::string LibraryDesc(ViObject vi, ViStatus status) {
  char desc[256];
  EXPECT_EQ(viStatusDesc(vi, status, desc), VI_SUCCESS);
  return desc;
}

class ForwardTest : public VisaTest {
 protected:
  void SetUp() override {
    VisaTest::SetUp();
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/visa-forward-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
    // The loaded library's configuration; it names the library itself, which then
    // serves the calls instead of loading itself again.
    WriteFile(dir_ / "visa.conf", "library = " + kLibrary +
                                      "\nGPIB0::7::INSTR = sim:VARO4?serial=424242\n"
                                      "GPIB0::8::INSTR = sim:VARO8?serial=808080\ndefault-serial-map = off\n");
    // Kept for TearDown. The change of directory must come before viOpenDefaultRM, since the
    // library looks for visa.conf in the working directory.
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
    // The calling copy gets only the library line and no GPIB0 mapping.
    visa::LoadAliasText("library = " + kLibrary + "\ndefault-serial-map = off\n");
    const ViStatus st = viOpenDefaultRM(&frm_);
    ASSERT_EQ(st, VI_SUCCESS) << Desc(st);
  }
  // Leaves the directory before deleting it, and deletes it before the base class closes what is
  // still open.
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
    VisaTest::TearDown();  // closes the forwarded managers too
  }

  // Uses EXPECT because ASSERT needs a function returning void. After a failed open the test
  // therefore goes on with the handle as viOpen left it, and the failures that follow stem from
  // this one.
  ViSession OpenForwarded(const std::string& resource) {
    ViSession vi = 0;
    const ViStatus st = viOpen(frm_, resource.c_str(), VI_NO_LOCK, 0, &vi);
    EXPECT_EQ(st, VI_SUCCESS) << resource << ": " << LibraryDesc(frm_, st);
    // The library's analyzers outlive a test: a device clear drops what an earlier one
    // left unread.
    EXPECT_EQ(viClear(vi), VI_SUCCESS);
    return vi;
  }

  fs::path dir_;
  fs::path old_cwd_;
  // The forwarded manager, beside the one the base class works with. A test that closes it opens a
  // new one in its place.
  ViSession frm_ = 0;
};

TEST_F(ForwardTest, LocksAndNamesAreTheLibrarysOwn) {
  const ViSession a = OpenForwarded("GPIB0::7::INSTR");
  const ViSession b = OpenForwarded("GPIB0::7::INSTR");
  ASSERT_EQ(viLock(a, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_SUCCESS);
  EXPECT_EQ(viClear(b), VI_ERROR_RSRC_LOCKED) << "the library holds the lock, and keeps b out";
  EXPECT_EQ(viUnlock(a), VI_SUCCESS);
  EXPECT_EQ(viClear(b), VI_SUCCESS);
  ViUInt16 intf = 0, board = 99;
  char cls[VI_FIND_BUFLEN] = "", expanded[VI_FIND_BUFLEN] = "";
  // The short form is completed on the way: lower case becomes upper case, the left-out board
  // becomes 0 and the INSTR ending is added.
  EXPECT_EQ(viParseRsrcEx(frm_, "gpib::7", &intf, &board, cls, expanded, nullptr), VI_SUCCESS);
  EXPECT_EQ(intf, VI_INTF_GPIB);
  EXPECT_STREQ(expanded, "GPIB0::7::INSTR");
  // Events stay ours: none is ever enabled, in the library neither.
  EXPECT_EQ(viDisableEvent(a, VI_ALL_ENABLED_EVENTS, VI_ALL_MECH), VI_SUCCESS_EVENT_DIS);
  EXPECT_EQ(viEnableEvent(a, VI_EVENT_SERVICE_REQ, VI_QUEUE, 0), VI_ERROR_INV_EVENT);
}

TEST_F(ForwardTest, SessionOverTheSimulatedAnalyzerRunsInTheLibrary) {
  // The list holds both analyzers of the library's visa.conf, in the order of its lines.
  EXPECT_EQ(FindResources(frm_, "GPIB?*INSTR"), (std::vector<std::string>{"GPIB0::7::INSTR", "GPIB0::8::INSTR"}));
  const ViSession vi = OpenForwarded("GPIB0::7::INSTR");
  // Starts with all low bits set, so a call that succeeded without storing anything would fail the
  // check that bit 0x10, message available, is clear.
  ViUInt16 stb = 0xFF;
  ASSERT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
  EXPECT_EQ(stb & 0x10, 0);
  WriteString(vi, "*IDN?\n");
  ASSERT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
  EXPECT_EQ(stb & 0x10, 0x10) << "a reply waits";
  ViStatus st = 0;
  EXPECT_EQ(ReadString(vi, 256, &st), "ORTELL,VARO4,424242,2.10\n");
  // Plain VI_SUCCESS means the reply ended with the END indicator; the termination character has
  // not been enabled on this session.
  EXPECT_EQ(st, VI_SUCCESS);

  // A device clear drops the pending reply.
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, VI_TMO_IMMEDIATE), VI_SUCCESS);
  WriteString(vi, "*IDN?\n");
  ASSERT_EQ(viClear(vi), VI_SUCCESS);
  EXPECT_EQ(ReadString(vi, 256, &st), "");
  EXPECT_EQ(st, VI_ERROR_TMO);
  EXPECT_NE(LibraryDesc(vi, st).find("Timeout"), std::string::npos);

  // Our own manager beside it has no such analyzer.
  OpenFails("GPIB0::7::INSTR");
  EXPECT_EQ(viClose(vi), VI_SUCCESS);
}

TEST_F(ForwardTest, FormattedCallsHandTheirArgumentsOn) {
  const ViSession vi = OpenForwarded("GPIB0::8::INSTR");
  char maker[32] = {}, model[32] = {};
  int serial = 0;
  ASSERT_EQ(viPrintf(vi, "%s%c", "*IDN?", '\n'), VI_SUCCESS);
  // Width 31 leaves room for the terminating zero in 32 bytes. %*t discards the rest of the reply
  // and takes no argument, so nothing is left in front of the next answer.
  ASSERT_EQ(viScanf(vi, "%31[^,],%31[^,],%d%*t", maker, model, &serial), VI_SUCCESS);
  EXPECT_STREQ(maker, "ORTELL");
  EXPECT_STREQ(model, "VARO8");
  EXPECT_EQ(serial, 808080);

  double firmware = 0;
  // Reset, so that the next check cannot pass on the value of the first query.
  serial = 0;
  // The arguments are shared out across both formats: "*IDN?" goes to the %s of the write, the two
  // suppressed fields take none, and &serial and &firmware go to %d and %lf.
  ASSERT_EQ(viQueryf(vi, "%s\n", "%*[^,],%*[^,],%d,%lf%*t", "*IDN?", &serial, &firmware), VI_SUCCESS);
  EXPECT_EQ(serial, 808080);
  EXPECT_DOUBLE_EQ(firmware, 2.10);

  // The buffered forms reach the library's own buffers.
  const char query[] = "*IDN?\n";
  ViUInt32 n = 0;
  // The count leaves out the terminating zero, which would otherwise be sent to the analyzer as
  // data.
  ASSERT_EQ(viBufWrite(vi, reinterpret_cast<ViConstBuf>(query), sizeof query - 1, &n), VI_SUCCESS);
  // viBufWrite only fills the write buffer; the flush makes sure the query is out before the read
  // waits for its answer.
  ASSERT_EQ(viFlush(vi, VI_WRITE_BUF), VI_SUCCESS);
  char reply[64] = {};
  // One byte less than the zeroed array, so the reply stays a terminated string whatever its
  // length.
  ASSERT_EQ(viBufRead(vi, reinterpret_cast<ViBuf>(reply), sizeof reply - 1, &n), VI_SUCCESS);
  EXPECT_STREQ(reply, "ORTELL,VARO8,808080,2.10\n");
  EXPECT_EQ(viSetBuf(vi, VI_READ_BUF, 512), VI_SUCCESS);
}

TEST_F(ForwardTest, AttributesKeepTheirWidthsAndTheManagerIsOurs) {
  const ViSession vi = OpenForwarded("GPIB0::7::INSTR");
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 1234), VI_SUCCESS);
  ViUInt32 tmo = 0;
  ASSERT_EQ(viGetAttribute(vi, VI_ATTR_TMO_VALUE, &tmo), VI_SUCCESS);
  EXPECT_EQ(tmo, 1234u);

  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TERMCHAR, 'X'), VI_SUCCESS);
  // The second byte is a guard: had the attribute been passed on as a wider integer, 0xA5 would be
  // overwritten.
  ViUInt8 termchar[2] = {0, 0xA5};
  ASSERT_EQ(viGetAttribute(vi, VI_ATTR_TERMCHAR, termchar), VI_SUCCESS);
  EXPECT_EQ(termchar[0], 'X');
  EXPECT_EQ(termchar[1], 0xA5) << "an 8-bit attribute writes one byte";

  // The same guard for a 16-bit attribute; a 32-bit store would wipe out 0xBEEF.
  ViUInt16 intf[2] = {0, 0xBEEF};
  ASSERT_EQ(viGetAttribute(vi, VI_ATTR_INTF_TYPE, intf), VI_SUCCESS);
  EXPECT_EQ(intf[0], VI_INTF_GPIB);
  EXPECT_EQ(intf[1], 0xBEEF);

  char name[256] = {};
  ASSERT_EQ(viGetAttribute(vi, VI_ATTR_RSRC_NAME, name), VI_SUCCESS);
  EXPECT_STREQ(name, "GPIB0::7::INSTR");

  ViSession rm = 0;
  ASSERT_EQ(viGetAttribute(vi, VI_ATTR_RM_SESSION, &rm), VI_SUCCESS);
  EXPECT_EQ(rm, frm_) << "the library's own manager handle never reaches the caller";

  // A serial-port attribute on a GPIB session, chosen to provoke an error from the library. rfind
  // with position 0 tests only whether the text begins with the phrase.
  const ViStatus st = viSetAttribute(vi, VI_ATTR_ASRL_AVAIL_NUM, 1);
  EXPECT_LT(st, VI_SUCCESS);
  EXPECT_EQ(LibraryDesc(vi, st).rfind("The specified attribute", 0), 0u) << LibraryDesc(vi, st);
}

TEST_F(ForwardTest, ClosingTheManagerTakesItsSessionsAndFindListsAlong) {
  ExpectClosingTheManagerTakesAlong(frm_, OpenForwarded("GPIB0::7::INSTR"), "GPIB?*");
  // A value no call has returned, so the zero checked below shows that a failed viOpen clears its
  // output.
  ViSession vi = 0x7777;
  EXPECT_EQ(viOpen(frm_, "GPIB0::7::INSTR", VI_NO_LOCK, 0, &vi), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(vi, 0u);
  // A fresh manager must work after the old one is gone, and frm_ again holds a live handle for
  // TearDown.
  ASSERT_EQ(viOpenDefaultRM(&frm_), VI_SUCCESS);
  OpenForwarded("GPIB0::7::INSTR");
}

TEST_F(ForwardTest, SessionsOnTwoThreadsKeepTheirOwnReplies) {
  // Runs on two threads at once, each with its own session and counter, so the counters need no
  // lock; they are read only after both joins. A reply that reached the wrong session would carry
  // the other serial number and not be counted.
  auto query = [this](const std::string& resource, const std::string& want, int* good) {
    const ViSession vi = OpenForwarded(resource);
    for (int i = 0; i < 50; ++i) {
      // Cleared in each round, so a reply from the round before cannot count as a good one.
      char reply[64] = {};
      if (viQueryf(vi, "*IDN?\n", "%63t", reply) == VI_SUCCESS && reply == want) ++*good;
    }
    viClose(vi);
  };
  int good7 = 0, good8 = 0;
  std::thread a(query, "GPIB0::7::INSTR", "ORTELL,VARO4,424242,2.10\n", &good7);
  std::thread b(query, "GPIB0::8::INSTR", "ORTELL,VARO8,808080,2.10\n", &good8);
  a.join();
  b.join();
  EXPECT_EQ(good7, 50);
  EXPECT_EQ(good8, 50);
}

// A library may give a closed object's handle to its next object: no handle of ours
// may outlive the library's object behind it.
TEST(ForwardTableTest, AManagerTakesItsObjectsAlongAndOthersStay) {
  visa::ForwardTable table;
  ViObject rm1 = 0, rm2 = 0, vi1 = 0, list1 = 0, vi2 = 0;
  // An entry holds the library's handle, here 11, and the manager it belongs to; 0 in the last
  // field enters it as a manager.
  ASSERT_EQ(table.Add({nullptr, 11, 0}, &rm1), VI_SUCCESS);
  ASSERT_EQ(table.Add({nullptr, 12, 0}, &rm2), VI_SUCCESS);
  ASSERT_EQ(table.Add({nullptr, 21, rm1}, &vi1), VI_SUCCESS);
  ASSERT_EQ(table.Add({nullptr, 22, rm1}, &list1), VI_SUCCESS);
  ASSERT_EQ(table.Add({nullptr, 23, rm2}, &vi2), VI_SUCCESS);
  EXPECT_TRUE(visa::IsForwarded(vi1));
  // A manager is entered as its own manager, so objects and managers can be looked up by the same
  // field.
  EXPECT_EQ(table.Find(rm1)->rm, rm1);
  // Removing rm1 also removes 21 and 22, which were added under it, while 23 under rm2 stays.
  ASSERT_TRUE(table.Remove(rm1));
  EXPECT_FALSE(table.Find(vi1));
  EXPECT_FALSE(table.Find(list1));
  EXPECT_EQ(table.Find(vi2)->remote, 23u);
  ViObject late = 0;
  EXPECT_EQ(table.Add({nullptr, 24, rm1}, &late), VI_ERROR_INV_OBJECT) << "its manager is gone";
  EXPECT_EQ(late, 0u);
  // TakeAll empties the table but hands back managers only: remote 12 is returned, and vi2 is gone
  // without being listed.
  const std::vector<visa::ForwardedObject> managers = table.TakeAll();
  ASSERT_EQ(managers.size(), 1u);
  EXPECT_EQ(managers[0].remote, 12u);
  EXPECT_FALSE(table.Find(vi2));
}

// One library that must be refused. The first field becomes part of the test's name, so it may
// hold only letters, digits and underscores; reason is a piece of text the status description has
// to contain.
struct Refusal {
  const char* what;
  std::string library;   // "@dir/..." for a file the test makes in its directory
  const char* reason;
};

// Builds on VisaTest and not on ForwardTest, whose SetUp needs a library that loads.
class RefusedLibraryTest : public VisaTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedLibraryTest, OpeningTheManagerFailsWithTheReasonAndWithoutFallingBack) {
  char templ[] = "/tmp/visa-refused-XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  const fs::path dir = templ;
  std::string library = GetParam().library;
  if (library == "@text") {
    library = dir / "libtext.so";
    WriteFile(library, "not a shared object\n");
  } else if (library == "@writable") {
    library = dir / "libwritable.so";
    fs::copy_file(kLibrary, library);
    // Mode 0666 lets group and others write, which is the ground for refusal. An explicit chmod is
    // needed because the umask does not affect it.
    ASSERT_EQ(::chmod(library.c_str(), 0666), 0);
  }
  // Our own backends could serve the resource: they must not stand in for the library.
  visa::LoadAliasText("library = " + library + "\nGPIB0::7::INSTR = sim:VARO4\n");
  // Nonzero beforehand, so the check for 0 proves that the failed open cleared it.
  ViSession rm = 0x7777;
  const ViStatus st = viOpenDefaultRM(&rm);
  const std::string desc = Desc(st);
  // The files must exist until the open has been tried, so they go only after it.
  fs::remove_all(dir);
  EXPECT_EQ(st, VI_ERROR_LIBRARY_NFOUND);
  EXPECT_EQ(rm, 0u);
  EXPECT_NE(desc.find(library), std::string::npos) << desc;
  EXPECT_NE(desc.find(GetParam().reason), std::string::npos) << desc;
}

// The lacking library must be reported with both absent functions, in this order, not just with
// the first one found.
INSTANTIATE_TEST_SUITE_P(
    Libraries, RefusedLibraryTest,
    ::testing::Values(Refusal{"Missing", "/nonexistent/libvisa.so", "does not exist"},
                      Refusal{"Relative", "libvisa.so", "absolute path"},
                      Refusal{"Empty", "", "absolute path"},
                      Refusal{"LackingOperations", kLacking, "lacks viClear, viVQueryf."},
                      Refusal{"NoSharedObject", "@text", "cannot load"},
                      Refusal{"WritableByOthers", "@writable", "may be changed by other users"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.what; });

}  // namespace
}  // namespace visa_test
