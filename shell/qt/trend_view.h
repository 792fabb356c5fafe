#pragma once
// Trend plots that keep the whole run: one plot per strip chart of the program's plot
// panel, with the chart's title, curves and value scaling, over a time axis of the rows'
// clock (or the time since the run's first row). The plots share one time window that
// follows the newest row until the operator zooms (wheel) or pans (drag) it; "Follow"
// brings it back. A click on a plot is the chart's click (its value scaling).

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "shell/qt/run_feed.h"

class QLabel;
class QPushButton;
class QComboBox;
class QPainter;

namespace qtui {

class Renderer;

/// A curve of a plot: a value column of the run.
struct TrendCurve {
  std::string name, unit;
  int column = -1;   // -1: the run has no such column
};

/// The labelled ticks of a time axis over [start, end] seconds (of the day, or since
/// `origin` when `elapsed`): at round steps, each label as fine as the step needs
/// (tenths to thousandths when zoomed in), every label with room for itself in `width`
/// pixels as `text_width` measures texts.
struct TimeTicks {
  double step = 0;
  std::vector<double> at;
  std::vector<QString> text;
};
TimeTicks TimeAxis(double start, double end, double width, bool elapsed, double origin,
                   const std::function<int(const QString&)>& text_width);

/// The curves a chart's title names: "name,unit" entries separated by two spaces.
std::vector<TrendCurve> CurvesOfTitle(const std::string& title,
                                      const std::vector<std::string>& columns);

/// The span of time the plots show.
struct TimeWindow {
  double start = 0, end = 1;
};

/// How the time window moves: it follows the newest row (with a span, or the whole run
/// when the span is 0) or stays where the operator put it.
struct WindowState {
  bool follow = true;
  double span = 0;
  double end = 0;
  TimeWindow Shown(double first, double last) const;
};

class TrendView final : public QWidget {
  Q_OBJECT

 public:
  /// The plots of strip charts `charts` on the panel named `plot_panel`, fed by `feed`.
  TrendView(Renderer& renderer, RunFeed& feed, std::string plot_panel, std::vector<int> charts);

  const TrendStore& store() const { return feed_.store(); }
  const WindowState& window_state() const { return state_; }
  TimeWindow Shown() const;
  bool elapsed_axis() const { return elapsed_; }
  /// The plots that show curves now, in chart order.
  std::vector<QWidget*> ShownPlots() const;

  // What the operator does with the mouse and the buttons.
  void Zoom(double factor, double around);
  void Pan(double seconds);
  void Follow();
  void SetElapsedAxis(bool elapsed);
  /// Writes the plots as shown, as a PNG picture or an SVG drawing; false on failure.
  bool ExportPng(const QString& path);
  bool ExportSvg(const QString& path);

 private:
  class Plot;
  void Rearrange();
  void Changed();
  /// What plot `plot` shows of its chart titled `label`: the title itself, or for a
  /// finished run whose values it does not name, one of the run's values.
  std::string TitleOf(std::size_t plot, const std::string& label) const;
  void Export(bool svg);
  void DrawPlots(QPainter& p) const;
  void resizeEvent(QResizeEvent* e) override;

  Renderer& renderer_;
  RunFeed& feed_;
  std::string plot_panel_;
  WindowState state_;
  bool elapsed_ = false;
  std::vector<Plot*> plots_;
  QWidget* grid_;
  QPushButton* follow_;
  QComboBox* axis_;
  int columns_ = 0;
  std::vector<Plot*> arranged_;
};

}  // namespace qtui
