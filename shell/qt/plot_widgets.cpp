/*
 * Draws plot axes and three small widgets: a scrolling strip chart, a lamp and a switch. For a
 * plot, values are gathered in a ValueRange, Settle makes it usable, DrawAxes paints the frame and
 * returns the inner area, and MapToArea turns values into pixels inside it; the ranges and area
 * must be the same ones throughout or curves and grid disagree. The widgets hold only what their
 * setters gave them and repaint after each call. User input is passed to a callback and does not
 * change the drawn state by itself.
 */
#include "shell/qt/plot_widgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "shell/qt/look.h"

namespace qtui {
namespace {

using Range = ValueRange;

// Picks just enough decimals to tell neighbouring ticks apart: a step of 0.05 gives two, a step of
// 20 none, with a limit of six. Very large or small values switch to two significant digits with
// an exponent, so that they fit the margin.
QString TickText(double v, double step) {
  char buf[32];
  const double a = std::abs(v);
  if (a != 0 && (a >= 1e5 || a < 1e-3))
    std::snprintf(buf, sizeof buf, "%.2g", v);
  else {
    const int digits = step >= 1 ? 0 : std::min(6, static_cast<int>(std::ceil(-std::log10(step))));
    // Rounding up a small negative start in DrawAxes can yield negative zero; it is replaced so
    // that the label reads 0 and not -0.
    std::snprintf(buf, sizeof buf, "%.*f", digits, std::abs(v) < step * 1e-6 ? 0.0 : v);
  }
  return QString::fromLatin1(buf);
}

AxisSpan Span(const Range& r) { return {r.lo, r.hi}; }

// Lines at the powers of ten of a decade axis; where fewer than two of them are in view,
// at their multiples 1 to 9 too, so that a zoomed axis still reads.
void LogGrid(QPainter& p, const QFontMetrics& fm, const QRect& all, const QRectF& area,
             const Range& y) {
  const double left = area.left() - all.left();
  auto line = [&](double decades) {
    // The range holds exponents of ten, not values, so a decade has the same height anywhere on
    // the axis.
    const double py = area.bottom() - (decades - y.lo) / (y.hi - y.lo) * area.height();
    p.setPen(QPen(kPlotGrid, 1, Qt::DotLine));
    p.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::pow(10.0, decades));
    p.setPen(kPlotText);
    p.drawText(QRectF(all.left(), py - fm.height() / 2.0, left - 4, fm.height()),
               Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(buf));
  };
  // The small tolerance keeps a power of ten that lies on the edge of the range from being lost to
  // rounding.
  const double first = std::ceil(y.lo - 1e-9), last = std::floor(y.hi + 1e-9);
  // Thins the lines to about eight: 16 powers in view give a line at every second one.
  const double every = std::max(1.0, std::ceil((last - first + 1) / 8));
  if (last - first >= 1) {
    for (double k = first; k <= last; k += every) line(k);
    return;
  }
  // For exponents 0.2 to 0.9 this draws lines at 2, 3, 4, 5, 6 and 7.
  for (double k = std::floor(y.lo); k <= y.hi; ++k)
    for (int m = 1; m <= 9; ++m) {
      const double d = k + std::log10(m);
      if (d >= y.lo - 1e-9 && d <= y.hi + 1e-9) line(d);
    }
}

}  // namespace

QRectF PlotArea(const QFontMetrics& fm, const QRect& all, bool x_named) {
  // The margin comes from a sample text in the current font, not from the labels drawn, so the
  // area does not shift when the scale changes.
  const int left = fm.horizontalAdvance(QStringLiteral("-0.000e+00")) / 2 + 18;
  // One text line for the tick numbers, a second when the axis has a name.
  const int bottom = fm.height() * (x_named ? 2 : 1) + 6;
  return QRectF(all.left() + left, all.top() + 8, all.width() - left - 16,
                all.height() - bottom - 8);
}

