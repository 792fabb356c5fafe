/*
 * Draws plots as curves or bars inside axes and lets the operator zoom, pan, read off values and
 * export the picture. Each axis shows the view left by zooming or panning if there is one,
 * otherwise a range from its scale settings and the data; drawing, hit-testing and gestures all
 * use this same pair of ranges. On a log Y axis the range and the view hold log10 of the values,
 * so the zoom arithmetic is the same for both kinds of axis. The read-out is text cached for the
 * mouse position, so new plots, zooming and panning recompute it before the repaint.
 */
#include "shell/qt/graph_widget.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "shell/qt/look.h"
#include "shell/qt/picture_export.h"

namespace qtui {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A log axis fitted to spectra keeps to this many decades below its top: the numerical
// floor of a line sum would otherwise squeeze the lines into the top of the plot.
constexpr double kLogDecades = 10;
constexpr double kWheelStep = 0.8;   // span factor per wheel notch
constexpr double kBandLeast = 4;     // pixels a rubber band must span on each axis

double XOf(const ui::Plot& plot, std::size_t i) {
  // Without X values the index serves as X, so the third sample lies at 2.
  return plot.x.empty() ? static_cast<double>(i) : plot.x[i];
}

std::size_t PointCount(const ui::Plot& plot) {
  // Taking the shorter array keeps each index below the count valid in both.
  return plot.x.empty() ? plot.y.size() : std::min(plot.x.size(), plot.y.size());
}

QString Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return QString::fromLatin1(buf);
}

QString Named(const QString& name, const QString& fallback) {
  return name.isEmpty() ? fallback : name;
}

// The least gap between neighbouring X values, for the bars' width; 0 for one point.
double LeastGap(const ui::Plot& plot) {
  double gap = 0;
  const std::size_t n = PointCount(plot);
  for (std::size_t i = 1; i < n; ++i) {
    // Neighbours are taken in stored order; repeated and non-finite X values are passed over. X
    // values 0, 1, 1, 1.5 give 0.5.
    const double d = std::abs(XOf(plot, i) - XOf(plot, i - 1));
    if (std::isfinite(d) && d > 0 && (gap == 0 || d < gap)) gap = d;
  }
  return gap;
}

// A range that keeps a usable span however far it is zoomed.
ValueRange Spanning(double lo, double hi) {
  ValueRange r;
  // The least span is relative to the larger end: lo = hi = 5 becomes 5 ± 5e-9. The tiny third
  // term keeps it above zero when both ends are 0, since the mapping to pixels divides by the
  // span.
  const double least = 1e-9 * std::max({std::abs(lo), std::abs(hi), 1e-300});
  if (!(hi - lo > least)) {
    const double mid = (lo + hi) / 2;
    lo = mid - least;
    hi = mid + least;
  }
  r.lo = lo;
  r.hi = hi;
  return r;
}

}  // namespace

std::optional<std::size_t> NearestIndex(const std::vector<double>& xs, double x) {
  std::optional<std::size_t> best;
  double best_d = std::numeric_limits<double>::infinity();
  // A full scan, so the values need not be sorted. Ties keep the first index, and a NaN distance
  // never compares as smaller; an empty or all-NaN list gives nullopt.
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double d = std::abs(xs[i] - x);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

GraphWidget::GraphWidget(QWidget* parent) : QWidget(parent) {
  // Qt then does not clear the background before a paint, so Draw has to cover the whole rectangle
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive only while a button is held, and the read-out could not follow
  // the mouse.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setToolTip(tr("Wheel: zoom the X axis (Ctrl: the Y axis); drag: zoom to the rectangle; "
                "middle or Shift drag: pan; double click: whole plot; right click: export"));
}

void GraphWidget::SetPlots(std::vector<ui::Plot> plots) {
  // The zoomed view is left alone, so fresh data does not throw the operator back to the whole
  // plot.
  plots_ = std::move(plots);
  if (hover_) read_out_ = ReadOutAt(*hover_);
  update();
}

