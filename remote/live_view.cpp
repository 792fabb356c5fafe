#include "remote/live_view.h"

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "remote/access_token.h"

namespace remote {
namespace {

using Status = QHttpServerResponder::StatusCode;

/// The built-in files: the only paths answered.
struct PageFile {
  const char* path;
  const char* resource;
  const char* type;
};
constexpr PageFile kFiles[] = {
    {"/", ":/quenda-live/index.html", "text/html; charset=utf-8"},
    {"/app.js", ":/quenda-live/app.js", "text/javascript; charset=utf-8"},
    {"/style.css", ":/quenda-live/style.css", "text/css; charset=utf-8"},
};
constexpr const char* kPushPath = "/live";

/// Close code "try again later" of the WebSocket registry.
constexpr auto kCloseTryAgain = static_cast<QWebSocketProtocol::CloseCode>(1013);

/// TCP connections beyond the watchers: page loads in flight.
constexpr int kExtraConnections = 8;
/// What one connection may send in all: the view only answers GETs, and a watcher has
/// nothing to say. Beyond it the connection is cut, so no client fills the memory.
constexpr qint64 kMaxInput = 1 << 20;

/// A listening socket that refuses connections beyond a bound, before any byte is read.
class CappedServer final : public QTcpServer {
 public:
  CappedServer(int cap, QObject* parent) : QTcpServer(parent), cap_(cap) {}

 protected:
  void incomingConnection(qintptr fd) override {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
      delete socket;
      return;
    }
    // Counted by weak pointers, not by a signal: a socket that becomes a watcher has its
    // signals disconnected by the server.
    std::erase_if(live_, [](const QPointer<QTcpSocket>& p) { return p.isNull(); });
    if (static_cast<int>(live_.size()) >= cap_) {
      socket->abort();
      socket->deleteLater();
      return;
    }
    live_.emplace_back(socket);
    // Connected before the server's own reader, this sees every byte before it is taken.
    auto total = std::make_shared<qint64>(0);
    connect(socket, &QTcpSocket::readyRead, socket, [socket, total] {
      if ((*total += socket->bytesAvailable()) > kMaxInput)
        QMetaObject::invokeMethod(socket, [socket] { socket->abort(); }, Qt::QueuedConnection);
    });
    addPendingConnection(socket);
  }

 private:
  const int cap_;
  std::vector<QPointer<QTcpSocket>> live_;
};

}  // namespace

bool ParseServeAddress(const std::string& text, LiveViewOptions* o) {
  std::string host, port = text;
  if (!text.empty() && text[0] == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return false;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.find(':') != std::string::npos) return false;  // a bare IPv6 address
  }
  int number = -1;
  const auto r = std::from_chars(port.data(), port.data() + port.size(), number);
  if (port.empty() || r.ec != std::errc() || r.ptr != port.data() + port.size() || number < 0 ||
      number > 65535)
    return false;
  if (!host.empty()) {
    QHostAddress a;
    if (!a.setAddress(QString::fromStdString(host))) return false;
    o->address = host;
  }
  o->port = number;
  return true;
}

class LiveView::Impl final : public QAbstractHttpServer {
 public:
  Impl(const LiveViewOptions& o, std::string token)
      : o_(o), token_(std::move(token)), rows_(std::make_shared<measure::RowQueue>(o.row_queue)),
        model_(o.history) {}

  ~Impl() override {
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
  }

  /// Runs `task` on the server's thread soon; any thread. The hand-over is a pipe, whose
  /// order a thread checker sees (Qt's queued calls it does not).
  void Post(std::function<void()> task) {
    {
      std::lock_guard lock(mail_mutex_);
      mail_.push_back(std::move(task));
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
  }

  QEventLoop* loop = nullptr;  // the server thread's, while it runs

  // Everything below runs on the server's thread.
  bool Listen(std::string* error) {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
      *error = "no pipe for the server's thread";
      return false;
    }
    auto* notifier = new QSocketNotifier(wake_[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &Impl::TakeMail);
    for (const PageFile& f : kFiles) {
      QFile file(QString::fromLatin1(f.resource));
      if (!file.open(QIODevice::ReadOnly)) {
        *error = std::string("the page file ") + f.resource + " is not built in";
        return false;
      }
      QByteArray body = file.readAll();
      // The page names its parts with the token, which is plain hex.
      body.replace("{{TOKEN}}", QByteArray::fromStdString(token_));
      files_[f.path] = {std::move(body), f.type};
    }
    auto* tcp = new CappedServer(o_.max_clients + kExtraConnections, this);
    if (!tcp->listen(QHostAddress(QString::fromStdString(o_.address)), static_cast<quint16>(o_.port))) {
      *error = "cannot listen on " + o_.address + ":" + std::to_string(o_.port) + ": " +
               tcp->errorString().toStdString();
      return false;
    }
    port_ = tcp->serverPort();
    bind(tcp);
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &Impl::TakeWatchers);
    if (o_.push_interval.count() > 0) {
      auto* timer = new QTimer(this);
      timer->setInterval(std::max(o_.push_interval, kMinPushInterval));
      connect(timer, &QTimer::timeout, this, &Impl::Push);
      timer->start();
    }
    return true;
  }

