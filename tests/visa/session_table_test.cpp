// Handles: what belongs to what, what a closed handle answers, and the table used from
// several threads at once (each session by one thread).

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/visa/test_support.h"

namespace visa_test {
namespace {

class SessionTableTest : public VisaTest {
 protected:
  void SetUp() override {
    VisaTest::SetUp();
    visa::SetClock(clock_);
    Aliases(
        "ASRL1::INSTR = sim:VARO4?serial=1\nASRL2::INSTR = sim:VARO4?serial=2\n"
        "ASRL3::INSTR = sim:VARO4?serial=3\nASRL4::INSTR = sim:VARO4?serial=4\n");
  }
  base::FakeClock clock_;
};

TEST_F(SessionTableTest, ClosingTheManagerClosesItsSessionsAndFindLists) {
  const ViSession vi = Open("ASRL1::INSTR");
  ExpectClosingTheManagerTakesAlong(rm_, vi, "ASRL?*");
  rm_ = 0;
}

TEST_F(SessionTableTest, HandlesOfTheWrongKindAreRefused) {
  const ViSession vi = Open("ASRL1::INSTR");
  char buf[4];
  ViUInt32 n = 0;
  EXPECT_EQ(viRead(rm_, reinterpret_cast<ViBuf>(buf), 4, &n), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(viRead(0x7FFFFFFF, reinterpret_cast<ViBuf>(buf), 4, &n), VI_ERROR_INV_OBJECT);
  ViSession other = 0;
  EXPECT_EQ(viOpen(vi, "ASRL2::INSTR", VI_NO_LOCK, 0, &other), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(viOpen(rm_, "COM1", VI_NO_LOCK, 0, &other), VI_ERROR_INV_RSRC_NAME);
  ViUInt16 intf = 0;
  EXPECT_EQ(viGetAttribute(rm_, VI_ATTR_INTF_TYPE, &intf), VI_ERROR_NSUP_ATTR);
  EXPECT_EQ(viClose(VI_NULL), VI_WARN_NULL_OBJECT);
}

TEST_F(SessionTableTest, ThreadsOpenQueryAndCloseTheirOwnSessions) {
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 1; t <= 4; ++t) {
    threads.emplace_back([t, &failures] {
      const std::string name = "ASRL" + std::to_string(t) + "::INSTR";
      const std::string want = "ORTELL,VARO4," + std::to_string(t) + ",2.10\n";
      for (int round = 0; round < 20; ++round) {
        ViSession rm = 0, vi = 0;
        if (viOpenDefaultRM(&rm) != VI_SUCCESS || viOpen(rm, name.c_str(), VI_NO_LOCK, 0, &vi) != VI_SUCCESS) {
          ++failures;
          return;
        }
        viSetAttribute(vi, VI_ATTR_ASRL_BAUD, 115200);
        viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE);
        ViUInt32 n = 0;
        viWrite(vi, reinterpret_cast<ViConstBuf>("*IDN?\n"), 6, &n);
        char buf[64];
        const ViStatus st = viRead(vi, reinterpret_cast<ViBuf>(buf), sizeof buf, &n);
        if (st < 0 || std::string(buf, n) != want) ++failures;
        viClose(rm);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

// A handle names one object only: once closed, it never finds the object that takes
// its place, and handles of a table grown full are refused, not reused while open.
TEST_F(SessionTableTest, ClosedHandlesStayClosedWhenTheirSlotIsReused) {
  const ViSession first = Open("ASRL1::INSTR");
  ASSERT_EQ(viClose(first), VI_SUCCESS);
  const ViSession second = Open("ASRL1::INSTR");
  ASSERT_NE(second, first);
  ViUInt32 tmo = 0;
  EXPECT_EQ(viGetAttribute(first, VI_ATTR_TMO_VALUE, &tmo), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(viClose(first), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(viGetAttribute(second, VI_ATTR_TMO_VALUE, &tmo), VI_SUCCESS);
  std::vector<ViSession> managers;
  ViSession rm = 0;
  ViStatus st = VI_SUCCESS;
  while ((st = viOpenDefaultRM(&rm)) == VI_SUCCESS && managers.size() < 5000) managers.push_back(rm);
  EXPECT_EQ(st, VI_ERROR_ALLOC);
  EXPECT_EQ(std::set<ViSession>(managers.begin(), managers.end()).size(), managers.size());
  for (ViSession m : managers) EXPECT_EQ(viClose(m), VI_SUCCESS);
  EXPECT_EQ(viGetAttribute(second, VI_ATTR_TMO_VALUE, &tmo), VI_SUCCESS);
}

// One thread uses a session call after call (it owns it then) while another takes it
// over now and then and finally closes it: every call gives a whole answer or "invalid
// object", and none succeeds once the close has returned.
TEST_F(SessionTableTest, ASessionPassesBetweenThreadsAndClosesUnderAUser) {
  const ViSession vi = Open("ASRL1::INSTR");
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 1234), VI_SUCCESS);
  std::atomic<int> calls{0};
  std::atomic<bool> closed{false};
  std::atomic<int> wrong{0};
  std::thread user([&] {
    for (;;) {
      const bool was_closed = closed.load();
      ViUInt32 tmo = 0;
      const ViStatus st = viGetAttribute(vi, VI_ATTR_TMO_VALUE, &tmo);
      if (st == VI_ERROR_INV_OBJECT) return;
      if (st != VI_SUCCESS || (tmo != 1234 && tmo != 4321) || was_closed) ++wrong;
      ++calls;
    }
  });
  // Bounded by the user's own progress, never by time.
  for (int takeover = 1; takeover <= 50; ++takeover) {
    while (calls.load() < takeover * 100) std::this_thread::yield();
    EXPECT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, takeover % 2 ? 4321 : 1234), VI_SUCCESS);
  }
  EXPECT_EQ(viClose(vi), VI_SUCCESS);
  closed = true;
  user.join();
  EXPECT_EQ(wrong.load(), 0);
  ViUInt32 tmo = 0;
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_TMO_VALUE, &tmo), VI_ERROR_INV_OBJECT);
}

// A close waits for a read that is under way in another thread: the read ends with its
// data, not with a descriptor closed under it.
class CloseDuringReadTest : public PtySessionTest {};

TEST_F(CloseDuringReadTest, TheReadFinishesBeforeTheSessionGoes) {
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, 10000), VI_SUCCESS);
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
  std::atomic<bool> reading{false};
  ViStatus read_status = VI_SUCCESS;
  std::string got;
  std::thread reader([&] {
    ViUInt32 tmo = 0;
    viGetAttribute(vi_, VI_ATTR_TMO_VALUE, &tmo);  // the session is this thread's now
    reading = true;
    got = ReadString(vi_, 64, &read_status);
  });
  while (!reading.load()) std::this_thread::yield();
  std::atomic<bool> close_returned{false};
  ViStatus close_status = VI_ERROR_SYSTEM_ERROR;
  std::thread closer([&] {
    close_status = viClose(vi_);
    close_returned = true;
  });
  pty_.Send("reply\n");
  reader.join();
  closer.join();
  EXPECT_EQ(close_status, VI_SUCCESS);
  // The reader either got its reply or, had the close come first, found no session.
  if (read_status == VI_ERROR_INV_OBJECT) {
    EXPECT_EQ(got, "");
  } else {
    EXPECT_GE(read_status, VI_SUCCESS) << Desc(read_status);
    EXPECT_EQ(got, "reply\n");
  }
  vi_ = 0;
}

}  // namespace
}  // namespace visa_test
