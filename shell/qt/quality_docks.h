#pragma once
// Power-quality views of a run, as docks beside the readout and the trends: the
// harmonic spectrum per channel with the class's limits, the fundamental phasors of a
// three-phase system, and the compliance pre-check. They follow the run's rows as they
// come, or show a finished run read from its log file.

#include <QDockWidget>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "analysis/review.h"
#include "shell/qt/run_feed.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QMainWindow;
class QTableWidget;
class QTimer;

namespace qtui {

/// The rows the views look at, with the operator's choices for the pre-check; a run's
/// rows beyond `kBound` are not kept (the views say so).
class QualityData final : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t kBound = 500000;
  QualityData();

  const analysis::LogData& log() const { return *log_; }
  /// A finished run instead of the live one; the live rows are not followed any more.
  void ShowLog(std::shared_ptr<const analysis::LogData> log);
  bool reviewing() const { return reviewing_; }
  void Restart(const std::vector<std::string>& names);
  void Add(const std::vector<TableRow>& rows);

  /// Shows at once what waits for the coalescing timer.
  void Flush();

  analysis::PrecheckOptions& precheck() { return precheck_; }
  void SetPrecheck(const analysis::PrecheckOptions& o);

 Q_SIGNALS:
  /// Something to show anew (coalesced: at most four times a second).
  void Changed();

 private:
  void Touch();
  std::shared_ptr<analysis::LogData> live_;
  std::shared_ptr<const analysis::LogData> log_;
  bool reviewing_ = false;
  analysis::PrecheckOptions precheck_;
  QTimer* timer_;
};

/// Bars of a channel's harmonic amplitudes, in absolute units or per cent of the
/// fundamental, linear or logarithmic; the newest reading, on request with the run's
/// average and maximum; in CE harmonics the class's limits over the current bars and
/// each bar coloured by its state.
class HarmonicsView final : public QWidget {
 public:
  explicit HarmonicsView(QualityData& data, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {520, 300}; }
  QComboBox* series_choice() const { return series_; }
  QCheckBox* percent() const { return percent_; }
  QCheckBox* logarithmic() const { return log_; }
  QCheckBox* statistics() const { return stats_; }
  /// What the view shows now, for tests: the THD text and the orders drawn.
  QString thd_text() const;
  std::vector<int> orders() const { return drawn_; }
  /// The bar colours of the orders (limits drawn): 0 below, 1 above 100 %, 2 above 150 %.
  std::vector<int> states() const { return states_; }

 private:
  class Chart;
  void Refresh();
  QualityData& data_;
  QComboBox* series_;
  QCheckBox *percent_, *log_, *stats_;
  QLabel* thd_;
  QLabel* empty_;
  Chart* chart_;
  analysis::HarmonicSeries shown_;
  std::vector<int> drawn_, states_;
};

/// The fundamental voltage and current of channels 1 to 3 as vectors with their angles
/// and the unbalance; says which values to pick when they are not logged.
class PhasorView final : public QWidget {
 public:
  explicit PhasorView(QualityData& data, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {360, 320}; }
  const analysis::PhasorReview& review() const { return review_; }

 private:
  void paintEvent(QPaintEvent* e) override;
  QualityData& data_;
  analysis::PhasorReview review_;
};

/// The pre-check: class, power and power factor, the verdict and a row per order; in a
/// flicker run the flicker figures against their limits.
class ComplianceView final : public QWidget {
 public:
  explicit ComplianceView(QualityData& data, QWidget* parent = nullptr);
  QString verdict() const;
  QComboBox* class_choice() const { return class_; }

 private:
  void Refresh();
  void Take();
  QualityData& data_;
  QComboBox* class_;
  QDoubleSpinBox *power_, *pf_;
  QLabel *verdict_, *note_;
  QTableWidget* table_;
};

/// A dock of the operator's view on `window`: movable, floatable, closable, kept under
/// `name` with the window's arrangement.
QDockWidget* OperatorDock(QMainWindow* window, const QString& title, const char* name, QWidget* content);
/// A switch for `dock` on the window's status bar.
void DockSwitch(QMainWindow* window, QDockWidget* dock);

/// The three docks on a main window, tabbed together and hidden at first, their switches
/// on its status bar.
class LogReview;

class QualityDocks final : public QObject {
 public:
  QualityDocks(RunFeed& feed, QMainWindow* window);
  ~QualityDocks() override;
  QualityData& data() { return data_; }
  /// The rows of the run the docks' window shows, in the table and the trends.
  RunFeed& feed() { return feed_; }
  QDockWidget* harmonics_dock() const { return harmonics_dock_; }
  QDockWidget* phasor_dock() const { return phasor_dock_; }
  QDockWidget* compliance_dock() const { return compliance_dock_; }
  HarmonicsView* harmonics() const { return harmonics_; }
  PhasorView* phasors() const { return phasors_; }
  ComplianceView* compliance() const { return compliance_; }
  /// "Open a log file" and "Report...".
  LogReview& review() { return *review_; }

 private:
  QualityData data_;
  RunFeed& feed_;
  QPointer<QDockWidget> harmonics_dock_, phasor_dock_, compliance_dock_;
  QPointer<HarmonicsView> harmonics_;
  QPointer<PhasorView> phasors_;
  QPointer<ComplianceView> compliance_;
  std::unique_ptr<LogReview> review_;
};

}  // namespace qtui
