/*
 * Reads and writes window layouts and the last used folder in a QSettings store that the class
 * only points to. Keep() and KeepDocks() write the byte arrays that Restore() and RestoreDocks()
 * later hand back to Qt, so both sides have to use the same name. With a null store, writing does
 * nothing.
 */
#include "shell/qt/window_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>
#include <QWidget>

namespace qtui {
namespace {

// A window named "main" has its place under windows/main/geometry.
QString Key(const std::string& name, const char* what) {
  return QStringLiteral("windows/%1/%2").arg(QString::fromStdString(name), QLatin1String(what));
}

// Bumped when the docks change, so that an older arrangement is not restored onto them.
constexpr int kDocksVersion = 1;

}  // namespace

bool WindowMemory::Restore(QWidget* window, const std::string& name) const {
  if (!settings_) return false;
  const QByteArray kept = settings_->value(Key(name, "geometry")).toByteArray();
  return !kept.isEmpty() && window->restoreGeometry(kept);
}

void WindowMemory::Keep(const QWidget* window, const std::string& name) const {
  if (settings_) settings_->setValue(Key(name, "geometry"), window->saveGeometry());
}

bool WindowMemory::RestoreDocks(QMainWindow* window, const std::string& name) const {
  if (!settings_) return false;
  const QByteArray kept = settings_->value(Key(name, "docks")).toByteArray();
  // Qt refuses a state saved under another version number, and the result is then false.
  return !kept.isEmpty() && window->restoreState(kept, kDocksVersion);
}

void WindowMemory::KeepDocks(const QMainWindow* window, const std::string& name) const {
  if (settings_) settings_->setValue(Key(name, "docks"), window->saveState(kDocksVersion));
}

QString WindowMemory::LastFolder() const {
  const QString kept =
      settings_ ? settings_->value(QStringLiteral("files/last_folder")).toString() : QString();
  // A folder that has gone since falls back to the home folder.
  return !kept.isEmpty() && QDir(kept).exists() ? kept : QDir::homePath();
}

void WindowMemory::NoteFolder(const QString& chosen) const {
  if (!settings_) return;
  // A chosen file is reduced to the folder that holds it.
  const QFileInfo info(chosen);
  settings_->setValue(QStringLiteral("files/last_folder"),
                      info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

}  // namespace qtui