  void Push() {
    taken_.clear();
    rows_->Take(&taken_);
    {
      std::lock_guard lock(context_mutex_);
      if (context_) model_.SetContext(std::move(*context_));
      context_.reset();
    }
    for (const measure::TappedRow& r : taken_) model_.Add(r);
    model_.SetDropped(rows_->dropped());
    const std::string message = model_.Delta();
    if (message.empty()) return;
    const QString text = QString::fromStdString(message);
    for (std::size_t i = 0; i < watchers_.size();) {
      QWebSocket* w = watchers_[i];
      if (static_cast<std::size_t>(w->bytesToWrite()) > o_.client_queue_bytes) {
        // A watcher that cannot take what it is sent is let go; the others go on.
        watchers_.erase(watchers_.begin() + static_cast<std::ptrdiff_t>(i));
        ++dropped_slow_;
        w->abort();
        w->deleteLater();
        continue;
      }
      w->sendTextMessage(text);
      ++pushes_;
      ++i;
    }
    clients_ = static_cast<int>(watchers_.size());
  }

  void SetContext(RunContext c) {
    std::lock_guard lock(context_mutex_);
    context_ = std::move(c);
  }

  const LiveViewOptions o_;
  const std::string token_;
  const std::shared_ptr<measure::RowQueue> rows_;
  int port_ = 0;
  std::atomic<int> clients_{0};
  std::atomic<std::uint64_t> dropped_slow_{0}, refused_full_{0}, refused_token_{0}, pushes_{0};

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
    QHttpServerResponder r = makeResponder(request, socket);
    // The token first, the method second, the file table last.
    if (!SameToken(QUrlQuery(request.url()).queryItemValue(QStringLiteral("token")).toStdString(),
                   token_)) {
      Answer(r, socket, Status::Unauthorized, "no or a wrong access token\n", "text/plain; charset=utf-8");
      ++refused_token_;
      return !IsUpgrade(request);
    }
    if (IsUpgrade(request)) {
      // A push channel opens only here; true lets the WebSocket server take the socket,
      // false closes it after the answer written.
      if (request.url().path() != QLatin1String(kPushPath)) {
        Answer(r, socket, Status::NotFound, "not found\n", "text/plain; charset=utf-8");
        return false;
      }
      if (static_cast<int>(watchers_.size()) >= o_.max_clients) {
        ++refused_full_;
        Answer(r, socket, Status::ServiceUnavailable, "too many watchers\n", "text/plain; charset=utf-8");
        return false;
      }
      return true;
    }
    if (request.method() != QHttpServerRequest::Method::Get) {
      Answer(r, socket, Status::MethodNotAllowed, "the live view only shows\n", "text/plain; charset=utf-8",
             "GET");
      return true;
    }
    const auto f = files_.find(request.url().path(QUrl::FullyEncoded).toStdString());
    if (f == files_.end()) {
      Answer(r, socket, Status::NotFound, "not found\n", "text/plain; charset=utf-8");
      return true;
    }
    Answer(r, socket, Status::Ok, f->second.body, f->second.type);
    return true;
  }

  void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override { socket->abort(); }

 private:
  struct Body {
    QByteArray body;
    const char* type;
  };

  static bool IsUpgrade(const QHttpServerRequest& request) {
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
  }

  static void Answer(QHttpServerResponder& r, QTcpSocket* socket, Status status, const QByteArray& body, const char* type,
                     const char* allow = nullptr) {
    r.writeStatusLine(status);
    r.writeHeader("Content-Type", type);
    r.writeHeader("Content-Length", QByteArray::number(body.size()));
    r.writeHeader("Cache-Control", "no-store");
    r.writeHeader("X-Content-Type-Options", "nosniff");
    r.writeHeader("Referrer-Policy", "no-referrer");
    r.writeHeader("Content-Security-Policy",
                  "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                  "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    if (status == Status::Unauthorized) r.writeHeader("WWW-Authenticate", "Token realm=\"live view\"");
    if (allow) r.writeHeader("Allow", allow);
    r.writeBody(body);
    // A refused push channel is closed at once after this: the answer goes out first.
    socket->flush();
  }

  void TakeWatchers() {
    while (hasPendingWebSocketConnections()) {
      QWebSocket* w = nextPendingWebSocketConnection().release();
      w->setParent(this);
      w->setMaxAllowedIncomingMessageSize(1024);
      w->setMaxAllowedIncomingFrameSize(1024);
      connect(w, &QWebSocket::disconnected, this, [this, w] { Forget(w); });
      const QUrl url = w->requestUrl();
      const bool token_ok =
          SameToken(QUrlQuery(url).queryItemValue(QStringLiteral("token")).toStdString(), token_);
      if (!token_ok || url.path() != QLatin1String(kPushPath)) {
        ++refused_token_;
        w->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("no or a wrong access token"));
        continue;
      }
      if (static_cast<int>(watchers_.size()) >= o_.max_clients) {
        ++refused_full_;
        w->close(kCloseTryAgain, QStringLiteral("too many watchers"));
        continue;
      }
      // The others get the news first; the newcomer starts from the picture after it.
      Push();
      watchers_.push_back(w);
      clients_ = static_cast<int>(watchers_.size());
      w->sendTextMessage(QString::fromStdString(model_.Full()));
    }
  }

  void TakeMail() {
    char bytes[64];
    while (::read(wake_[0], bytes, sizeof bytes) > 0) {
    }
    std::vector<std::function<void()>> mail;
    {
      std::lock_guard lock(mail_mutex_);
      mail.swap(mail_);
    }
    for (auto& task : mail) task();
  }

  void Forget(QWebSocket* w) {
    std::erase(watchers_, w);
    clients_ = static_cast<int>(watchers_.size());
    w->deleteLater();
  }

  RunModel model_;
  std::map<std::string, Body> files_;
  std::vector<QWebSocket*> watchers_;
  std::vector<measure::TappedRow> taken_;
  std::mutex context_mutex_;
  std::optional<RunContext> context_;
  int wake_[2] = {-1, -1};
  std::mutex mail_mutex_;
  std::vector<std::function<void()>> mail_;
};

