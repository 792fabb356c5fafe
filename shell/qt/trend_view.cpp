/*
 * Plots the rows of a run as curves over one shared time window and lets the mouse move that
 * window. Signals from the feed and the renderer drive it: new rows only repaint, while a changed
 * chart goes through TakeChart and may lead Rearrange to lay the plots out again. Zoom, Pan and
 * Follow change the one WindowState, and all plots read it back through Shown when they draw. Draw
 * serves both the screen and the exports, and it leaves behind the plot area that the mouse
 * handlers need to turn pixels into times.
 */
#include "shell/qt/trend_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "shell/qt/picture_export.h"
#include "shell/qt/plot_widgets.h"
#include "shell/qt/readout.h"
#include "shell/qt/renderer.h"
#include "shell/qt/text_codec.h"

namespace qtui {
namespace {

constexpr double kDay = 86400.0;
constexpr int kPlotHeight = 100;  // the least height a plot is readable at

// Tick steps of a time axis, in seconds: decimal below a second, clock-like above.
double TimeStep(double span, int ticks) {
  // The result is the first step not below span / ticks: an hour with room for 7 ticks asks for
  // 514 s and gets 600. Past the end of the table it is a whole number of weeks, so 1,000,000 s
  // gives two weeks.
  static constexpr double kSteps[] = {0.001, 0.002, 0.005, 0.01, 0.02,  0.05,  0.1,   0.2,
                                      0.5,   1,     2,     5,    10,    15,    30,    60,
                                      120,   300,   600,   900,  1800,  3600,  7200,  10800,
                                      21600, 43200, 86400, 172800, 604800};
  const double raw = span / std::max(1, ticks);
  for (double s : kSteps)
    if (s >= raw) return s;
  return kSteps[std::size(kSteps) - 1] * std::ceil(raw / kSteps[std::size(kSteps) - 1]);
}

// Decimals of a second a step needs: none from a second on.
int StepDecimals(double step) {
  if (step >= 1) return 0;
  // A step of 0.05 has -log10 of about 1.3 and gets 2 decimals. The small subtraction keeps a
  // rounding error at an exact power of ten, such as 0.1, from asking for one decimal more.
  return std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 1, 3);
}

QString ClockText(double t, bool elapsed, double origin, int decimals) {
  // fmod keeps the sign of its argument, so a clock time before midnight comes out negative and is
  // moved up by a day: -60 becomes 86340. Elapsed times stay negative and get their sign at the
  // end.
  double v = elapsed ? t - origin : std::fmod(t, kDay);
  if (!elapsed && v < 0) v += kDay;
  const bool negative = v < 0;
  const double scale = std::pow(10.0, decimals);
  // Rounded once at the shown resolution, so that 0.9999 reads 00:00:01.000.
  const double shown = std::round(std::abs(v) * scale) / scale;
  const double whole = std::floor(shown);
  // The sign put on as a QString: GCC 12 at -O3 reads the std::string form of this
  // concatenation as an out-of-bounds copy.
  QString text = QString::fromStdString(SpanText(whole));
  if (decimals > 0)
    text += QLatin1Char('.') + QString::number(std::lround((shown - whole) * scale))
                                   .rightJustified(decimals, QLatin1Char('0'));
  // A value that rounds to zero gets no sign: -0.04 at one decimal is shown as plain zero.
  if (negative && shown > 0) text.prepend(QLatin1Char('-'));
  return text;
}

}  // namespace