// The ranges need hi above lo, since positions are divided by their difference. With y_log set, y
// holds exponents of ten. x_ticks only drops the numbers below the plot; the vertical grid lines
// stay.
QRectF DrawAxes(QPainter& p, const QRect& all, const Range& x, const Range& y,
                const QString& x_label, const QString& y_label, bool x_ticks, bool y_log) {
  p.fillRect(all, kPlotBack);
  const QFontMetrics fm = p.fontMetrics();
  const QRectF area = PlotArea(fm, all, !x_label.isEmpty());
  const double left = area.left() - all.left();
  // Too small for a grid, but the area is still returned, so the caller has to cope with a tiny or
  // even negative one.
  if (area.width() < 10 || area.height() < 10) return area;
  p.setPen(kPlotGrid);
  p.drawRect(area);
  auto grid = [&](const Range& r, bool vertical, bool labels) {
    const double step = NiceStep(r.hi - r.lo, vertical ? 6 : 5);
    // Starts at the first multiple of the step inside the range: 0.3 to 9.7 with step 2 gives 2,
    // 4, 6 and 8. The tolerance at the end keeps a last line that repeated adding pushed slightly
    // past hi.
    for (double v = std::ceil(r.lo / step) * step; v <= r.hi + step * 1e-9; v += step) {
      const double f = (v - r.lo) / (r.hi - r.lo);
      p.setPen(QPen(kPlotGrid, 1, Qt::DotLine));
      if (vertical) {
        const double px = area.left() + f * area.width();
        p.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
        if (labels) {
          p.setPen(kPlotText);
          p.drawText(QRectF(px - 40, area.bottom() + 2, 80, fm.height()), Qt::AlignHCenter,
                     TickText(v, step));
        }
      } else {
        const double py = area.bottom() - f * area.height();
        p.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
        p.setPen(kPlotText);
        p.drawText(QRectF(all.left(), py - fm.height() / 2.0, left - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, TickText(v, step));
      }
    }
  };
  grid(x, true, x_ticks);
  if (y_log) LogGrid(p, fm, all, area, y);
  else grid(y, false, true);
  p.setPen(kPlotText);
  if (!x_label.isEmpty())
    p.drawText(QRectF(area.left(), all.bottom() - fm.height() - 1, area.width(), fm.height()),
               Qt::AlignHCenter, x_label);
  if (!y_label.isEmpty()) {
    p.save();
    // The origin moves to the middle of the left edge before turning, so the text's box runs half
    // the area's height to either side and the name is centred along the axis.
    p.translate(all.left() + 2 + fm.ascent() / 2.0, area.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-area.height() / 2, -fm.ascent() / 2.0 - 2, area.height(), fm.height()),
               Qt::AlignHCenter, y_label);
    p.restore();
  }
  return area;
}

// Pixel y grows downwards, hence the subtraction from the bottom. Values outside the ranges land
// outside the area, so a caller that may have them must clip.
QPointF MapToArea(const QRectF& a, const Range& x, const Range& y, double vx, double vy) {
  return {a.left() + (vx - x.lo) / (x.hi - x.lo) * a.width(),
          a.bottom() - (vy - y.lo) / (y.hi - y.lo) * a.height()};
}

void ValueRange::Add(double v) {
  // One infinite value would stretch the range until no other point could be told apart, so values
  // that are not finite are left out.
  if (!std::isfinite(v)) return;
  lo = std::min(lo, v);
  hi = std::max(hi, v);
}

void ValueRange::Settle(const AxisScale& scale) {
  // A fixed scale replaces whatever Add gathered and is taken as given, without the widening
  // below.
  if (!scale.autoscale) {
    lo = scale.min;
    hi = scale.max;
    return;
  }
  // Written as a negation so that a NaN bound is caught too, along with a range whose lo is above
  // hi.
  if (!(lo <= hi)) {
    lo = 0;
    hi = 1;
  } else if (hi - lo < 1e-12 * std::max(1.0, std::abs(hi))) {
    // Flat data still needs a range of some height to divide by: a constant 5 becomes 4.5 to 5.5,
    // a constant 0 becomes -1 to 1.
    const double pad = std::abs(hi) > 0 ? std::abs(hi) * 0.1 : 1.0;
    lo -= pad;
    hi += pad;
  }
}

// Rounds span / ticks to 1, 2, 5 or 10 times a power of ten. A span of 730 over 5 ticks gives 146,
// which is 1.46 times 100 and so a step of 100; the number of ticks is thus a target, not a limit.
// An empty, NaN or infinite span gives 1, which keeps log10 away from such input.
double NiceStep(double span, int ticks) {
  if (!(span > 0) || !std::isfinite(span) || ticks < 1) return 1;
  const double raw = span / ticks;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / mag;
  const double nice = f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10;
  return nice * mag;
}

