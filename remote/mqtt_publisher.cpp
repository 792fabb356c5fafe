/*
 * Parses the broker's URL and the login file, turns tapped rows into JSON, and runs the thread
 * that sends them. A row goes from the inlet rows_ through Take() into pending_, from there to the
 * broker by Send(), and leaves once Acknowledged() finds it confirmed at the front. Run() drives
 * this: Connect() opens the connection, mosquitto_loop() calls back into the class on the same
 * thread, and Drop() closes the connection and rewinds the sending. Other threads see the queue
 * and the counts through mutex_, which is not held around calls into the library.
 */
#include "remote/mqtt_publisher.h"

#include <fcntl.h>
#include <mosquitto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "remote/access_token.h"
#include "remote/json_text.h"

namespace remote {
namespace {

using namespace std::chrono_literals;

/// How long the thread waits for the broker's socket, or idles while it is away.
constexpr auto kSlice = 20ms;
// A file of exactly 4096 bytes still passes; the read buffer is one byte larger, so a longer file
// shows itself.
constexpr std::size_t kLoginFileLimit = 4096;
/// Rows between two looks of the publisher's thread (a few ms apart): far more than any
/// measuring cycle gives meanwhile. The bound that holds while the broker is away is the
/// publisher's own queue.
constexpr std::size_t kInletRows = 1 << 16;

// mosquitto_lib_init() is not thread-safe and must come before other library use, so the first
// publisher of the process runs it, once.
void LibraryUp() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

}  // namespace

// The fields of `t` are written as they are found, so after a returned problem the target may be
// half filled.
std::string ParseMqttUrl(const std::string& url, MqttTarget* t) {
  std::string rest;
  if (url.rfind("mqtt://", 0) == 0) {
    t->tls = false;
    rest = url.substr(7);
  } else if (url.rfind("mqtts://", 0) == 0) {
    t->tls = true;
    rest = url.substr(8);
  } else {
    return "the URL must start with mqtt:// or mqtts://";
  }
  const std::size_t slash = rest.find('/');
  if (slash == std::string::npos || slash + 1 >= rest.size()) return "the URL names no topic";
  std::string hostport = rest.substr(0, slash);
  t->topic = rest.substr(slash + 1);
  if (t->topic.find_first_of("+#") != std::string::npos || t->topic.find('\0') != std::string::npos)
    return "a topic to publish to has no wildcards";
  if (hostport.find('@') != std::string::npos)
    return "no user name or password in the URL: give them in a login file";
  std::string port;
  if (!hostport.empty() && hostport[0] == '[') {
    // For "[::1]:8884" the bracket closes at index 4, so the host is "::1" and the port text
    // starts at index 6.
    const std::size_t close = hostport.find(']');
    if (close == std::string::npos) return "an IPv6 host without its closing bracket";
    t->host = hostport.substr(1, close - 1);
    if (close + 1 < hostport.size()) {
      if (hostport[close + 1] != ':') return "a bad host";
      port = hostport.substr(close + 2);
    }
  } else {
    const std::size_t colon = hostport.find(':');
    t->host = hostport.substr(0, colon);
    if (colon != std::string::npos) port = hostport.substr(colon + 1);
  }
  if (t->host.empty()) return "the URL names no host";
  t->port = t->tls ? 8883 : 1883;
  // "host:" leaves the port text empty, which would otherwise pass for "no port given" and take
  // the default. back() is valid because a host was found.
  if (hostport.back() == ':') return "a bad port";
  if (!port.empty()) {
    int p = 0;
    // The whole text must be consumed, so "1883x" is refused by the end pointer and a number too
    // big for an int by the error code.
    const auto r = std::from_chars(port.data(), port.data() + port.size(), p);
    if (r.ec != std::errc() || r.ptr != port.data() + port.size() || p < 1 || p > 65535)
      return "a bad port";
    t->port = p;
  }
  return {};
}

std::string ReadMqttLogin(const std::string& path, MqttLogin* login) {
  // O_NOFOLLOW refuses a symbolic link as the last part of the path. The checks below use the open
  // descriptor, so they hold for the very file that is read, even if the path is replaced
  // meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "cannot open the login file " + path + ": " + std::strerror(errno);
  struct stat st {};
  std::string problem;
  if (::fstat(fd, &st) != 0) {
    problem = "cannot look at the login file " + path;
  } else if (!S_ISREG(st.st_mode)) {
    problem = "the login file " + path + " is no regular file";
  } else if (st.st_uid != ::geteuid()) {
    problem = "the login file " + path + " is not yours";
  } else if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    problem = "the login file " + path + " may be read by others (mode " + mode +
              "): make it readable only by you (chmod 600)";
  }
  std::string text;
  if (problem.empty()) {
    char buf[kLoginFileLimit + 1];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() <= kLoginFileLimit) text.append(buf, n);
    if (text.size() > kLoginFileLimit) problem = "the login file " + path + " is too long";
  }
  ::close(fd);
  if (!problem.empty()) return problem;
  std::vector<std::string> lines;
  std::size_t at = 0;
  // `at <= size` lets an empty last line count: "user\n" gives "user" and an empty password, while
  // "user" alone gives one line and the password falls back to empty below. Lines after the second
  // are ignored.
  while (at <= text.size() && lines.size() < 2) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  if (lines.empty() || lines[0].empty())
    return "the login file " + path + " holds no user name (first line; the password on the second)";
  login->user = lines[0];
  login->password = lines.size() > 1 ? lines[1] : std::string();
  return {};
}