void GraphWidget::SetAxisLabels(const QString& x, const QString& y) {
  // Repeating the same labels must not lose the zoom; changed labels drop the view along with the
  // old axes.
  if (x == x_label_ && y == y_label_) return;
  x_label_ = x;
  y_label_ = y;
  ResetView();
}

void GraphWidget::SetScaling(AxisScale x, AxisScale y) {
  // A zoomed view takes precedence over these scales, so on such an axis the new scale shows only
  // after the view is reset.
  x_scale_ = x;
  y_scale_ = y;
  update();
}

void GraphWidget::SetLogY(bool log) {
  if (log == y_log_) return;
  y_log_ = log;
  // The Y view is stored in axis units, and keeping it would misread it: a linear 0 to 100 would
  // be taken as 1 to 1e100. The X view is unaffected.
  view_y_.reset();
  if (hover_) read_out_ = ReadOutAt(*hover_);
  update();
}

double GraphWidget::AxisY(double v) const {
  if (!y_log_) return v;
  // 1000 becomes 3; zero and negative values have no place on a log axis and become NaN, which
  // Draw skips or treats as a break in the curve.
  return v > 0 ? std::log10(v) : kNaN;
}

ValueRange GraphWidget::FittedX() const {
  ValueRange r;
  if (x_scale_.autoscale) {
    // The widest half gap among the bar plots is used for both ends: bars at 0, 1 and 2 have a gap
    // of 1, so the range is widened by 0.5 on each side before the scale settles it.
    double pad = 0;
    for (const ui::Plot& plot : plots_) {
      const std::size_t n = PointCount(plot);
      for (std::size_t i = 0; i < n; ++i) r.Add(XOf(plot, i));
      // Half a gap beyond the outer bars, so that they stand whole inside the frame.
      if (plot.style == ui::PlotStyle::Bars) pad = std::max(pad, LeastGap(plot) / 2);
    }
    if (r.lo <= r.hi) {
      r.lo -= pad;
      r.hi += pad;
    }
  }
  r.Settle(x_scale_);
  return r;
}

ValueRange GraphWidget::FittedY() const {
  ValueRange r;
  if (y_log_) {
    if (!y_scale_.autoscale) {
      // Fixed limits that have no logarithm get substitutes: a top of 10, or a bottom six decades
      // below the top. With min 0 and max 1000 the range is -3 to 3 in decades.
      r.hi = y_scale_.max > 0 ? std::log10(y_scale_.max) : 1;
      r.lo = y_scale_.min > 0 ? std::log10(y_scale_.min) : r.hi - 6;
      return Spanning(r.lo, r.hi);
    }
    for (const ui::Plot& plot : plots_)
      for (std::size_t i = 0; i < PointCount(plot); ++i) r.Add(AxisY(plot.y[i]));
    // With no positive value to fit, the axis shows 1 to 10.
    if (!(r.lo <= r.hi)) return Spanning(0, 1);
    // Whole decades, with the lowest value above the bottom so that its bar shows.
    const double hi = std::ceil(r.hi + 1e-9);
    // Values from 3 to 2000 (0.48 to 3.3 in decades) give 0 to 4; if the lowest were 1e-20, the
    // bottom would stop at 4 - 10 = -6. The small offsets push an exact power of ten off the edge:
    // a lowest value of 1 gives a bottom of -1, not 0.
    return Spanning(std::max(std::floor(r.lo - 1e-9), hi - kLogDecades), hi);
  }
  if (y_scale_.autoscale)
    for (const ui::Plot& plot : plots_) {
      for (std::size_t i = 0; i < PointCount(plot); ++i) r.Add(plot.y[i]);
      if (plot.style == ui::PlotStyle::Bars && PointCount(plot) > 0) r.Add(0);  // the zero line
    }
  r.Settle(y_scale_);
  return r;
}

ValueRange GraphWidget::XRange() const { return view_x_ ? *view_x_ : FittedX(); }
ValueRange GraphWidget::YRange() const { return view_y_ ? *view_y_ : FittedY(); }