StripWidget::StripWidget(QWidget* parent) : QWidget(parent) {
  // Qt then does not clear the background before painting; this works because DrawAxes fills the
  // whole widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void StripWidget::SetTraces(std::vector<std::vector<double>> traces, int points_per_screen) {
  traces_ = std::move(traces);
  // At least two points, so that the x range from 0 to shown - 1 has a width to divide by.
  points_per_screen_ = std::max(2, points_per_screen);
  update();
}

void StripWidget::SetAxisLabels(const QString& x, const QString& y) {
  x_label_ = x;
  y_label_ = y;
  update();
}

QColor StripWidget::TraceColour(int i) {
  static constexpr std::array<int, 8> kPalette = {0xFFD400, 0x36C5F0, 0xFF5A5F, 0x5CDB5C,
                                                  0xC77DFF, 0xFF9F1C, 0xF0F0F0, 0x2EC4B6};
  // Colours repeat after eight traces: trace 8 looks like trace 0.
  return FromRgb(kPalette[static_cast<std::size_t>(i) % kPalette.size()]);
}

namespace {

// Looks only at the newest `shown` points of each trace, so an old spike stops affecting the scale
// once it has scrolled out. paintEvent and ShownY both use it, so the range reported is the range
// drawn.
Range StripRange(const std::vector<std::vector<double>>& traces, std::size_t shown,
                 const AxisScale& scale) {
  Range y;
  if (scale.autoscale)
    for (const auto& t : traces) {
      // The comparison keeps the unsigned subtraction from wrapping when a trace is shorter than
      // the screen.
      const std::size_t from = t.size() > shown ? t.size() - shown : 0;
      for (std::size_t i = from; i < t.size(); ++i) y.Add(t[i]);
    }
  y.Settle(scale);
  return y;
}

}  // namespace

void StripWidget::SetScaling(AxisScale y) {
  y_scale_ = y;
  update();
}

AxisSpan StripWidget::ShownY() const {
  return Span(StripRange(traces_, static_cast<std::size_t>(points_per_screen_), y_scale_));
}

void StripWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const std::size_t shown = static_cast<std::size_t>(points_per_screen_);
  const Range y = StripRange(traces_, shown, y_scale_);
  Range x;
  x.lo = 0;
  x.hi = static_cast<double>(shown - 1);
  const QRectF area = DrawAxes(p, rect(), x, y, x_label_, y_label_, false);
  // With a fixed scale, points can lie outside the area; the extra pixel keeps lines along the
  // frame from being cut.
  p.setClipRect(area.adjusted(-1, -1, 1, 1));
  p.setRenderHint(QPainter::Antialiasing);
  for (std::size_t k = 0; k < traces_.size(); ++k) {
    const auto& t = traces_[k];
    // With 200 points shown, a trace of 500 starts at index 300, while one of 50 starts at 0 and
    // fills x positions 150 to 199.
    const std::size_t from = t.size() > shown ? t.size() - shown : 0;
    const std::size_t n = t.size() - from;
    // Newest point at the right edge: the chart scrolls left as points arrive.
    const double x0 = static_cast<double>(shown - n);
    QPainterPath path;
    bool pen_down = false;
    for (std::size_t i = 0; i < n; ++i) {
      const double v = t[from + i];
      if (!std::isfinite(v)) {
        // Breaks the line, so a missing value shows as a gap instead of a straight line across it.
        pen_down = false;
        continue;
      }
      const QPointF pt = MapToArea(area, x, y, x0 + static_cast<double>(i), v);
      if (pen_down) path.lineTo(pt); else path.moveTo(pt);
      pen_down = true;
    }
    p.setPen(QPen(TraceColour(static_cast<int>(k)), 1.4));
    p.drawPath(path);
  }
}

void StripWidget::mouseReleaseEvent(QMouseEvent* e) {
  // The release must fall inside the widget, so dragging off before letting go cancels the click;
  // without a callback nothing happens.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && clicked_)
    clicked_();
}

LedWidget::LedWidget(QWidget* parent) : QWidget(parent) {}

