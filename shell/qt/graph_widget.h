#pragma once
// A graph control's plots over named axes: lines or bars from the zero line, a linear or
// logarithmic value axis, and what the operator does to look closer. The wheel zooms the
// X axis around the cursor (with Ctrl the Y axis), a drag with the left button zooms to
// the rectangle drawn, a drag with the middle button (or Shift and the left) pans, a
// double click or Home shows the model's scaling again. The cursor reads the nearest
// point out, with the values that the panel's other graphs hold at the same X (the phase
// beside the amplitude of a spectrum line). The context menu exports the plot as shown.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/qt/plot_widgets.h"
#include "shell/ui/ui.h"

namespace qtui {

class GraphWidget : public QWidget {
 public:
  explicit GraphWidget(QWidget* parent);
  void SetPlots(std::vector<ui::Plot> plots);
  /// A change of name means other data: the operator's zoom goes with it.
  void SetAxisLabels(const QString& x, const QString& y);
  void SetScaling(AxisScale x, AxisScale y);
  /// Logarithmic Y mapping: the value axis in decades, bars from its bottom.
  void SetLogY(bool log);
  const std::vector<ui::Plot>& plots() const { return plots_; }
  const QString& y_label() const { return y_label_; }

  /// What the axes show now, in the data's units.
  AxisSpan ShownX() const;
  AxisSpan ShownY() const;
  bool zoomed() const { return view_x_.has_value() || view_y_.has_value(); }

  // The operator's view; positions in widget pixels.
  /// Factors below 1 zoom in, keeping the data under `at` in place; 1 leaves an axis.
  void ZoomAt(QPointF at, double x_factor, double y_factor);
  /// Shows what the rectangle covers.
  void ZoomTo(const QRectF& pixels);
  /// Moves the data by `pixels` (the data under the cursor follows it).
  void PanBy(QPointF pixels);
  void ResetView();

  /// The read-out for the cursor at `at`: the nearest point's X and Y with their axis
  /// names, then the other graphs' values over the same X; empty over no point.
  QString ReadOutAt(QPointF at) const;
  /// The read-out shown now (empty while the cursor is off the plot).
  const QString& read_out() const { return read_out_; }

  /// Paints the plot into `all` as the screen shows it; `marks` adds the cursor and the
  /// rubber band, which pictures leave out.
  void Draw(QPainter& p, const QRect& all, bool marks) const;
  bool ExportPng(const QString& path) const;
  bool ExportSvg(const QString& path) const;
  /// Asks where to export (true: SVG); set by the graph's control item.
  void OnExport(std::function<void(bool svg)> ask) { ask_export_ = std::move(ask); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  /// The nearest point to `at`: plot index and point index.
  struct Nearest {
    std::size_t plot = 0, index = 0;
  };
  std::optional<Nearest> NearestPoint(QPointF at) const;
  /// The axes' ranges now; Y in decades when logarithmic.
  ValueRange XRange() const;
  ValueRange YRange() const;
  ValueRange FittedX() const;
  ValueRange FittedY() const;
  QRectF Area() const;
  /// Y in the axis' units: decades when logarithmic (NaN for values it cannot show).
  double AxisY(double v) const;
  void Hover(QPointF at);

  std::vector<ui::Plot> plots_;
  QString x_label_, y_label_;
  AxisScale x_scale_, y_scale_;
  bool y_log_ = false;
  std::optional<ValueRange> view_x_, view_y_;  // the operator's zoom, in axis units
  std::function<void(bool)> ask_export_;
  enum class Drag { None, Band, Pan } drag_ = Drag::None;
  QPointF press_, last_;
  std::optional<QPointF> hover_;
  QString read_out_;
};

/// The index of the value of `xs` nearest to `x`; none for an empty array.
std::optional<std::size_t> NearestIndex(const std::vector<double>& xs, double x);

}  // namespace qtui