AxisSpan GraphWidget::ShownX() const {
  const ValueRange x = XRange();
  return {x.lo, x.hi};
}

AxisSpan GraphWidget::ShownY() const {
  const ValueRange y = YRange();
  // Callers get real values, not decades: a range of 0 to 4 is returned as 1 to 10000.
  if (y_log_) return {std::pow(10.0, y.lo), std::pow(10.0, y.hi)};
  return {y.lo, y.hi};
}

QRectF GraphWidget::Area() const { return PlotArea(fontMetrics(), rect(), !x_label_.isEmpty()); }

void GraphWidget::ZoomAt(QPointF at, double x_factor, double y_factor) {
  const QRectF a = Area();
  if (a.width() <= 0 || a.height() <= 0) return;
  // A factor of 1 leaves that axis without a view of its own, so it goes on following the data.
  if (x_factor != 1) {
    const ValueRange x = XRange();
    const double f = std::clamp((at.x() - a.left()) / a.width(), 0.0, 1.0);
    const double around = x.lo + f * (x.hi - x.lo);
    // The value under the mouse keeps its place. With 0 to 10 shown, the mouse a quarter across
    // (2.5) and factor 0.8, the range becomes 0.5 to 8.5, where 2.5 is again a quarter across.
    view_x_ = Spanning(around - f * (x.hi - x.lo) * x_factor,
                       around + (1 - f) * (x.hi - x.lo) * x_factor);
  }
  if (y_factor != 1) {
    const ValueRange y = YRange();
    // Pixel rows grow downward while values grow upward, so the fraction is measured from the
    // bottom.
    const double f = std::clamp((a.bottom() - at.y()) / a.height(), 0.0, 1.0);
    const double around = y.lo + f * (y.hi - y.lo);
    view_y_ = Spanning(around - f * (y.hi - y.lo) * y_factor,
                       around + (1 - f) * (y.hi - y.lo) * y_factor);
  }
  if (hover_) read_out_ = ReadOutAt(*hover_);
  update();
}

void GraphWidget::ZoomTo(const QRectF& pixels) {
  const QRectF a = Area();
  const QRectF r = pixels.normalized().intersected(a);
  // A rectangle under one pixel inside the plot is ignored, which also keeps the divisions below
  // away from an empty area.
  if (r.width() < 1 || r.height() < 1) return;
  // Both ranges are copied before either view is written, so the conversions keep using the range
  // the rectangle was drawn on.
  const ValueRange x = XRange(), y = YRange();
  auto at_x = [&](double px) { return x.lo + (px - a.left()) / a.width() * (x.hi - x.lo); };
  auto at_y = [&](double py) { return y.lo + (a.bottom() - py) / a.height() * (y.hi - y.lo); };
  view_x_ = Spanning(at_x(r.left()), at_x(r.right()));
  // The lower edge of the rectangle has the larger pixel row but the smaller value, so it comes
  // first.
  view_y_ = Spanning(at_y(r.bottom()), at_y(r.top()));
  if (hover_) read_out_ = ReadOutAt(*hover_);
  update();
}

void GraphWidget::PanBy(QPointF pixels) {
  const QRectF a = Area();
  if (a.width() <= 0 || a.height() <= 0) return;
  const ValueRange x = XRange(), y = YRange();
  // The picture follows the mouse, so the range moves the other way: 50 pixels to the right on a
  // 500 pixel area showing 0 to 10 gives -1 to 9.
  const double dx = -pixels.x() / a.width() * (x.hi - x.lo);
  const double dy = pixels.y() / a.height() * (y.hi - y.lo);
  // Both views are set even if one offset is 0, so after any pan neither axis follows new data
  // until ResetView.
  view_x_ = Spanning(x.lo + dx, x.hi + dx);
  view_y_ = Spanning(y.lo + dy, y.hi + dy);
  if (hover_) read_out_ = ReadOutAt(*hover_);
  update();
}

void GraphWidget::ResetView() {
  view_x_.reset();
  view_y_.reset();
  if (hover_) read_out_ = ReadOutAt(*hover_);
  update();
}