void LedWidget::Set(bool on, QColor on_colour, const QString& label) {
  on_ = on;
  on_colour_ = on_colour;
  label_ = label;
  update();
}

void LedWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The lamp follows the widget's height up to 16 pixels, and the label starts 7 pixels to its
  // right.
  const int d = std::min(height() - 2, 16);
  const QRectF lamp(1, (height() - d) / 2.0, d, d);
  QColor fill = on_ ? on_colour_ : on_colour_.darker(420);
  // Replaces the lamp's own colour, so on and off lamps get the same base colour when disabled.
  if (!isEnabled()) fill = palette().color(QPalette::Disabled, QPalette::Window).darker(130);
  // The centre is moved up and left so that the lighter spot looks like a reflection.
  QRadialGradient g(lamp.center() - QPointF(d / 5.0, d / 5.0), d * 0.7);
  g.setColorAt(0, on_ ? fill.lighter(160) : fill.lighter(130));
  g.setColorAt(1, fill);
  p.setBrush(g);
  p.setPen(QPen(palette().color(QPalette::Mid), 1));
  p.drawEllipse(lamp);
  if (!label_.isEmpty()) {
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                             QPalette::WindowText));
    p.drawText(QRectF(d + 7, 0, width() - d - 7, height()), Qt::AlignVCenter | Qt::AlignLeft,
               label_);
  }
}

SwitchWidget::SwitchWidget(QWidget* parent, std::function<void(bool)> flipped)
    : QWidget(parent), flipped_(std::move(flipped)) {
  // Needed for keyPressEvent: the switch can take focus by click or by Tab.
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void SwitchWidget::Set(bool on, const QString& label, const QString& off,
                       const QString& on_text) {
  on_ = on;
  label_ = label;
  off_ = off;
  on_text_ = on_text;
  update();
}

void SwitchWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const auto group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  const QFontMetrics fm = fontMetrics();
  const int track_w = 30, track_h = 14;
  // Right-aligned group "off [track] on", label at the left.
  const int on_w = fm.horizontalAdvance(on_text_);
  const int off_w = fm.horizontalAdvance(off_);
  const int right = width() - 2;
  // Laid out from the right edge: in a width of 200 with an on text 20 wide, the track starts at
  // 198 - 20 - 5 - 30 = 143; without that text, at 168.
  const int track_x = right - on_w - (on_w ? 5 : 0) - track_w;
  const QRectF track(track_x, (height() - track_h) / 2.0, track_w, track_h);
  QColor text = pal.color(group, QPalette::WindowText);
  QColor faint = pal.color(QPalette::Disabled, QPalette::WindowText);
  p.setPen(text);
  if (!label_.isEmpty())
    p.drawText(QRect(0, 0, track_x - off_w - 12, height()), Qt::AlignVCenter | Qt::AlignLeft,
               label_);
  // The text of the current position is drawn strong and the other one faint.
  p.setPen(on_ ? faint : text);
  p.drawText(QRect(track_x - off_w - 5, 0, off_w, height()), Qt::AlignVCenter, off_);
  p.setPen(on_ ? text : faint);
  p.drawText(QRect(right - on_w, 0, on_w, height()), Qt::AlignVCenter, on_text_);
  const QColor accent = isEnabled() ? pal.color(QPalette::Highlight) : faint;
  p.setPen(QPen(pal.color(QPalette::Mid), 1));
  p.setBrush(on_ ? accent : pal.color(group, QPalette::Button).darker(112));
  p.drawRoundedRect(track, track_h / 2.0, track_h / 2.0);
  const double k = track_h - 4;
  const QRectF knob(on_ ? track.right() - k - 2 : track.left() + 2, track.top() + 2, k, k);
  p.setBrush(pal.color(QPalette::Base));
  p.drawEllipse(knob);
  if (hasFocus()) {
    p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), track_h / 2.0 + 2, track_h / 2.0 + 2);
  }
}

void SwitchWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && flipped_)
    flipped_(!on_);
}

void SwitchWidget::keyPressEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return) && flipped_) {
    flipped_(!on_);
    return;
  }
  // Other keys go to the base class, so that they can still reach the parent widget.
  QWidget::keyPressEvent(e);
}

}  // namespace qtui
