/*
 * Shows a run's harmonics, phasors and compliance pre-check in three docks that draw on one shared
 * QualityData. Rows from the feed gather in a live log, and the Changed signal, held back by a
 * timer while rows stream in, makes the views work out their figures anew from the current log:
 * the live one, or a finished one under review. The compliance view writes the chosen class, power
 * and power factor back into the data, so the harmonics view draws its limits from the same
 * options. QualityDocks connects the feed to the data and takes the docks down before the data
 * goes.
 */
#include "shell/qt/quality_docks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shell/qt/log_review.h"
#include "shell/qt/readout.h"
#include "shell/qt/text_codec.h"

namespace qtui {
namespace {

// Rows that arrive within this many milliseconds of the first one share a single redraw.
constexpr int kRefreshMs = 250;
// Bar colours by state: up to the limit, above it, above 150 % of it, and no limit to compare
// with.
const QColor kBelow(59, 155, 80), kAbove(239, 143, 0), kFar(198, 40, 40), kPlain(74, 123, 183);
const QColor kLimit(208, 0, 0);

QString Num(double v, int decimals) { return QString::number(v, 'f', decimals); }

QString Sig(double v) {
  if (v == 0) return QStringLiteral("0");
  return QString::number(v, 'g', 4);
}

// Stem and channel run together, so channel 1 of "Iharm" reads "Iharm1". The selection box finds a
// series again by this text.
QString SeriesName(const analysis::HarmonicSeries& s) {
  return FromModel(s.stem + std::to_string(s.channel));
}

}  // namespace

// ---- the data ---------------------------------------------------------------------

QualityData::QualityData() : live_(std::make_shared<analysis::LogData>()), log_(live_), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  timer_->setInterval(kRefreshMs);
  connect(timer_, &QTimer::timeout, this, &QualityData::Changed);
}

// Makes a finished log the current one; null goes back to the live log. The views are told at
// once, without the timer.
void QualityData::ShowLog(std::shared_ptr<const analysis::LogData> log) {
  // Read before the pointer is moved from on the next line, after which it would be null.
  reviewing_ = log != nullptr;
  log_ = log ? std::move(log) : live_;
  Q_EMIT Changed();
}

// Empties the live log in place instead of making a new one: outside a review log_ points to the
// same object and would otherwise go on showing the old run. Each name gets an empty column, which
// Add counts on when it indexes columns by value.
void QualityData::Restart(const std::vector<std::string>& names) {
  *live_ = analysis::LogData{};
  live_->names = names;
  live_->columns.assign(names.size(), {});
  Touch();
}

void QualityData::Add(const std::vector<TableRow>& rows) {
  analysis::LogData& l = *live_;
  for (const TableRow& r : rows) {
    // Past kBound rows further ones are dropped, so the log keeps the start of the run. A row
    // whose value count differs from the names is dropped as well, because it would leave the
    // columns with unequal lengths.
    if (l.rows() >= kBound || r.values.size() != l.names.size()) continue;
    l.times.push_back(r.time);
    for (std::size_t k = 0; k < r.values.size(); ++k) l.columns[k].push_back(static_cast<float>(r.values[k]));
  }
  // During a review the rows are still stored, but the views are showing another log and need no
  // redraw.
  if (!reviewing_) Touch();
}

// Both the compliance table and the limits in the harmonics chart depend on these options, so the
// change goes out to the views at once.
void QualityData::SetPrecheck(const analysis::PrecheckOptions& o) {
  precheck_ = o;
  Q_EMIT Changed();
}

// Brings a waiting redraw forward. Stopping the timer first keeps the same change from being
// announced twice; with nothing waiting, nothing is emitted.
void QualityData::Flush() {
  if (!timer_->isActive()) return;
  timer_->stop();
  Q_EMIT Changed();
}

// A timer already running is not started again: restarting it with every row would let a steady
// stream put the redraw off for as long as it lasts.
void QualityData::Touch() {
  if (!timer_->isActive()) timer_->start();
}

// ---- harmonics --------------------------------------------------------------------

class HarmonicsView::Chart final : public QWidget {
 public:
  explicit Chart(HarmonicsView& view) : view_(view) { setMinimumSize(240, 150); }
  // What to draw, made by Refresh.
  std::vector<int> orders;
  // These lists run parallel to orders: index k in each belongs to orders[k]. Painting indexes
  // them without a check, so Refresh has to fill them to the same length.
  std::vector<double> newest, average, maximum;
  std::vector<std::optional<double>> limits;
  std::vector<int> states;  // -1: no state
  bool log_scale = false, stats = false;
  QString unit;

