#pragma once
// One definition per panel of "quenda.uir".

#include "shell/ui/ui.h"

namespace res::panels {

ui::PanelDef PanelMeasN();
ui::PanelDef PanelMeasH();
ui::PanelDef PanelMeasF();
ui::PanelDef PanelMeasH100();
ui::PanelDef PanelMeasT();
ui::PanelDef PanelHandle();
ui::PanelDef PanelStart();
ui::PanelDef PanelHandleERR();
ui::PanelDef PanelIO();
ui::PanelDef PanelGraph();
ui::PanelDef PanelRanges();
ui::PanelDef PanelMeas();
ui::PanelDef PanelParam();
ui::PanelDef PanelPar2();
ui::PanelDef PanelStartStop();
ui::PanelDef PanelCustom();
ui::PanelDef PanelXTrig();
ui::PanelDef PanelDAvail();
ui::PanelDef PanelView();
ui::PanelDef PanelWait();
ui::PanelDef PanelContinue();
ui::PanelDef PanelScope();
ui::PanelDef PanelTransV8();
ui::PanelDef PanelTransParam();
ui::PanelDef PanelNote();
ui::PanelDef PanelStatus();
ui::MenuBarDef MainMenuBar();

/// Page sizes: the pages of the parameters dialog fill its tab control, the mode pages
/// fill the measuring-mode page's tab control.
inline constexpr int kPageWidth = 760;
inline constexpr int kPageHeight = 500;
inline constexpr int kModePageWidth = 720;
inline constexpr int kModePageHeight = 408;

}  // namespace res::panels
