#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelHandle() {
  namespace c = res::main_panel;
  // The main panel's title carries the program version, read back as a number.
  auto p = Panel(kPanelMain, "panelHandle", "QUENDA 2.21", 1000, 680);
  p.callback = "CALLPANEL";
  p.menu_bar = MainMenuBar();
  constexpr int kListW = 220, kLeftW = 2 * kListW + kSpacing;
  constexpr int kRight = kMargin + kLeftW + 24, kRightW = 1000 - kRight - kMargin;
  const int top = kMargin + kCaptionHeight;
  Row range{344, kMargin};
  Row lamps{44, kRight};
  Row trigger{556, kMargin};
  p.controls = {
      List(c::kSignalList, "Values to be logged", top, kMargin, kListW, 296, "cbDataList",
           true),
      List(c::kAvailableList, "Available values", top, kMargin + kListW + kSpacing, kListW,
           296, "cbSignalBox"),
      Hidden(range(Label(c::kRangeCaption, "Orders / indices", 0, 0))),
      Hidden(range(Int(c::kOrderFrom, "FROM", 0, 0, 60, 1, 1, 99))),
      Hidden(range(Int(c::kOrderTo, "TO", 0, 0, 60, 1, 1, 99))),
      Hidden(range(Button(c::kRangeOk, "OK", 0, 0, 50, "cbList_OK"))),
      Indicator(TextBox(c::kDescription, "Channel description", 392, kMargin, kLeftW, 48)),
      TextBox(c::kCommandLine, "Command", 470, kMargin, kLeftW, 70),
      Hidden(trigger(Switch(c::kTrigger, "Value trigger", 0, 0, 0, "Off", "On", 0,
                            "cbTrigger"))),
      // The program labels direction and level with the first value's label and unit.
      Hidden(trigger(Switch(c::kTriggerAbove, "", 0, 0, 190, "Below", "Above", 1))),
      Hidden(Real(c::kTriggerLevel, "", 584, 80, 90, 0.0, 3)),
      Real(c::kRepeatRate, "Timer interval / s", 584, 320, 70, 15.0, 3, "cbRepeatRate"),
      Hidden(Label(c::kDriveNotice, "Waiting for the VEDRA to go idle ...", 616, kMargin,
                   kLeftW)),

      Indicator(Text(c::kFileName, "File", kMargin, kRight + CaptionWidth("File"),
                     kRightW - CaptionWidth("File"), "No file")),
      lamps(Led(c::kConnectionLed, "Connected", 0, 0)),
      lamps(Led(c::kSavingLed, "Saving", 0, 0)),
      Hidden(lamps(Led(c::kReceivedLed, "Samples received", 0, 0))),
      Hidden(lamps(Led(c::kWaitingLed, "Waiting for samples", 0, 0))),
      TextBox(c::kDataTable, "Data table", 96, kRight, kRightW, 360),
      Hidden(TextBox(c::kSpectrumTable, "Spectrum", 480, kRight, kRightW, 180,
                     "cbSpectrumSave")),
      Timer(c::kTimer, 15.0, false, "cbTimer"),
  };
  return p;
}

}  // namespace res::panels
