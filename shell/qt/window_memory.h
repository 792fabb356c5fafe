#pragma once
// Where the operator left the windows: size, place and the main window's docks, per panel
// role name, in the per-user settings (none kept without settings).

#include <QString>

#include <string>

class QMainWindow;
class QSettings;
class QWidget;

namespace qtui {

class WindowMemory {
 public:
  explicit WindowMemory(QSettings* settings) : settings_(settings) {}
  QSettings* settings() const { return settings_; }

  /// Puts the window where it was last kept; false when nothing was kept.
  bool Restore(QWidget* window, const std::string& name) const;
  void Keep(const QWidget* window, const std::string& name) const;
  /// The main window's docks and tool bars; false when nothing was kept.
  bool RestoreDocks(QMainWindow* window, const std::string& name) const;
  void KeepDocks(const QMainWindow* window, const std::string& name) const;
  /// Where a file chooser starts: the folder of the last file chosen, else the home folder.
  QString LastFolder() const;
  void NoteFolder(const QString& chosen) const;

 private:
  QSettings* settings_;
};

}  // namespace qtui