std::optional<GraphWidget::Nearest> GraphWidget::NearestPoint(QPointF at) const {
  const QRectF a = Area();
  if (!a.adjusted(-2, -2, 2, 2).contains(at) || a.width() <= 0) return std::nullopt;
  const ValueRange x = XRange(), y = YRange();
  const double vx = x.lo + (at.x() - a.left()) / a.width() * (x.hi - x.lo);
  std::optional<Nearest> best;
  double best_dx = 0, best_dy = 0;
  for (std::size_t k = 0; k < plots_.size(); ++k) {
    const ui::Plot& plot = plots_[k];
    std::optional<std::size_t> i;
    if (plot.x.empty()) {
      // With indices as X the nearest point needs no search: 3.4 rounds to 3, and the clamp before
      // the cast keeps positions beyond the ends on the first or last sample.
      if (!plot.y.empty())
        i = static_cast<std::size_t>(std::clamp(std::round(vx), 0.0, double(plot.y.size() - 1)));
    } else {
      i = NearestIndex(plot.x, vx);
    }
    // The search covers all X values, so it can land past the end of a shorter Y array; that plot
    // then offers no point.
    if (!i || *i >= PointCount(plot)) continue;
    const QPointF pt = MapToArea(a, x, y, XOf(plot, *i), AxisY(plot.y[*i]));
    if (pt.x() < a.left() - 1 || pt.x() > a.right() + 1) continue;  // zoomed away from it
    const double dx = std::abs(pt.x() - at.x());
    // A point that cannot be drawn, such as zero on a log axis, gets a huge distance and loses to
    // a drawable one at the same X.
    const double dy = std::isfinite(pt.y()) ? std::abs(pt.y() - at.y()) : 1e9;
    // Horizontal distance decides first; within half a pixel the vertical one does. Of two curves
    // sharing their X values, with points 30 and 5 pixels above the mouse, the second wins.
    if (!best || dx < best_dx - 0.5 || (dx <= best_dx + 0.5 && dy < best_dy)) {
      best = Nearest{k, *i};
      best_dx = dx;
      best_dy = dy;
    }
  }
  return best;
}

QString GraphWidget::ReadOutAt(QPointF at) const {
  const std::optional<Nearest> n = NearestPoint(at);
  if (!n) return {};
  const ui::Plot& plot = plots_[n->plot];
  QStringList lines;
  lines << Named(x_label_, QStringLiteral("X")) + QStringLiteral(" = ") + Number(XOf(plot, n->index));
  // The stored value is printed, not its log10, so a point too low for the log axis still reads
  // correctly.
  lines << Named(y_label_, QStringLiteral("Y")) + QStringLiteral(" = ") + Number(plot.y[n->index]);
  // The panel's other graphs over the same X: the phase of the amplitude's line, and back.
  if (parentWidget())
    for (const QObject* child : parentWidget()->children()) {
      const auto* other = dynamic_cast<const GraphWidget*>(child);
      if (!other || other == this) continue;
      // The index carries over only if the X values are identical. Two plots without X values both
      // count samples, so there equal lengths are required as well. Each other graph adds its
      // first match only.
      for (const ui::Plot& q : other->plots_)
        if (q.x == plot.x && q.y.size() > n->index && (!q.x.empty() || q.y.size() == plot.y.size())) {
          lines << Named(other->y_label_, QStringLiteral("Y")) + QStringLiteral(" = ") +
                       Number(q.y[n->index]);
          break;
        }
    }
  return lines.join(QLatin1Char('\n'));
}

