/*
 * Places a panel's controls when its canvas is larger or smaller than the design. Note registers a
 * control with its design rectangle and a callback; the extents of the growing controls define one
 * AxisStretch per axis, and PlaceRect sends rectangles through both. Resizes and design changes
 * run all entries again through Relayout, which recomputes positions from the design, so rounding
 * errors do not add up.
 */
#include "shell/qt/panel_canvas.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace qtui {
namespace {

// A window's canvas may lose this share of what grows in height: enough for the main
// window, its readout, trends and status bar on a laptop screen, little enough that the
// rows between its lists keep their room.
constexpr double kShrink = 0.5;
// A text field this wide is a path or a title: it takes the canvas' width.
constexpr int kWideText = 200;

}  // namespace

Gives GivesOf(ui::ControlKind kind, const QRect& design) {
  using K = ui::ControlKind;
  switch (kind) {
    case K::ListBox:
    case K::TextBox:
    case K::Graph:
    case K::StripChart:
    case K::Tab:
      return {Give::Grows, Give::Grows};
    case K::Picture:
      return {Give::Spans, Give::Spans};
    case K::String:
      // A field 200 wide stretches sideways, one of 199 keeps its width; neither changes height.
      return {design.width() >= kWideText ? Give::Spans : Give::Keeps, Give::Keeps};
    default:
      return {};
  }
}

AxisStretch::AxisStretch(std::vector<std::pair<int, int>> spans, int design, int actual)
    : change_(actual - design) {
  // Sorting lets one pass merge spans that overlap or touch, so lists side by side are counted
  // once: 10 to 60 and 40 to 100 become 10 to 100, covering 90.
  std::sort(spans.begin(), spans.end());
  for (const auto& s : spans) {
    if (s.second <= s.first) continue;
    if (!merged_.empty() && s.first <= merged_.back().second)
      merged_.back().second = std::max(merged_.back().second, s.second);
    else
      merged_.push_back(s);
  }
  for (const auto& m : merged_) covered_ += m.second - m.first;
}

// Moves a point by the part of the change that falls before it. With a span of 50 to 150 and a
// canvas going from 200 to 300, 50 stays, 100 goes to 150 and 200 to 300. When nothing grows,
// points stay put and the extra room is left at the far end.
double AxisStretch::Map(double at) const {
  if (covered_ <= 0 || change_ == 0) return at;
  double before = 0;
  for (const auto& m : merged_) {
    if (at <= m.first) break;
    before += std::min<double>(at, m.second) - m.first;
  }
  return at + change_ * before / covered_;
}

int AxisStretch::Least(const std::vector<std::pair<int, int>>& spans, int design, double shrink) {
  const AxisStretch s(spans, design, design);
  return design - static_cast<int>(std::floor(s.covered_ * shrink));
}

QRect PlaceRect(const QRect& d, Gives gives, const AxisStretch& x, const AxisStretch& y) {
  auto axis = [](Give give, const AxisStretch& s, int from, int length, int* at, int* size) {
    // On that same axis, a control from 160 with length 20 has its centre moved from 170 to 270
    // and so starts at 260. The other kinds have both edges mapped and rounded separately, so
    // controls sharing an edge still meet.
    if (give == Give::Keeps) {
      *at = static_cast<int>(std::lround(s.Map(from + length / 2.0) - length / 2.0));
      *size = length;
      return;
    }
    const double a = s.Map(from), b = s.Map(from + length);
    *at = static_cast<int>(std::lround(a));
    *size = std::max(1, static_cast<int>(std::lround(b)) - *at);
  };
  int left = 0, top = 0, width = 0, height = 0;
  axis(gives.x, x, d.left(), d.width(), &left, &width);
  axis(gives.y, y, d.top(), d.height(), &top, &height);
  return {left, top, width, height};
}

PanelCanvas::PanelCanvas(QSize design, bool can_shrink) : can_shrink_(can_shrink) {
  SetDesign(design);
}

void PanelCanvas::SetDesign(QSize design) {
  design = design.expandedTo(QSize(1, 1));
  // design_ starts as an invalid QSize, so the constructor's call gets past this test.
  if (design == design_) return;
  design_ = design;
  setMinimumSize(minimumSizeHint());
  updateGeometry();
  Relayout();
}

QSize PanelCanvas::minimumSizeHint() const {
  if (!can_shrink_) return design_;
  // Only height may shrink: a design 600 high with one list from 100 to 400 may go down to 450.
  return {design_.width(), AxisStretch::Least(Spans(false), design_.height(), kShrink)};
}

std::vector<std::pair<int, int>> PanelCanvas::Spans(bool x_axis) const {
  std::vector<std::pair<int, int>> spans;
  for (const Entry& e : entries_) {
    if ((x_axis ? e.gives.x : e.gives.y) != Give::Grows) continue;
    spans.emplace_back(x_axis ? e.design.left() : e.design.top(),
                       x_axis ? e.design.left() + e.design.width()
                              : e.design.top() + e.design.height());
  }
  return spans;
}

QRect PanelCanvas::Place(const QRect& design, Gives gives) const {
  if (size() == design_) return design;
  const AxisStretch x(Spans(true), design_.width(), std::max(width(), design_.width()));
  const AxisStretch y(Spans(false), design_.height(), height());
  return PlaceRect(design, gives, x, y);
}

void PanelCanvas::Note(const void* owner, const QRect& design, Gives gives,
                       std::function<void(const QRect&)> place) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [owner](const Entry& e) { return e.owner == owner; });
  bool reshaped = false;
  if (it == entries_.end()) {
    reshaped = gives.x == Give::Grows || gives.y == Give::Grows;
    entries_.push_back(Entry{owner, design, gives, std::move(place)});
    it = entries_.end() - 1;
  } else {
    // Compared before the entry is overwritten, while the old rectangle is still known.
    reshaped = (it->gives.x == Give::Grows || it->gives.y == Give::Grows) && it->design != design;
    it->design = design;
    it->gives = gives;
    it->place = std::move(place);
  }
  // A growing control that moved changes where every other control goes.
  if (reshaped) setMinimumSize(minimumSizeHint());
  // At the design size the controls sit at their own rectangles, so placing this one is enough.
  if (reshaped && size() != design_) {
    Relayout();
  } else {
    it->place(Place(design, gives));
  }
}

// Must be called before anything the owner's callback uses goes away, since later resizes would
// still call it.
void PanelCanvas::Forget(const void* owner) {
  std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
}

void PanelCanvas::Relayout() {
  // A callback must not call Note or Forget, which would change entries_ during this loop.
  for (const Entry& e : entries_) e.place(Place(e.design, e.gives));
}

void PanelCanvas::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Relayout();
}

}  // namespace qtui
