/*
 * Assembles the whole resource by calling the builder of each panel once and collecting the
 * results under the resource's file name.
 */
#include "resources/quenda_uir.h"

#include "resources/panels/panels.h"

namespace res {

ui::Resource QuendaUir() {
  using namespace res::panels;
  ui::Resource r;
  r.file_name = kFileName;
  // The order follows the panel ids from kPanelMeasN = 1 to kPanelStatus = 26, so keep both in
  // step.
  r.panels = {PanelMeasN(),    PanelMeasH(),     PanelMeasF(),     PanelMeasH100(),
              PanelMeasT(),    PanelHandle(),    PanelStart(),     PanelHandleERR(),
              PanelIO(),       PanelGraph(),     PanelRanges(),    PanelMeas(),
              PanelParam(),    PanelPar2(),      PanelStartStop(), PanelCustom(),
              PanelXTrig(),    PanelDAvail(),    PanelView(),      PanelWait(),
              PanelContinue(), PanelScope(),     PanelTransV8(),   PanelTransParam(),
              PanelNote(),     PanelStatus()};
  return r;
}

}  // namespace res
