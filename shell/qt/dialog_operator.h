#pragma once
// The operator's answers through real dialogs. A popup raised on any thread is shown on
// the GUI thread; the calling thread waits until the operator has answered.

#include <QObject>

#include <functional>

#include "shell/qt/window_memory.h"
#include "shell/ui/ui.h"

class QWidget;

namespace qtui {

class DialogOperator final : public QObject, public ui::Operator {
 public:
  /// `parent` names the window a dialog sits over (may return nullptr). Construct on
  /// the GUI thread.
  explicit DialogOperator(std::function<QWidget*()> parent = {});

  void SetParentSource(std::function<QWidget*()> parent);
  /// File choosers that are given no folder start in the last one chosen, kept here
  /// (without settings: the home folder).
  void SetSettings(QSettings* settings);

  /// Told every message (title, text) before it is shown; set before the program runs.
  void SetMessageSink(std::function<void(const std::string&, const std::string&)> sink);

  void Message(const std::string& title, const std::string& text) override;
  int Confirm(const std::string& title, const std::string& text) override;
  int SelectFile(const ui::FileRequest& request, std::string* path) override;
  int SelectDirectory(const std::string& default_dir, const std::string& title,
                      std::string* path) override;

 private:
  void OnGui(const std::function<void()>& f);
  QWidget* Parent() const;

  std::function<QWidget*()> parent_;
  std::function<void(const std::string&, const std::string&)> sink_;
  WindowMemory memory_{nullptr};
};

}  // namespace qtui
