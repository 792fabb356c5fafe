// The instrument search on the start page against simulated analyzers on serial and
// GPIB aliases: trial rates, grey entries the selection avoids, manual probing.

#include "measure/search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include "tests/discovery/start_page.h"
#include "tests/support/case_name.h"

namespace logger_test {
namespace {

namespace st = res::start;

const std::string kGrey = "\033fgA0A0A0";

struct RateCase {
  int baud;    // the analyzer's line speed
  int trials;  // trials the search needs to find it
};

class TrialRates : public StartPage, public ::testing::WithParamInterface<RateCase> {};

TEST_P(TrialRates, FoundAtItsRateAndExploredWithoutAClick) {
  const RateCase c = GetParam();
  Start("ASRL1::INSTR = sim:VARO4?baud=" + std::to_string(c.baud) + "\n");
  const auto t0 = h.clock.Now();
  Search();
  ASSERT_EQ(s.search.viparam.size(), 1u);
  const state::SearchEntry& e = s.search.viparam[0];
  EXPECT_EQ(e.unusable, 0) << e.identity;
  EXPECT_EQ(e.baud, c.baud);
  EXPECT_EQ(e.flow, 1);
  EXPECT_NE(e.identity.find("VARO4"), std::string::npos);
  // Every trial pays the device clear's pause: the rate was reached by trying in order.
  EXPECT_GE(h.clock.Now() - t0, std::chrono::seconds(2 * c.trials));
  // One analyzer found: the discovery ran and took the entry's line settings.
  EXPECT_EQ(s.iface.if_type, state::kIfSerial);
  EXPECT_EQ(s.iface.com_port, 1);
  EXPECT_EQ(s.iface.baud, c.baud);
  EXPECT_FALSE(Visible(start, st::kSearching));
  EXPECT_FALSE(ui.WaitCursor());
}

INSTANTIATE_TEST_SUITE_P(Rates, TrialRates,
                         ::testing::Values(RateCase{115200, 1}, RateCase{57600, 2},
                                           RateCase{38400, 3}, RateCase{230400, 4}),
                         [](const auto& info) { return "Baud" + std::to_string(info.param.baud); });

class SearchPage : public StartPage {};

TEST_F(SearchPage, UnusableEntriesAreGreyAndCannotBeChosen) {
  // Port 2 names a device that is not there, port 3 an analyzer at a rate never tried.
  Start(
      "ASRL1::INSTR = sim:VARO4\nASRL2::INSTR = /nonexistent/tty\n"
      "ASRL3::INSTR = sim:VARO1?baud=9600\nASRL4::INSTR = sim:VARO8\n");
  Search();
  ASSERT_EQ(s.search.viparam.size(), 4u);
  const std::vector<int> unusable = {0, 1, 1, 0};
  const auto items = Items(start, st::kDeviceList);
  ASSERT_EQ(items.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.search.viparam[i].unusable, unusable[i]) << i;
    EXPECT_EQ(items[i].label.rfind(kGrey, 0) == 0, unusable[i] == 1) << items[i].label;
    EXPECT_EQ(std::get<int>(items[i].value), i);
  }
  EXPECT_NE(items[2].label.find(measure::kNoResponseText), std::string::npos) << items[2].label;
  EXPECT_EQ(s.search.viparam[2].baud, 230400) << "the last trial's rate";
  // Two analyzers: nothing is explored until the operator chooses; the last usable one
  // is selected.
  EXPECT_EQ(Active(start, st::kDeviceList), 3);
  EXPECT_EQ(Lines(start, st::kIdentity).size(), 0u);

