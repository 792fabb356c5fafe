// Discovery through a VEDRA drive's files, played from the start page.

#include <gtest/gtest.h>

#include <fstream>

#include "discovery/discovery.h"
#include "resources/panels/build.h"
#include "tests/discovery/start_page.h"
#include "tests/support/case_name.h"

namespace logger_test {
namespace {

namespace st = res::start;

// Appends the value low byte first, whatever the host's byte order. The cast to unsigned keeps the
// shifts well defined for a negative value. 0x08000100 goes out as 00 01 00 08.
void PutInt(std::string* out, std::int32_t v) {
  for (int i = 0; i < 4; ++i)
    out->push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
}
// Length-prefixed text: the count covers every byte, line ends included, and no terminator
// follows. "2,1,10\n" becomes the number 7 and then its 7 bytes.
void Text(std::string* out, const std::string& t) {
  PutInt(out, static_cast<std::int32_t>(t.size()));
  *out += t;
}

/// A VARO8 "varo.par" with `k` channels in its options word.
std::string Varo8Par(int k, bool lists) {
  std::string p;
  Text(&p, "ORTELL,VARO8,800123,3.0.17b\n");
  // The channel count sits in the top byte, where PlanOf looks for it: k = 8 gives 0x08000100.
  PutInt(&p, (k << 24) | (1 << 8));
  // Six texts for each channel, in a fixed order: the sensor name, two range lists of their own
  // and three equal ones. Nothing marks a field, so its position alone tells what it is.
  for (int i = 1; i <= k; ++i) {
    Text(&p, "#Sensor " + std::to_string(i) + "\r\n");
    Text(&p, "2,1,10\n");
    Text(&p, "2,0.1,1\n");
    for (int j = 0; j < 3; ++j) Text(&p, "3,0.15,0.3,0.6\n");
  }
  // Without these three the file ends right after the last channel, the form the old firmware test
  // needs.
  if (lists) {
    Text(&p, "#0,Off;1,50 Hz;");
    Text(&p, "#0,AC;");
    Text(&p, "#0,1 phase;");
  }
  return p;
}

// Gives each test an empty drive folder with the logger already chosen; a test writes the drive's
// files first and then calls NewProject.
class Vedra : public StartPage {
 protected:
  void SetUp() override {
    StartPage::SetUp();
    Start("");
    drive = dir / "drive";
    fs::create_directory(drive);
    ui.UserClick(start, st::kLogger);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(drive / name, std::ios::binary) << bytes;
  }
  /// Chooses a new data file on the drive; `title` and `text` the message that follows.
  int NewProject(const std::string& title = {}, const std::string& text = {}) {
    // The answers are queued before the callback, which asks for them while it runs. The 2 goes
    // with a new file name; ExistingFileIsRefused uses 1.
    h.op.ExpectFile(discovery::kSelectFileTitle, 2, (drive / "data.txt").string());
    if (!title.empty()) h.op.ExpectMessage(title, text);
    return ui.CallCtrlCallback(start, st::kLoggerAction, ui::Event::LeftDoubleClick, 0, 0);
  }
  fs::path drive;
};

TEST_F(Vedra, EightChannelVaro8FromItsParameterFile) {
  Write("syslog", "boot\n");
  Write("varo.par", Varo8Par(8, true));
  ASSERT_EQ(NewProject(), 0);
  EXPECT_EQ(s.iface.if_type, state::kIfLogger);
  EXPECT_EQ(s.as_param.model, 2);
  EXPECT_EQ(s.config.rchan_num, 8);
  // One 7-byte line for each channel, 56 bytes in all.
  EXPECT_EQ(s.config.uranges.size(), 8 * std::string("2,1,10\n").size());
  EXPECT_EQ(s.config.iranges_hf.substr(0, 15), "3,0.15,0.3,0.6\n");
  const auto sensors = Lines(start, st::kSensors);
  ASSERT_EQ(sensors.size(), 8u);
  EXPECT_EQ(sensors[7], "Sensor 8");
  // The file says 3.0.17b; the firmware is cut to six characters.
  EXPECT_EQ(Lines(start, st::kIdentity),
            (std::vector<std::string>{"VARO8", "ORTELL", "800123", "3.0.17"}));
  EXPECT_EQ(Labels(s.panels.panelMeasN, res::meas_n::Filt(3)),
            (std::vector<std::string>{"Off", "50 Hz"}));
  EXPECT_FALSE(Dimmed(s.panels.panelHandle, res::main_panel::kAvailableList));
}

TEST_F(Vedra, SensorBoxShowsOneLinePerChannel) {
  Write("syslog", "");
  // The second 8 comes after 1 has hidden the box, so it must also come back at full height.
  for (int k : {8, 4, 1, 8}) {
    SCOPED_TRACE(k);
    Write("varo.par", Varo8Par(k, true));
    ASSERT_EQ(NewProject(), 0);
    const auto box = ui.ViewControl(start, st::kSensors);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->visible, k > 1);
    if (k > 1) {
      EXPECT_EQ(box->height, res::build::TextBoxHeight(k));
      EXPECT_EQ(box->lines.size(), static_cast<std::size_t>(k));
    }
    // Frees the name so that the next round can choose it as a new file again; removing a missing
    // file is no error.
    std::filesystem::remove(drive / "data.txt");
  }
}

TEST_F(Vedra, OldFirmwareEndsAfterTheChannels) {
  Write("syslog", "");
  Write("varo.par", Varo8Par(4, false));
  // The message is only a notice: the result is still 0 and the channels read so far count.
  ASSERT_EQ(
      NewProject("VEDRA", "Old firmware of VEDRA connected.\n Contact manufacturer to update"), 0);
  EXPECT_EQ(s.config.rchan_num, 4);
}

struct SyslogCase {
  std::size_t size;
  bool cleared;
};
class SyslogLimit : public Vedra, public ::testing::WithParamInterface<SyslogCase> {};

// The limit is decimal and exclusive: 1000000 bytes stay, 1000001 are emptied. The file itself
// remains, with size 0.
TEST_P(SyslogLimit, ClearedOnlyAboveOneMegabyte) {
  Write("syslog", std::string(GetParam().size, 'x'));
  Write("varo.par", Varo8Par(4, true));
  if (GetParam().cleared)
    ASSERT_EQ(NewProject("Warning", "syslog contains more than 1 MB. QUENDA will clear it"), 0);
  else
    ASSERT_EQ(NewProject(), 0);
  EXPECT_EQ(fs::file_size(drive / "syslog"), GetParam().cleared ? 0u : GetParam().size);
}
INSTANTIATE_TEST_SUITE_P(Sizes, SyslogLimit,
                         ::testing::Values(SyslogCase{1000000, false}, SyslogCase{1000001, true}),
                         [](const auto& info) { return std::to_string(info.param.size) + "Bytes"; });

TEST_F(Vedra, NoAnalyzerBehindTheVedra) {
  Write("syslog", "");
  std::string par;
  // A zero length makes the identity empty, and the second zero is the options word.
  PutInt(&par, 0);
  PutInt(&par, 0);
  Write("varo.par", par);
  EXPECT_EQ(
      NewProject("No measuring instrument found",
                 "There is no VARO connected to VEDRA.\nConnect the VARO and restart your VEDRA."),
      -1);
}

TEST_F(Vedra, ExistingFileIsRefused) {
  Write("data.txt", "old");
  h.op.ExpectFile(discovery::kSelectFileTitle, 1, (drive / "data.txt").string());
  EXPECT_EQ(ui.CallCtrlCallback(start, st::kLoggerAction, ui::Event::LeftDoubleClick, 0, 0), -1);
  EXPECT_NE(s.iface.if_type, state::kIfLogger);
}

TEST_F(Vedra, APathTooLongForTheSetUpIsRefusedWithItsReason) {
  // Three folders of 90 characters add over 270 to the drive's path. They are never created, as
  // the refusal depends on the length alone.
  const std::string folder(90, 'f');
  const std::string path = (drive / folder / folder / folder / "data.txt").string();
  h.op.ExpectFile(discovery::kSelectFileTitle, 2, path);
  h.op.ExpectMessage("Error", "The path is too long (" + std::to_string(path.size()) + " characters",
                     ui::Match::Substring);
  EXPECT_EQ(ui.CallCtrlCallback(start, st::kLoggerAction, ui::Event::LeftDoubleClick, 0, 0), -1);
  EXPECT_NE(s.iface.if_type, state::kIfLogger);
  EXPECT_STREQ(s.as_param.file_name, "No file");
}

TEST(SplitIdentity, FieldsAndFirmwareCut) {
  const state::VaroxIdentity v = discovery::SplitIdentity("ORTELL,VARO4,101234,2.10.345\n");
  EXPECT_STREQ(v.maker, "ORTELL");
  EXPECT_STREQ(v.model, "VARO4");
  EXPECT_STREQ(v.serial_number, "101234");
  EXPECT_STREQ(v.firmware, "2.10.3");
}

// Models 0 and 1 have fixed counts whatever the options word says; model 2 takes its top byte, so
// 15 there is capped at 8.
TEST(PlanOf, ChannelsFollowTheModel) {
  EXPECT_EQ(discovery::PlanOf(0, 8 << 24).channels, 1);
  EXPECT_EQ(discovery::PlanOf(1, 0).channels, 4);
  EXPECT_EQ(discovery::PlanOf(2, 8 << 24).channels, 8);
  EXPECT_EQ(discovery::PlanOf(2, 8 << 24).detectors, 3);
  EXPECT_EQ(discovery::PlanOf(2, 15 << 24).channels, 8) << "never more rows than the panels have";
}

}  // namespace
}  // namespace logger_test
