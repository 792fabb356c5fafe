#pragma once
// Painted widgets: the axes that plots share, strip charts, lamps and the two-position
// switch.

#include <QFontMetrics>
#include <QWidget>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "shell/ui/ui.h"

namespace qtui {

/// One axis' scaling: fitted to the data, or a fixed [min, max].
struct AxisScale {
  bool autoscale = true;
  double min = 0, max = 1;
};

// The plots' colours: light lines on a dark ground.
inline const QColor kPlotBack(16, 24, 32);
inline const QColor kPlotGrid(60, 72, 84);
inline const QColor kPlotText(200, 206, 212);

/// The extent of the values an axis is fitted to.
struct ValueRange {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void Add(double v);  // non-finite values do not count
  /// Fixes the axis: `scale`'s range when fixed, else the values' with a span even when
  /// they are flat or none.
  void Settle(const AxisScale& scale = {});
};

/// The span an axis shows: lo..hi.
struct AxisSpan {
  double lo = 0, hi = 1;
};

/// The data area inside a plot's rectangle `all`, leaving room for the tick labels and,
/// with `x_named`, the X axis' name.
QRectF PlotArea(const QFontMetrics& fm, const QRect& all, bool x_named);

/// Frame, grid, tick labels and axis names; returns the data area (PlotArea). With
/// `y_log`, `y` is in decades (log10 of the values) and the grid marks powers of ten.
QRectF DrawAxes(QPainter& p, const QRect& all, const ValueRange& x, const ValueRange& y,
                const QString& x_label, const QString& y_label, bool x_ticks, bool y_log = false);

/// The data point (vx, vy) in the data area `a` showing x and y.
QPointF MapToArea(const QRectF& a, const ValueRange& x, const ValueRange& y, double vx, double vy);

/// Scrolling traces: the newest `points_per_screen` points of each trace, newest right.
class StripWidget : public QWidget {
 public:
  explicit StripWidget(QWidget* parent);
  void SetTraces(std::vector<std::vector<double>> traces, int points_per_screen);
  void SetAxisLabels(const QString& x, const QString& y);
  /// The value axis: fitted to the shown points, or fixed.
  void SetScaling(AxisScale y);
  AxisSpan ShownY() const;
  /// Colour of trace i (a fixed palette, so a trace keeps its colour over a run).
  static QColor TraceColour(int i);
  /// Called on a left click (the program switches the value scaling on it).
  void OnClick(std::function<void()> clicked) { clicked_ = std::move(clicked); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  std::function<void()> clicked_;
  std::vector<std::vector<double>> traces_;
  int points_per_screen_ = 100;
  QString x_label_, y_label_;
  AxisScale y_scale_;
};

/// A round lamp with its label to the right.
class LedWidget : public QWidget {
 public:
  explicit LedWidget(QWidget* parent);
  void Set(bool on, QColor on_colour, const QString& label);
  bool on() const { return on_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool on_ = false;
  QColor on_colour_;
  QString label_;
};

/// A labelled two-position switch: "label  off [==o] on". Clicking flips it.
class SwitchWidget : public QWidget {
 public:
  SwitchWidget(QWidget* parent, std::function<void(bool)> flipped);
  void Set(bool on, const QString& label, const QString& off, const QString& on_text);
  bool on() const { return on_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  std::function<void(bool)> flipped_;
  bool on_ = false;
  QString label_, off_, on_text_;
};

/// Nice round tick step for a span divided into about `ticks` parts.
double NiceStep(double span, int ticks);

}  // namespace qtui
