/*
 * Builds the options page from a log file frame and an acquisition frame. The saving switch starts
 * off and the other log file controls start dimmed to match, while the acquisition settings are
 * usable at once. OK and Cancel belong to the page but start hidden, because they are needed only
 * when it is shown on its own and not inside the parameters dialog.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

// The separator ring stores character codes, so choosing "Tab" yields 9 and ";" yields 59.
ui::PanelDef PanelParam() {
  namespace c = res::param;
  auto p = Panel(kPanelParam, "panelParam", "Options", kPageWidth, kPageHeight);
  // The longest caption on the page sets this edge, so the fields of both frames line up.
  const int x = kMargin + 10 + CaptionWidth("Logging interval / s");
  // The file name takes the width left over: 110 is kept for the 98 wide Browse button with the
  // gap before it, and the last 10 for the inside of the frame.
  const int file_w = kPageWidth - x - 110 - kMargin - 10;
  // Everything but the switch itself follows the saving switch (off at start).
  p.controls = {
      Frame(c::kFrameFile, "Log file", kMargin, kMargin, kPageWidth - 2 * kMargin, 210),
      Check(c::kSaving, "Save the values to a file", kMargin + 26, kMargin + 10, 0, 0,
            "cbSaving"),
      Dimmed(Indicator(Text(c::kFileName, "File", kMargin + 54, x, file_w, "No file"))),
      Dimmed(Button(c::kFileButton, "Browse ...", kMargin + 52, x + file_w + kSpacing, 98,
                    "cbFile")),
      Dimmed(Ring(c::kSeparator, "Separator", kMargin + 82, x, 100,
                  Items({{";", 59}, {",", 44}, {"Tab", 9}, {"Space", 32}}))),
      Dimmed(Int(c::kLinesPerFile, "Lines per file", kMargin + 110, x, 100, 10000, 1,
                 10000000)),
      Dimmed(Check(c::kHeaderLine, "Header line", kMargin + 82, 400, 0, 1)),
      Dimmed(Check(c::kDateTimeCols, "Date and time columns", kMargin + 110, 400, 0, 1)),
      Dimmed(Check(c::kDecimalPoint, "Decimal point in sample and spectrum files",
                   kMargin + 138, 400, 0, 0)),

      Frame(c::kFrameAcquisition, "Acquisition", 236, kMargin, kPageWidth - 2 * kMargin,
            152),
      Real(c::kInterval, "Logging interval / s", 262, x, 100, 0.0, 2),
      Ring(c::kAveraging, "Averaging", 290, x, 160,
           Items({"Last value", "Mean", "RMS", "Minimum", "Maximum"})),
      Ring(c::kCopyMode, "Step trigger", 318, x, 100, Items({{"INIM", 0}, {"COPY", 1}})),
      Label(c::kStepCaption, "(step measuring mode)", 318, x + 100 + kSpacing),
      Check(c::kLen, "Lock the analyzer's front panel during a session", 346, x, 0, 0,
            "cbLen"),

      Hidden(CornerButton(c::kOk, "OK", p, 1, "cbParam_OK")),
      Hidden(CornerButton(c::kCancel, "Cancel", p, 0, "cbParam_Cancel")),
  };
  return p;
}

}  // namespace res::panels
