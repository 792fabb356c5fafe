#include "shell/qt/operator_view.h"

#include <QDockWidget>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QScrollArea>
#include <QToolButton>

#include <map>
#include <memory>

#include "shell/qt/log_review.h"
#include "shell/qt/menus.h"
#include "shell/qt/quality_docks.h"
#include "shell/qt/readout.h"
#include "shell/qt/renderer.h"
#include "shell/qt/controls.h"
#include "shell/qt/run_feed.h"
#include "shell/qt/run_table.h"
#include "shell/qt/trend_view.h"

namespace qtui {

OperatorView::OperatorView(Renderer& renderer, OperatorViewConfig config)
    : renderer_(renderer),
      config_(std::move(config)),
      feed_(std::make_unique<RunFeed>(renderer, config_.main_panel, config_.data_table)) {
  // The data table shows the whole run from the feed's store, drawing only what is on
  // screen; a table made after this view has gone is the plain text box again.
  renderer_.MakeItemsOf(config_.main_panel, config_.data_table,
                        [feed = QPointer<RunFeed>(feed_.get())](Host& host, int panel,
                                                                const ui::ControlView& v, QWidget* canvas) {
                          return feed ? MakeRunTableItem(host, panel, v, canvas, *feed)
                                      : MakeControlItem(host, panel, v, canvas);
                        });
  auto attach = [this](int panel) {
    if (window_ || panel <= 0 || panel != renderer_.model().PanelByName(config_.main_panel)) return;
    if (auto* w = qobject_cast<QMainWindow*>(renderer_.Window(panel))) Attach(w);
  };
  connect(&renderer_, &Renderer::WindowBuilt, this, attach);
  attach(renderer_.model().PanelByName(config_.main_panel));
  connect(&renderer_, &Renderer::ControlRefreshed, this, [this](int panel, int control) {
    if (panel == renderer_.model().PanelByName(config_.plot_panel)) FollowUnits();
    if (config_.connection_lamp && control == config_.connection_lamp &&
        panel == renderer_.model().PanelByName(config_.main_panel))
      FollowLamp();
  });
  connect(feed_.get(), &RunFeed::Restarted, this, &OperatorView::FollowUnits);
  connect(feed_.get(), &RunFeed::Restarted, this, [this] { ShowEnded(false); });
  // A finished run opened again is shown as one that has ended.
  connect(feed_.get(), &RunFeed::RowsAdded, this, [this] {
    if (feed_->reviewing()) ShowEnded(true);
  });
}

void OperatorView::FollowLamp() {
  int lit = 0;
  renderer_.model().GetInt(renderer_.model().PanelByName(config_.main_panel), config_.connection_lamp, &lit);
  if (lit) ShowEnded(false);
  else if (feed_->counts().rows > 0) ShowEnded(true);
}

void OperatorView::ShowEnded(bool ended) {
  if (ended == ended_) return;
  ended_ = ended;
  // The last values stay to be read, greyed: they are no longer the analyzer's now.
  if (readout_) {
    readout_->setEnabled(!ended);
    readout_->setToolTip(ended ? tr("The last values of a run that has ended") : QString());
  }
  if (readout_dock_) readout_dock_->setWindowTitle(ended ? tr("Readout (run ended)") : tr("Readout"));
  if (status_) status_->SetEnded(ended);
}

OperatorView::~OperatorView() {
  if (window_) {
    // Kept before the docks go, which would shrink the window.
    renderer_.memory().Keep(window_, config_.main_panel);
    renderer_.memory().KeepDocks(window_, config_.main_panel);
    // The docks show this view's data: they go with it, not with the window.
    delete readout_dock_;
    delete trend_dock_;
    delete status_;
    quality_.reset();
  }
}

QDockWidget* OperatorView::readout_dock() const { return readout_dock_; }
QDockWidget* OperatorView::trend_dock() const { return trend_dock_; }
Readout* OperatorView::readout() const { return readout_; }
TrendView* OperatorView::trends() const { return trends_; }
RunStatus* OperatorView::status() const { return status_; }

void OperatorView::Attach(QMainWindow* w) {
  window_ = w;
  readout_ = new Readout(*feed_);
  trends_ = new TrendView(renderer_, *feed_, config_.plot_panel, config_.charts);
  // The tiles scroll when the dock is lower than they need: the dock never sets the
  // window's height.
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(readout_);
  scroll->setMinimumWidth(readout_->minimumSizeHint().width() +
                          scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  readout_dock_ = OperatorDock(w, tr("Readout"), "readoutDock", scroll);
  trend_dock_ = OperatorDock(w, tr("Trends"), "trendDock", trends_);
  // The trends take the window's whole width below the panel; the readout sits beside it.
  w->setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
  w->setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
  w->addDockWidget(Qt::RightDockWidgetArea, readout_dock_);
  w->addDockWidget(Qt::BottomDockWidgetArea, trend_dock_);
  // Switches for the docks at the status bar's left; the run's figures fill its right.
  for (QDockWidget* d : {readout_dock_.data(), trend_dock_.data()}) DockSwitch(w, d);
  quality_ = std::make_unique<QualityDocks>(*feed_, w);
  if (config_.review_menu) {
    // Menus and toolbars are made anew as the program changes them; the review's
    // actions join each new one, and those already there.
    LogReview* review = &quality_->review();
    connect(&renderer_, &Renderer::MenuMade, this, [this, review](int menu, QMenu* m) {
      // A menu is a window of its own: its menu bar's window is the one that counts.
      if (menu == config_.review_menu && m->parentWidget() && m->parentWidget()->window() == window_)
        review->AddTo(m);
    });
    connect(&renderer_, &Renderer::ToolbarMade, this, [this, review](QToolBar* bar) {
      if (bar->window() == window_) review->AddTo(bar);
    });
    if (auto* m = w->findChild<QMenu*>(MenuObjectName(config_.review_menu))) review->AddTo(m);
    if (auto* bar = w->findChild<QToolBar*>(QStringLiteral("toolbar"))) review->AddTo(bar);
  }
  status_ = new RunStatus(renderer_.model(), *feed_, config_.limits, w->statusBar());
  connect(&renderer_, &Renderer::ControlRefreshed, status_, [this](int panel, int) {
    if (panel == renderer_.model().PanelByName(config_.limits.panel)) status_->Update();
  });
  if (!renderer_.memory().RestoreDocks(w, config_.main_panel)) {
    // First time: the trends take the height the panel leaves once the window is placed.
    const int panel = renderer_.model().PanelByName(config_.main_panel);
    auto fit = std::make_shared<QMetaObject::Connection>();
    *fit = connect(&renderer_, &Renderer::PanelShown, this, [this, panel, fit](int shown) {
      if (shown != panel) return;
      disconnect(*fit);
      FitTrends();
    });
  }
  // By the window's handle: a panel that goes has no name in the model any more.
  const int handle = renderer_.model().PanelByName(config_.main_panel);
  connect(&renderer_, &Renderer::WindowLeaving, this, [this, handle](int panel) {
    if (window_ && panel == handle) renderer_.memory().KeepDocks(window_, config_.main_panel);
  });
  FollowUnits();
}

void OperatorView::FitTrends() {
  QWidget* canvas = renderer_.Canvas(renderer_.model().PanelByName(config_.main_panel));
  if (!window_ || !canvas || !trend_dock_) return;
  const int room =
      window_->centralWidget()->height() + trend_dock_->height() - canvas->sizeHint().height();
  window_->resizeDocks({trend_dock_.data()}, {std::max(room, trend_dock_->minimumSizeHint().height())},
                       Qt::Vertical);
}

// The plots' titles give the units of the values they show.
void OperatorView::FollowUnits() {
  if (!readout_) return;
  const int panel = renderer_.model().PanelByName(config_.plot_panel);
  std::map<std::string, std::string> units;
  for (int chart : config_.charts) {
    const auto view = renderer_.model().ViewControl(panel, chart, ui::ViewDetail::NoLines);
    if (!view) continue;
    for (const TrendCurve& c : CurvesOfTitle(view->label, feed_->names()))
      if (!c.unit.empty()) units.emplace(c.name, c.unit);
  }
  readout_->SetUnits(std::move(units));
}

}  // namespace qtui