 private:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setRenderHint(QPainter::Antialiasing, false);
    if (orders.empty()) return;
    const QFontMetrics fm(font());
    // The left margin is measured from a sample number in the current font, so the tick labels
    // keep their room when the font changes.
    const int left = fm.horizontalAdvance(QStringLiteral("00000.0")) + 8, bottom = fm.height() + 6, top = 6, right = 8;
    const QRect plot(left, top, width() - left - right, height() - top - bottom);
    double hi = 0;
    for (std::size_t k = 0; k < orders.size(); ++k) {
      // The axis has to reach the highest thing drawn, so the maxima count only while they are
      // shown, and the limits count wherever there is one.
      hi = std::max({hi, newest[k], stats ? maximum[k] : 0.0});
      if (limits[k]) hi = std::max(hi, *limits[k]);
    }
    // With nothing but zeros the axis would have no height and the logarithms below no value. The
    // negated test catches NaN as well.
    if (!(hi > 0)) hi = 1;
    double lo = 0;
    if (log_scale) {
      double least = hi;
      for (std::size_t k = 0; k < orders.size(); ++k)
        if (newest[k] > 0) least = std::min(least, newest[k]);
      // The axis runs over whole decades: with 0.003 as the least reading and 2 as the top it goes
      // from 0.001 to 10. The floor of a hundred-thousandth of the top stops one tiny reading from
      // squeezing the other bars together.
      lo = std::pow(10.0, std::floor(std::log10(std::max(least, hi * 1e-5))));
      hi = std::pow(10.0, std::ceil(std::log10(hi)));
    } else {
      // Rounds the top up to 1, 2, 2.5, 5 or 10 times its power of ten: 3.2 becomes 5, and 0.37
      // becomes 0.5.
      const double e = std::pow(10.0, std::floor(std::log10(hi)));
      for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (hi <= m * e) {
          hi = m * e;
          break;
        }
    }
    auto y_of = [&](double v) {
      // Gives the height as a fraction of the plot. Zero has no logarithm, so on the logarithmic
      // axis it sits on the base line.
      double f = log_scale ? (v > 0 ? (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo)) : 0.0)
                           : v / hi;
      f = std::clamp(f, 0.0, 1.0);
      return plot.bottom() - f * plot.height();
    };
    // The value axis: four divisions, or the decades.
    p.setPen(palette().mid().color());
    // An axis from 0.001 to 10 gets five ticks. The small margin on the decade loop's end keeps
    // the top one when repeated multiplication by ten lands just above hi.
    std::vector<double> ticks;
    if (log_scale)
      for (double d = lo; d <= hi * 1.001; d *= 10) ticks.push_back(d);
    else
      for (int k = 0; k <= 4; ++k) ticks.push_back(hi * k / 4.0);
    for (double t : ticks) {
      const double y = y_of(t);
      p.setPen(palette().mid().color());
      p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
      p.setPen(palette().text().color());
      p.drawText(QRectF(0, y - fm.height() / 2.0, left - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                 log_scale ? QString::number(t, 'g', 2) : QString::number(t, 'g', 3));
    }
    p.drawText(QRectF(2, 0, left, fm.height()), Qt::AlignLeft, unit);
    const double slot = static_cast<double>(plot.width()) / static_cast<double>(orders.size());
    // Thins out the order labels: 40 orders use a step of 5. The step is tested against the
    // order's number, not its position, so the labels read 5, 10, 15 even when some orders are not
    // logged.
    const int every = orders.size() > 60 ? 10 : orders.size() > 30 ? 5 : orders.size() > 15 ? 2 : 1;
    for (std::size_t k = 0; k < orders.size(); ++k) {
      const double x = plot.left() + slot * static_cast<double>(k);
      // A bar fills 70 % of its slot, centred, and is at least a pixel wide: 40 orders on 400
      // pixels give slots of 10, bars of 7 and 1.5 pixels either side.
      const double bw = std::max(1.0, slot * 0.7);
      const double bx = x + (slot - bw) / 2;
      const QColor c = states[k] == 0 ? kBelow : states[k] == 1 ? kAbove : states[k] == 2 ? kFar : kPlain;
      p.fillRect(QRectF(bx, y_of(newest[k]), bw, plot.bottom() - y_of(newest[k])), c);
      if (stats) {
        p.setPen(QPen(palette().text().color(), 1.5));
        p.drawLine(QPointF(bx, y_of(maximum[k])), QPointF(bx + bw, y_of(maximum[k])));
        p.setPen(QPen(palette().text().color(), 1, Qt::DotLine));
        p.drawLine(QPointF(bx, y_of(average[k])), QPointF(bx + bw, y_of(average[k])));
      }
      if (limits[k]) {
        p.setPen(QPen(kLimit, 2));
        // Drawn across the whole slot rather than the bar's width, so the limits of neighbouring
        // orders meet as a stepped line.
        p.drawLine(QPointF(x, y_of(*limits[k])), QPointF(x + slot, y_of(*limits[k])));
      }
      if (orders[k] % every == 0 || every == 1) {
        p.setPen(palette().text().color());
        // The text box is three slots wide around the bar's own, so a number broader than its slot
        // is not cut off.
        p.drawText(QRectF(x - slot, plot.bottom() + 2, slot * 3, fm.height()), Qt::AlignHCenter,
                   QString::number(orders[k]));
      }
    }
    p.setPen(palette().text().color());
    p.drawRect(plot.adjusted(0, 0, -1, -1));
  }
  HarmonicsView& view_;
};

