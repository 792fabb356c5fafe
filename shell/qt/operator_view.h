#pragma once
// What the operator watches a run in, around the panels: the readout and the trend plots
// as docks of the main window (or windows of their own, as the operator drags them; the
// arrangement is kept with the window), and the run's status bar. Which controls feed
// them is configuration: the renderer stays generic.

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "shell/qt/run_status.h"

class QDockWidget;
class QMainWindow;

namespace qtui {

class QualityDocks;
class Readout;
class Renderer;
class RunFeed;
class TrendView;

struct OperatorViewConfig {
  std::string main_panel;        // the window that gets the docks and the status bar
  int data_table = 0;            // its text box of the run's rows (line 0 the header)
  std::string plot_panel;        // the panel of the strip charts the trends follow
  std::vector<int> charts;
  RunLimitControls limits;
  /// The main panel's lamp that is lit while a session is open (0: none): once it goes
  /// out after rows came, the readout and the status bar say the run has ended.
  int connection_lamp = 0;
  /// The menu of the main panel's menu bar that "Open a log file" and "Report..." join
  /// (0: none); they join its toolbar too.
  int review_menu = 0;
};

class OperatorView final : public QObject {
 public:
  OperatorView(Renderer& renderer, OperatorViewConfig config);
  ~OperatorView() override;

  /// nullptr until the main panel's window exists.
  QDockWidget* readout_dock() const;
  QDockWidget* trend_dock() const;
  Readout* readout() const;
  TrendView* trends() const;
  RunStatus* status() const;
  /// The harmonics, phasor and compliance docks; nullptr until the window exists.
  QualityDocks* quality() const { return quality_.get(); }
  RunFeed& feed() const { return *feed_; }
  /// Whether the view shows the last values of a run that has ended.
  bool ended() const { return ended_; }
  /// Gives the trends the height the main panel leaves at the window's present size, as
  /// the first start does.
  void FitTrends();

 private:
  void Attach(QMainWindow* window);
  void FollowUnits();
  /// Follows the connection lamp: lit, a run may come; out after rows, it has ended.
  void FollowLamp();
  void ShowEnded(bool ended);

  Renderer& renderer_;
  OperatorViewConfig config_;
  std::unique_ptr<RunFeed> feed_;
  QPointer<QMainWindow> window_;
  QPointer<QDockWidget> readout_dock_, trend_dock_;
  QPointer<Readout> readout_;
  QPointer<TrendView> trends_;
  QPointer<RunStatus> status_;
  std::unique_ptr<QualityDocks> quality_;
  bool ended_ = false;
};

}  // namespace qtui