  // Clicks, double clicks and arrow keys never rest on a grey entry.
  ui.UserSelectItem(start, st::kDeviceList, 0);
  EXPECT_EQ(Active(start, st::kDeviceList), 0);
  ui.UserSelectItem(start, st::kDeviceList, 2);
  EXPECT_EQ(Active(start, st::kDeviceList), 0);
  ui.UserControlKey(start, st::kDeviceList, ui::kKeyDown);
  EXPECT_EQ(Active(start, st::kDeviceList), 0);
  EXPECT_EQ(ui.CallCtrlCallback(start, st::kDeviceList, ui::Event::KeyPress, ui::kKeyDown, 0), 1);
  ui.UserSelectItem(start, st::kDeviceList, 3);
  EXPECT_EQ(Active(start, st::kDeviceList), 3);
  ui.UserControlKey(start, st::kDeviceList, ui::kKeyUp);
  EXPECT_EQ(Active(start, st::kDeviceList), 3);
  ui.UserDoubleClick(start, st::kDeviceList, 1);
  EXPECT_EQ(Active(start, st::kDeviceList), 3);
  EXPECT_EQ(Lines(start, st::kIdentity).size(), 0u) << "a grey entry starts no discovery";
}

TEST_F(SearchPage, NothingFoundFallsBackToTheLogger) {
  // Port 0 is never searched, and the only other port is silent.
  Start("ASRL0::INSTR = sim:VARO4\nASRL2::INSTR = sim:VARO4?baud=1200\n");
  h.op.ExpectMessage(measure::kSearchResultTitle, measure::kNothingFoundText);
  Search();
  ASSERT_EQ(s.search.viparam.size(), 1u);
  EXPECT_STREQ(s.search.viparam[0].intf_name, "ASRL2");
  EXPECT_EQ(Int(start, st::kLogger), 1);
  EXPECT_EQ(Int(start, st::kDirect), 0);
  EXPECT_TRUE(Dimmed(start, st::kDeviceList));
  EXPECT_FALSE(Dimmed(start, st::kLoggerAction));
}

// A run leaves the analyzer answering in packed blocks; the next search still reads
// its identity as text.
TEST_F(SearchPage, AnIdentityInPackedFormIsReadAsText) {
  Start("ASRL1::INSTR = sim:VARO4\n");
  ViSession rm = 0, vi = 0;
  ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
  ASSERT_EQ(viOpen(rm, "ASRL1::INSTR", VI_NULL, VI_NULL, &vi), VI_SUCCESS);
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_ASRL_BAUD, 115200), VI_SUCCESS);
  static constexpr char kPacked[] = "FORM PACKED\n";
  ViUInt32 put = 0;
  ASSERT_EQ(viWrite(vi, reinterpret_cast<const ViByte*>(kPacked), sizeof kPacked - 1, &put), VI_SUCCESS);
  viClose(rm);
  Search();
  ASSERT_EQ(s.search.viparam.size(), 1u);
  EXPECT_EQ(s.search.viparam[0].identity.rfind("ORTELL,VARO4,", 0), 0u) << s.search.viparam[0].identity;
}

// A port another program holds is listed in grey with who holds it, and not probed.
TEST_F(SearchPage, APortInUseIsListedWithItsHolderAndNotProbed) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave = ::ptsname(master);
  const int holder = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  Start("ASRL1::INSTR = " + slave + "\n");
  h.op.ExpectMessage(measure::kSearchResultTitle, measure::kNothingFoundText);
  const auto t0 = h.clock.Now();
  Search();
  EXPECT_LT(h.clock.Now() - t0, std::chrono::seconds(2)) << "no trial's device clear";
  ::close(holder);
  ::close(master);
  ASSERT_EQ(s.search.viparam.size(), 1u);
  EXPECT_EQ(s.search.viparam[0].unusable, 1);
  EXPECT_NE(s.search.viparam[0].identity.find(slave + " is in use by PID " + std::to_string(::getpid())),
            std::string::npos)
      << s.search.viparam[0].identity;
}

// Each entry says its full resource name, what it reaches and its address, also when
// it does not open: two instruments on one board are told apart, a missing serial port
// is still a serial one.
TEST_F(SearchPage, EntriesCarryTheFullNameTheDeviceAndTheAddress) {
  Start("ASRL2::INSTR = /nonexistent/tty\nGPIB0::7::INSTR = sim:VARO8\nGPIB0::9::INSTR = sim:VARO4\n");
  Search();
  struct Want {
    const char* resource;
    const char* device;
    std::uint16_t intf_type, intf_num;
  };
  const std::vector<Want> want = {{"ASRL2::INSTR", "/nonexistent/tty", VI_INTF_ASRL, 2},
                                  {"GPIB0::7::INSTR", "sim:VARO8", VI_INTF_GPIB, 7},
                                  {"GPIB0::9::INSTR", "sim:VARO4", VI_INTF_GPIB, 9}};
  ASSERT_EQ(s.search.viparam.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const state::SearchEntry& e = s.search.viparam[i];
    EXPECT_EQ(e.resource, want[i].resource);
    EXPECT_EQ(e.device, want[i].device) << e.resource;
    EXPECT_EQ(e.intf_type, want[i].intf_type) << e.resource;
    EXPECT_EQ(e.intf_num, want[i].intf_num) << e.resource;
  }
}

