/*
 * Reads a log file on a worker thread and publishes the result on the window's thread. Open starts
 * the worker and a timer; each tick of Poll moves the progress bar and, once the worker reports
 * its end, calls Finish, which joins it and then either shows the log or keeps the reason for
 * refusing it. Only atomics are shared while the worker runs. The log shown before stays in place
 * until a new one has been read completely, and Report works from that shown log.
 */
#include "shell/qt/log_review.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QStyle>

#include "report/report.h"
#include "shell/qt/quality_docks.h"
#include "shell/qt/run_feed.h"

namespace qtui {
namespace {

constexpr int kPollMs = 100;

}  // namespace

LogReview::LogReview(QualityDocks& docks, QMainWindow* window)
    : docks_(docks), window_(window), poll_(new QTimer(this)) {
  open_ = new QAction(tr("Open a log file..."), this);
  open_->setToolTip(tr("Open a log file: a finished run in the harmonics, phasor and compliance views"));
  report_ = new QAction(tr("Report..."), this);
  report_->setToolTip(tr("Write the report of the run shown: HTML, PDF or JSON"));
  // The program's toolbar shows icons only: these need faces of their own.
  const QStyle* style = window_ ? window_->style() : QApplication::style();
  open_->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
  report_->setIcon(style->standardIcon(QStyle::SP_FileDialogDetailedView));
  connect(open_, &QAction::triggered, this, &LogReview::Choose);
  connect(report_, &QAction::triggered, this, &LogReview::ChooseReport);
  poll_->setInterval(kPollMs);
  connect(poll_, &QTimer::timeout, this, &LogReview::Poll);
}

// The join is needed because the worker writes to members of this object, and destroying a
// std::thread that is still joinable ends the program. Setting cancel_ first makes the worker's
// next progress callback return false.
LogReview::~LogReview() {
  cancel_.store(true);
  if (reader_.joinable()) reader_.join();
}

bool LogReview::Open(const QString& path) {
  // running_ is cleared by Finish, not by the worker, so a reading that has ended but whose result
  // is not collected yet still refuses a new one.
  if (running_.load()) return false;
  if (reader_.joinable()) reader_.join();
  path_ = path.toStdString();
  why_.clear();
  // The flags are reset before the thread starts: a leftover cancel_ would stop the new reading at
  // its first callback, and a leftover done_ would make Poll join, and so block, while the file is
  // still being read.
  cancel_.store(false);
  done_.store(false);
  read_.store(0);
  total_.store(0);
  reading_ = std::make_shared<analysis::LogData>();
  running_.store(true);
  reader_ = std::thread([this] {
    // The callback stores counters and touches no widget. Its return value tells the reader
    // whether to go on.
    status_ = analysis::ReadLog(path_, reading_.get(), &reading_why_, [this](std::uint64_t done, std::uint64_t all) {
      read_.store(done);
      total_.store(all);
      return !cancel_.load();
    });
    done_.store(true);
  });
  if (window_ && !quiet_) {
    progress_ = new QProgressDialog(tr("Reading %1").arg(path), tr("Cancel"), 0, 1000, window_);
    progress_->setWindowTitle(tr("Open a log file"));
    progress_->setMinimumDuration(300);
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    connect(progress_, &QProgressDialog::canceled, this, [this] { Cancel(); });
  }
  poll_->start();
  return true;
}

void LogReview::Poll() {
  // The total is 0 until the first callback, hence the test before dividing. The bar counts
  // thousandths: 3,000,000 of 12,000,000 gives 250.
  if (progress_ && total_.load() > 0)
    progress_->setValue(static_cast<int>(1000.0 * static_cast<double>(read_.load()) / static_cast<double>(total_.load())));
  if (done_.load()) Finish();
}

// Called before the worker is done, this blocks in the join. With no reading under way it answers
// from what is held: a log, and no reason left in why_.
bool LogReview::Finish() {
  if (!running_.load()) return log_ != nullptr && why_.empty();
  if (reader_.joinable()) reader_.join();
  // The state is settled and the timer stopped before any message is shown, since a message box
  // runs its own event loop, in which Poll could otherwise come back here.
  running_.store(false);
  poll_->stop();
  if (progress_) progress_->close();
  if (status_ == analysis::kReadCancelled) {
    why_ = "cancelled";
    return false;
  }
  if (status_ != analysis::kReadOk) {
    why_ = reading_why_;
    Tell(tr("Open a log file"), QString::fromStdString(why_));
    return false;
  }
  // The log becomes shared and read-only here.
  log_ = std::move(reading_);
  log_path_ = path_;
  docks_.data().ShowLog(log_);
  docks_.feed().Review(*log_);
  // A finished run is what the three views are for: they come up, the spectrum first.
  for (QDockWidget* d : {docks_.compliance_dock(), docks_.phasor_dock(), docks_.harmonics_dock()})
    if (d) d->show();
  if (docks_.harmonics_dock()) docks_.harmonics_dock()->raise();
  if (window_) window_->setWindowFilePath(QString::fromStdString(log_path_));
  return true;
}

bool LogReview::Report(const QString& path) {
  if (!log_) {
    why_ = "no log file is open";
    return false;
  }
  report::ReportOptions o;
  const analysis::PrecheckOptions& p = docks_.data().precheck();
  o.cls = p.cls;
  o.power = p.power;
  o.power_factor = p.power_factor;
  // log_path_ belongs to the log shown, whereas path_ may already name a file still being read.
  const report::Report r = report::MakeReport(log_path_, *log_, o);
  if (report::WriteReport(r, path.toStdString(), &why_) != 0) {
    Tell(tr("Report"), QString::fromStdString(why_));
    return false;
  }
  why_.clear();
  return true;
}

// The separator belongs to the menu or bar it is made for, while both commands belong to this
// object, so the same two can be added in several places.
void LogReview::AddTo(QWidget* menu_or_bar) {
  auto* gap = new QAction(menu_or_bar);
  gap->setSeparator(true);
  menu_or_bar->addActions({gap, open_, report_});
}

void LogReview::Choose() {
  // Window-modal and not waited for: the program's loop goes on while it is open.
  auto* d = new QFileDialog(window_, tr("Open a log file"), QString(), tr("Log files (*.txt);;All files (*)"));
  d->setObjectName(QStringLiteral("openLogDialog"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setFileMode(QFileDialog::ExistingFile);
  d->setAcceptMode(QFileDialog::AcceptOpen);
  connect(d, &QFileDialog::fileSelected, this, [this](const QString& path) {
    if (!path.isEmpty()) Open(path);
  });
  d->open();
}

void LogReview::ChooseReport() {
  if (!log_) {
    Tell(tr("Report"), tr("Open a log file first: the report is of a finished run."));
    return;
  }
  const QString path = QFileDialog::getSaveFileName(window_, tr("Report"), QString(),
                                                    tr("HTML (*.html);;PDF (*.pdf);;JSON (*.json)"));
  if (!path.isEmpty()) Report(path);
}

void LogReview::Tell(const QString& title, const QString& text) const {
  if (!quiet_ && window_) QMessageBox::warning(window_, title, text);
}

}  // namespace qtui