namespace {

// Cuts the segment [*from, *to] to `box` (Liang-Barsky); false when none of it is inside.
bool ClipSegment(const QRectF& box, QPointF* from, QPointF* to) {
  const double dx = to->x() - from->x(), dy = to->y() - from->y();
  double t0 = 0, t1 = 1;
  // Each pair p[k], q[k] describes one edge, and t runs from 0 at the start to 1 at the end. For a
  // box 0 to 10 wide and a segment from (-5, 5) to (15, 5), the left edge gives t0 = 0.25 and the
  // right t1 = 0.75, cutting it to (0, 5) and (10, 5).
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {from->x() - box.left(), box.right() - from->x(), from->y() - box.top(),
                       box.bottom() - from->y()};
  for (int k = 0; k < 4; ++k) {
    // Parallel to this edge: the segment is either wholly outside it or not limited by it, and
    // dividing by zero is avoided.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double r = q[k] / p[k];
    // A negative p means the segment enters across this edge, so it can only raise t0; otherwise
    // it leaves there and can only lower t1. Once they cross, nothing is inside.
    if (p[k] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  // Ends inside stay exactly as they were: the next piece joins there.
  const QPointF start = *from;
  if (t0 > 0) *from = start + QPointF(dx * t0, dy * t0);
  if (t1 < 1) *to = start + QPointF(dx * t1, dy * t1);
  return true;
}

}  // namespace

// With `marks` false the rubber band, the zoom note and the read-out are left out, which is how
// the exports call it.
void GraphWidget::Draw(QPainter& p, const QRect& all, bool marks) const {
  p.setFont(font());
  const ValueRange x = XRange(), y = YRange();
  const QRectF a = DrawAxes(p, all, x, y, x_label_, y_label_, true, y_log_);
  if (a.width() < 10 || a.height() < 10) return;
  p.save();
  p.setClipRect(a.adjusted(-1, -1, 1, 1));
  bool bars = false;
  for (const ui::Plot& plot : plots_) {
    const std::size_t n = PointCount(plot);
    const QColor colour = FromRgb(plot.colour);
    if (plot.style == ui::PlotStyle::Bars) {
      bars = true;
      // Bars stand on the zero line; on a log axis, which has none, on its bottom.
      const double base = y_log_ ? a.bottom()
                                 : std::clamp(MapToArea(a, x, y, 0, 0).y(), a.top(), a.bottom());
      // The gap is converted to pixels: a gap of 1 on a range of 20 over 500 pixels is 25, which
      // makes bars 15 wide. A single bar has no gap and gets 3.
      const double gap = LeastGap(plot) / (x.hi - x.lo) * a.width();
      const double width = gap > 0 ? std::clamp(gap * 0.6, 1.0, 24.0) : 3.0;
      p.setRenderHint(QPainter::Antialiasing, false);
      for (std::size_t i = 0; i < n; ++i) {
        const QPointF pt = MapToArea(a, x, y, XOf(plot, i), AxisY(plot.y[i]));
        if (!std::isfinite(pt.x()) || !std::isfinite(pt.y())) continue;
        // A value far outside the range ends one pixel beyond the area, so its bar stays within
        // bounds even where the painter's clip is not kept.
        const double top = std::clamp(pt.y(), a.top() - 1, a.bottom() + 1);
        p.fillRect(QRectF(pt.x() - width / 2, std::min(top, base), width, std::abs(base - top)),
                   colour);
      }
      continue;
    }
    // The curve is cut at the plot area itself, not only by the painter's clip, which a
    // drawing written to a file does not keep; points closer than a fraction of a pixel
    // to the last one drawn add nothing to the picture and are left out.
    const QRectF box = a.adjusted(-1, -1, 1, 1);
    QPainterPath path;
    // have_prev says that a segment can start at `prev`; have_drawn says that the path really ends
    // at `drawn`. They differ when the curve runs outside the box.
    bool have_prev = false, have_drawn = false;
    QPointF prev, drawn;  // the last point, and where the pen stands
    for (std::size_t i = 0; i < n; ++i) {
      const QPointF pt = MapToArea(a, x, y, XOf(plot, i), AxisY(plot.y[i]));
      if (!std::isfinite(pt.x()) || !std::isfinite(pt.y())) {
        // A point without a position breaks the curve: the next finite one starts afresh instead
        // of being joined across the hole.
        have_prev = have_drawn = false;
        continue;
      }
      QPointF from = prev, to = pt;
      const bool first = !have_prev;
      prev = pt;
      have_prev = true;
      if (first) {
        if (box.contains(pt)) {
          path.moveTo(pt);
          drawn = pt;
          have_drawn = true;
        }
        continue;
      }
      if (!ClipSegment(box, &from, &to)) {
        // The pen was left behind while the curve was outside, so the next visible piece must
        // begin with a moveTo.
        have_drawn = false;
        continue;
      }
      // Exact comparison works here because ClipSegment leaves ends that lie inside untouched.
      const bool joined = have_drawn && drawn == from;
      if (!joined) path.moveTo(from);
      // Within the same pixel of where the pen stands: it stays there for the next piece.
      if (joined && std::abs(to.x() - from.x()) < 0.25 && std::abs(to.y() - from.y()) < 0.25 &&
          box.contains(pt)) {
        // The next segment starts at the pen, not at the skipped point, so small steps add up
        // instead of vanishing: at 0.1 pixel each, the first two are skipped and the third, 0.3
        // away, is drawn.
        prev = drawn;
        continue;
      }
      path.lineTo(to);
      drawn = to;
      have_drawn = true;
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colour, 1.4));
    p.drawPath(path);
  }
  // The zero line is drawn only when zero lies strictly inside the range; a log axis has none.
  if (bars && !y_log_ && y.lo < 0 && y.hi > 0) {
    const double zero = MapToArea(a, x, y, 0, 0).y();
    p.setPen(QPen(kPlotText, 1));
    p.drawLine(QPointF(a.left(), zero), QPointF(a.right(), zero));
  }
  p.restore();
  if (!marks) return;

  const QFontMetrics fm = p.fontMetrics();
  if (drag_ == Drag::Band) {
    p.setPen(QPen(kPlotText, 1, Qt::DashLine));
    p.setBrush(QColor(200, 206, 212, 40));
    p.drawRect(QRectF(press_, last_).normalized());
    p.setBrush(Qt::NoBrush);
  }
  if (zoomed()) {
    p.setPen(kPlotText);
    p.drawText(a.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop,
               tr("Zoomed (double click: whole plot)"));
  }
  if (!hover_ || read_out_.isEmpty()) return;
  if (const std::optional<Nearest> n = NearestPoint(*hover_)) {
    const ui::Plot& plot = plots_[n->plot];
    const QPointF pt = MapToArea(a, x, y, XOf(plot, n->index), AxisY(plot.y[n->index]));
    p.setPen(QPen(kPlotText, 1, Qt::DashLine));
    p.drawLine(QPointF(pt.x(), a.top()), QPointF(pt.x(), a.bottom()));
    // The vertical line marks the X position even if the point itself lies above or below the
    // shown range; the circle needs it in view.
    if (std::isfinite(pt.y()) && a.contains(pt)) {
      p.setPen(QPen(kPlotText, 1.5));
      p.drawEllipse(pt, 4, 4);
    }
  }
  const QStringList lines = read_out_.split(QLatin1Char('\n'));
  int w = 0;
  for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
  // Set by the widest line: for 80 pixels of text the box is 92 wide and ends 4 pixels short of
  // the right edge.
  const QRectF box(a.right() - w - 16, a.top() + 4, w + 12, fm.height() * lines.size() + 6);
  p.fillRect(box, QColor(16, 24, 32, 220));
  p.setPen(kPlotGrid);
  p.drawRect(box);
  p.setPen(kPlotText);
  p.drawText(box.adjusted(6, 3, -6, -3), Qt::AlignLeft | Qt::AlignTop, read_out_);
}

bool GraphWidget::ExportPng(const QString& path) const {
  // The picture has the widget's size and goes through the same Draw, so it shows the current
  // zoom.
  return WritePng(path, size(), [this](QPainter& p) { Draw(p, rect(), false); });
}

bool GraphWidget::ExportSvg(const QString& path) const {
  return WriteSvg(path, size(), Named(y_label_, tr("Graph")),
                  [this](QPainter& p) { Draw(p, rect(), false); });
}

void GraphWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Draw(p, rect(), true);
}

