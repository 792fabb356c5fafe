/*
 * Builds the start page: connection choices and interface settings on the left, the analyzers
 * found and their details on the right. Manual selection starts off, and the interface kind with
 * its GPIB and serial fields starts hidden. The project list starts hidden too and lies over the
 * identity, sensor and option boxes, so whoever shows it must hide those.
 */
#include "resources/panels/build.h"
#include "resources/panels/panels.h"
#include "resources/quenda_uir.h"

namespace res::panels {

using namespace res::build;

ui::PanelDef PanelStart() {
  namespace c = res::start;
  auto p = Panel(kPanelStart, "panelStart", "Start", kPageWidth, kPageHeight);
  const int x = kMargin + 10;   // inside the connection frame
  const int right = 320;        // the lists and boxes
  // The right column runs from 320 to the page's margin.
  const int right_w = kPageWidth - right - kMargin;
  // The identity and sensor boxes share the column's width, with one gap between them.
  const int box_w = (right_w - kSpacing) / 2;
  // Two rings need care when edited. The project ring carries 0 and 2, not list positions, and the
  // baud ring is read as an index into the trial rates, so the order of its texts matters. The
  // option list and the project list both take their height from the page, ending at its bottom
  // margin.
  p.controls = {
      Frame(c::kFrameConnection, "Connection", kMargin, kMargin, 292, 150),
      Check(c::kDirect, "Direct measurement", kMargin + 26, x, 0, 0, "cbDirectMeasurement"),
      Button(c::kSearchAgain, "Search again", kMargin + 22, x + 170, 100, "cbSearchAgain"),
      Check(c::kLogger, "Data-logging to the VEDRA", kMargin + 54, x, 0, 1, "cbVEDRA"),
      Ring(c::kLoggerAction, "Project", kMargin + 82, x + CaptionWidth("Project"), 170,
           Items({{"New project", 0}, {"Existing projects", 2}}), "cbStartTask"),
      Check(c::kModel, "Single-channel analyzer (VARO1)", kMargin + 110, x, 0, 0, "cbDevice"),

      Frame(c::kFrameInterface, "Interface", 174, kMargin, 292, 226),
      Check(c::kManual, "Manual selection", 200, x, 0, 0, "cbOneOnly"),
      Hidden(Ring(c::kIfType, "Interface kind", 228, x + 112, 150,
                  Items({{"Serial port", 0}, {"GPIB", 1}}), "cbIFType")),
      Hidden(Int(c::kGpibAddress, "GPIB address", 256, x + 112, 60, 1, 0, 30)),
      Hidden(Label(c::kSerialLabel, "Serial port settings:", 284, x)),
      Hidden(Int(c::kComPort, "Serial port", 312, x + 112, 60, 1, 1, 256)),
      Hidden(Ring(c::kBaud, "Baud rate", 340, x + 112, 90,
                  Items({"115200", "57600", "38400", "230400"}))),
      Hidden(Int(c::kFlow, "Flow control", 368, x + 112, 60, 1, 0, 3)),

      Hidden(Label(c::kSearching, "Searching for VARO devices ...", 412, kMargin,
                   292)),

      List(c::kDeviceList, "Analyzers found", kMargin + kCaptionHeight, right, right_w, 124,
           "cbChooseIF"),
      TextBox(c::kIdentity, "Analyzer identity", 182, right, box_w, 132),
      TextBox(c::kSensors, "Sensors", 182, right + box_w + kSpacing, box_w, 132),
      List(c::kOptions, "Options", 350, right, right_w, kPageHeight - 350 - kMargin, {}, true),
      Hidden(List(c::kProjectList, "Projects on the VEDRA drive", 182, right, right_w,
                  kPageHeight - 182 - kMargin, "cbPrList")),
  };
  return p;
}

}  // namespace res::panels