struct IdentityCase {
  const char* what;
  const char* reply;
  const char* text;
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.what; }

class Identity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(Identity, IsTheTextInEitherForm) {
  EXPECT_EQ(measure::IdentityText(GetParam().reply), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Identity,
    ::testing::Values(IdentityCase{"text", "ORTELL,VARO4,101234,2.10\n", "ORTELL,VARO4,101234,2.10\n"},
                      IdentityCase{"packed", "#224ORTELL,VARO4,101234,2.10\n", "ORTELL,VARO4,101234,2.10"},
                      IdentityCase{"packed_and_cut", "#240ORTELL,VARO4", "ORTELL,VARO4"},
                      IdentityCase{"hash_without_digits", "#xORTELL", "#xORTELL"},
                      IdentityCase{"zero_digit_count", "#0ORTELL", "#0ORTELL"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SearchPage, NoResourceAtAll) {
  Start("");
  h.op.ExpectMessage(measure::kSearchResultTitle, measure::kNothingFoundText);
  Search();
  EXPECT_TRUE(s.search.viparam.empty());
  EXPECT_EQ(Int(start, st::kLogger), 1);
}

TEST_F(SearchPage, ManualModeProbesOnlyTheGivenInterface) {
  Start("ASRL1::INSTR = sim:VARO4\nGPIB0::5::INSTR = sim:VARO4\nGPIB0::6::INSTR = sim:VARO4\n");
  ui.UserClick(start, st::kManual);
  EXPECT_TRUE(Visible(start, st::kIfType));
  EXPECT_TRUE(Visible(start, st::kComPort));
  ui.UserSetValue(start, st::kIfType, 1);
  EXPECT_TRUE(Visible(start, st::kGpibAddress));
  EXPECT_FALSE(Visible(start, st::kComPort));
  EXPECT_FALSE(Visible(start, st::kBaud));
  ui.UserSetValue(start, st::kGpibAddress, 5);
  Search();
  ASSERT_EQ(s.search.viparam.size(), 1u);
  EXPECT_EQ(s.search.viparam[0].intf_type, VI_INTF_GPIB);
  EXPECT_EQ(s.search.viparam[0].intf_num, 5);
  EXPECT_EQ(s.iface.if_type, state::kIfGpib);
  EXPECT_EQ(s.iface.gpib_address, 5);
}

TEST_F(SearchPage, ManualSerialTriesOnlyTheChosenRateAndFlow) {
  Start("ASRL3::INSTR = sim:VARO4?baud=57600\n");
  ui.UserClick(start, st::kManual);
  ui.UserSetValue(start, st::kComPort, 3);
  ui.UserSetValue(start, st::kBaud, 2);  // 38400: wrong for this analyzer
  ui.UserSetValue(start, st::kFlow, 0);
  h.op.ExpectMessage(measure::kSearchResultTitle, measure::kNothingFoundText);
  Search();
  ASSERT_EQ(s.search.viparam.size(), 1u);
  EXPECT_EQ(s.search.viparam[0].unusable, 1);
  EXPECT_EQ(s.search.viparam[0].baud, 38400);
  EXPECT_EQ(s.search.viparam[0].flow, 0);
}

TEST_F(SearchPage, DirectSwitchCannotBeClickedOff) {
  Start("ASRL1::INSTR = sim:VARO4\n");
  Search();
  ASSERT_EQ(Int(start, st::kDirect), 1);
  ui.UserClick(start, st::kDirect);
  EXPECT_EQ(Int(start, st::kDirect), 1);
  EXPECT_EQ(s.search.viparam.size(), 1u) << "no second search";
}

TEST(DeviceListItem, TabStopFollowsTheListWidth) {
  state::SearchEntry e;
  std::snprintf(e.intf_name, sizeof e.intf_name, "ASRL1::INSTR");
  e.identity = "ORTELL,VARO4,1,2.10\n";
  EXPECT_EQ(measure::DeviceListItem(e, 600), "ASRL1::INSTR\033p100lORTELL,VARO4,1,2.10");
  e.unusable = 1;
  EXPECT_EQ(measure::DeviceListItem(e, 450), kGrey + "ASRL1::INSTR\033p75lORTELL,VARO4,1,2.10");
}

}  // namespace
}  // namespace logger_test