HarmonicsView::HarmonicsView(QualityData& data, QWidget* parent) : QWidget(parent), data_(data) {
  setObjectName(QStringLiteral("harmonics"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(4, 4, 4, 4);
  auto* bar = new QHBoxLayout;
  series_ = new QComboBox(this);
  series_->setToolTip(tr("The channel's harmonic quantity"));
  percent_ = new QCheckBox(tr("% of fundamental"), this);
  log_ = new QCheckBox(tr("Logarithmic"), this);
  stats_ = new QCheckBox(tr("Average and maximum"), this);
  stats_->setToolTip(tr("The run's average (dotted) and maximum (line) per order beside the newest reading"));
  thd_ = new QLabel(this);
  bar->addWidget(series_);
  bar->addWidget(percent_);
  bar->addWidget(log_);
  bar->addWidget(stats_);
  bar->addStretch(1);
  bar->addWidget(thd_);
  box->addLayout(bar);
  // Shares its place with the chart: Refresh shows one of the two and hides the other.
  empty_ = new QLabel(tr("Harmonic amplitudes appear here when \"Iharm\" or \"Uharm\" orders are logged."), this);
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignCenter);
  box->addWidget(empty_);
  chart_ = new Chart(*this);
  box->addWidget(chart_, 1);
  for (QCheckBox* c : {percent_, log_, stats_}) connect(c, &QCheckBox::toggled, this, &HarmonicsView::Refresh);
  connect(series_, &QComboBox::currentIndexChanged, this, &HarmonicsView::Refresh);
  connect(&data_, &QualityData::Changed, this, &HarmonicsView::Refresh);
  // Comes last because Refresh reads or sets the widgets made above.
  Refresh();
}

QString HarmonicsView::thd_text() const { return thd_->text(); }

void HarmonicsView::Refresh() {
  const analysis::LogData& log = data_.log();
  const std::vector<analysis::HarmonicSeries> all = analysis::HarmonicsOf(log);
  // The choice follows the columns; the chosen series stays chosen by its name.
  const QString chosen = series_->currentText();
  QStringList names;
  for (const auto& s : all) names << SeriesName(s);
  QStringList had;
  for (int k = 0; k < series_->count(); ++k) had << series_->itemText(k);
  if (names != had) {
    // Clearing and filling the box changes its index, which would call Refresh again in the middle
    // of this one.
    const QSignalBlocker block(series_);
    series_->clear();
    series_->addItems(names);
    // indexOf gives -1 when the chosen series is no longer logged; the first one is then chosen.
    series_->setCurrentIndex(std::max(0, static_cast<int>(names.indexOf(chosen))));
  }
  const int at = series_->currentIndex();
  // An empty box has index -1. Rows are required too, since the code below takes the last value of
  // a column.
  const bool any = at >= 0 && at < static_cast<int>(all.size()) && log.rows() > 0;
  empty_->setVisible(!any);
  chart_->setVisible(any);
  Chart& c = *chart_;
  // Emptied before the early return, so that a log without harmonics leaves no old bars behind.
  c.orders.clear();
  drawn_.clear();
  states_.clear();
  if (!any) {
    thd_->clear();
    shown_ = {};
    chart_->update();
    return;
  }
  shown_ = all[static_cast<std::size_t>(at)];
  const analysis::SpectrumFigures f = analysis::FiguresOf(log, shown_, log.rows());
  // Order 1 is the reference of the percentages, and would dwarf the rest in a bar.
  double fundamental = 0;
  for (std::size_t k = 0; k < shown_.orders.size(); ++k)
    if (shown_.orders[k] == 1) fundamental = f.newest[k];
  // Without a logged order 1 above zero there is nothing to divide by, and the values stay
  // absolute even with the box ticked.
  const bool percent = percent_->isChecked() && fundamental > 0;
  // Limits go with the "Iharm" series alone, and only when the log's columns are those of a
  // harmonics measurement.
  const bool limits = shown_.stem == "Iharm" && analysis::ModeOfColumns(log) == analysis::LogMode::CeHarmonics;
  analysis::Precheck check;
  if (limits) {
    // A copy, so that checking the channel on show does not alter the options the compliance view
    // uses.
    analysis::PrecheckOptions o = data_.precheck();
    o.channel = shown_.channel;
    check = analysis::RunPrecheck(log, o, log.rows());
  }
  c.newest.clear(), c.average.clear(), c.maximum.clear(), c.limits.clear(), c.states.clear();
  // With a fundamental of 2.5 the factor is 40, and a reading of 0.1 is drawn as 4 %. The limits
  // are scaled by it as well, so bars and limit lines stay comparable.
  const double scale = percent ? 100.0 / fundamental : 1.0;
  for (std::size_t k = 0; k < shown_.orders.size(); ++k) {
    const int n = shown_.orders[k];
    // Order 1 gets a bar only in percent, where it stands at 100, or when it is the sole order
    // logged.
    if (n == 1 && shown_.orders.size() > 1 && !percent) continue;
    c.orders.push_back(n);
    c.newest.push_back(f.newest[k] * scale);
    c.average.push_back(f.average[k] * scale);
    c.maximum.push_back(f.maximum[k] * scale);
    std::optional<double> limit;
    int state = -1;
    if (check.possible)
      for (const analysis::OrderResult& o : check.result.orders)
        if (o.order == n && o.limit) {
          limit = *o.limit * scale;
          // The newest reading against 100 % and 150 % of the limit.
          const double v = f.newest[k];
          // Both sides are unscaled here, so the state does not depend on the percent box. Against
          // a limit of 2, a reading of 2 gives 0, 2.5 gives 1 and 3.2 gives 2.
          state = v > 1.5 * *o.limit ? 2 : v > *o.limit ? 1 : 0;
        }
    c.limits.push_back(limit);
    c.states.push_back(state);
    // Holds states for the orders with a limit only, so it can be shorter than drawn_ and does not
    // share its indexes.
    if (limit) states_.push_back(state);
  }
  drawn_ = c.orders;
  c.log_scale = log_->isChecked();
  c.stats = stats_->isChecked();
  c.unit = percent ? QStringLiteral("%") : FromModel(shown_.unit);
  QString thd;
  // A negative column number means that no THD is logged for this series.
  if (shown_.thd_column >= 0)
    thd = tr("THD %1 %").arg(Num(log.columns[static_cast<std::size_t>(shown_.thd_column)].back(), 2));
  if (fundamental > 0) thd += (thd.isEmpty() ? "" : "   ") + tr("order 1: %1 %2").arg(Sig(fundamental), FromModel(shown_.unit));
  thd_->setText(thd);
  chart_->update();
}

// ---- phasors ----------------------------------------------------------------------

PhasorView::PhasorView(QualityData& data, QWidget* parent) : QWidget(parent), data_(data) {
  setObjectName(QStringLiteral("phasors"));
  setMinimumSize(240, 220);
  connect(&data_, &QualityData::Changed, this, [this] {
    const analysis::LogData& log = data_.log();
    // Takes the newest row; an empty log asks for row 0 instead of the one before it. The result
    // is kept, so painting again after a resize needs no new calculation.
    review_ = analysis::RunPhasors(log, log.rows() ? log.rows() - 1 : 0);
    update();
  });
  // Gives paintEvent a result to go by before the first Changed arrives.
  review_ = analysis::RunPhasors(data_.log(), 0);
}

void PhasorView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  p.setRenderHint(QPainter::Antialiasing, true);
  const QFontMetrics fm(font());
  if (!review_.possible) {
    p.setPen(palette().text().color());
    const QString text = data_.log().rows() == 0 ? tr("The phasors appear here while a three-phase measurement runs.")
                                                 : FromModel(review_.why_not);
    p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, text);
    return;
  }
  const int text_w = fm.horizontalAdvance(QStringLiteral("I3  000.00 A  -000.0\u00B0")) + 12;
  // The circle takes what the text column leaves of the width, or the height if that is less. At
  // 500 x 300 with 170 for the text, the side is 300 - 16 = 284 and the radius 142.
  const int side = std::min(width() - text_w, height()) - 16;
  const QPointF centre(8 + side / 2.0 + 4, height() / 2.0);
  const double radius = side / 2.0;
  p.setPen(QPen(palette().mid().color(), 1));
  p.drawEllipse(centre, radius, radius);
  p.drawEllipse(centre, radius * 0.5, radius * 0.5);
  p.drawLine(QPointF(centre.x() - radius, centre.y()), QPointF(centre.x() + radius, centre.y()));
  p.drawLine(QPointF(centre.x(), centre.y() - radius), QPointF(centre.x(), centre.y() + radius));
  double umax = 0, imax = 0;
  // Voltages and currents are scaled apart, each by its own largest amplitude, since their units
  // have no common length.
  for (const analysis::Phasor& ph : review_.phasors) umax = std::max(umax, std::abs(ph.u)), imax = std::max(imax, std::abs(ph.i));
  const QColor colours[] = {QColor(160, 60, 20), QColor(30, 30, 30), QColor(90, 90, 200)};
  auto arrow = [&](std::complex<double> v, double scale, const QColor& c, bool dashed) {
    // Screen y grows downwards, so the imaginary part is subtracted and positive angles turn
    // anticlockwise.
    const QPointF tip(centre.x() + v.real() * scale, centre.y() - v.imag() * scale);
    p.setPen(QPen(c, dashed ? 1.6 : 2.4, dashed ? Qt::DashLine : Qt::SolidLine));
    p.drawLine(centre, tip);
    // The angle is taken with y upwards again, which is why the arrowhead's corners subtract the
    // cosine but add the sine. They lie 9 pixels back from the tip, 0.35 radians to either side.
    const double a = std::atan2(centre.y() - tip.y(), tip.x() - centre.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip.x() - 9 * std::cos(a - 0.35), tip.y() + 9 * std::sin(a - 0.35));
    head.lineTo(tip.x() - 9 * std::cos(a + 0.35), tip.y() + 9 * std::sin(a + 0.35));
    head.closeSubpath();
    p.fillPath(head, c);
  };
  constexpr double kDeg = 180.0 / std::numbers::pi;
  double y = 8 + fm.ascent();
  const double tx = centre.x() + radius + 16;
  p.setPen(palette().text().color());
  for (std::size_t k = 0; k < review_.phasors.size(); ++k) {
    const analysis::Phasor& ph = review_.phasors[k];
    const QColor& c = colours[k % 3];
    // The longest voltage reaches the outer circle, so with 230 V as the largest, 115 V ends on
    // the inner one. The longest current stops at 80 % of the radius, which keeps its tip apart
    // from a voltage in the same direction.
    if (umax > 0) arrow(ph.u, radius / umax, c, false);
    if (imax > 0) arrow(ph.i, radius * 0.8 / imax, c, true);
    p.setPen(c);
    p.drawText(QPointF(tx, y), QStringLiteral("U%1  %2 V  %3\u00B0").arg(ph.channel).arg(Num(std::abs(ph.u), 2)).arg(Num(std::arg(ph.u) * kDeg, 1)));
    y += fm.height();
    p.drawText(QPointF(tx, y), QStringLiteral("I%1  %2 A  %3\u00B0").arg(ph.channel).arg(Num(std::abs(ph.i), 3)).arg(Num(std::arg(ph.i) * kDeg, 1)));
    y += fm.height() * 1.4;
  }
  p.setPen(palette().text().color());
  // Each unbalance line moves y on only when it is drawn, so a figure that is not available leaves
  // no gap.
  if (review_.voltage_unbalance) {
    p.drawText(QPointF(tx, y), tr("Unbalance U  %1 %").arg(Num(*review_.voltage_unbalance, 2)));
    y += fm.height();
  }
  if (review_.current_unbalance) {
    p.drawText(QPointF(tx, y), tr("Unbalance I  %1 %").arg(Num(*review_.current_unbalance, 2)));
    y += fm.height();
  }
  p.setPen(palette().mid().color());
  p.drawText(QPointF(tx, y + fm.height() * 0.5), tr("U solid, I dashed"));
}