void GraphWidget::Hover(QPointF at) {
  hover_ = at;
  read_out_ = ReadOutAt(at);
  update();
}

void GraphWidget::wheelEvent(QWheelEvent* e) {
  // One notch is 120 units: up gives a factor of 0.8, down 1.25. Finer devices send parts of a
  // notch, which the power turns into proportionally smaller zooms.
  const double steps = e->angleDelta().y() / 120.0;
  if (steps == 0) return;
  const double f = std::pow(kWheelStep, steps);
  if (e->modifiers() & Qt::ControlModifier) ZoomAt(e->position(), 1, f);
  else ZoomAt(e->position(), f, 1);
  e->accept();
}

void GraphWidget::mousePressEvent(QMouseEvent* e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  if (e->button() == Qt::MiddleButton || (e->button() == Qt::LeftButton && shift))
    drag_ = Drag::Pan;
  else if (e->button() == Qt::LeftButton)
    drag_ = Drag::Band;
  else
    return;
  press_ = last_ = e->position();
  e->accept();
}

void GraphWidget::mouseMoveEvent(QMouseEvent* e) {
  const QPointF at = e->position();
  // PanBy shifts the range as it is now, so it must get the step since the last move; the distance
  // from the press would be added again on each event.
  if (drag_ == Drag::Pan) PanBy(at - last_);
  last_ = at;
  Hover(at);
}

