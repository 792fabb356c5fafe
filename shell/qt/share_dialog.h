#pragma once
// "Share live view...": the run watched from elsewhere, started and stopped by the
// operator. One page for the live web view (address, port, the link to copy) and one for
// publishing the readings to an MQTT broker (URL, login file). The dialog only asks and
// shows; what starts and stops is the program's, through the actions it is given.

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QSpinBox;
class QTabWidget;

namespace qtui {

struct ShareActions {
  /// Starts the live view; "" and the link, or the problem.
  std::function<std::string(const std::string& address, int port, std::string* link)> start_view;
  std::function<void()> stop_view;
  /// Starts publishing; "" or the problem.
  std::function<std::string(const std::string& url, const std::string& login_file)> start_publish;
  std::function<void()> stop_publish;
  /// A line on each: watchers, readings published, what was dropped.
  std::function<std::string()> view_status, publish_status;
};

class ShareDialog final : public QDialog {
 public:
  enum Page { kLiveView = 0, kMqtt = 1 };
  /// `settings` keeps the last address, port, URL and login file (may be null).
  ShareDialog(ShareActions actions, QSettings* settings, QWidget* parent = nullptr);

  void ShowPage(Page page);
  /// The link of the running view ("" when stopped).
  QString Link() const;
  /// Redraws both pages' state lines.
  void UpdateStatus();

  QLineEdit* address() const { return address_; }
  QSpinBox* port() const { return port_; }
  QLineEdit* url() const { return url_; }
  QLineEdit* login() const { return login_; }
  QPushButton* view_button() const { return view_button_; }
  QPushButton* publish_button() const { return publish_button_; }
  QLabel* view_status() const { return view_status_; }
  QLabel* publish_status() const { return publish_status_; }

 private:
  void ToggleView();
  void TogglePublish();
  void Keep();

  ShareActions actions_;
  QSettings* settings_;
  QTabWidget* tabs_;
  QLineEdit *address_, *link_, *url_, *login_;
  QSpinBox* port_;
  QPushButton *view_button_, *copy_, *publish_button_;
  QLabel *view_status_, *publish_status_;
  bool view_on_ = false, publish_on_ = false;
};

}  // namespace qtui