// Values are matched to columns by position. With one column and two values, the second is named
// "value2" and has an empty unit, so no value is lost when the context is unset or shorter than
// the row.
std::string ReadingMessage(std::uint64_t seq, const measure::TappedRow& row,
                           const std::vector<Column>& columns, const std::string& analyzer) {
  std::string out = "{\"seq\":" + std::to_string(seq) + ",\"time\":\"" + IsoUtc(row.wall_ns) +
                    "\",\"analyzer\":";
  AppendString(&out, analyzer);
  out += ",\"date\":";
  AppendString(&out, row.date);
  out += ",\"clock\":";
  AppendString(&out, row.time);
  out += ",\"values\":{";
  for (std::size_t i = 0; i < row.values.size(); ++i) {
    if (i) out += ',';
    AppendString(&out, i < columns.size() ? columns[i].name : "value" + std::to_string(i + 1));
    out += ":{\"value\":";
    AppendNumber(&out, row.values[i]);
    out += ",\"unit\":";
    AppendString(&out, i < columns.size() ? columns[i].unit : std::string());
    out += '}';
  }
  out += "}}";
  return out;
}

class MqttPublisher::Impl {
 public:
  // where_ is built from o_, not from the moved-from parameter, so o_ must stay declared before
  // it. client_id_ is made once and serves all reconnects of this object.
  Impl(base::Clock& clock, PublisherOptions o, std::function<void(const std::string&)> report)
      : rows_(std::make_shared<measure::RowQueue>(kInletRows)), clock_(clock), o_(std::move(o)),
        report_(std::move(report)), where_(o_.target.host + ":" + std::to_string(o_.target.port)),
        client_id_("quenda-" + MakeToken().substr(0, 12)) {
    LibraryUp();
    // Started in the body, when all members are initialised, since Run() uses them at once.
    thread_ = std::thread([this] { Run(); });
  }

  ~Impl() {
    stop_ = true;
    thread_.join();
    // After the join this thread may touch m_. A null reason closes the connection without a
    // "lost" line; the unacknowledged messages stay in pending_ to be counted below.
    Drop(nullptr);
    // Takes mutex_ itself, so it has to run before the lock below.
    ReportDrops();
    std::lock_guard lock(mutex_);
    if (!pending_.empty())
      Tell(std::to_string(pending_.size()) + " readings were not published (the broker at " + where_ +
           " did not take them before the end)");
  }

  void SetContext(std::vector<Column> columns, std::string analyzer) {
    std::lock_guard lock(mutex_);
    columns_ = std::move(columns);
    analyzer_ = std::move(analyzer);
  }

  // The length of pending_ includes messages already acknowledged that still wait behind an
  // unacknowledged one.
  Counts Get() const {
    std::lock_guard lock(mutex_);
    return {connected_, acknowledged_, dropped_, pending_.size()};
  }

