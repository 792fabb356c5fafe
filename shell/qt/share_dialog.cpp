/*
 * Lets the operator start and stop two independent services, a web view and MQTT publishing,
 * through the callbacks in ShareActions. Each page has a toggle that calls its start or stop
 * function, flips view_on_ or publish_on_, and locks the input fields while the service runs. A
 * start that returns a non-empty text has failed and leaves the page as it was, apart from the
 * status line. A one-second timer runs UpdateStatus() to refresh both status lines, and Keep()
 * stores the fields after a successful start.
 */
#include "shell/qt/share_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qtui {
namespace {

constexpr int kDefaultPort = 8080;

}  // namespace

// The start and stop actions must be set, because the toggles call them without a test and an
// empty std::function throws; the two status actions may be left empty.
ShareDialog::ShareDialog(ShareActions actions, QSettings* settings, QWidget* parent)
    : QDialog(parent), actions_(std::move(actions)), settings_(settings) {
  setWindowTitle(QStringLiteral("Share live view"));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);

  auto* view = new QWidget(tabs_);
  auto* vf = new QFormLayout(view);
  address_ = new QLineEdit(QStringLiteral("127.0.0.1"), view);
  address_->setToolTip(QStringLiteral("127.0.0.1: this computer only; 0.0.0.0: every network"));
  port_ = new QSpinBox(view);
  port_->setRange(0, 65535);
  port_->setValue(kDefaultPort);
  port_->setToolTip(QStringLiteral("0: a free port"));
  view_button_ = new QPushButton(QStringLiteral("Start"), view);
  link_ = new QLineEdit(view);
  link_->setReadOnly(true);
  link_->setMinimumWidth(420);
  copy_ = new QPushButton(QStringLiteral("Copy link"), view);
  copy_->setEnabled(false);
  auto* link_row = new QHBoxLayout;
  link_row->addWidget(link_, 1);
  link_row->addWidget(copy_);
  view_status_ = new QLabel(view);
  vf->addRow(QStringLiteral("Address"), address_);
  vf->addRow(QStringLiteral("Port"), port_);
  vf->addRow(QString(), view_button_);
  vf->addRow(QStringLiteral("Link"), link_row);
  vf->addRow(QString(), view_status_);
  auto* note = new QLabel(QStringLiteral("The page only shows the run; the link's token is new at every "
                                         "start. Give it only to those who may watch."),
                          view);
  note->setWordWrap(true);
  vf->addRow(note);
  tabs_->addTab(view, QStringLiteral("Live view"));

  auto* mqtt = new QWidget(tabs_);
  auto* mf = new QFormLayout(mqtt);
  url_ = new QLineEdit(mqtt);
  url_->setPlaceholderText(QStringLiteral("mqtt://broker.lan/lab/bench3 or mqtts://..."));
  login_ = new QLineEdit(mqtt);
  login_->setPlaceholderText(QStringLiteral("none"));
  auto* choose = new QPushButton(QStringLiteral("Choose..."), mqtt);
  auto* login_row = new QHBoxLayout;
  login_row->addWidget(login_, 1);
  login_row->addWidget(choose);
  publish_button_ = new QPushButton(QStringLiteral("Start publishing"), mqtt);
  publish_status_ = new QLabel(mqtt);
  publish_status_->setWordWrap(true);
  mf->addRow(QStringLiteral("Broker URL"), url_);
  mf->addRow(QStringLiteral("Login file"), login_row);
  mf->addRow(QString(), publish_button_);
  mf->addRow(QString(), publish_status_);
  auto* mnote = new QLabel(QStringLiteral("One JSON message per reading, QoS 1. The login file holds the "
                                          "user name and the password on two lines and must be readable "
                                          "only by you."),
                           mqtt);
  mnote->setWordWrap(true);
  mf->addRow(mnote);
  tabs_->addTab(mqtt, QStringLiteral("MQTT"));

  auto* close = new QPushButton(QStringLiteral("Close"), this);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(close);
  layout->addLayout(bottom);

  if (settings_) {
    // An address never stored falls back to the text set above and a port to 8080, while the URL
    // and login fields become empty. The spin box holds the port to its range, so a stored 70000
    // becomes 65535.
    address_->setText(settings_->value(QStringLiteral("share/address"), address_->text()).toString());
    port_->setValue(settings_->value(QStringLiteral("share/port"), kDefaultPort).toInt());
    url_->setText(settings_->value(QStringLiteral("share/mqtt_url")).toString());
    login_->setText(settings_->value(QStringLiteral("share/mqtt_login")).toString());
  }
  connect(view_button_, &QPushButton::clicked, this, &ShareDialog::ToggleView);
  connect(publish_button_, &QPushButton::clicked, this, &ShareDialog::TogglePublish);
  connect(copy_, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(link_->text()); });
  connect(choose, &QPushButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Login file"), login_->text());
    // Cancelling the file dialog gives an empty name, which must not wipe the login file already
    // entered.
    if (!f.isEmpty()) login_->setText(f);
  });
  // Hiding keeps the object, its timer and whatever was started running, so the operator can put
  // the window away during a run and stop the services later.
  connect(close, &QPushButton::clicked, this, &QDialog::hide);
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &ShareDialog::UpdateStatus);
  timer->start(1000);
  // The first tick comes only after a second, so the empty status lines are filled here.
  UpdateStatus();
}

