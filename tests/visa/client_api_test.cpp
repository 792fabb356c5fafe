// The operations a general VISA client binds beside the driver's: resource names
// parsed without opening, locks between sessions of one resource, events, and the
// operations our backends have no means for. The simulated analyzer on a fake clock.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "base/clock.h"
#include "tests/visa/test_support.h"

namespace visa_test {
namespace {

using namespace std::chrono_literals;

// Adds a look at the lock state to the simulated sessions; the lock, event and
// unsupported-operation tests build on it.
class ClientApiTest : public SimSessionTest {
 protected:
  // Gives the lock as `vi` itself holds it, not whether the resource is locked by another session.
  // The start value 99 keeps an attribute that was not written from passing for a real state.
  ViAccessMode LockState(ViSession vi) {
    ViAccessMode state = 99;
    EXPECT_EQ(viGetAttribute(vi, VI_ATTR_RSRC_LOCK_STATE, &state), VI_SUCCESS);
    return state;
  }
};

// A resource name as a client may write it, and the parts and full spelling that parsing must
// give.
struct ParseCase {
  const char* name;
  const char* given;
  ViUInt16 intf;
  ViUInt16 board;
  const char* resource_class;
  const char* expanded;
};

// Makes a failing case show the name that was parsed instead of the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.given; }

class ParseTest : public VisaTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseTest, GivesTypeBoardClassAndTheCanonicalName) {
  const ParseCase& c = GetParam();
  // The outputs start with values no row expects, so one left unwritten fails the comparison.
  // Board 0 is a real answer, hence 99 as the start.
  ViUInt16 intf = 0, board = 99, intf2 = 0, board2 = 99;
  char cls[VI_FIND_BUFLEN] = "x", expanded[VI_FIND_BUFLEN] = "x", alias[VI_FIND_BUFLEN] = "x";
  ASSERT_EQ(viParseRsrcEx(rm_, c.given, &intf, &board, cls, expanded, alias), VI_SUCCESS);
  EXPECT_EQ(intf, c.intf);
  EXPECT_EQ(board, c.board);
  EXPECT_STREQ(cls, c.resource_class);
  EXPECT_STREQ(expanded, c.expanded);
  // No alias name is reported for any of these names, but the buffer must still be cleared of its
  // "x".
  EXPECT_STREQ(alias, "");
  // The short call gets variables of its own, so it cannot pass on what viParseRsrcEx left behind.
  ASSERT_EQ(viParseRsrc(rm_, c.given, &intf2, &board2), VI_SUCCESS);
  EXPECT_EQ(intf2, c.intf);
  EXPECT_EQ(board2, c.board);
}

// What a name leaves out is filled in and its case is normalised: `asrl3` gains the class INSTR,
// and `GPIB::9` gains board 0 and becomes GPIB0::9::INSTR.
INSTANTIATE_TEST_SUITE_P(
    Names, ParseTest,
    ::testing::Values(ParseCase{"SerialWithoutClass", "asrl3", VI_INTF_ASRL, 3, "INSTR", "ASRL3::INSTR"},
                      ParseCase{"GpibWithSecondary", "GPIB1::7::2::INSTR", VI_INTF_GPIB, 1, "INSTR", "GPIB1::7::2::INSTR"},
                      ParseCase{"GpibBoardDefault", "GPIB::9", VI_INTF_GPIB, 0, "INSTR", "GPIB0::9::INSTR"},
                      ParseCase{"Socket", "tcpip::10.0.0.2::5025::socket", VI_INTF_TCPIP, 0, "SOCKET",
                                "TCPIP0::10.0.0.2::5025::SOCKET"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST_F(ClientApiTest, ParseRefusesBadNamesAndSessionsThatAreNoManager) {
  ViUInt16 intf = 0, board = 0;
  EXPECT_EQ(viParseRsrc(rm_, "ASRL1::NOPE::INSTR", &intf, &board), VI_ERROR_INV_RSRC_NAME);
  // A null name is answered like a malformed one.
  EXPECT_EQ(viParseRsrc(rm_, nullptr, &intf, &board), VI_ERROR_INV_RSRC_NAME);
  const ViSession vi = OpenSerial();
  // A live session to a resource and a handle that names nothing get the same answer, as parsing
  // needs the resource manager's session.
  EXPECT_EQ(viParseRsrc(vi, "ASRL1::INSTR", &intf, &board), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(viParseRsrc(vi + 12345, "ASRL1::INSTR", &intf, &board), VI_ERROR_INV_OBJECT);
}

TEST_F(ClientApiTest, AnExclusiveLockKeepsOtherSessionsOutEvenFromBytesTheyHold) {
  const ViSession a = OpenSerial();
  const ViSession b = OpenSerial();
  // The reply is asked for before the lock is taken, and one byte of it is read, so that b holds
  // unread bytes when a locks the resource.
  WriteString(b, "*IDN?\n");
  char byte = 0;
  ViUInt32 got = 0;
  ASSERT_GE(viRead(b, reinterpret_cast<ViBuf>(&byte), 1, &got), VI_SUCCESS);  // the rest waits in b's buffer

  ASSERT_EQ(viLock(a, VI_EXCLUSIVE_LOCK, VI_TMO_IMMEDIATE, nullptr, nullptr), VI_SUCCESS);
  // Locks of one session nest: the second call succeeds with a status of its own and needs an
  // unlock of its own.
  EXPECT_EQ(viLock(a, VI_EXCLUSIVE_LOCK, VI_TMO_IMMEDIATE, nullptr, nullptr), VI_SUCCESS_NESTED_EXCLUSIVE);
  EXPECT_EQ(LockState(a), static_cast<ViAccessMode>(VI_EXCLUSIVE_LOCK));
  // b holds no lock, so it reads VI_NO_LOCK even while a's lock keeps it out.
  EXPECT_EQ(LockState(b), static_cast<ViAccessMode>(VI_NO_LOCK));
  // The byte asked for is already in b's buffer and the device is not needed for it. The lock
  // therefore has to be checked before the buffer is looked at.
  EXPECT_EQ(viRead(b, reinterpret_cast<ViBuf>(&byte), 1, &got), VI_ERROR_RSRC_LOCKED);
  EXPECT_EQ(viWrite(b, reinterpret_cast<ViConstBuf>("*IDN?\n"), 6, &got), VI_ERROR_RSRC_LOCKED);
  EXPECT_EQ(viClear(b), VI_ERROR_RSRC_LOCKED);
  // The wait for the lock runs on the session's clock: all of it, none of it real.
  const auto before = clock_.Now();
  EXPECT_EQ(viLock(b, VI_SHARED_LOCK, 3000, nullptr, nullptr), VI_ERROR_RSRC_LOCKED);
  EXPECT_GE(clock_.Now() - before, 3000ms);

  // Two locks take two unlocks. The first reports that the exclusive lock is still held, the
  // second frees it, and a third has nothing left to release.
  EXPECT_EQ(viUnlock(a), VI_SUCCESS_NESTED_EXCLUSIVE);
  EXPECT_EQ(viUnlock(a), VI_SUCCESS);
  EXPECT_EQ(viUnlock(a), VI_ERROR_SESN_NLOCKED);
  ViStatus st = 0;
  // b gets the rest of the reply as it stood before the lock, so the refused read and clear took
  // nothing from it.
  EXPECT_EQ(ReadString(b, 256, &st), "RTELL,VARO4,101234,2.10\n");
}

TEST_F(ClientApiTest, ASharedLockAdmitsTheSessionsWithItsKey) {
  const ViSession a = OpenSerial();
  const ViSession b = OpenSerial();
  const ViSession c = OpenSerial();
  char key[256] = "";
  // With no key asked for, the library makes one and writes it to `key`; other sessions join the
  // lock by passing that key.
  ASSERT_EQ(viLock(a, VI_SHARED_LOCK, 0, nullptr, key), VI_SUCCESS);
  ASSERT_NE(key[0], '\0');
  char joined[256] = "";
  EXPECT_EQ(viLock(b, VI_SHARED_LOCK, 0, key, joined), VI_SUCCESS);
  EXPECT_STREQ(joined, key);
  // A wrong key and a request for an exclusive lock are both turned away, but with different
  // statuses, so a client can tell a bad key from a busy resource.
  EXPECT_EQ(viLock(c, VI_SHARED_LOCK, 0, "another key", joined), VI_ERROR_INV_ACCESS_KEY);
  EXPECT_EQ(viLock(c, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_ERROR_RSRC_LOCKED);
  // Sharing the lock does not entitle b to an exclusive one while another session shares it.
  EXPECT_EQ(viLock(b, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_ERROR_RSRC_LOCKED) << "a still shares it";
  // Holding the shared lock is enough to operate the device: b may clear it, and c, which never
  // joined, may not.
  EXPECT_EQ(viClear(b), VI_SUCCESS);
  EXPECT_EQ(viClear(c), VI_ERROR_RSRC_LOCKED);
  EXPECT_EQ(LockState(b), static_cast<ViAccessMode>(VI_SHARED_LOCK));

  // Locks go with their sessions; then an open may take the lock at once.
  EXPECT_EQ(viClose(a), VI_SUCCESS);
  EXPECT_EQ(viClose(b), VI_SUCCESS);
  EXPECT_EQ(viClear(c), VI_SUCCESS);
  ViSession d = 0;
  ASSERT_EQ(viOpen(rm_, "ASRL5::INSTR", VI_EXCLUSIVE_LOCK, 0, &d), VI_SUCCESS);
  EXPECT_EQ(LockState(d), static_cast<ViAccessMode>(VI_EXCLUSIVE_LOCK));
  // Starts at a value that is no result, to show that a failed open sets the handle to 0.
  ViSession e = 77;
  EXPECT_EQ(viOpen(rm_, "ASRL5::INSTR", VI_SHARED_LOCK, 500, &e), VI_ERROR_RSRC_LOCKED);
  EXPECT_EQ(e, 0u);
  // d still holds its exclusive lock here, yet the answer is about the mode: two lock types at
  // once are refused before the lock is tried.
  EXPECT_EQ(viOpen(rm_, "ASRL5::INSTR", VI_SHARED_LOCK | VI_EXCLUSIVE_LOCK, 0, &e), VI_ERROR_INV_ACC_MODE);
  // Closing the manager takes the sessions and their locks along.
  EXPECT_EQ(viClose(rm_), VI_SUCCESS);
  ASSERT_EQ(viOpenDefaultRM(&rm_), VI_SUCCESS);
  // d was never closed by itself and held the exclusive lock. This open can succeed without
  // waiting only if closing the manager ended d's session.
  EXPECT_EQ(viOpen(rm_, "ASRL5::INSTR", VI_EXCLUSIVE_LOCK, 0, &e), VI_SUCCESS);
}

TEST_F(ClientApiTest, LockRefusesOtherTypesAndObjects) {
  const ViSession vi = OpenSerial();
  // 3 is the exclusive and the shared type combined, which viLock does not accept as a type.
  EXPECT_EQ(viLock(vi, 3, 0, nullptr, nullptr), VI_ERROR_INV_LOCK_TYPE);
  // The manager is a valid session but not one to a resource, so it can be neither locked nor
  // unlocked.
  EXPECT_EQ(viLock(rm_, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(viUnlock(rm_), VI_ERROR_INV_OBJECT);
}

// One event call with its arguments bound, taking just the session, and the status it must give on
// an open one.
struct EventCase {
  const char* name;
  std::function<ViStatus(ViSession)> call;
  ViStatus expected;
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class EventTest : public ClientApiTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventTest, AnswersAsNoEventIsEverRaised) {
  EXPECT_EQ(GetParam().call(OpenSerial()), GetParam().expected);
  // The same arguments on a dead handle give VI_ERROR_INV_OBJECT in every row, even those with a
  // bad event type or mechanism, so the session is checked before the arguments.
  EXPECT_EQ(GetParam().call(0x3FFF), VI_ERROR_INV_OBJECT) << "a handle that names nothing";
}

// Folds the check of the outputs into the status, as the table compares nothing else: both start
// at 1, and if either is not cleared the result is VI_ERROR_SYSTEM_ERROR, which no row expects.
ViStatus Wait(ViSession vi, ViEventType type) {
  ViEventType out = 1;
  ViEvent context = 1;
  const ViStatus st = viWaitOnEvent(vi, type, 0, &out, &context);
  return out == 0 && context == 0 ? st : VI_ERROR_SYSTEM_ERROR;
}

// Enabling fails since no event type is on offer, while disabling or discarding all types succeeds
// with a note that there was nothing to do. The same service request gives VI_ERROR_INV_EVENT with
// VI_QUEUE but VI_ERROR_INV_MECH with 0x80, so the mechanism is checked before the type.
INSTANTIATE_TEST_SUITE_P(
    Calls, EventTest,
    ::testing::Values(
        EventCase{"EnableServiceRequest", [](ViSession vi) { return viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE, 0); },
                  VI_ERROR_INV_EVENT},
        EventCase{"EnableAll", [](ViSession vi) { return viEnableEvent(vi, VI_ALL_ENABLED_EVENTS, VI_QUEUE, 0); },
                  VI_ERROR_INV_EVENT},
        EventCase{"EnableUnknownMechanism",
                  [](ViSession vi) { return viEnableEvent(vi, VI_EVENT_SERVICE_REQ, 0x80, 0); }, VI_ERROR_INV_MECH},
        EventCase{"DisableAll", [](ViSession vi) { return viDisableEvent(vi, VI_ALL_ENABLED_EVENTS, VI_ALL_MECH); },
                  VI_SUCCESS_EVENT_DIS},
        EventCase{"DisableUnknownType", [](ViSession vi) { return viDisableEvent(vi, 0x1234, VI_QUEUE); },
                  VI_ERROR_INV_EVENT},
        EventCase{"DiscardAll", [](ViSession vi) { return viDiscardEvents(vi, VI_ALL_ENABLED_EVENTS, VI_ALL_MECH); },
                  VI_SUCCESS_QUEUE_EMPTY},
        EventCase{"WaitClearsItsOutputs", [](ViSession vi) { return Wait(vi, VI_EVENT_SERVICE_REQ); },
                  VI_ERROR_NENABLED},
        EventCase{"InstallHandler",
                  [](ViSession vi) { return viInstallHandler(vi, VI_EVENT_SERVICE_REQ, nullptr, nullptr); },
                  VI_ERROR_INV_EVENT}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// Has no expected status, because every operation in the table must give the same answers.
struct UnsupportedCase {
  const char* name;
  std::function<ViStatus(ViSession)> call;
};

void PrintTo(const UnsupportedCase& c, std::ostream* os) { *os << c.name; }

class UnsupportedTest : public ClientApiTest, public ::testing::WithParamInterface<UnsupportedCase> {};

TEST_P(UnsupportedTest, SaysNotSupportedForASessionAndInvalidForAnythingElse) {
  EXPECT_EQ(GetParam().call(OpenSerial()), VI_ERROR_NSUP_OPER);
  // The manager's handle is live and 0 is not, yet both are invalid here: the kind of object is
  // checked before the operation is turned down.
  EXPECT_EQ(GetParam().call(rm_), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(GetParam().call(0), VI_ERROR_INV_OBJECT);
}

// Some rows pass null buffers or outputs on purpose: the answer must not depend on them, and they
// must not be written through.
INSTANTIATE_TEST_SUITE_P(
    Operations, UnsupportedTest,
    ::testing::Values(
        UnsupportedCase{"ControlRen", [](ViSession vi) { return viGpibControlREN(vi, VI_GPIB_REN_ASSERT); }},
        UnsupportedCase{"ControlAtn", [](ViSession vi) { return viGpibControlATN(vi, 0); }},
        UnsupportedCase{"GpibCommand",
                        [](ViSession vi) {
                          // The count starts at 9 and must come back as 0, so that a caller who
                          // overlooks the status does not believe that bytes were sent.
                          ViUInt32 n = 9;
                          const ViStatus st = viGpibCommand(vi, reinterpret_cast<ViConstBuf>("?"), 1, &n);
                          return n == 0 ? st : VI_ERROR_SYSTEM_ERROR;
                        }},
        UnsupportedCase{"PassControl", [](ViSession vi) { return viGpibPassControl(vi, 1, VI_NO_SEC_ADDR); }},
        UnsupportedCase{"SendIfc", [](ViSession vi) { return viGpibSendIFC(vi); }},
        UnsupportedCase{"AssertTrigger", [](ViSession vi) { return viAssertTrigger(vi, 0); }},
        UnsupportedCase{"ReadAsync",
                        [](ViSession vi) {
                          ViByte buf[4];
                          // Likewise a refused read must leave no job id that a client could later
                          // wait for or terminate.
                          ViJobId job = 9;
                          const ViStatus st = viReadAsync(vi, buf, 4, &job);
                          return job == 0 ? st : VI_ERROR_SYSTEM_ERROR;
                        }},
        UnsupportedCase{"WriteAsync", [](ViSession vi) { return viWriteAsync(vi, nullptr, 0, nullptr); }},
        UnsupportedCase{"Terminate", [](ViSession vi) { return viTerminate(vi, 0, 0); }},
        UnsupportedCase{"ReadToFile", [](ViSession vi) { return viReadToFile(vi, "/dev/null", 1, nullptr); }},
        UnsupportedCase{"WriteFromFile", [](ViSession vi) { return viWriteFromFile(vi, "/dev/null", 1, nullptr); }}),
    [](const ::testing::TestParamInfo<UnsupportedCase>& info) { return std::string(info.param.name); });

TEST_F(ClientApiTest, TheManagerNamesItsMaker) {
  char maker[256] = "";
  // The attribute is asked of the manager's own session, so no resource has to be open for it.
  EXPECT_EQ(viGetAttribute(rm_, VI_ATTR_RSRC_MANF_NAME, maker), VI_SUCCESS);
  EXPECT_STREQ(maker, "QUENDA");
}

}  // namespace
}  // namespace visa_test
