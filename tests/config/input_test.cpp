// The parameters dialog refuses what it cannot read before it closes: texts that must be
// dates, times or durations, and a log file that cannot be created.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "config/take_dialog.h"
#include "measure/log_files.h"
#include "resources/quenda_uir.h"
#include "tests/config/dialog_fixture.h"
#include "tests/support/case_name.h"

namespace config {
namespace {

namespace ss = res::start_stop;

// One unreadable entry: the switch that makes the field count, the field itself, the text typed
// and the label by which the message must name it.
struct BadText {
  int limit_switch;  // the duration or the date/time switch
  int control;
  const char* text;
  const char* label;  // the field as the message names it
};

class RefusedText : public Dialog, public ::testing::WithParamInterface<BadText> {};

// Turns the limit on, types the bad text and confirms. The confirmation has to fail with -1, name
// the field together with the refused text, and leave the dialog open on the page where the field
// can be corrected.
TEST_P(RefusedText, IsNamedAndTheDialogStaysOnItsPage) {
  const BadText& bad = GetParam();
  UseModel(state::kModelVaro4);
  const int p = state.panels.panelStartStop;
  ui.SetValue(p, bad.limit_switch, 1);
  ui.CallCtrlCallback(p, bad.limit_switch, ui::Event::Commit, 0, 0);
  ui.SetValue(p, bad.control, std::string(bad.text));
  op.ExpectMessage(kInputErrorTitle, std::string("\"") + bad.label + "\" is not taken: \"" +
                                         bad.text + "\"", ui::Match::Substring);
  EXPECT_EQ(Confirm(kModeNormal), -1);
  EXPECT_TRUE(DialogUp());
  EXPECT_EQ(ActiveTab(), TabOf(p));
  // TabOf looks the page up from its panel; comparing with the fixed page number as well guards
  // against both sides of the check above being wrong in the same way.
  EXPECT_EQ(ActiveTab(), res::par2::kStartStopPage);
  // In the duration cases the switch was on, so a 0 here shows that the texts are checked before
  // the record is filled.
  EXPECT_EQ(state.as_param.duration_limited, 0) << "nothing was taken";
}

// Readable numbers are not enough: a duration of zero, 75 minutes, hour 25 and month 13 are
// refused, and so are days the month lacks, such as 29/2 in 2027, which is no leap year. Label and
// text together form the test name, because several cases share a field and GoogleTest wants
// unique names.
INSTANTIATE_TEST_SUITE_P(
    Fields, RefusedText,
    ::testing::Values(BadText{ss::kDurationSwitch, ss::kDuration, "abc", "Duration (h:m:s)"},
                      BadText{ss::kDurationSwitch, ss::kDuration, "00:00:00", "Duration (h:m:s)"},
                      BadText{ss::kDurationSwitch, ss::kDuration, "1:75:00", "Duration (h:m:s)"},
                      BadText{ss::kDateSwitch, ss::kStopTime, "25:00:00", "Stop time"},
                      BadText{ss::kDateSwitch, ss::kStartDate, "tomorrow", "Start date"},
                      BadText{ss::kDateSwitch, ss::kStopDate, "1/13/2026", "Stop date"},
                      BadText{ss::kDateSwitch, ss::kStopDate, "31/2/2027", "Stop date"},
                      BadText{ss::kDateSwitch, ss::kStartDate, "29/2/2027", "Start date"},
                      BadText{ss::kDateSwitch, ss::kStopDate, "31/4/2027", "Stop date"}),
    [](const auto& info) { return test_support::CaseWords(std::string(info.param.label) + " " + info.param.text); });

// A start and a stop as typed, dates in the order day/month/year, and whether the stop lies before
// the start.
struct Limits {
  const char* name;
  const char* start_date;
  const char* start_time;
  const char* stop_date;
  const char* stop_time;
  bool warned;
};

void PrintTo(const Limits& c, std::ostream* os) { *os << c.name; }

class DateLimits : public Dialog, public ::testing::WithParamInterface<Limits> {};

// A stop before the start is only warned of: the confirmation still returns 0 and the dates are
// taken as typed.
TEST_P(DateLimits, AreTakenAndAStopBeforeTheStartIsWarnedOf) {
  const Limits& l = GetParam();
  UseModel(state::kModelVaro4);
  const int p = state.panels.panelStartStop;
  ui.SetValue(p, ss::kDateSwitch, 1);
  ui.CallCtrlCallback(p, ss::kDateSwitch, ui::Event::Commit, 0, 0);
  ui.SetValue(p, ss::kStartDate, std::string(l.start_date));
  ui.SetValue(p, ss::kStartTime, std::string(l.start_time));
  ui.SetValue(p, ss::kStopDate, std::string(l.stop_date));
  ui.SetValue(p, ss::kStopTime, std::string(l.stop_time));
  if (l.warned) op.ExpectMessage(kStopBeforeStartTitle, kStopBeforeStartText);
  ASSERT_EQ(Confirm(kModeNormal), 0);
  EXPECT_EQ(state.as_param.date_limited, 1);
  int day = 0, month = 0, year = 0;
  // The expected numbers come from the same text that was typed, so a new case needs no separate
  // day, month and year.
  ReadThreeInts(l.stop_date, &day, &month, &year);
  EXPECT_EQ(state.as_param.stop_day, day);
  EXPECT_EQ(state.as_param.stop_month, month);
  EXPECT_EQ(state.as_param.stop_year, year);
}

// The warned cases differ first in year, month or second. In "stop a month earlier" the stop has
// the later day and hour, 28 against 5 and 13 against 12, so a comparison that did not start with
// year and month would miss it. A stop date of 0/0/0 is accepted without a warning and stored as
// zeros.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateLimits,
    ::testing::Values(Limits{"stop a day later", "5/1/2027", "12:00:00", "6/1/2027", "08:00:00", false},
                      Limits{"leap day", "28/2/2028", "00:00:00", "29/2/2028", "00:00:00", false},
                      Limits{"zero stop date", "24/12/2023", "00:00:00", "0/0/0", "00:00:00", false},
                      Limits{"stop a year earlier", "5/1/2027", "12:00:00", "5/1/2026", "13:00:00", true},
                      Limits{"stop a month earlier", "5/2/2027", "12:00:00", "28/1/2027", "13:00:00", true},
                      Limits{"stop a second earlier", "5/1/2027", "12:00:00", "5/1/2027", "11:59:59", true}),
    [](const auto& info) { return test_support::CaseWords(info.param.name); });

TEST_F(Dialog, AReadableDurationIsTaken) {
  UseModel(state::kModelVaro4);
  const int p = state.panels.panelStartStop;
  ui.SetValue(p, ss::kDurationSwitch, 1);
  ui.CallCtrlCallback(p, ss::kDurationSwitch, ui::Event::Commit, 0, 0);
  ui.SetValue(p, ss::kDuration, std::string("01:02:03"));
  ASSERT_EQ(Confirm(kModeNormal), 0);
  EXPECT_EQ(state.as_param.duration_limited, 1);
  // 1 * 3600 + 2 * 60 + 3 = 3723, so one number checks hours, minutes and seconds together.
  EXPECT_EQ(state.as_param.dur_hour * 3600 + state.as_param.dur_min * 60 + state.as_param.dur_sec,
            3723);
}

// The file is tried while the dialog is being confirmed, not at the first measurement. After the
// refusal the chooser returns; cancelling it lets the confirmation succeed with logging off.
TEST_F(Dialog, ALogFileThatCannotBeCreatedIsRefusedAtTheConfirmation) {
  UseModel(state::kModelVaro4);
  ui.SetValue(state.panels.panelParam, res::param::kSaving, 1);
  // The parent folder is never made, so creating the file fails whatever the permissions are.
  const std::string nowhere = (dir_ / "no such folder" / "run.txt").string();
  op.ExpectFile(measure::kLogChooserTitle, 2, nowhere);
  op.ExpectMessage("Error", std::string(measure::kCannotCreateText) + nowhere, ui::Match::Substring);
  op.ExpectFile(measure::kLogChooserTitle, 0);
  ASSERT_EQ(Confirm(kModeNormal), 0);
  EXPECT_EQ(state.as_param.data_file, 0);
  int lamp = -1;
  ui.GetInt(state.panels.panelHandle, res::main_panel::kSavingLed, &lamp);
  EXPECT_EQ(lamp, 0);
}

}  // namespace
}  // namespace config
