/*
 * Starts and stops two outlets for a run's readings, a live view and an MQTT publisher, from a
 * dialog opened through the View menu. Rows reach an outlet through its own rows object, attached
 * to the program's state while the outlet runs. The columns, analyzer, notebook and time left go
 * by way of Feed, which posts a call to the model so that the state is read there. The last
 * message and the publisher's last report are kept under mutex_.
 */
#include "tools/quenda/sharing.h"

#include <QMenu>
#include <QTimer>

#include "base/clock.h"
#include "measure/row_tap.h"
#include "remote/json_text.h"
#include "remote/live_view.h"
#include "remote/mqtt_publisher.h"
#include "remote/run_context.h"
#include "resources/quenda_uir.h"
#include "shell/qt/readout.h"

namespace quenda_desktop {
namespace {

constexpr int kFeedMs = 500;

}  // namespace

// The timer is a child of this object and ends with it. It runs from the start, and Feed returns
// at once while neither outlet exists.
Sharing::Sharing(ui::Ui& model, state::State& s, qtui::OperatorView& view, qtui::RunLimitControls limits,
                 QSettings* settings)
    : model_(model), s_(s), view_(view), limits_(std::move(limits)), settings_(settings) {
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &Sharing::Feed);
  timer->start(kFeedMs);
}

Sharing::~Sharing() {
  StopView();
  StopPublish();
}

// Made on first use; the QPointer turns null if the dialog is deleted elsewhere, and the next call
// makes another.
qtui::ShareDialog* Sharing::dialog() {
  if (!dialog_) {
    qtui::ShareActions a;
    a.start_view = [this](const std::string& address, int port, std::string* link) {
      return StartView(address, port, link);
    };
    a.stop_view = [this] { StopView(); };
    a.start_publish = [this](const std::string& url, const std::string& login) {
      return StartPublish(url, login);
    };
    a.stop_publish = [this] { StopPublish(); };
    // With 3 clients and 1 dropped this reads "3 watching, 1 dropped for being slow"; with none
    // dropped the second part is left out.
    a.view_status = [this] {
      if (!live_) return std::string();
      const auto c = live_->counts();
      return std::to_string(c.clients) + " watching" +
             (c.dropped_slow ? ", " + std::to_string(c.dropped_slow) + " dropped for being slow" : "");
    };
    a.publish_status = [this] {
      if (!publisher_) return std::string();
      const auto c = publisher_->counts();
      std::lock_guard lock(mutex_);
      return std::string(c.connected ? "Connected" : "Not connected") + ", " +
             std::to_string(c.acknowledged) + " readings published, " + std::to_string(c.queued) +
             " queued, " + std::to_string(c.dropped) + " dropped" +
             (last_report_.empty() ? "" : "\n" + last_report_);
    };
    dialog_ = new qtui::ShareDialog(std::move(a), settings_, view_.readout() ? view_.readout()->window() : nullptr);
  }
  return dialog_;
}

void Sharing::Told(const std::string& title, const std::string& text) {
  std::lock_guard lock(mutex_);
  last_message_ = remote::Utf8Of(title + ": " + text);
}

void Sharing::AddTo(QMenu* m) {
  m->addSeparator();
  connect(m->addAction(QStringLiteral("Share live view...")), &QAction::triggered, this, [this] {
    dialog()->ShowPage(qtui::ShareDialog::kLiveView);
    dialog()->show();
    dialog()->raise();
  });
  connect(m->addAction(QStringLiteral("Publish readings to MQTT...")), &QAction::triggered, this, [this] {
    dialog()->ShowPage(qtui::ShareDialog::kMqtt);
    dialog()->show();
    dialog()->raise();
  });
}

// Returns an empty string on success, else the text to show; link is written only on success. The
// second parse puts brackets round the address, the form an IPv6 address needs ahead of a port:
// ::1 with 8080 becomes [::1]:8080.
std::string Sharing::StartView(const std::string& address, int port, std::string* link) {
  remote::LiveViewOptions o;
  if (!remote::ParseServeAddress(address + ":" + std::to_string(port), &o) &&
      !remote::ParseServeAddress("[" + address + "]:" + std::to_string(port), &o))
    return "\"" + address + "\" is no address of this computer (such as 127.0.0.1 or 0.0.0.0)";
  std::string error;
  std::shared_ptr<remote::LiveView> live = remote::LiveView::Start(o, &error);
  if (!live) return error;
  live_ = live;
  measure::AttachRows(s_, live_->rows());
  *link = live_->Url();
  // The first context is posted now rather than at the timer's next tick, up to half a second
  // later.
  Feed();
  return {};
}

// Detached before the reset, because rows() needs the view still there.
void Sharing::StopView() {
  if (!live_) return;
  measure::DetachRows(s_, live_->rows());
  live_.reset();
}

// URL and login are both checked before a publisher is made, so a returned problem leaves
// publisher_ as it was; an empty login file name means no login.
std::string Sharing::StartPublish(const std::string& url, const std::string& login_file) {
  remote::PublisherOptions o;
  if (std::string problem = remote::ParseMqttUrl(url, &o.target); !problem.empty()) return problem;
  if (!login_file.empty()) {
    remote::MqttLogin login;
    if (std::string problem = remote::ReadMqttLogin(login_file, &login); !problem.empty()) return problem;
    o.login = std::move(login);
  }
  publisher_ = std::make_shared<remote::MqttPublisher>(base::SystemClockInstance(), std::move(o),
                                                       [this](const std::string& line) {
                                                         std::lock_guard lock(mutex_);
                                                         last_report_ = line;
                                                       });
  measure::AttachRows(s_, publisher_->rows());
  Feed();
  return {};
}

void Sharing::StopPublish() {
  if (!publisher_) return;
  // Rows stop coming before the flush, so it has no newly logged ones to chase.
  measure::DetachRows(s_, publisher_->rows());
  // What the broker can take at once goes out; an absent broker does not hold the window.
  if (publisher_->counts().connected) publisher_->Flush(std::chrono::seconds(2));
  publisher_.reset();
}

// What the program's state says of the run, read on its own thread: its records are
// that thread's. The time left is the status bar's.
void Sharing::Feed() {
  if (!live_ && !publisher_) return;
  std::optional<double> left;
  if (const auto p = qtui::ProgressOf(model_, limits_, view_.feed().counts())) left = p->left;
  // Weak references, so that a posted call still waiting does not keep a stopped outlet alive: its
  // lock() then gives null and that part is skipped.
  std::weak_ptr<remote::LiveView> live = live_;
  std::weak_ptr<remote::MqttPublisher> publisher = publisher_;
  model_.Post([this, left, live, publisher] {
    const state::State& s = s_;
    auto columns = remote::ColumnsOf(s);
    const std::string analyzer = remote::AnalyzerOf(s.VAROX);
    // The publisher takes its columns before they are moved into the live view's context below.
    if (auto p = publisher.lock()) p->SetContext(columns, analyzer);
    auto v = live.lock();
    if (!v) return;
    remote::RunContext c;
    c.columns = std::move(columns);
    c.analyzer = analyzer;
    std::vector<std::string> lines;
    model_.GetLines(s.panels.panelNote, res::note::kText, 0, -1, &lines);
    for (const std::string& l : lines) c.notebook.push_back(remote::Utf8Of(l));
    c.seconds_left = left;
    {
      std::lock_guard lock(mutex_);
      c.error = last_message_;
    }
    c.running = s.VAROX_open.load() == 1;
    v->SetContext(std::move(c));
  });
}

}  // namespace quenda_desktop