TimeTicks TimeAxis(double start, double end, double width, bool elapsed, double origin,
                   const std::function<int(const QString&)>& text_width) {
  TimeTicks out;
  const double span = end - start;
  if (!(span > 0) || !(width > 0)) return out;
  // As many ticks as labels of the resolution they need fit; a finer step may need
  // wider labels, so the step is sought again with those.
  int decimals = 0;
  // A 3 s span with room for 7 whole-second labels gives a 0.5 s step, which needs one decimal, so
  // the next pass measures the wider label. A repeat happens only when the decimals must grow, and
  // StepDecimals stops at 3.
  for (int pass = 0; pass < 3; ++pass) {
    QString sample = QStringLiteral("-00:00:00");
    if (decimals > 0) sample += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    const int slot = text_width(sample) + 16;
    out.step = TimeStep(span, std::max(1, static_cast<int>(width / slot)));
    if (StepDecimals(out.step) <= decimals) break;
    decimals = StepDecimals(out.step);
  }
  // The wider labels may have led to a coarser step than the one they were reserved for, so the
  // decimals are taken from the step finally chosen.
  decimals = StepDecimals(out.step);
  const double base = elapsed ? origin : 0.0;
  // Ticks lie at whole multiples of the step from the base, so in elapsed mode with an origin of
  // 10.3 and a step of 5 they fall at 10.3, 15.3 and so on. Multiplying k avoids the drift of
  // repeated adding, and the tolerances keep ticks that sit right on either end of the window.
  for (double k = std::ceil((start - base) / out.step - 1e-9);; ++k) {
    const double v = base + k * out.step;
    if (v > end + out.step * 1e-9) break;
    out.at.push_back(v);
    out.text.push_back(ClockText(v, elapsed, origin, decimals));
  }
  return out;
}

std::vector<TrendCurve> CurvesOfTitle(const std::string& title,
                                      const std::vector<std::string>& columns) {
  std::vector<TrendCurve> out;
  std::vector<bool> used(columns.size(), false);
  std::size_t at = 0;
  while (at < title.size()) {
    std::size_t end = title.find("  ", at);
    if (end == std::string::npos) end = title.size();
    std::string entry = title.substr(at, end - at);
    at = end + 2;
    while (!entry.empty() && entry.front() == ' ') entry.erase(entry.begin());
    if (entry.empty()) continue;
    TrendCurve c;
    // The last comma splits the entry, so "A,B,C" is name "A,B" with unit "C". Without a comma the
    // whole entry is the name, since substr up to npos takes everything.
    const std::size_t comma = entry.rfind(',');
    c.name = entry.substr(0, comma);
    if (comma != std::string::npos) c.unit = entry.substr(comma + 1);
    // A name twice in the table is two columns: each curve takes the next unused one.
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (!used[i] && columns[i] == c.name) {
        used[i] = true;
        c.column = static_cast<int>(i);
        break;
      }
    // A name without a matching column is kept with column -1: it still takes its place in the
    // colour order and in the legend, but draws no line.
    out.push_back(std::move(c));
  }
  return out;
}

TimeWindow WindowState::Shown(double first, double last) const {
  TimeWindow w;
  w.end = follow ? last : end;
  w.start = span > 0 ? w.end - span : first;
  // With a single row at 100 the window becomes 70 to 130. The start must be set first, because it
  // is derived from the end before that moves. This also guarantees a positive width for the
  // divisions made in Draw.
  if (!(w.end > w.start)) {  // one row, or none: a minute around it
    w.start = w.end - 30;
    w.end += 30;
  }
  return w;
}

// ---- one plot ---------------------------------------------------------------------------

class TrendView::Plot final : public QWidget {
 public:
  Plot(TrendView& view, int chart) : QWidget(&view), view_(view), chart_(chart) {
    // Qt does not clear the background of such a widget, so Draw has to fill the whole rectangle
    // before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, kPlotHeight);
    setObjectName(QStringLiteral("trend%1").arg(chart));
  }

  int chart() const { return chart_; }
  bool has_curves() const { return !curves_.empty() && !dimmed_; }
  const std::vector<TrendCurve>& curves() const { return curves_; }

  /// Takes the chart's title, dimming and value scaling; true when what it shows changed.
  bool TakeChart(const ui::ControlView& chart, const std::string& title, const std::vector<std::string>& columns) {
    std::vector<TrendCurve> curves = CurvesOfTitle(title, columns);
    // The sizes are compared first, which keeps the element-wise comparison within both lists. A
    // change of value scaling alone does not count as a change: it needs the repaint below but no
    // new arrangement.
    const bool changed = curves.size() != curves_.size() || dimmed_ != chart.dimmed ||
                         title_ != title ||
                         !std::equal(curves.begin(), curves.end(), curves_.begin(),
                                     [](const TrendCurve& a, const TrendCurve& b) {
                                       return a.column == b.column && a.name == b.name;
                                     });
    curves_ = std::move(curves);
    title_ = title;
    dimmed_ = chart.dimmed;
    y_auto_ = chart.y_autoscale;
    y_min_ = chart.y_min;
    y_max_ = chart.y_max;
    y_label_ = FromModel(chart.y_label);
    update();
    return changed;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Draw(p, rect());
  }

