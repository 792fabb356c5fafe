#pragma once
// The desktop program's "Share live view..." and "Publish readings to MQTT..." in its
// View menu: the live view and the publisher started and stopped by the operator, fed
// with the run's rows and, twice a second, with what the program's state says of the run
// (read on the program's own thread).

#include <QObject>
#include <QPointer>

#include <memory>
#include <mutex>
#include <string>

#include "shell/qt/operator_view.h"
#include "shell/qt/share_dialog.h"
#include "shell/ui/ui.h"
#include "state/state.h"

class QMenu;
class QSettings;

namespace remote {
class LiveView;
class MqttPublisher;
}  // namespace remote

namespace quenda_desktop {

class Sharing final : public QObject {
 public:
  Sharing(ui::Ui& model, state::State& s, qtui::OperatorView& view, qtui::RunLimitControls limits,
          QSettings* settings);
  ~Sharing() override;

  /// A message the program showed (any thread): the last one is the page's last error.
  void Told(const std::string& title, const std::string& text);
  /// Adds the two items to the View menu `m`.
  void AddTo(QMenu* m);
  qtui::ShareDialog* dialog();

 private:
  std::string StartView(const std::string& address, int port, std::string* link);
  std::string StartPublish(const std::string& url, const std::string& login_file);
  void StopView();
  void StopPublish();
  void Feed();

  ui::Ui& model_;
  state::State& s_;
  qtui::OperatorView& view_;
  qtui::RunLimitControls limits_;
  QSettings* settings_;
  QPointer<qtui::ShareDialog> dialog_;
  std::shared_ptr<remote::LiveView> live_;
  std::shared_ptr<remote::MqttPublisher> publisher_;
  std::mutex mutex_;
  std::string last_report_;
  std::string last_message_;  // guarded by mutex_
};

}  // namespace quenda_desktop
