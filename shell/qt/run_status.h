#pragma once
// The run in the main window's status bar: rows taken, their rate, the time the run has
// taken and, for a run limited by a duration or a stop date and time (as the start/stop
// page's controls say), the time left and a progress bar.

#include <QWidget>

#include <optional>
#include <string>

#include "shell/qt/run_feed.h"

class QLabel;
class QProgressBar;
class QStatusBar;

namespace qtui {

/// The start/stop page's controls that limit a run.
struct RunLimitControls {
  std::string panel;             // the page's role name
  int duration_switch = 0, duration = 0;  // on/off, "hh:mm:ss"
  int date_switch = 0, start_date = 0, start_time = 0, stop_date = 0, stop_time = 0;
};

/// Where a limited run stands.
struct RunProgress {
  double left = 0;       // seconds
  double fraction = 0;   // 0..1 of the run done
};

/// The limit the controls set now, applied to the run so far; nullopt for an unlimited
/// run (or limits that do not parse).
std::optional<RunProgress> ProgressOf(const ui::Ui& model, const RunLimitControls& limits,
                                      const RunCounts& counts);

class RunStatus final : public QWidget {
 public:
  /// Joins `bar` as its permanent widget.
  RunStatus(ui::Ui& model, RunFeed& feed, RunLimitControls limits, QStatusBar* bar);

  /// The texts shown now, for the readings, the rate, the elapsed and the time left.
  QString Text() const;
  QProgressBar* progress() const { return progress_; }
  void Update();
  /// A run that has ended shows so, and no rate; its counts stay.
  void SetEnded(bool ended);

 private:
  ui::Ui& model_;
  RunFeed& feed_;
  RunLimitControls limits_;
  QLabel *state_, *rows_, *rate_, *elapsed_, *left_;
  bool ended_ = false;
  QProgressBar* progress_;
};

}  // namespace qtui
