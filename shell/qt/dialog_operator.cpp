/*
 * Shows messages, yes/no questions and file or folder choosers as modal Qt dialogs, and turns the
 * operator's answer into the plain ints and paths the model's interface expects. Each dialog is
 * built and run inside OnGui, so its lambda executes on the thread this object lives on, while the
 * caller blocks and keeps the captured references valid. The parent source and the folder memory
 * are replaced and used on that thread too, which is why they carry no lock. The message sink is
 * different: it is stored and called on the caller's own thread.
 */
#include "shell/qt/dialog_operator.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

#include "shell/qt/text_codec.h"

namespace qtui {
namespace {

QMessageBox::Icon IconFor(const std::string& title) {
  // The match is exact and case-sensitive: "Error" gets the critical icon, while "error" or "Error
  // 5" falls through to the information icon.
  if (title == "Error") return QMessageBox::Critical;
  if (title == "Warning") return QMessageBox::Warning;
  return QMessageBox::Information;
}

// "*.qcf" or "*.qcf;*.kcf" as a name filter, with "All files" unless restricted.
QStringList Filters(const ui::FileRequest& r) {
  QStringList out;
  QString pattern = FromModel(r.pattern).trimmed();
  // Qt separates patterns with spaces, so "*.qcf;*.kcf" becomes the entry "*.qcf *.kcf (*.qcf
  // *.kcf)".
  pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
  if (!pattern.isEmpty() && pattern != QLatin1String("*.*") && pattern != QLatin1String("*"))
    out << QStringLiteral("%1 (%1)").arg(pattern);
  // An empty or match-all pattern adds no entry above, so even a restricted request gets "All
  // files" then and the list is never empty.
  if (!r.restrict_extension || out.isEmpty()) out << QStringLiteral("All files (*)");
  return out;
}

}  // namespace

DialogOperator::DialogOperator(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}

void DialogOperator::SetParentSource(std::function<QWidget*()> parent) {
  OnGui([&] { parent_ = std::move(parent); });
}

void DialogOperator::SetSettings(QSettings* settings) {
  OnGui([&] { memory_ = WindowMemory(settings); });
}

QWidget* DialogOperator::Parent() const { return parent_ ? parent_() : nullptr; }

void DialogOperator::OnGui(const std::function<void()>& f) {
  // A blocking queued call to the current thread would deadlock, so calls already on the GUI
  // thread run directly.
  if (QThread::currentThread() == thread()) {
    f();
    return;
  }
  // The model's threads wait here until the operator has answered.
  QMetaObject::invokeMethod(this, [&f] { f(); }, Qt::BlockingQueuedConnection);
}

void DialogOperator::SetMessageSink(std::function<void(const std::string&, const std::string&)> sink) {
  sink_ = std::move(sink);
}

void DialogOperator::Message(const std::string& title, const std::string& text) {
  if (sink_) sink_(title, text);
  OnGui([&] {
    QMessageBox box(IconFor(title), FromModel(title), FromModel(text), QMessageBox::Ok, Parent());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  });
}

int DialogOperator::Confirm(const std::string& title, const std::string& text) {
  // Stays 0 unless Yes is the result, so closing the box counts as No.
  int answer = 0;
  OnGui([&] {
    QMessageBox box(QMessageBox::Question, FromModel(title), FromModel(text),
                    QMessageBox::Yes | QMessageBox::No, Parent());
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    answer = box.exec() == QMessageBox::Yes ? 1 : 0;
  });
  return answer;
}

int DialogOperator::SelectFile(const ui::FileRequest& request, std::string* path) {
  int result = 0;
  OnGui([&] {
    QFileDialog dlg(Parent(), FromModel(request.title));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setWindowModality(Qt::ApplicationModal);
    const bool save = request.mode == ui::FileMode::Save;
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QString dir = FromModel(request.default_dir);
    dlg.setDirectory(dir.isEmpty() ? memory_.LastFolder() : dir);
    dlg.setNameFilters(Filters(request));
    if (request.restrict_extension) {
      const QString pattern = FromModel(request.pattern);
      // Only a single pattern gives a suffix: "*.qcf" yields "qcf", but "*.qcf;*.kcf" has two
      // stars and sets none.
      if (pattern.startsWith(QLatin1String("*.")) && pattern.count(QLatin1Char('*')) == 1)
        dlg.setDefaultSuffix(pattern.mid(2));
    }
    if (!request.default_name.empty()) dlg.selectFile(FromModel(request.default_name));
    // Cancelling leaves only the lambda: the result stays 0 and *path is not touched.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    const QString chosen = QDir::toNativeSeparators(dlg.selectedFiles().front());
    memory_.NoteFolder(chosen);
    *path = ToModel(chosen);
    // 1 means the chosen file exists, 2 that the name is not on disk yet, as can happen when
    // saving.
    result = QFileInfo::exists(chosen) ? 1 : 2;
  });
  return result;
}

int DialogOperator::SelectDirectory(const std::string& default_dir, const std::string& title,
                                    std::string* path) {
  int result = 0;
  OnGui([&] {
    QFileDialog dlg(Parent(), FromModel(title));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setWindowModality(Qt::ApplicationModal);
    const QString dir = FromModel(default_dir);
    dlg.setDirectory(dir.isEmpty() ? memory_.LastFolder() : dir);
    // As in SelectFile, cancelling returns 0 with *path unchanged.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    memory_.NoteFolder(dlg.selectedFiles().front());
    *path = ToModel(QDir::toNativeSeparators(dlg.selectedFiles().front()));
    result = 1;
  });
  return result;
}

}  // namespace qtui
