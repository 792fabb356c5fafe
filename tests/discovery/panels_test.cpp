// The panels adapted to the analyzer found: list replies, option list, measuring modes,
// sensor and range choices, per-channel rows.

#include "discovery/panels.h"

#include <gtest/gtest.h>

#include "tests/discovery/start_page.h"

namespace logger_test {
namespace {

namespace rg = res::ranges;

// The first character is dropped whatever it is, '#' or 'x'. An item counts only once its
// semicolon has come, so "2,1 kHz" at the end of the second reply is lost. An item whose value is
// no number is passed over without stopping the ones behind it, and a reply without items gives an
// empty list.
TEST(ParseListReply, ItemsUpToTheLastSemicolon) {
  struct Case {
    std::string reply;
    std::vector<std::pair<int, std::string>> items;
  } cases[] = {
      {"#0,Off;1,50 Hz;2,1 kHz;", {{0, "Off"}, {1, "50 Hz"}, {2, "1 kHz"}}},
      {"#0,Off;1,50 Hz;2,1 kHz", {{0, "Off"}, {1, "50 Hz"}}},
      {"x12,AC+DC;\n", {{12, "AC+DC"}}},
      {"#bad,Off;3,Three;", {{3, "Three"}}},
      {"#", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, std::string>> got;
    for (const discovery::ListItem& i : discovery::ParseListReply(c.reply))
      got.emplace_back(i.value, i.label);
    EXPECT_EQ(got, c.items) << c.reply;
  }
}

// Bit 8 adds Flicker, bit 9 Harm100, bit 10 Trans. and bit 17 CE-Harm, while "Norm" is there even
// with no bit set.
TEST(MeasuringModes, OptionalModesInTheirOrder) {
  struct Case {
    std::int32_t options;
    std::vector<std::string> labels;
  } cases[] = {
      {0, {"Norm"}},
      {(1 << 8) | (1 << 10), {"Norm", "Flicker", "Trans."}},
      {(1 << 17) | (1 << 9) | (1 << 8) | (1 << 10),
       {"Norm", "Flicker", "Harm100", "Trans.", "CE-Harm"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const discovery::ListItem& m : discovery::MeasuringModes(c.options))
      got.push_back(m.label);
    EXPECT_EQ(got, c.labels) << c.options;
  }
  // With bit 17 alone CE-Harm is the last entry, and its mode value is 1, the same number as its
  // tab in ModeTabsAreThereExactlyForTheModesOffered.
  EXPECT_EQ(discovery::MeasuringModes(1 << 17).back().value, 1);
}

// Runs the panel adaptation without any analyzer: the program starts with no alias lines, and Load
// fills the state by hand before it calls LoadCustomSettings directly.
class Adapted : public StartPage {
 protected:
  void SetUp() override {
    StartPage::SetUp();
    Start("");
  }
  // Model 0 is a VARO1, 1 a VARO4 and 2 a VARO8; n is the number of measuring channels. The sensor
  // lines stand in channel order. They are appended and Load does not empty the box first, so
  // tests that load repeatedly give the same text for each line.
  void Load(int model, int n, std::int32_t options, const std::vector<std::string>& sensors) {
    s.as_param.model = model;
    s.config.rchan_num = n;
    for (const std::string& line : sensors) ui.AppendLine(start, res::start::kSensors, line);
    std::string ranges, currents;
    for (int k = 0; k < n; ++k) {
      // Each channel gets one line that starts with the number of ranges in it: seven voltages
      // here, three currents below. The external current ranges are a single line whatever n is.
      ranges += "7,0.1,0.3,1,3,10,30,100\n";
      currents += "3,0.15,0.3,0.6\n";
    }
    s.config.uranges = ranges;
    s.config.iranges_int = currents;
    s.config.iranges_ext = "2,10,100\n";
    discovery::LoadCustomSettings(ui, s, n, options, "#0,Off;1,50 Hz;", "#0,AC;1,DC;",
                                  "#0,1 phase;3,3 phase;", "#0,1 phase;");
  }
  std::vector<std::string> ModeLabels() { return Labels(s.panels.panelMeas, res::meas::kMode); }
  std::vector<bool> TabsHidden() {
    auto v = ui.ViewControl(s.panels.panelMeas, res::meas::kTab);
    return v ? v->tab_hidden : std::vector<bool>{};
  }
};

TEST_F(Adapted, Varo4ChannelWithoutClampOffersOnlyTheInternalShunt) {
  // Only the second sensor line says there is no clamp, so channel 2 must lose the external sensor
  // while channel 1 keeps it. The channel arguments of the range controls count from 1.
  Load(1, 4, (1 << 8) | (1 << 10), {"Clamp 20A", "No clamp", "Clamp 20A", "Clamp 20A"});
  const int pr = s.panels.panelRanges;
  EXPECT_EQ(Labels(pr, rg::CurrentSensor(1)), (std::vector<std::string>{"I-I*", "Isensor"}));
  EXPECT_EQ(Labels(pr, rg::CurrentSensor(2)), (std::vector<std::string>{"I-I*"}));
  EXPECT_EQ(Int(pr, rg::CurrentSensor(2)), 0);
  EXPECT_TRUE(Dimmed(pr, rg::SensorId(2)));
  std::string id;
  ui.GetString(pr, rg::SensorId(2), &id);
  EXPECT_EQ(id, "No clamp");
  // The labels come from the internal list, scaled to a fitting unit: 0.15 becomes "150.000000
  // mA". The external ranges 2, 10 and 100 must not show up here.
  EXPECT_EQ(Labels(pr, rg::CurrentRange(2)),
            (std::vector<std::string>{"150.000000 mA", "300.000000 mA", "600.000000 mA"}));
  // The sixth voltage range is chosen.
  EXPECT_EQ(Active(pr, rg::VoltageRange(1)), 5);
  // Index 5 in 0.1, 0.3, 1, 3, 10, 30, 100 is 30.
  EXPECT_EQ(Labels(pr, rg::VoltageRange(1))[5], "30.000000 V");
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(Visible(pr, rg::CurrentRange(k)), k <= 4) << k;

  EXPECT_EQ(ModeLabels(), (std::vector<std::string>{"Norm", "Flicker", "Trans."}));
  // This is not the number of measuring channels: four of them give 14 here, one gives 1 and eight
  // give 17 in the tests below.
  EXPECT_EQ(s.config.chan_num, 14);

  const auto options = Items(start, res::start::kOptions);
  // The list holds each option the model can have, and the tick tells which ones the analyzer
  // reported.
  ASSERT_EQ(options.size(), discovery::OptionEntries(1).size());
  for (const ui::ListItem& o : options) {
    // The item value is the bit number, 8 or 10, and not the mask passed to Load.
    const int bit = std::get<int>(o.value);
    EXPECT_EQ(o.checked, bit == 8 || bit == 10) << o.label;
  }
  EXPECT_EQ(Labels(s.panels.panelMeasN, res::meas_n::Filt(0)),
            (std::vector<std::string>{"Off", "50 Hz"}));
  EXPECT_EQ(Labels(s.panels.panelMeasN, res::meas_n::kWire),
            (std::vector<std::string>{"1 phase", "3 phase"}));
  EXPECT_EQ(Labels(s.panels.panelMeasT, res::meas_t::Src(1)),
            (std::vector<std::string>{"i", "u", "p"}));
}

TEST_F(Adapted, ModeTabsAreThereExactlyForTheModesOffered) {
  constexpr int kCE = 1 << 17, kFlicker = 1 << 8, kH100 = 1 << 9, kTrans = 1 << 10;
  // Tabs: normal, CE harmonics, flicker, order 99, transients VARO1/VARO4, VARO8.
  const struct {
    // The cases run in this order on one started program, so each meets the tabs the one before it
    // left. The second hides tabs 1 and 3, and the third has to show them again. Transients use
    // tab 4 on a VARO4 but tab 5 on a VARO8, although the option bit is the same.
    int model, n;
    std::int32_t options;
    std::vector<bool> hidden;
  } cases[] = {
      {0, 1, 0, {false, true, true, true, true, true}},
      {1, 4, kFlicker | kTrans, {false, true, false, true, false, true}},
      // A later discovery brings back what an earlier one took away.
      {1, 4, kCE | kFlicker | kH100 | kTrans, {false, false, false, false, false, true}},
      {2, 8, (8 << 24) | kH100 | kTrans, {false, true, true, false, true, false}},
      {2, 4, 4 << 24, {false, true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << " " << c.options);
    Load(c.model, c.n, c.options, std::vector<std::string>(c.n, "Sensor"));
    EXPECT_EQ(TabsHidden(), c.hidden);
    // Hidden, not dimmed: a mode the analyzer lacks has no tab at all.
    const auto tab = ui.ViewControl(s.panels.panelMeas, res::meas::kTab);
    // Only a tab that is shown must be undimmed; the dimmed flag of a hidden tab may have either
    // value.
    for (std::size_t i = 0; i < c.hidden.size(); ++i)
      EXPECT_FALSE(tab->tab_dimmed[i] && !c.hidden[i]) << i;
  }
}

TEST_F(Adapted, BaseSamplingRateFollowsTheModel) {
  const struct {
    int model, n;
    float rate;  // 0: the rate held before stays
  } cases[] = {{1, 4, 49340.0f}, {2, 8, 3000000.0f}, {0, 1, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    // Set anew before each load. Otherwise the last case, which expects the held rate, would find
    // the 3000000 of the VARO8 case.
    s.extended.base_rate = 1234.5f;
    Load(c.model, c.n, 0, std::vector<std::string>(c.n, "Sensor"));
    EXPECT_EQ(s.extended.base_rate, c.rate != 0 ? c.rate : 1234.5f);
  }
}

TEST_F(Adapted, Varo1CountsProcessInputsWithoutAnEntryForThem) {
  // Bit 7 stands for the process inputs, and no sensor line is given at all.
  Load(0, 1, 1 << 7, {});
  EXPECT_EQ(s.config.di_number, 1);
  EXPECT_EQ(s.config.ai_number, 4);
  EXPECT_EQ(Int(s.panels.panelIO, res::io::kGroup2), 1);
  for (const ui::ListItem& o : Items(start, res::start::kOptions))
    EXPECT_NE(std::get<int>(o.value), 7) << o.label;
  EXPECT_EQ(s.config.chan_num, 1);
  const int pr = s.panels.panelRanges;
  // On this model the second source is called "Shunt input", where the other two have "Isensor".
  EXPECT_EQ(Labels(pr, rg::CurrentSensor(1)), (std::vector<std::string>{"I-I*", "Shunt input"}));
  EXPECT_FALSE(Visible(pr, rg::CurrentRange(2)));
  EXPECT_FALSE(Visible(s.panels.panelMeasN, res::meas_n::Sync(1))) << "no group B";
  EXPECT_EQ(Labels(s.panels.panelMeasT, res::meas_t::Src(0)),
            (std::vector<std::string>{"i", "u", "p", "i*i", "u*u"}));
}

TEST_F(Adapted, Varo8EightChannelsStillShowFourTransientRows) {
  std::vector<std::string> sensors(8, "Sensor 100A");
  Load(2, 8, 8 << 24, sensors);
  const int pv8 = s.panels.panelTransV8;
  // Rows 5 to 8 stay hidden even though all eight channels exist.
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(Visible(pv8, res::trans_v8::Src(k)), k <= 4) << k;
  EXPECT_EQ(s.config.chan_num, 17);
  const int pr = s.panels.panelRanges;
  EXPECT_EQ(Labels(pr, rg::CurrentSensor(8)), (std::vector<std::string>{"I-I*", "Isensor", "Ihf"}));
  EXPECT_EQ(Labels(pr, rg::VoltageSensor(8)), (std::vector<std::string>{"U-U*", "Usensor"}));
  const int pn = s.panels.panelMeasN;
  EXPECT_FALSE(Visible(pn, res::meas_n::Coupl(0)));
  // Groups count from 0 here, so index 3 is group D, which needs the eight channels.
  EXPECT_TRUE(Visible(pn, res::meas_n::Trga(3)));
  EXPECT_TRUE(Visible(pn, res::meas_n::kWire2));
  // The second wiring list is filled from the last reply passed in Load, which has a single entry.
  EXPECT_EQ(Labels(pn, res::meas_n::kWire2), (std::vector<std::string>{"1 phase"}));
  EXPECT_EQ(Int(s.panels.panelScope, res::scope::kPower), 0);
  EXPECT_TRUE(Dimmed(s.panels.panelScope, res::scope::kCurrent));
  // The options hold only 8 << 24, which sets none of the mode bits.
  EXPECT_EQ(ModeLabels(), (std::vector<std::string>{"Norm"}));
}

TEST_F(Adapted, Varo8WithFourChannelsHidesGroupsCAndD) {
  Load(2, 4, 4 << 24, std::vector<std::string>(4, "Sensor"));
  const int pn = s.panels.panelMeasN;
  // Index 2 is group C. With four channels the groups end at B, index 1, whose trigger control
  // stays visible below.
  EXPECT_FALSE(Visible(pn, res::meas_n::Sync(2)));
  EXPECT_FALSE(Visible(pn, res::meas_n::kWire2));
  EXPECT_TRUE(Visible(pn, res::meas_n::Trga(1)));
}

}  // namespace
}  // namespace logger_test
