/*
 * Plays the far end of a TCP link for driver tests, on a background thread bound to the loopback
 * address. The constructor opens the socket, learns its port and starts Serve(), which collects
 * bytes into lines and answers each from the first fitting rule. The test thread sees the result
 * through received_ and hung_up_, both guarded by mutex_. The clock at the end is independent of
 * the peer: it adds a growing offset to real time.
 */
#include "tests/driver/scripted_peer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace driver_test {

ScriptedPeer::ScriptedPeer(std::vector<Rule> rules) : rules_(std::move(rules)), used_(rules_.size(), false) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname() reads back below for Alias().
  addr.sin_port = 0;
  ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listen_fd_, 1);
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  if (::pipe(stop_fd_) != 0) stop_fd_[0] = stop_fd_[1] = -1;
  // The thread starts last because Serve() uses both descriptors and the rules at once.
  thread_ = std::thread([this] { Serve(); });
}

ScriptedPeer::~ScriptedPeer() {
  const char stop = 1;
  if (::write(stop_fd_[1], &stop, 1) < 0) {
  }
  // Joining comes before the closes, as Serve() polls these descriptors until it sees the stop
  // byte.
  thread_.join();
  ::close(listen_fd_);
  ::close(stop_fd_[0]);
  ::close(stop_fd_[1]);
}

std::string ScriptedPeer::Alias(const std::string& resource) const {
  return resource + " = tcp:127.0.0.1:" + std::to_string(port_) + "\n";
}

std::string ScriptedPeer::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

bool ScriptedPeer::WaitHangUp(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return hung_up_cv_.wait_for(lock, limit, [this] { return hung_up_; });
}

void ScriptedPeer::Serve() {
  int fd = -1;
  std::string line;
  for (;;) {
    // The second slot watches the listener until a client is accepted, then that client alone.
    pollfd p[2] = {{stop_fd_[0], POLLIN, 0}, {fd >= 0 ? fd : listen_fd_, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) continue;
    if (p[0].revents != 0) break;
    if (fd < 0) {
      fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      continue;
    }
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    bool close_now = n <= 0;
    for (ssize_t i = 0; i < n; ++i) {
      {
        std::lock_guard lock(mutex_);
        received_ += buf[i];
      }
      if (buf[i] != '\n') {
        // The partial line outlives one recv(), so a line split across segments still matches
        // whole.
        line += buf[i];
        continue;
      }
      for (std::size_t r = 0; r < rules_.size(); ++r) {
        // Spent rules are passed over, so two rules with the same text answer successive lines in
        // turn.
        if ((used_[r] && !rules_[r].repeat) || line.find(rules_[r].contains) == std::string::npos) continue;
        used_[r] = true;
        ::send(fd, rules_[r].reply.data(), rules_[r].reply.size(), MSG_NOSIGNAL);
        close_now = close_now || rules_[r].close_after;
        break;
      }
      line.clear();
    }
    if (close_now) {
      ::close(fd);
      fd = -1;
      std::lock_guard lock(mutex_);
      hung_up_ = true;
      hung_up_cv_.notify_all();
    }
  }
  if (fd >= 0) ::close(fd);
}

SkipClock::TimePoint SkipClock::Now() const {
  std::lock_guard lock(mutex_);
  return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now()) + skipped_;
}

void SkipClock::SleepUntil(TimePoint t) {
  const Duration d = t - Now();
  if (d <= Duration::zero()) return;
  // A long wait lets the peer really catch up a little (a pseudo-terminal's clear
  // notice, say) and skips the rest.
  constexpr Duration kRealPart = std::chrono::milliseconds(20);
  if (d >= std::chrono::milliseconds(50)) {
    std::this_thread::sleep_for(kRealPart);
    std::lock_guard lock(mutex_);
    // For a wait of 500 ms, 20 ms pass for real and 480 ms are added here.
    skipped_ += d - kRealPart;
    return;
  }
  std::this_thread::sleep_for(d);
}

SkipClock::WallTime SkipClock::WallNow() const {
  std::lock_guard lock(mutex_);
  return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now()) + skipped_;
}

SkipClock::Duration SkipClock::Skipped() const {
  std::lock_guard lock(mutex_);
  return skipped_;
}

}  // namespace driver_test
