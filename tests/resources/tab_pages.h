/*
 * Gives the load and layout tests one shared table of definition ids, not runtime handles, for tab
 * controls and their pages.
 */
#pragma once
// The two tabbed panels and their pages in tab order.

#include <vector>

#include "resources/quenda_uir.h"

struct TabPages {
  int owner, tab;
  std::vector<int> pages;
};

// kPanelMeas appears twice: as a page of the first entry and as the owner of the second.
inline std::vector<TabPages> AllTabPages() {
  return {
      {res::kPanelPar2, res::par2::kTab,
       {res::kPanelStart, res::kPanelRanges, res::kPanelMeas, res::kPanelIO,
        res::kPanelCustom, res::kPanelParam, res::kPanelStartStop}},
      {res::kPanelMeas, res::meas::kTab,
       {res::kPanelMeasN, res::kPanelMeasH, res::kPanelMeasF, res::kPanelMeasH100,
        res::kPanelMeasT, res::kPanelTransV8}},
  };
}
