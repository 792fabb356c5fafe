#pragma once
// The event loop that serves analyzers over real file descriptors (a pseudo-terminal,
// a TCP port) on the system clock, until stopped.

#include <poll.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "sim/analyzer.h"

namespace sim {

/// One served link. The loop polls the descriptors it lists and hands back their
/// events in the same order.
class Endpoint {
 public:
  virtual ~Endpoint() = default;
  virtual void Fill(std::vector<pollfd>& fds) = 0;
  /// `fds` points at the entries this endpoint added in Fill.
  virtual void Service(const pollfd* fds, std::size_t count) = 0;
  /// When the analyzer has output to hand over next.
  virtual std::optional<base::Clock::TimePoint> Deadline() const = 0;
};

/// Moves bytes between a non-blocking descriptor and an analyzer: input goes to the
/// analyzer, its due output is written out, what the descriptor cannot take yet waits.
class Pipe {
 public:
  /// What one Flush gathers at most before it writes. Readings made back to back (no
  /// cycle delay) leave in batches of this size: a write, and a wake-up of the host,
  /// per batch instead of per reading. The owner hands the analyzer the host's input
  /// between two Flush calls, so a command waits one batch at most.
  static constexpr std::size_t kBatch = 32 * 1024;

  explicit Pipe(Analyzer& analyzer, base::Clock& clock) : analyzer_(analyzer), clock_(clock) {}
  /// Writes what is due; false when the descriptor failed.
  bool Flush(int fd, bool socket);
  bool WantsWrite() const { return sent_ < pending_.size(); }
  void Drop() {
    pending_.clear();
    sent_ = 0;
  }
  Analyzer& analyzer() { return analyzer_; }
  std::optional<base::Clock::TimePoint> Deadline() const;

 private:
  /// Tops pending_ up with due output, up to kBatch.
  void Gather();

  Analyzer& analyzer_;
  base::Clock& clock_;
  std::string pending_;
  std::size_t sent_ = 0;  // bytes of pending_ already written
};

class ServerLoop {
 public:
  explicit ServerLoop(base::Clock& clock);
  ~ServerLoop();
  ServerLoop(const ServerLoop&) = delete;
  ServerLoop& operator=(const ServerLoop&) = delete;

  void Add(Endpoint& e) { endpoints_.push_back(&e); }
  /// Serves until Stop(); 0, or a negative errno when polling failed.
  int Run();
  /// Safe from another thread and from a signal handler.
  void Stop();

 private:
  base::Clock& clock_;
  std::vector<Endpoint*> endpoints_;
  std::atomic<bool> stop_{false};
  int wake_[2] = {-1, -1};
};

}  // namespace sim
