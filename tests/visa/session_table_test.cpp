// Handles: what belongs to what, what a closed handle answers, and the table used from
// several threads at once (each session by one thread).

#include <gtest/gtest.h>

#include <atomic>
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
  ViFindList list = 0;
  ViUInt32 count = 0;
  char desc[VI_FIND_BUFLEN];
  ASSERT_EQ(viFindRsrc(rm_, "ASRL?*", &list, &count, desc), VI_SUCCESS);
  ASSERT_EQ(viClose(rm_), VI_SUCCESS);
  rm_ = 0;
  ViUInt32 tmo = 0;
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_TMO_VALUE, &tmo), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(viFindNext(list, desc), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(viClose(vi), VI_ERROR_INV_OBJECT);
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

}  // namespace
}  // namespace visa_test