/// The server's own thread: its objects are made, run and destroyed there. A plain
/// thread with an event loop of its own: its start, its end and every hand-over to it
/// are ordered by primitives a thread checker sees (Qt's own it does not).
class LiveView::Runner {
 public:
  Runner(const LiveViewOptions& o, std::string token) : o_(o), token_(std::move(token)) {}

  LiveView::Impl* Begin(std::string* error) {
    auto started = ready_.get_future();
    thread_ = std::thread([this] { Run(); });
    LiveView::Impl* impl = started.get();
    if (!impl) {
      *error = error_;
      thread_.join();
    }
    return impl;
  }

  /// From the owner's thread: the loop ends, the server goes, then the thread.
  void End(LiveView::Impl* impl) {
    impl->Post([impl] { impl->loop->quit(); });
    thread_.join();
  }

 private:
  void Run() {
    auto impl = std::make_unique<LiveView::Impl>(o_, token_);
    QEventLoop loop;
    impl->loop = &loop;
    if (!impl->Listen(&error_)) {
      ready_.set_value(nullptr);
      return;
    }
    ready_.set_value(impl.get());
    loop.exec();
    impl.reset();
  }

  const LiveViewOptions o_;
  const std::string token_;
  std::string error_;
  std::promise<LiveView::Impl*> ready_;
  std::thread thread_;
};

LiveView::LiveView(std::unique_ptr<Runner> runner, Impl* impl)
    : runner_(std::move(runner)), impl_(impl) {}

LiveView::~LiveView() { runner_->End(impl_); }

std::unique_ptr<LiveView> LiveView::Start(const LiveViewOptions& o, std::string* error) {
  if (!QCoreApplication::instance()) {
    // Qt's sockets need an application object; a program without one gets one for
    // good (it is never deleted, as the program's own would not be either).
    // Qt's own event dispatcher rather than GLib's: fewer system calls per wake-up,
    // which a run of a 1 ms cycle with 20 watchers notices (bench/remote).
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    static int argc = 1;
    static char name[] = "quenda";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
  }
  const std::string token = MakeToken();
  if (token.empty()) {
    *error = "no random bytes for the access token";
    return nullptr;
  }
  auto runner = std::make_unique<Runner>(o, token);
  Impl* impl = runner->Begin(error);
  if (!impl) return nullptr;
  return std::unique_ptr<LiveView>(new LiveView(std::move(runner), impl));
}

std::shared_ptr<measure::RowQueue> LiveView::rows() const { return impl_->rows_; }
const std::string& LiveView::token() const { return impl_->token_; }
int LiveView::port() const { return impl_->port_; }

std::string LiveView::Url() const {
  std::string a = impl_->o_.address;
  // Served on every address: the link names this computer, as others reach it.
  if (a == "0.0.0.0" || a == "::") {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == 0 && name[0] != '\0') a = name;
  }
  const std::string host = a.find(':') != std::string::npos ? "[" + a + "]" : a;
  return "http://" + host + ":" + std::to_string(port()) + "/?token=" + token();
}

void LiveView::SetContext(RunContext c) { impl_->SetContext(std::move(c)); }

void LiveView::PushNow() {
  Impl* impl = impl_;
  auto done = std::make_shared<std::promise<void>>();
  impl->Post([impl, done] {
    impl->Push();
    done->set_value();
  });
  done->get_future().wait();
}

double LiveView::ServerCpuSeconds() {
  auto seconds = std::make_shared<std::promise<double>>();
  impl_->Post([seconds] {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    seconds->set_value(static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec));
  });
  return seconds->get_future().get();
}

LiveView::Counts LiveView::counts() const {
  return {impl_->clients_.load(), impl_->dropped_slow_.load(), impl_->refused_full_.load(),
          impl_->refused_token_.load(), impl_->pushes_.load()};
}

}  // namespace remote
