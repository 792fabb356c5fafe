#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

// Two columns over a full-width run frame. Controls hidden at start sit in their own rows
// (range fields under the lists, drive notice under the lamps) or at the ends of rows
// (capture lamps, trigger direction and level), so the window reads the same with or
// without them.
ui::PanelDef PanelHandle() {
  namespace c = res::main_panel;
  constexpr int kW = 1000, kH = 680;
  // The main panel's title carries the program version, read back as a number.
  auto p = Panel(kPanelMain, "panelHandle", "QUENDA 2.21", kW, kH);
  p.callback = "CALLPANEL";
  p.menu_bar = MainMenuBar();

  constexpr int kListW = 220, kLeftW = 2 * kListW + kSpacing;
  constexpr int kRight = kMargin + kLeftW + 24, kRightW = kW - kRight - kMargin;
  constexpr int kListTop = kMargin + kCaptionHeight, kListH = 330;
  constexpr int kRangeTop = kListTop + kListH + 8;
  constexpr int kDescTop = kRangeTop + kHeight + 12 + kCaptionHeight, kDescH = 48;
  constexpr int kCommandTop = kDescTop + kDescH + 12 + kCaptionHeight;
  constexpr int kFrameTop = 596, kFrameH = kH - kMargin - 6 - kFrameTop;
  constexpr int kColumnsEnd = kFrameTop - 16;
  constexpr int kCommandH = kColumnsEnd - kCommandTop;

  constexpr int kLampTop = 44, kNoticeTop = kLampTop + 26;
  // The tables line up with the description and command boxes beside them, so the
  // column ends on the description's edge while the spectrum table is hidden.
  constexpr int kTableTop = kNoticeTop + kHeight + 8 + kCaptionHeight;
  constexpr int kTableH = kDescTop + kDescH - kTableTop;

  Row range{kRangeTop, kMargin};
  Row lamps{kLampTop, kRight};
  Row run{kFrameTop + kCaptionHeight + 10, kMargin + 10};
  auto repeat = run(Real(c::kRepeatRate, "Timer interval / s", 0, 0, 70, 15.0, 3,
                         "cbRepeatRate"));
  run.Skip(12);
  auto trigger = run(Switch(c::kTrigger, "Value trigger", 0, 0, 170, "Off", "On", 0,
                            "cbTrigger"));
  // The program labels direction and level with the first value's label and unit, so
  // both leave room for texts they do not have yet.
  auto above = run(Switch(c::kTriggerAbove, "", 0, 0, 190, "Below", "Above", 1));
  run.Skip(CaptionWidth("unit"));
  auto level = run(Real(c::kTriggerLevel, "", 0, 0, 90, 0.0, 3));

  p.controls = {
      List(c::kSignalList, "Values to be logged", kListTop, kMargin, kListW, kListH,
           "cbDataList", true),
      List(c::kAvailableList, "Available values", kListTop, kMargin + kListW + kSpacing,
           kListW, kListH, "cbSignalBox"),
      Hidden(range(Label(c::kRangeCaption, "Orders / indices", 0, 0))),
      Hidden(range(Int(c::kOrderFrom, "FROM", 0, 0, 60, 1, 1, 99))),
      Hidden(range(Int(c::kOrderTo, "TO", 0, 0, 60, 1, 1, 99))),
      Hidden(range(Button(c::kRangeOk, "OK", 0, 0, 50, "cbList_OK"))),
      Indicator(TextBox(c::kDescription, "Channel description", kDescTop, kMargin, kLeftW,
                        kDescH)),
      TextBox(c::kCommandLine, "Command", kCommandTop, kMargin, kLeftW, kCommandH),

      Indicator(Text(c::kFileName, "File", kMargin, kRight + CaptionWidth("File"),
                     kRightW - CaptionWidth("File"), "No file")),
      lamps(Led(c::kConnectionLed, "Connected", 0, 0)),
      lamps(Led(c::kSavingLed, "Saving", 0, 0)),
      Hidden(lamps(Led(c::kReceivedLed, "Samples received", 0, 0))),
      Hidden(lamps(Led(c::kWaitingLed, "Waiting for samples", 0, 0))),
      Hidden(Label(c::kDriveNotice, "Waiting for the VEDRA to go idle ...", kNoticeTop,
                   kRight, kRightW)),
      TextBox(c::kDataTable, "Data table", kTableTop, kRight, kRightW, kTableH),
      Hidden(TextBox(c::kSpectrumTable, "Spectrum", kCommandTop, kRight, kRightW, kCommandH,
                     "cbSpectrumSave")),

      Frame(c::kRunFrame, "Acquisition", kFrameTop, kMargin, kW - 2 * kMargin, kFrameH),
      repeat,
      Hidden(trigger),
      Hidden(above),
      Hidden(level),
      Timer(c::kTimer, 15.0, false, "cbTimer"),
  };
  return p;
}

}  // namespace res::panels
