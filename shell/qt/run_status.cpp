/*
 * Shows a run's row count, rate, elapsed time and, when a limit is set, time left and a progress
 * bar in the status bar. The feed's Restarted and RowsAdded signals drive Update, which reads the
 * counts and has ProgressOf work out the limit from the panel's controls as they stand at that
 * moment. There is no timer, so the figures stand still between signals. The model and the feed
 * are held by reference and must outlive the widget.
 */
#include "shell/qt/run_status.h"

#include <QLabel>
#include <QProgressBar>
#include <QHBoxLayout>
#include <QStatusBar>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qtui {
namespace {

// "hh:mm:ss" (fields of any width) as seconds.
std::optional<double> DurationSeconds(const std::string& text) {
  // Minutes and seconds may pass 59: "0:90:0" is 5400 seconds. Two fields, as in "90:00", give no
  // duration.
  long long part[3];
  const char* p = text.data();
  const char* end = p + text.size();
  for (int k = 0; k < 3; ++k) {
    while (p < end && *p == ' ') ++p;
    auto [next, ec] = std::from_chars(p, end, part[k]);
    if (ec != std::errc() || part[k] < 0) return std::nullopt;
    p = next;
    if (k < 2 && (p == end || *p++ != ':')) return std::nullopt;
  }
  return static_cast<double>(part[0] * 3600 + part[1] * 60 + part[2]);
}

std::string Text(const ui::Ui& model, int panel, int control) {
  std::string s;
  model.GetString(panel, control, &s);
  return s;
}

// A switch that cannot be read counts as off.
bool On(const ui::Ui& model, int panel, int control) {
  int v = 0;
  return model.GetInt(panel, control, &v) == ui::kOk && v != 0;
}

}  // namespace

std::optional<RunProgress> ProgressOf(const ui::Ui& model, const RunLimitControls& l,
                                      const RunCounts& counts) {
  const int panel = model.PanelByName(l.panel);
  if (panel <= 0) return std::nullopt;
  RunProgress out;
  if (On(model, panel, l.duration_switch)) {
    const std::optional<double> total = DurationSeconds(Text(model, panel, l.duration));
    // With the duration switch on, an unusable duration ends the matter; the stop date is not
    // tried instead.
    if (!total || *total <= 0) return std::nullopt;
    const double done = counts.Elapsed();
    // 900 seconds into a duration of 01:00:00 leaves 2700 and a fraction of 0.25.
    out.left = std::max(0.0, *total - done);
    out.fraction = std::clamp(done / *total, 0.0, 1.0);
    return out;
  }
  if (On(model, panel, l.date_switch)) {
    const auto start = ClockSeconds(Text(model, panel, l.start_date), Text(model, panel, l.start_time));
    const auto stop = ClockSeconds(Text(model, panel, l.stop_date), Text(model, panel, l.stop_time));
    if (!stop) return std::nullopt;
    // Before its first row the run stands at its start.
    const double now = counts.rows ? counts.last : start.value_or(*stop);
    // A start that is missing or not before the stop gives way to the first row's time, or to now
    // without rows.
    const double from = start && *start < *stop ? *start : (counts.rows ? counts.first : now);
    out.left = std::max(0.0, *stop - now);
    // Start 10:00, stop 12:00 and a newest row at 10:30 give 1800 / 7200 = 0.25. A stop not after
    // from counts as complete, which also avoids dividing by zero.
    out.fraction = *stop > from ? std::clamp((now - from) / (*stop - from), 0.0, 1.0) : 1.0;
    return out;
  }
  return std::nullopt;
}

RunStatus::RunStatus(ui::Ui& model, RunFeed& feed, RunLimitControls limits, QStatusBar* bar)
    : QWidget(bar), model_(model), feed_(feed), limits_(std::move(limits)) {
  setObjectName(QStringLiteral("runStatus"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 4, 0);
  row->setSpacing(10);
  state_ = new QLabel(tr("Run ended"), this);
  state_->setObjectName(QStringLiteral("runEnded"));
  state_->hide();
  rows_ = new QLabel(this);
  rate_ = new QLabel(this);
  elapsed_ = new QLabel(this);
  left_ = new QLabel(this);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("runProgress"));
  progress_->setRange(0, 1000);
  progress_->setFormat(QStringLiteral("%p%"));
  progress_->setFixedWidth(120);
  for (QLabel* l : {state_, rows_, rate_, elapsed_, left_}) row->addWidget(l);
  row->addWidget(progress_);
  bar->addPermanentWidget(this);
  connect(&feed_, &RunFeed::Restarted, this, &RunStatus::Update);
  connect(&feed_, &RunFeed::RowsAdded, this, &RunStatus::Update);
  Update();
}

void RunStatus::Update() {
  const RunCounts& c = feed_.counts();
  rows_->setText(tr("Readings %1").arg(c.rows));
  // Rates below 10 get two decimals, others one; an ended run shows a dash, whatever rate the feed
  // still holds.
  rate_->setText(c.rate > 0 && !ended_ ? tr("%1 /s").arg(c.rate, 0, 'f', c.rate < 10 ? 2 : 1) : tr("- /s"));
  elapsed_->setText(tr("Elapsed %1").arg(QString::fromStdString(SpanText(c.Elapsed()))));
  const std::optional<RunProgress> p = ProgressOf(model_, limits_, c);
  left_->setVisible(p.has_value());
  progress_->setVisible(p.has_value());
  if (p) {
    // Rounded up, so 0.2 seconds left reads 00:00:01 and zero appears only once the limit is
    // reached.
    left_->setText(tr("Left %1").arg(QString::fromStdString(SpanText(std::ceil(p->left)))));
    progress_->setValue(static_cast<int>(std::lround(p->fraction * 1000)));
  }
}

void RunStatus::SetEnded(bool ended) {
  // Set before Update, which reads it to choose the rate text.
  ended_ = ended;
  state_->setVisible(ended);
  Update();
}

QString RunStatus::Text() const {
  QString t = ended_ ? state_->text() + QStringLiteral(" | ") : QString();
  t += rows_->text() + QStringLiteral(" | ") + rate_->text() + QStringLiteral(" | ") +
              elapsed_->text();
  // isHidden reports only the label's own state; isVisible would also be false while the window is
  // not shown.
  if (!left_->isHidden()) t += QStringLiteral(" | ") + left_->text();
  return t;
}

}  // namespace qtui
