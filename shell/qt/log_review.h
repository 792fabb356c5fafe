#pragma once
// A finished run looked at again: "Open a log file" reads a log file with its
// continuation files on a thread of its own (a progress dialog with its cancel button
// meanwhile; a file that is no log file refused with the reason) into the harmonics,
// phasor and compliance docks, and "Report..." writes the report of the run shown
// (HTML, PDF or JSON, by the name chosen). Both join the program's own menu and toolbar.

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "analysis/log_reader.h"

class QAction;
class QMainWindow;
class QProgressDialog;
class QTimer;
class QWidget;

namespace qtui {

class QualityDocks;

class LogReview final : public QObject {
 public:
  LogReview(QualityDocks& docks, QMainWindow* window);
  ~LogReview() override;

  QAction* open_action() const { return open_; }
  QAction* report_action() const { return report_; }
  /// Puts both, after a separator, at the end of a menu or a toolbar.
  void AddTo(QWidget* menu_or_bar);

  /// Starts reading `path`; the docks show it once read. False while a reading runs.
  bool Open(const QString& path);
  /// Waits for a reading to end and shows its outcome (the timer does it meanwhile);
  /// true when a log is shown. `why` holds the refusal, if any.
  bool Finish();
  const std::string& why() const { return why_; }
  /// The log shown, and its file; nullptr before one is read.
  std::shared_ptr<const analysis::LogData> log() const { return log_; }
  /// Writes the report of the run shown to `path`; false with `why()`.
  bool Report(const QString& path);
  /// Asks the reading under way to stop, as the progress dialog's cancel does.
  void Cancel() { cancel_.store(true); }
  /// Whether refusals are shown as messages (off for tests).
  void SetQuiet(bool quiet) { quiet_ = quiet; }

 private:
  void Choose();
  void ChooseReport();
  void Poll();
  void Tell(const QString& title, const QString& text) const;

  QualityDocks& docks_;
  QPointer<QMainWindow> window_;
  QAction *open_, *report_;
  QTimer* poll_;
  QPointer<QProgressDialog> progress_;
  std::thread reader_;
  std::atomic<bool> running_{false}, done_{false}, cancel_{false};
  std::atomic<std::uint64_t> read_{0}, total_{0};
  // Written by the reader, read only after it is joined.
  std::shared_ptr<analysis::LogData> reading_;
  int status_ = 0;
  std::string reading_why_;
  std::string path_;
  std::string why_;
  std::shared_ptr<const analysis::LogData> log_;
  std::string log_path_;
  bool quiet_ = false;
};

}  // namespace qtui
