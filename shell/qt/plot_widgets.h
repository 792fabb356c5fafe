#pragma once
// Painted widgets: X-Y graphs, strip charts, lamps and the two-position switch.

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

/// Axes with a grid and the plots; each axis fitted to the data or fixed.
class GraphWidget : public QWidget {
 public:
  explicit GraphWidget(QWidget* parent);
  void SetPlots(std::vector<ui::Plot> plots);
  void SetAxisLabels(const QString& x, const QString& y);
  void SetScaling(AxisScale x, AxisScale y);
  /// What the axes show for the current plots and scaling.
  AxisSpan ShownX() const;
  AxisSpan ShownY() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::vector<ui::Plot> plots_;
  QString x_label_, y_label_;
  AxisScale x_scale_, y_scale_;
};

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