// The Page values are used as tab indexes, so they must follow the order of the addTab() calls in
// the constructor.
void ShareDialog::ShowPage(Page page) { tabs_->setCurrentIndex(page); }
QString ShareDialog::Link() const { return view_on_ ? link_->text() : QString(); }

// Called only after a successful start, so an address or URL that failed does not replace the last
// one that worked.
void ShareDialog::Keep() {
  if (!settings_) return;
  settings_->setValue(QStringLiteral("share/address"), address_->text());
  settings_->setValue(QStringLiteral("share/port"), port_->value());
  settings_->setValue(QStringLiteral("share/mqtt_url"), url_->text());
  settings_->setValue(QStringLiteral("share/mqtt_login"), login_->text());
}

// Returns early on a failed start, so the button still says Start, and the address and port stay
// open for correction. Otherwise both ways end in the same lines, which set the widgets from
// view_on_.
void ShareDialog::ToggleView() {
  if (view_on_) {
    actions_.stop_view();
    view_on_ = false;
    link_->clear();
    // Written here because UpdateStatus() fills only an empty line while stopped, and would leave
    // the last running state on show.
    view_status_->setText(QStringLiteral("Not shared"));
  } else {
    std::string link;
    const std::string problem =
        actions_.start_view(address_->text().trimmed().toStdString(), port_->value(), &link);
    if (!problem.empty()) {
      view_status_->setText(QString::fromStdString(problem));
      return;
    }
    view_on_ = true;
    link_->setText(QString::fromStdString(link));
    Keep();
  }
  view_button_->setText(view_on_ ? QStringLiteral("Stop") : QStringLiteral("Start"));
  address_->setEnabled(!view_on_);
  port_->setEnabled(!view_on_);
  copy_->setEnabled(view_on_);
  UpdateStatus();
}

// Works like ToggleView(), with no link to show. The URL and login file are read only at the
// start, so their fields are disabled until publishing stops; an edit in between would have no
// effect.
void ShareDialog::TogglePublish() {
  if (publish_on_) {
    actions_.stop_publish();
    publish_on_ = false;
    publish_status_->setText(QStringLiteral("Not publishing"));
  } else {
    const std::string problem =
        actions_.start_publish(url_->text().trimmed().toStdString(), login_->text().trimmed().toStdString());
    if (!problem.empty()) {
      publish_status_->setText(QString::fromStdString(problem));
      return;
    }
    publish_on_ = true;
    Keep();
  }
  publish_button_->setText(publish_on_ ? QStringLiteral("Stop publishing") : QStringLiteral("Start publishing"));
  url_->setEnabled(!publish_on_);
  login_->setEnabled(!publish_on_);
  UpdateStatus();
}

void ShareDialog::UpdateStatus() {
  // While stopped, the line keeps what the last start said went wrong.
  if (view_on_ && actions_.view_status) view_status_->setText(QString::fromStdString(actions_.view_status()));
  else if (view_status_->text().isEmpty()) view_status_->setText(QStringLiteral("Not shared"));
  if (publish_on_ && actions_.publish_status)
    publish_status_->setText(QString::fromStdString(actions_.publish_status()));
  else if (publish_status_->text().isEmpty()) publish_status_->setText(QStringLiteral("Not publishing"));
}

}  // namespace qtui