  // Polls every 5 ms. The queue is checked before the time, so a limit of zero still gets one
  // look.
  bool Flush(std::chrono::milliseconds limit) {
    const auto end = clock_.Now() + limit;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (pending_.empty() && inlet_empty_) return true;
      }
      if (clock_.Now() >= end) return false;
      clock_.SleepFor(std::chrono::milliseconds(5));
    }
  }

  std::shared_ptr<measure::RowQueue> rows_;

 private:
  struct Message {
    std::uint64_t seq;
    std::string payload;
    int mid = -1;  // -1: not sent on this connection
    bool acked = false;
  };

  void Tell(const std::string& line) {
    if (report_) report_("MQTT: " + line);
  }

  void Run() {
    // The wait doubles after each failure up to last_retry: with the defaults 500, 1000, 2000,
    // 4000, 8000, then 10000 ms.
    auto retry = o_.first_retry;
    auto next_try = clock_.Now();
    while (!stop_) {
      // Done on every pass, connected or not, so that the inlet keeps being emptied and pending_
      // alone sets the bound during an absence.
      Take();
      if (!m_) {
        if (clock_.Now() >= next_try && !Connect()) {
          next_try = clock_.Now() + retry;
          retry = std::min(retry * 2, o_.last_retry);
        }
        if (!m_) {
          clock_.SleepFor(kSlice);
          continue;
        }
      }
      // True only once the broker has accepted the login, not when the socket opens. A broker that
      // refuses each time therefore does not reset the retry wait.
      if (connected_) {
        retry = o_.first_retry;
        Send();
      }
      // Waits up to 20 ms on the socket and runs the callbacks on this thread, which is why
      // connected_ can be read here without the lock.
      const int rc = mosquitto_loop(m_, static_cast<int>(kSlice.count()), 1);
      if (rc != MOSQ_ERR_SUCCESS || lost_) {
        Drop(rc != MOSQ_ERR_SUCCESS ? mosquitto_strerror(rc) : "the connection ended");
        next_try = clock_.Now() + retry;
        retry = std::min(retry * 2, o_.last_retry);
      }
    }
    // The end: what is queued goes out while the broker takes it promptly.
    if (m_ && connected_) {
      // At most two seconds on the clock, so a broker that stops acknowledging cannot hold up the
      // destructor's join for long.
      const auto end = clock_.Now() + 2s;
      while (clock_.Now() < end && !lost_) {
        Take();
        Send();
        {
          std::lock_guard lock(mutex_);
          if (pending_.empty()) break;
        }
        if (mosquitto_loop(m_, static_cast<int>(kSlice.count()), 1) != MOSQ_ERR_SUCCESS) break;
      }
      mosquitto_disconnect(m_);
      mosquitto_loop(m_, 50, 1);
    }
  }

  /// Rows from the run into the queue of messages; beyond its bound they are dropped.
  void Take() {
    taken_.clear();
    rows_->Take(&taken_);
    std::lock_guard lock(mutex_);
    // Tells Flush() that this look found rows, even if all of them end up dropped.
    inlet_empty_ = taken_.empty();
    for (const measure::TappedRow& r : taken_) {
      // Numbered before the bound is checked, so a dropped row uses up its number and leaves a
      // gap.
      const std::uint64_t seq = ++seq_;
      if (pending_.size() >= o_.queue) {
        ++dropped_;
        if (drop_first_ == 0) drop_first_ = seq;
        drop_last_ = seq;
        continue;
      }
      // The first row that fits again ends the gap. If 8 and 9 were dropped, they are reported
      // before 10 is queued, which keeps each reported range unbroken.
      if (drop_first_ != 0) ReportDropsLocked();
      pending_.push_back({seq, ReadingMessage(seq, r, columns_, analyzer_)});
    }
    // Rows the inlet itself could not hold: counted after the batch they came with.
    if (const std::uint64_t lost = rows_->dropped() - inlet_dropped_; lost > 0) {
      // dropped() is a running total, so only the growth since the last look counts. With seq_ at
      // 10 and 5 rows lost, the range becomes 11 to 15 and the next row gets 16.
      inlet_dropped_ += lost;
      dropped_ += lost;
      if (drop_first_ == 0) drop_first_ = seq_ + 1;
      seq_ += lost;
      drop_last_ = seq_;
    }
  }

  void ReportDrops() {
    std::lock_guard lock(mutex_);
    ReportDropsLocked();
  }
  // The caller holds mutex_. Zero in drop_first_ means nothing to report, which works because
  // numbers start at 1.
  void ReportDropsLocked() {
    if (drop_first_ == 0) return;
    const std::uint64_t n = drop_last_ - drop_first_ + 1;
    Tell("dropped " + std::to_string(n) + " readings (seq " + std::to_string(drop_first_) + " to " +
         std::to_string(drop_last_) + "): the queue of " + std::to_string(o_.queue) +
         " was full while the broker at " + where_ + " was away");
    drop_first_ = drop_last_ = 0;
  }

  // True means only that the connection was begun; Connected() brings the broker's answer later.
  // On false m_ is null again, and Run() relies on that to retry.
  bool Connect() {
    // A clean session: the broker keeps nothing for this client between connections, so resending
    // rests on pending_ alone. `this` is what the callbacks receive as `self`.
    m_ = mosquitto_new(client_id_.c_str(), true, this);
    if (!m_) return false;
    mosquitto_int_option(m_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_, [](mosquitto*, void* self, int rc) {
      static_cast<Impl*>(self)->Connected(rc);
    });
    mosquitto_disconnect_callback_set(m_, [](mosquitto*, void* self, int) {
      static_cast<Impl*>(self)->lost_ = true;
    });
    mosquitto_publish_callback_set(m_, [](mosquitto*, void* self, int mid) {
      static_cast<Impl*>(self)->Acknowledged(mid);
    });
    if (o_.login) mosquitto_username_pw_set(m_, o_.login->user.c_str(), o_.login->password.c_str());
    if (o_.target.tls) {
      // Exactly one of the two is set: the given file, or else the system's directory of
      // certificates.
      const char* ca_file = o_.ca_file.empty() ? nullptr : o_.ca_file.c_str();
      const char* ca_path = o_.ca_file.empty() ? "/etc/ssl/certs" : nullptr;
      if (mosquitto_tls_set(m_, ca_file, ca_path, nullptr, nullptr, nullptr) != MOSQ_ERR_SUCCESS ||
          mosquitto_tls_opts_set(m_, 1, nullptr, nullptr) != MOSQ_ERR_SUCCESS) {
        Away("its TLS set-up failed");
        return false;
      }
    }
    // Still true from the connection before; left so, Run() would drop the new one after its first
    // loop.
    lost_ = false;
    const int rc = mosquitto_connect(m_, o_.target.host.c_str(), o_.target.port, o_.keepalive_s);
    if (rc != MOSQ_ERR_SUCCESS) {
      Away(rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc));
      return false;
    }
    return true;
  }

  /// The broker cannot be reached now; told once per absence.
  void Away(const std::string& why) {
    // Not called from a library callback, so the handle can be destroyed here directly.
    mosquitto_destroy(m_);
    m_ = nullptr;
    if (!away_told_) Tell("cannot reach the broker at " + where_ + ": " + why + "; trying again");
    away_told_ = true;
  }

  void Connected(int rc) {
    if (rc != 0) {
      Tell("the broker at " + where_ + " refused the connection: " + mosquitto_connack_string(rc));
      // Only a flag, because the library is still inside mosquitto_loop() and the handle must
      // outlive the callback; Run() drops it afterwards.
      lost_ = true;
      return;
    }
    std::lock_guard lock(mutex_);
    connected_ = true;
    away_told_ = false;
    Tell("publishing to " + where_ + " topic " + o_.target.topic +
         (pending_.empty() ? std::string() : ", " + std::to_string(pending_.size()) + " readings queued"));
  }

  // Acknowledgements may come out of order, but messages leave only from the front. With 5, 6 and
  // 7 queued and next_ at 2, an acknowledgement of 6 just marks it; that of 5 then removes both,
  // and next_ goes to 0, which is message 7.
  void Acknowledged(int mid) {
    std::lock_guard lock(mutex_);
    const auto f = in_flight_.find(mid);
    if (f == in_flight_.end()) return;
    for (Message& m : pending_)
      if (m.seq == f->second) {
        m.acked = true;
        break;
      }
    in_flight_.erase(f);
    while (!pending_.empty() && pending_.front().acked) {
      pending_.pop_front();
      ++acknowledged_;
      // Keeps next_ on the same message as the front moves. It may already be 0: acked marks
      // outlive a reconnect, so if 5 and 6 were sent again and 7 was acknowledged earlier, the
      // answer to 5 removes three messages with next_ at 2.
      if (next_ > 0) --next_;
    }
  }

  // No lock here: the library calls back (Acknowledged, Connected) holding its own
  // locks, which take ours, so ours is never held around a call into it. The messages
  // change only on this thread; the others read the queue's length under the lock.
  void Send() {
    while (in_flight_.size() < o_.in_flight && next_ < pending_.size()) {
      Message& m = pending_[next_];
      int mid = 0;
      const int rc = mosquitto_publish(m_, &mid, o_.target.topic.c_str(), static_cast<int>(m.payload.size()),
                                       m.payload.data(), 1, false);
      // next_ has not moved, so this message is sent again on the next connection.
      if (rc != MOSQ_ERR_SUCCESS) {
        lost_ = true;
        return;
      }
      m.mid = mid;
      // Recorded in time although publish has returned: the acknowledgement is read by
      // mosquitto_loop() on this same thread, which runs later.
      in_flight_[mid] = m.seq;
      ++next_;
    }
  }

  /// The connection is gone: everything not acknowledged is sent again on the next one.
  void Drop(const char* why) {
    if (!m_) return;
    mosquitto_destroy(m_);
    m_ = nullptr;
    std::lock_guard lock(mutex_);
    const bool was = connected_;
    connected_ = false;
    // The message ids belong to the connection that ended. With next_ back at 0, Send() starts
    // again from the oldest message, so the order holds and some may arrive twice.
    in_flight_.clear();
    for (Message& m : pending_) m.mid = -1;
    next_ = 0;
    if (!why) return;
    if (was)
      Tell("lost the broker at " + where_ + " (" + why + "); " + std::to_string(pending_.size()) +
           " readings queued, reconnecting");
    else if (!away_told_)
      Tell("cannot reach the broker at " + where_ + ": " + why + "; trying again");
    away_told_ = true;
  }

  base::Clock& clock_;
  const PublisherOptions o_;
  const std::function<void(const std::string&)> report_;
  const std::string where_, client_id_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> lost_{false};
  mosquitto* m_ = nullptr;  // the thread's alone
  std::vector<measure::TappedRow> taken_;
  bool away_told_ = false;

  mutable std::mutex mutex_;
  std::vector<Column> columns_;
  std::string analyzer_;
  // In order of seq, oldest first; the ones before next_ have been sent on this connection.
  std::deque<Message> pending_;
  std::size_t next_ = 0;  // first message of pending_ not sent on this connection
  std::map<int, std::uint64_t> in_flight_;  // mid -> seq
  std::uint64_t seq_ = 0, acknowledged_ = 0, dropped_ = 0, drop_first_ = 0, drop_last_ = 0;
  std::uint64_t inlet_dropped_ = 0;
  bool connected_ = false;
  bool inlet_empty_ = true;  // the last look found no row waiting
};

MqttPublisher::MqttPublisher(base::Clock& clock, PublisherOptions o,
                             std::function<void(const std::string&)> report)
    : impl_(std::make_unique<Impl>(clock, std::move(o), std::move(report))) {}
MqttPublisher::~MqttPublisher() = default;

std::shared_ptr<measure::RowQueue> MqttPublisher::rows() const { return impl_->rows_; }
void MqttPublisher::SetContext(std::vector<Column> columns, std::string analyzer) {
  impl_->SetContext(std::move(columns), std::move(analyzer));
}
bool MqttPublisher::Flush(std::chrono::milliseconds limit) { return impl_->Flush(limit); }
MqttPublisher::Counts MqttPublisher::counts() const { return impl_->Get(); }

}  // namespace remote