  void wheelEvent(QWheelEvent* e) override {
    // Qt reports 120 units for a usual wheel notch. One notch up shrinks the span to 0.8 of
    // itself, two to 0.64, and one down widens it to 1.25; finer wheels give fractions of that.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps == 0) return;
    view_.Zoom(std::pow(0.8, steps), TimeAt(e->position().x()));
    e->accept();
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    press_ = e->position();
    last_x_ = press_.x();
    dragged_ = false;
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    if (!(e->buttons() & Qt::LeftButton)) return;
    // Up to 4 pixels of movement still count as a click. last_x_ stays at the press point until
    // then, so the first pan makes up for the distance held back.
    if (!dragged_ && std::abs(e->position().x() - press_.x()) < 4) return;
    dragged_ = true;
    const TimeWindow w = view_.Shown();
    const double per_pixel = (w.end - w.start) / std::max(1.0, area_.width());
    // Dragging right brings earlier times into view: with 600 s over 300 pixels, 10 pixels to the
    // right pan by -20 s.
    view_.Pan(-(e->position().x() - last_x_) * per_pixel);
    last_x_ = e->position().x();
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || dragged_) return;
    // A plain click is the chart's own: the program switches its value scaling.
    const int panel = view_.renderer_.model().PanelByName(view_.plot_panel_);
    // Copied to a local so that the action holds plain numbers and no pointer to this plot.
    const int chart = chart_;
    if (panel > 0)
      view_.renderer_.Act(panel, chart, [panel, chart](ui::Ui& u) { u.UserClick(panel, chart); });
  }

  void mouseDoubleClickEvent(QMouseEvent*) override { view_.Follow(); }

 public:
  // Works in the painter's coordinates with `all` at the origin for both callers; DrawPlots shifts
  // the painter instead of the rectangle. That keeps area_ in widget coordinates, as the mouse
  // handlers expect.
  void Draw(QPainter& p, const QRect& all) {
    p.fillRect(all, kPlotBack);
    const QFontMetrics fm = p.fontMetrics();
    const int left = fm.horizontalAdvance(QStringLiteral("-0.00000e+00")) + 4;
    const int top = fm.height() + 6;
    const int bottom = fm.height() + 8;
    area_ = QRectF(all.left() + left, all.top() + top, all.width() - left - 10,
                   all.height() - top - bottom);
    // The title, and the value axis' name (the chart's scaling) at the right of it.
    p.setPen(kPlotText);
    const QRectF head(all.left() + 6, all.top() + 2, all.width() - 12, fm.height());
    p.drawText(head, Qt::AlignRight | Qt::AlignVCenter, y_label_);
    p.drawText(head.adjusted(0, 0, -fm.horizontalAdvance(y_label_) - 12, 0),
               Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(FromModel(title_), Qt::ElideRight,
                             static_cast<int>(head.width()) - fm.horizontalAdvance(y_label_) - 12));
    if (area_.width() < 20 || area_.height() < 20) return;

    const TrendStore& store = view_.store();
    const TimeWindow w = view_.Shown();
    // The rows in view are [from, to): a row exactly at the start or exactly at the end of the
    // window is included.
    const std::size_t from = store.LowerBound(w.start);
    const std::size_t to = store.UpperBound(w.end);
    // The value axis: the chart's fixed range, or what the window shows.
    ValueRange r;
    if (y_auto_)
      for (const TrendCurve& c : curves_)
        if (const MinMax m = store.Range(c.column, from, to); !m.empty()) {
          r.Add(m.lo);
          r.Add(m.hi);
        }
    // Taken from the data before Settle may alter the range, so a fixed scale or a flat curve gets
    // no margin. If values from 10 to 20 come through Settle unchanged, the axis runs from 9.5 to
    // 20.5.
    const bool spread = y_auto_ && r.lo < r.hi;
    r.Settle({y_auto_, y_min_, y_max_});
    if (spread) {  // a margin, so that the curve keeps off the frame
      const double pad = (r.hi - r.lo) * 0.05;
      r.lo -= pad;
      r.hi += pad;
    }
    const double lo = r.lo, hi = r.hi;
    auto px = [&](double time) { return area_.left() + (time - w.start) / (w.end - w.start) * area_.width(); };
    auto py = [&](double v) { return area_.bottom() - (v - lo) / (hi - lo) * area_.height(); };

    p.setPen(kPlotGrid);
    p.drawRect(area_);
    const double ystep = NiceStep(hi - lo, std::max(2, static_cast<int>(area_.height() / 40)));
    // The ticks are summed step by step and so gather rounding error. The tolerance on hi keeps
    // the last tick, and a remainder near zero, under a millionth of a step, is labelled as 0.
    for (double v = std::ceil(lo / ystep) * ystep; v <= hi + ystep * 1e-9; v += ystep) {
      p.setPen(QPen(kPlotGrid, 1, Qt::DotLine));
      p.drawLine(QPointF(area_.left(), py(v)), QPointF(area_.right(), py(v)));
      p.setPen(kPlotText);
      p.drawText(QRectF(all.left(), py(v) - fm.height() / 2.0, left - 6, fm.height()),
                 Qt::AlignRight | Qt::AlignVCenter, ReadingText(std::abs(v) < ystep * 1e-6 ? 0.0 : v));
    }
    const double origin = store.size() ? store.time(0) : w.start;
    const TimeTicks ticks = TimeAxis(w.start, w.end, area_.width(), view_.elapsed_, origin,
                                     [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    for (std::size_t i = 0; i < ticks.at.size(); ++i) {
      const double v = ticks.at[i];
      const int label_w = fm.horizontalAdvance(ticks.text[i]) + 8;
      p.setPen(QPen(kPlotGrid, 1, Qt::DotLine));
      p.drawLine(QPointF(px(v), area_.top()), QPointF(px(v), area_.bottom()));
      // A label that would pass the plot's edge moves inside it.
      const double x = std::clamp(px(v) - label_w / 2.0, static_cast<double>(all.left()),
                                  static_cast<double>(all.right() - label_w));
      p.setPen(kPlotText);
      p.drawText(QRectF(x, area_.bottom() + 3, label_w, fm.height()), Qt::AlignHCenter,
                 ticks.text[i]);
    }

    p.save();
    p.setClipRect(area_.adjusted(-1, -1, 1, 1));
    p.setRenderHint(QPainter::Antialiasing);
    // The rows of each pixel column: its lowest and highest value come from the store's
    // summaries, so a week of rows costs what a screenful does.
    const int width = std::max(1, static_cast<int>(std::ceil(area_.width())));
    const double per_pixel = (w.end - w.start) / width;
    // Pixel column x holds the rows [bounds[x], bounds[x + 1]); neighbours share a bound, so no
    // row is lost or counted twice. The outer bounds are set to from and to directly, which keeps
    // a row lying exactly at the window's end.
    std::vector<std::size_t> bounds(static_cast<std::size_t>(width) + 1);
    bounds[0] = from;
    for (int x = 1; x < width; ++x) bounds[static_cast<std::size_t>(x)] = store.LowerBound(w.start + x * per_pixel);
    bounds[static_cast<std::size_t>(width)] = to;
    for (std::size_t k = 0; k < curves_.size(); ++k) {
      const int c = curves_[k].column;
      // Pieces of polyline, broken at gaps in the values: a thin pen over them takes the
      // painter's fast line path, where a path of thousands of points would be stroked.
      std::vector<QPolygonF> pieces;
      // True while a piece is open. point starts a new piece when none is open, whereas line_to
      // appends to the last one and therefore has to follow a call of point.
      bool down = false;
      auto point = [&](double x, double y) {
        if (!down) pieces.emplace_back();
        pieces.back().append(QPointF(x, py(y)));
        down = true;
      };
      auto line_to = [&](double x, double y) { pieces.back().append(QPointF(x, py(y))); };
      // From the edge, not from the first row in view: the rows just outside it count.
      auto outside = [&](std::size_t row) {
        // Joins the curve to the neighbouring row beyond the edge; the clip cuts off what lies
        // outside. If that row has no value, the curve starts or ends inside the plot.
        if (const double y = store.value(c, row); std::isfinite(y)) point(px(store.time(row)), y);
        else down = false;
      };
      if (from > 0) outside(from - 1);
      for (std::size_t x = 0; x + 1 < bounds.size(); ++x) {
        const std::size_t a = bounds[x], b = bounds[x + 1];
        // A pixel column without rows is no gap: when rows are sparse, the line simply runs on to
        // the next one.
        if (a >= b) continue;
        const MinMax m = store.Range(c, a, b);
        if (m.empty()) {  // a gap in the values breaks the curve
          down = false;
          continue;
        }
        if (b - a == 1) {  // a row on its own keeps its place
          point(px(store.time(a)), m.lo);
          continue;
        }
        // More rows in the column: the first, lowest, highest and last value.
        const double cx = std::round(area_.left() + static_cast<double>(x)) + 0.5;
        // Values 5, 9, 1, 6 in one column are drawn as 5, 1, 9, 6 at the same x: a vertical stroke
        // over the full range, entered and left where the neighbouring columns connect. A first or
        // last value that is not finite is replaced by the column's lowest or highest.
        const double first = store.value(c, a), last = store.value(c, b - 1);
        point(cx, std::isfinite(first) ? first : m.lo);
        line_to(cx, m.lo);
        line_to(cx, m.hi);
        line_to(cx, std::isfinite(last) ? last : m.hi);
      }
      if (to < store.size()) outside(to);
      QPen pen(StripWidget::TraceColour(static_cast<int>(k)), 1.0);
      pen.setCosmetic(true);
      p.setPen(pen);
      for (const QPolygonF& piece : pieces) p.drawPolyline(piece);
    }
    p.restore();

    // Legend: each curve's newest value.
    const std::optional<TableRow>& newest = view_.feed_.newest();
    int y = static_cast<int>(area_.top()) + 4;
    for (std::size_t k = 0; k < curves_.size(); ++k) {
      const TrendCurve& c = curves_[k];
      QString text = FromModel(c.name);
      // The test for a negative column must come before the cast, which would turn -1 into a huge
      // index. The newest row may also be shorter than the list of columns; the legend then shows
      // the name without a value.
      if (newest && c.column >= 0 && static_cast<std::size_t>(c.column) < newest->values.size())
        text += QStringLiteral("  ") + ReadingText(newest->values[static_cast<std::size_t>(c.column)]);
      if (!c.unit.empty()) text += QLatin1Char(' ') + FromModel(c.unit);
      const QRectF box(area_.left() + 6, y, fm.horizontalAdvance(text) + 22, fm.height() + 2);
      p.fillRect(box, QColor(16, 24, 32, 200));
      p.fillRect(QRectF(box.left() + 4, box.center().y() - 1, 10, 3),
                 StripWidget::TraceColour(static_cast<int>(k)));
      p.setPen(kPlotText);
      p.drawText(box.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
      y += fm.height() + 3;
    }
  }

 private:
  double TimeAt(double x) const {
    const TimeWindow w = view_.Shown();
    // A pointer over the axis labels counts as being at the nearest edge. Before the first drawing
    // area_ has no width, and the right edge is used.
    const double f = area_.width() > 0 ? (x - area_.left()) / area_.width() : 1.0;
    return w.start + std::clamp(f, 0.0, 1.0) * (w.end - w.start);
  }

  TrendView& view_;
  const int chart_;
  std::string title_;
  std::vector<TrendCurve> curves_;
  bool dimmed_ = true;
  bool y_auto_ = true;
  double y_min_ = 0, y_max_ = 1;
  QString y_label_;
  // Set by Draw and read by the mouse handlers, so it describes the plot as last drawn.
  QRectF area_;
  QPointF press_;
  double last_x_ = 0;
  bool dragged_ = false;
};

// ---- the view ---------------------------------------------------------------------------

TrendView::TrendView(Renderer& renderer, RunFeed& feed, std::string plot_panel,
                     std::vector<int> charts)
    : renderer_(renderer), feed_(feed), plot_panel_(std::move(plot_panel)), grid_(new QWidget(this)) {
  setObjectName(QStringLiteral("trends"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(4, 4, 4, 4);
  box->setSpacing(4);
  auto* bar = new QHBoxLayout;
  follow_ = new QPushButton(tr("Follow"), this);
  follow_->setObjectName(QStringLiteral("follow"));
  follow_->setToolTip(tr("Show the newest rows again (wheel: zoom the time axis, drag: pan it)"));
  axis_ = new QComboBox(this);
  axis_->setObjectName(QStringLiteral("timeAxis"));
  axis_->addItems({tr("Clock time"), tr("Elapsed time")});
  auto* png = new QPushButton(tr("Export PNG..."), this);
  auto* svg = new QPushButton(tr("Export SVG..."), this);
  bar->addWidget(follow_);
  bar->addWidget(axis_);
  bar->addStretch(1);
  bar->addWidget(png);
  bar->addWidget(svg);
  box->addLayout(bar);
  box->addWidget(grid_, 1);
  // Rearrange casts the layout of grid_ back to QGridLayout without a check, so it must stay of
  // this type.
  new QGridLayout(grid_);
  grid_->layout()->setContentsMargins(0, 0, 0, 0);
  grid_->layout()->setSpacing(4);
  connect(follow_, &QPushButton::clicked, this, [this] { Follow(); });
  connect(axis_, &QComboBox::currentIndexChanged, this, [this](int i) { SetElapsedAxis(i == 1); });
  connect(png, &QPushButton::clicked, this, [this] { Export(false); });
  connect(svg, &QPushButton::clicked, this, [this] { Export(true); });

  // The position in plots_ is the k that TitleOf uses to pick a value for a finished run, so the
  // order of `charts` matters. Rearrange shows a plot once it has curves.
  for (int chart : charts) {
    auto* plot = new Plot(*this, chart);
    plot->hide();
    plots_.push_back(plot);
  }
  connect(&feed_, &RunFeed::Restarted, this, [this] {
    state_ = WindowState{};
    Rearrange();
    Changed();
  });
  connect(&feed_, &RunFeed::RowsAdded, this, [this] { Changed(); });
  connect(&renderer_, &Renderer::ControlRefreshed, this, [this](int panel, int control) {
    if (panel != renderer_.model().PanelByName(plot_panel_)) return;
    for (std::size_t k = 0; k < plots_.size(); ++k)
      if (plots_[k]->chart() == control)
        if (auto view = renderer_.model().ViewControl(panel, control, ui::ViewDetail::NoLines);
            view && plots_[k]->TakeChart(*view, TitleOf(k, view->label), feed_.names()))
          Rearrange();
  });
  // Runs after the other Restarted handler, since Qt calls slots in the order they were connected;
  // the window is already reset when the titles are read.
  connect(&feed_, &RunFeed::Restarted, this, [this] {
    // New columns: the titles name them anew.
    const int panel = renderer_.model().PanelByName(plot_panel_);
    // TakeChart stands before the || below so that it runs for each plot with a chart view, even
    // after an earlier one has reported a change.
    bool changed = false;
    for (std::size_t k = 0; k < plots_.size(); ++k)
      if (auto view = renderer_.model().ViewControl(panel, plots_[k]->chart(), ui::ViewDetail::NoLines))
        changed = plots_[k]->TakeChart(*view, TitleOf(k, view->label), feed_.names()) || changed;
    if (changed) Rearrange();
  });
  Changed();
}

std::string TrendView::TitleOf(std::size_t plot, const std::string& label) const {
  if (!feed_.reviewing()) return label;
  // A finished run keeps the charts that name its values; where none does, plot k shows
  // its k-th value.
  const std::vector<std::string>& names = feed_.names();
  for (const TrendCurve& c : CurvesOfTitle(label, names))
    if (c.column >= 0) return label;
  // Plot 2 gets the third name, for instance. Past the last name the title is empty, which yields
  // no curves, and Rearrange leaves the plot hidden.
  return plot < names.size() ? names[plot] : std::string();
}

TimeWindow TrendView::Shown() const {
  const TrendStore& s = feed_.store();
  return s.size() == 0 ? state_.Shown(0, 0) : state_.Shown(s.time(0), s.time(s.size() - 1));
}

std::vector<QWidget*> TrendView::ShownPlots() const {
  return std::vector<QWidget*>(arranged_.begin(), arranged_.end());
}

void TrendView::Zoom(double factor, double around) {
  const TimeWindow w = Shown();
  const double span = std::clamp((w.end - w.start) * factor, 2.0, 366 * kDay);
  if (state_.follow) {
    state_.span = span;  // the newest row stays at the right edge
  } else {
    // The time under the pointer keeps its place: with a window of 100 to 200, a factor of 0.8 and
    // the pointer at 120, f is 0.2, the span 80 and the end 184, so the window starts at 104 and
    // 120 is again a fifth of the way in.
    const double f = (around - w.start) / std::max(1e-9, w.end - w.start);
    state_.end = around + (1 - f) * span;
    state_.span = span;
  }
  Changed();
}

void TrendView::Pan(double seconds) {
  // Read before follow is cleared, because Shown would otherwise use the stored end instead of the
  // newest row. The visible span is stored too, so a view of the whole run becomes a fixed window.
  const TimeWindow w = Shown();
  state_.follow = false;
  state_.span = w.end - w.start;
  state_.end = w.end + seconds;
  Changed();
}

void TrendView::Follow() {
  // The span is left alone, so the zoom survives; with a span of 0 the whole run is shown again.
  state_.follow = true;
  Changed();
}

void TrendView::SetElapsedAxis(bool elapsed) {
  elapsed_ = elapsed;
  // Changing the index makes the combo box call this method again. The index then matches, so the
  // nested call goes no deeper.
  if (axis_->currentIndex() != (elapsed ? 1 : 0)) axis_->setCurrentIndex(elapsed ? 1 : 0);
  Changed();
}

void TrendView::Changed() {
  follow_->setEnabled(!state_.follow);
  for (Plot* plot : arranged_) plot->update();
}

void TrendView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Rearrange();
}

// Columns for the plots so that each is about three times as wide as high.
void TrendView::Rearrange() {
  std::vector<Plot*> shown;
  for (Plot* plot : plots_)
    if (plot->has_curves()) shown.push_back(plot);
  const int n = static_cast<int>(shown.size());
  int best = 1;
  double best_miss = std::numeric_limits<double>::infinity();
  for (int cols = 1; cols <= std::max(1, n); ++cols) {
    const int rows = (n + cols - 1) / cols;
    const double aspect = (grid_->width() / static_cast<double>(cols)) /
                          std::max(1.0, grid_->height() / static_cast<double>(std::max(1, rows)));
    // Rows too low for a plot count against the arrangement whatever their shape.
    const bool fits = rows * kPlotHeight <= std::max(kPlotHeight, grid_->height());
    // The logarithm makes twice too wide as bad as twice too narrow. Four plots on 1200 x 600 give
    // aspects of 8, 2, 1.33 and 0.5 for one to four columns, and two columns come closest to 3.
    // The penalty of 100 outweighs such differences in shape.
    const double miss = std::abs(std::log(aspect / 3.0)) + (fits ? 0 : 100);
    if (miss < best_miss) {
      best_miss = miss;
      best = cols;
    }
  }
  // Each resize comes through here, so the layout is rebuilt only when the plots or the number of
  // columns differ.
  if (shown == arranged_ && best == columns_) return;
  auto* grid = static_cast<QGridLayout*>(grid_->layout());
  // All plots leave the grid before any is placed, as their cells may change; removeWidget takes a
  // plot out of the layout without deleting it.
  for (Plot* plot : plots_) {
    grid->removeWidget(plot);
    plot->hide();
  }
  for (int i = 0; i < n; ++i) {
    grid->addWidget(shown[static_cast<std::size_t>(i)], i / best, i % best);
    shown[static_cast<std::size_t>(i)]->show();
  }
  arranged_ = std::move(shown);
  columns_ = best;
}

void TrendView::DrawPlots(QPainter& p) const {
  // Each plot is drawn at its place in the grid. The restore undoes the shift, which would
  // otherwise add up from plot to plot, along with the pens Draw has set.
  for (Plot* plot : arranged_) {
    p.save();
    p.translate(plot->geometry().topLeft());
    plot->Draw(p, QRect(QPoint(0, 0), plot->size()));
    p.restore();
  }
}

bool TrendView::ExportPng(const QString& path) {
  return WritePng(path, grid_->size(), [this](QPainter& p) { DrawPlots(p); });
}

bool TrendView::ExportSvg(const QString& path) {
  return WriteSvg(path, grid_->size(), tr("Trends"), [this](QPainter& p) { DrawPlots(p); });
}

void TrendView::Export(bool svg) {
  const QString path = ChooseExportPath(this, renderer_.memory(), svg, tr("the trends"));
  // An empty path ends the export with nothing written.
  if (path.isEmpty()) return;
  svg ? ExportSvg(path) : ExportPng(path);
}

}  // namespace qtui
