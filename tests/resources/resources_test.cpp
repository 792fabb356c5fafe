// The panel resource: complete, consistent and laid out without collisions.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "resources/panels/build.h"
#include "resources/quenda_uir.h"
#include "tests/resources/tab_pages.h"

namespace {

// Checks the panel definitions for complete ids and for a layout in which texts fit and nothing
// collides. Area and InnerTextWidth estimate the space from character counts and the constants of
// the panel builder, so no font or screen is needed. The tests turn each control into a Rect and
// compare it with its panel, its neighbours and its frames. Right and bottom edges are exclusive:
// rectangles spanning 0 to 10 and 10 to 20 touch without overlapping, and one that ends exactly on
// its container's edge still counts as inside.
struct Rect {
  int left, top, right, bottom;
  bool Overlaps(const Rect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  bool Contains(const Rect& o) const {
    return o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom;
  }
};

/// The area a control takes on its panel, its caption included.
Rect Area(const ui::ControlDef& c) {
  Rect r{c.left, c.top, c.left + c.width, c.top + c.height};
  if (c.label.empty()) return r;
  const int text = res::build::kCharWidth * static_cast<int>(c.label.size());
  if (res::build::CaptionLeft(c.kind)) r.left -= res::build::CaptionWidth(c.label);
  // A caption above starts at the control's left edge and can be wider than the control, so the
  // right edge is the farther of the two. A caption to the left extends only the left edge.
  if (res::build::CaptionAbove(c.kind)) {
    r.top -= res::build::kCaptionHeight;
    r.right = std::max(r.right, c.left + text);
  }
  return r;
}

/// Width the text of a control needs inside its own geometry, 0 if drawn outside.
int InnerTextWidth(const ui::ControlDef& c) {
  const int chars = static_cast<int>(c.label.size());
  const int w = res::build::kCharWidth;
  // The added constants are room needed beyond the characters. A button labelled "Save" needs 4
  // character widths plus 16.
  switch (c.kind) {
    case ui::ControlKind::Label: return w * chars;
    case ui::ControlKind::Button: return w * chars + 16;
    case ui::ControlKind::ToggleButton: return w * chars + 20;
    case ui::ControlKind::Led: return w * chars + res::build::kLedBox + 4;
    // The switch shows its label and both state texts within one width, so all three lengths add
    // up.
    case ui::ControlKind::BinarySwitch:
      return w * static_cast<int>(c.label.size() + c.off_text.size() + c.on_text.size()) +
             40;
    // With 0 the width check passes for every kind whose text is not inside its geometry.
    default: return 0;
  }
}

// Built once and kept for the whole run. PanelOf and Find return references and pointers into this
// object, which would dangle if each call built a new resource.
const ui::Resource& Uir() {
  static const ui::Resource r = res::QuendaUir();
  return r;
}

// Searches by id rather than position, so it holds even if the order test fails. An unknown id
// throws, which googletest reports as a failure of the running test.
const ui::PanelDef& PanelOf(int id) {
  for (const auto& p : Uir().panels)
    if (p.id == id) return p;
  throw std::runtime_error("no panel " + std::to_string(id));
}

const ui::ControlDef* Find(const ui::PanelDef& p, int id) {
  for (const auto& c : p.controls)
    if (c.id == id) return &c;
  return nullptr;
}

TEST(Resource, HoldsTheTwentySixPanelsInLoadOrder) {
  const std::vector<std::string> names = {
      "panelMeasN",  "panelMeasH",    "panelMeasF",     "panelMeasH100", "panelMeasT",
      "panelHandle", "panelStart",    "panelHandleERR", "panelIO",       "panelGraph",
      "panelRanges", "panelMeas",     "panelParam",     "panelPar2",     "panelStartStop",
      "panelCustom", "panelXTrig",    "panelDAvail",    "panelView",     "panelWait",
      "panelContinue", "panelScope",  "panelTransV8",   "panelTransParam", "panelNote",
      "panelStatus"};
  ASSERT_EQ(Uir().file_name, "quenda.uir");
  ASSERT_EQ(Uir().panels.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(Uir().panels[i].name, names[i]);
    // Ids are the position plus one; code that indexes panels with id - 1 depends on this.
    EXPECT_EQ(Uir().panels[i].id, static_cast<int>(i) + 1) << names[i];
  }
  EXPECT_EQ(PanelOf(res::kPanelMain).title, "QUENDA 2.21");
}

TEST(Resource, ControlIdsAreUniquePerPanel) {
  for (const auto& p : Uir().panels) {
    // A fresh set for each panel: control ids may repeat on different panels, so a control is
    // identified by panel and id together.
    std::set<int> ids;
    for (const auto& c : p.controls) {
      EXPECT_GT(c.id, 0) << p.name;
      EXPECT_TRUE(ids.insert(c.id).second) << p.name << " control " << c.id;
    }
  }
}

TEST(Layout, EveryControlLiesInsideItsPanel) {
  for (const auto& p : Uir().panels) {
    const Rect panel{0, 0, p.width, p.height};
    for (const auto& c : p.controls) {
      if (c.kind == ui::ControlKind::Timer) continue;
      // A caption reaching past the left or top edge gives a negative coordinate, which the
      // panel's origin at 0 rejects.
      const Rect a = Area(c);
      EXPECT_TRUE(panel.Contains(a)) << p.name << " control " << c.id << " '" << c.label
                                     << "' at " << a.left << "," << a.top << " - " << a.right
                                     << "," << a.bottom;
    }
  }
}

// Controls that share a place on purpose: only one of each pair is shown at a time.
bool Alternates(int panel, int a, int b) {
  namespace s = res::start;
  namespace v = res::view;
  static const std::set<std::tuple<int, int, int>> pairs = {
      {res::kPanelStart, s::kProjectList, s::kIdentity},
      {res::kPanelStart, s::kProjectList, s::kSensors},
      {res::kPanelStart, s::kProjectList, s::kOptions},
      {res::kPanelView, v::kGraph, v::kPhaseGraph},
  };
  // Each pair is stored in one order only and looked up in both, so the order of controls on the
  // panel does not matter.
  return pairs.count({panel, a, b}) || pairs.count({panel, b, a});
}

TEST(Layout, NoTwoControlsOverlap) {
  for (const auto& p : Uir().panels) {
    for (size_t i = 0; i < p.controls.size(); ++i) {
      const auto& a = p.controls[i];
      // Pictures act as frames and overlap their contents by design; the frame test below covers
      // them.
      if (a.kind == ui::ControlKind::Timer || a.kind == ui::ControlKind::Picture) continue;
      // Starting at i + 1 visits each pair once and never compares a control with itself.
      for (size_t j = i + 1; j < p.controls.size(); ++j) {
        const auto& b = p.controls[j];
        if (b.kind == ui::ControlKind::Timer || b.kind == ui::ControlKind::Picture) continue;
        if (Alternates(p.id, a.id, b.id)) continue;
        EXPECT_FALSE(Area(a).Overlaps(Area(b)))
            << p.name << ": '" << a.label << "' (" << a.id << ") and '" << b.label << "' ("
            << b.id << ")";
      }
    }
  }
}

TEST(Layout, FramesHoldWholeControlsBelowTheirTitle) {
  for (const auto& p : Uir().panels) {
    for (const auto& f : p.controls) {
      if (f.kind != ui::ControlKind::Picture) continue;
      const Rect frame = Area(f);
      // The top strip is reserved for the title: a frame starting at 100 accepts controls from 100
      // + kCaptionHeight downwards.
      const Rect body{frame.left, frame.top + res::build::kCaptionHeight, frame.right,
                      frame.bottom};
      for (const auto& c : p.controls) {
        if (&c == &f || c.kind == ui::ControlKind::Timer) continue;
        const Rect a = Area(c);
        // A control clear of the frame is no concern of it; one that touches its area must lie
        // wholly in the body. Other frames are tested too, so nested frames fail, because the
        // outer one overlaps the inner without fitting into it.
        if (!a.Overlaps(frame)) continue;
        EXPECT_TRUE(body.Contains(a)) << p.name << ": '" << c.label << "' (" << c.id
                                      << ") crosses frame '" << f.label << "'";
      }
    }
  }
}

TEST(Layout, TextsFitTheirControls) {
  for (const auto& p : Uir().panels)
    for (const auto& c : p.controls)
      EXPECT_GE(c.width, InnerTextWidth(c)) << p.name << ": '" << c.label << "'";
}

TEST(Layout, PagesFitTheirTabControls) {
  for (const auto& tc : AllTabPages()) {
    const auto* tab = Find(PanelOf(tc.owner), tc.tab);
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->kind, ui::ControlKind::Tab);
    for (int page : tc.pages) {
      const auto& pg = PanelOf(page);
      EXPECT_LE(pg.width, tab->width) << pg.name;
      // The tab control must be at least 30 higher than its page: a page of height 300 needs a tab
      // control of 330 or more.
      EXPECT_LE(pg.height + 30, tab->height) << pg.name;
    }
  }
}

}  // namespace