void GraphWidget::mouseReleaseEvent(QMouseEvent* e) {
  const Drag was = drag_;
  drag_ = Drag::None;
  if (was == Drag::Band) {
    const QPointF d = e->position() - press_;
    // A band must reach the least size on both axes, so a plain click or a 200 by 3 pixel drag
    // zooms nothing.
    if (std::abs(d.x()) >= kBandLeast && std::abs(d.y()) >= kBandLeast)
      ZoomTo(QRectF(press_, e->position()));
  }
  update();
}

void GraphWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends this in place of the second press, so no drag is started and the release that follows
  // has no band to zoom to.
  if (e->button() == Qt::LeftButton) ResetView();
}

void GraphWidget::leaveEvent(QEvent*) {
  hover_.reset();
  read_out_.clear();
  update();
}

void GraphWidget::keyPressEvent(QKeyEvent* e) {
  const QRectF a = Area();
  switch (e->key()) {
    case Qt::Key_Home: ResetView(); break;
    // Left moves the picture right by a tenth of the area, bringing smaller X values into view;
    // the other arrows work alike.
    case Qt::Key_Left: PanBy({a.width() / 10, 0}); break;
    case Qt::Key_Right: PanBy({-a.width() / 10, 0}); break;
    case Qt::Key_Up: PanBy({0, a.height() / 10}); break;
    case Qt::Key_Down: PanBy({0, -a.height() / 10}); break;
    case Qt::Key_Plus: ZoomAt(a.center(), kWheelStep, 1); break;
    // The inverse of the plus step, so one of each restores the span.
    case Qt::Key_Minus: ZoomAt(a.center(), 1 / kWheelStep, 1); break;
    default: QWidget::keyPressEvent(e); return;
  }
  e->accept();
}

void GraphWidget::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu(this);
  QAction* whole = menu.addAction(tr("Show the whole plot"));
  whole->setEnabled(zoomed());
  QAction* png = menu.addAction(tr("Export PNG..."));
  QAction* svg = menu.addAction(tr("Export SVG..."));
  // Export needs the callback, and disabling both entries without it keeps the calls below from
  // reaching an empty function. A dismissed menu returns null, which matches no entry.
  png->setEnabled(static_cast<bool>(ask_export_));
  svg->setEnabled(static_cast<bool>(ask_export_));
  QAction* chosen = menu.exec(e->globalPos());
  if (chosen == whole) ResetView();
  else if (chosen == png) ask_export_(false);
  else if (chosen == svg) ask_export_(true);
}

}  // namespace qtui
