#include "sim/server_loop.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace sim {

void Pipe::Gather() {
  pending_.erase(0, sent_);
  sent_ = 0;
  // A free-running analyzer makes its next reading only once the last one is taken:
  // taking them in turn fills the batch.
  while (pending_.size() < kBatch) {
    const std::size_t before = pending_.size();
    analyzer_.ReadInto(pending_, kBatch - before, clock_.Now());
    if (pending_.size() == before) break;
  }
}

bool Pipe::Flush(int fd, bool socket) {
  Gather();
  while (sent_ < pending_.size()) {
    const char* from = pending_.data() + sent_;
    const std::size_t left = pending_.size() - sent_;
    const ssize_t n = socket ? ::send(fd, from, left, MSG_NOSIGNAL) : ::write(fd, from, left);
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  Drop();
  return true;
}

std::optional<base::Clock::TimePoint> Pipe::Deadline() const {
  // Output the descriptor cannot take yet: its readiness wakes the loop, not a time.
  if (WantsWrite()) return std::nullopt;
  return analyzer_.NextOutputTime();
}

ServerLoop::ServerLoop(base::Clock& clock) : clock_(clock) {
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

ServerLoop::~ServerLoop() {
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
}

void ServerLoop::Stop() {
  stop_.store(true);
  if (wake_[1] >= 0) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &b, 1);
  }
}

int ServerLoop::Run() {
  std::vector<pollfd> fds;
  std::vector<std::size_t> first;
  while (!stop_.load()) {
    fds.clear();
    first.clear();
    fds.push_back({wake_[0], POLLIN, 0});
    for (Endpoint* e : endpoints_) {
      first.push_back(fds.size());
      e->Fill(fds);
    }
    // Wake for the next reply that falls due; a second at most, as a safety net.
    std::optional<base::Clock::TimePoint> next;
    for (Endpoint* e : endpoints_) {
      if (auto d = e->Deadline(); d && (!next || *d < *next)) next = d;
    }
    // "Now" after the deadlines: one that is due at once must not round up to a wait.
    int timeout_ms = 1000;
    if (next) {
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*next - clock_.Now()).count();
      timeout_ms = std::min<int>(timeout_ms, ms < 0 ? 0 : static_cast<int>(ms));
    }
    const int rc = ::poll(fds.data(), fds.size(), timeout_ms);
    if (rc < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    if (fds[0].revents & POLLIN) {
      char buf[64];
      while (::read(wake_[0], buf, sizeof buf) > 0) {
      }
    }
    for (std::size_t i = 0; i < endpoints_.size(); ++i) {
      const std::size_t end = i + 1 < first.size() ? first[i + 1] : fds.size();
      endpoints_[i]->Service(fds.data() + first[i], end - first[i]);
    }
  }
  return 0;
}

}  // namespace sim