// ---- compliance -------------------------------------------------------------------

ComplianceView::ComplianceView(QualityData& data, QWidget* parent) : QWidget(parent), data_(data) {
  setObjectName(QStringLiteral("compliance"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(4, 4, 4, 4);
  auto* form = new QHBoxLayout;
  class_ = new QComboBox(this);
  // The entries have to keep the order of HarmonicClass, because Take casts the box's index
  // straight to it.
  for (const char* c : {"A", "B", "C", "D"}) class_->addItem(tr("Class %1").arg(QLatin1String(c)));
  power_ = new QDoubleSpinBox(this);
  power_->setRange(0, 100000);
  power_->setDecimals(1);
  power_->setSuffix(QStringLiteral(" W"));
  // A spin box shows this text at its minimum, here 0, and Take turns that 0 into no value at all.
  power_->setSpecialValueText(tr("measured P"));
  power_->setToolTip(tr("The rated active power for classes C and D; at 0 the run's measured P"));
  pf_ = new QDoubleSpinBox(this);
  pf_->setRange(0, 1);
  pf_->setDecimals(3);
  pf_->setSingleStep(0.01);
  pf_->setSpecialValueText(tr("measured PF"));
  pf_->setToolTip(tr("The circuit power factor for class C; at 0 the run's measured PF"));
  form->addWidget(class_);
  form->addWidget(power_);
  form->addWidget(pf_);
  form->addStretch(1);
  box->addLayout(form);
  verdict_ = new QLabel(this);
  verdict_->setWordWrap(true);
  QFont bold = verdict_->font();
  bold.setBold(true);
  verdict_->setFont(bold);
  box->addWidget(verdict_);
  note_ = new QLabel(this);
  note_->setWordWrap(true);
  box->addWidget(note_);
  table_ = new QTableWidget(this);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  box->addWidget(table_, 1);
  // Connected after the widgets are set up: adding the first class moves the index from -1 to 0,
  // which would run Take before power_ and pf_ exist.
  connect(class_, &QComboBox::currentIndexChanged, this, &ComplianceView::Take);
  connect(power_, &QDoubleSpinBox::valueChanged, this, &ComplianceView::Take);
  connect(pf_, &QDoubleSpinBox::valueChanged, this, &ComplianceView::Take);
  connect(&data_, &QualityData::Changed, this, &ComplianceView::Refresh);
  Refresh();
}

QString ComplianceView::verdict() const { return verdict_->text(); }

// Starts from the current options, so settings without a field here, such as the channel, are
// kept. SetPrecheck then leads to Refresh through Changed; Refresh does not write to these three
// fields, so the round ends there.
void ComplianceView::Take() {
  analysis::PrecheckOptions o = data_.precheck();
  o.cls = static_cast<analysis::HarmonicClass>(class_->currentIndex());
  o.power = power_->value() > 0 ? std::optional<double>(power_->value()) : std::nullopt;
  o.power_factor = pf_->value() > 0 ? std::optional<double>(pf_->value()) : std::nullopt;
  data_.SetPrecheck(o);
}

void ComplianceView::Refresh() {
  const analysis::LogData& log = data_.log();
  const analysis::LogMode mode = analysis::ModeOfColumns(log);
  auto rows = [this](const QStringList& head, int n) {
    // Clearing removes the cells and headings but not the table's size, so both counts are set
    // anew. The columns come before their labels, since a label needs its column to exist.
    table_->clear();
    table_->setColumnCount(static_cast<int>(head.size()));
    table_->setHorizontalHeaderLabels(head);
    table_->setRowCount(n);
  };
  auto cell = [this](int r, int c, const QString& t, const QColor& bg = QColor()) {
    auto* item = new QTableWidgetItem(t);
    // The default colour is an invalid one and leaves the table's own background in place.
    if (bg.isValid()) item->setBackground(bg);
    table_->setItem(r, c, item);
  };
  const QColor fail(251, 218, 218);
  // Class, power and power factor feed only the harmonics pre-check, so they are hidden for a
  // flicker log.
  for (QWidget* w : std::initializer_list<QWidget*>{class_, power_, pf_}) w->setVisible(mode != analysis::LogMode::Flicker);
  if (mode == analysis::LogMode::Flicker) {
    const analysis::FlickerReview f = analysis::RunFlicker(log, 0, 230.0, log.rows());
    const analysis::FlickerFigures& g = f.figures;
    const analysis::FlickerLimits& l = analysis::kFlickerLimits;
    verdict_->setText(f.possible ? (g.pass ? tr("Flicker: within the limits") : tr("Flicker: above the limits"))
                                 : FromModel(f.why_not));
    note_->setText(tr("%1 Limits: %2.").arg(QLatin1String(analysis::kPrecheckDisclaimer), QLatin1String(analysis::kFlickerEdition)));
    rows({tr("Figure"), tr("Value"), tr("Limit"), tr("Result")}, 5);
    struct Line {
      QString name, value, limit;
      // A figure that is not known shows "not logged" with a dash as its result, and is not
      // coloured as a failure whatever ok says.
      bool known, ok;
    };
    // The number of lines here has to match the row count given to rows above and the end of the
    // loop below.
    const Line lines[] = {
        {tr("Pst"), Num(g.pst_max, 3), Num(l.pst, 2), g.has_pst, g.pst_ok},
        {tr("Plt (of %1)").arg(g.plt_of), Num(g.plt, 3), Num(l.plt, 2), g.has_pst, g.plt_ok},
        {tr("dc"), Num(g.changes.dc, 3) + " %", Num(l.dc, 1) + " %", g.has_half_wave, g.dc_ok},
        {tr("dmax"), Num(g.changes.dmax, 3) + " %", Num(l.dmax, 1) + " %", g.has_half_wave, g.dmax_ok},
        {tr("Tmax"), Num(g.changes.tmax, 0) + " ms", Num(l.tmax, 0) + " ms", g.has_half_wave, g.tmax_ok},
    };
    for (int r = 0; r < 5; ++r) {
      const Line& x = lines[r];
      const QColor bg = x.known && !x.ok ? fail : QColor();
      cell(r, 0, x.name, bg);
      cell(r, 1, x.known ? x.value : tr("not logged"), bg);
      cell(r, 2, x.limit, bg);
      cell(r, 3, x.known ? (x.ok ? tr("pass") : tr("fail")) : QStringLiteral("-"), bg);
    }
  } else {
    const analysis::Precheck p = analysis::RunPrecheck(log, data_.precheck(), log.rows());
    if (!p.possible) {
      verdict_->setText(log.rows() == 0 ? tr("The pre-check appears here while harmonic currents are logged.")
                                        : tr("No pre-check: %1.").arg(FromModel(p.why_not)));
      note_->clear();
      // Leaves no columns or rows, so the results of an earlier check do not stay beside the
      // reason why there is none now.
      rows({}, 0);
    } else {
      const analysis::CheckResult& c = p.result;
      verdict_->setText(tr("Channel %1, class %2: %3").arg(p.channel).arg(QLatin1String(analysis::ClassName(c.cls)),
                                                                          FromModel(c.Verdict())));
      QString notes = QLatin1String(analysis::kPrecheckDisclaimer) + " " +
                      tr("Limits: %1. P %2 W (%3), PF %4 (%5).")
                          .arg(QLatin1String(analysis::kHarmonicEdition), Num(c.basis.power, 1),
                               FromModel(p.power_source), Num(c.basis.power_factor, 3), FromModel(p.pf_source));
      // The check's own remarks follow the basis it was worked out on, in the same label.
      for (const std::string& n : c.notes) notes += " " + FromModel(n);
      note_->setText(notes);
      rows({tr("Order"), tr("Limit (A)"), tr("Average (A)"), tr("% of limit"), tr("Maximum (A)"), tr("% of limit"),
            tr("Result")},
           static_cast<int>(c.orders.size()));
      for (int r = 0; r < static_cast<int>(c.orders.size()); ++r) {
        const analysis::OrderResult& o = c.orders[static_cast<std::size_t>(r)];
        const QColor bg = o.pass ? QColor() : fail;
        cell(r, 0, QString::number(o.order), bg);
        cell(r, 1, o.limit ? Sig(*o.limit) : QStringLiteral("-"), bg);
        cell(r, 2, Sig(o.average), bg);
        cell(r, 3, o.limit ? Num(o.AveragePercent(), 1) : QStringLiteral("-"), bg);
        cell(r, 4, Sig(o.maximum), bg);
        cell(r, 5, o.limit ? Num(o.MaximumPercent(), 1) : QStringLiteral("-"), bg);
        // The order of the tests matters: without a limit there is nothing to pass or fail, and a
        // disregarded order is named as such before its pass flag is looked at.
        cell(r, 6, !o.limit ? tr("no limit") : o.disregarded ? tr("disregarded") : o.pass ? tr("pass") : tr("fail"), bg);
      }
    }
  }
  table_->resizeColumnsToContents();
}

// ---- the docks --------------------------------------------------------------------

QDockWidget* OperatorDock(QMainWindow* w, const QString& title, const char* name, QWidget* content) {
  auto* d = new QDockWidget(title, w);
  // QMainWindow saves and restores its arrangement by object name, so a changed name would lose
  // the dock's kept place.
  d->setObjectName(QLatin1String(name));
  d->setWidget(content);
  d->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                 QDockWidget::DockWidgetClosable);
  return d;
}

void DockSwitch(QMainWindow* w, QDockWidget* d) {
  auto* b = new QToolButton(w->statusBar());
  // The dock's own action shows and hides it and follows its visibility, so the button stays right
  // when the dock is closed by its title bar.
  b->setDefaultAction(d->toggleViewAction());
  b->setAutoRaise(true);
  w->statusBar()->addWidget(b);
}

QualityDocks::QualityDocks(RunFeed& feed, QMainWindow* w) : feed_(feed) {
  harmonics_ = new HarmonicsView(data_);
  phasors_ = new PhasorView(data_);
  compliance_ = new ComplianceView(data_);
  auto dock = [w](const QString& title, const char* name, QWidget* content) {
    QDockWidget* d = OperatorDock(w, title, name, content);
    w->addDockWidget(Qt::RightDockWidgetArea, d);
    DockSwitch(w, d);
    return d;
  };
  harmonics_dock_ = dock(tr("Harmonics"), "harmonicsDock", harmonics_);
  phasor_dock_ = dock(tr("Phasors"), "phasorDock", phasors_);
  compliance_dock_ = dock(tr("Compliance"), "complianceDock", compliance_);
  // Tabbed with each other the first time; the operator's arrangement is kept after.
  w->tabifyDockWidget(harmonics_dock_, phasor_dock_);
  w->tabifyDockWidget(phasor_dock_, compliance_dock_);
  // Tabbing would leave a later dock in front; this makes the harmonics the tab seen first.
  harmonics_dock_->raise();
  // Until the operator switches them on (or opens a finished run) they leave the window's
  // arrangement to the readout and the trends; a kept arrangement brings them back.
  for (QDockWidget* d : {harmonics_dock_.data(), phasor_dock_.data(), compliance_dock_.data()}) d->hide();
  // With data_ as the receiver, these connections end when it is destroyed, and the captured
  // pointer is not used after that.
  connect(&feed, &RunFeed::Restarted, &data_, [this, &feed] { data_.Restart(feed.names()); });
  connect(&feed, &RunFeed::RowsAdded, &data_, [this, &feed](const std::vector<TableRow>& rows) {
    // Rows the feed brings during its own review belong to a finished run and must not mix with
    // the live log.
    if (!feed.reviewing()) data_.Add(rows);
  });
  // The new run the table starts ends the review here too.
  connect(&feed, &RunFeed::ReviewEnded, &data_, [this] { data_.ShowLog(nullptr); });
  // The connection above covers later restarts only; the names the feed already has are taken
  // here.
  data_.Restart(feed.names());
  review_ = std::make_unique<LogReview>(*this, w);
}

// The review was built on this object, so it goes first. The docks follow with their views, which
// refer to data_ and so have to be gone before the members are destroyed.
QualityDocks::~QualityDocks() {
  review_.reset();
  delete harmonics_dock_;
  delete phasor_dock_;
  delete compliance_dock_;
}

}  // namespace qtui
