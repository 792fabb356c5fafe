#pragma once
// A TCP peer that answers lines by a script, to show what the simulator will not do on
// purpose: blocks that lie about their length, stray bytes, odd handshake replies.
// Reached through an alias "ASRLn::INSTR = tcp:127.0.0.1:<port>" (serial semantics).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"

namespace driver_test {

struct Rule {
  std::string contains;       // a received line that contains this...
  std::string reply;          // ...is answered with these bytes
  bool close_after = false;   // then the peer hangs up
  bool repeat = false;        // the rule may answer more than once
};

class ScriptedPeer {
 public:
  explicit ScriptedPeer(std::vector<Rule> rules);
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  std::uint16_t port() const { return port_; }
  /// The alias line that maps `resource` to this peer.
  std::string Alias(const std::string& resource) const;
  /// Every byte received so far.
  std::string Received() const;
  /// Waits (bounded) until the host has hung up; then Received() is complete.
  bool WaitHangUp(std::chrono::milliseconds limit);

 private:
  void Serve();

  std::vector<Rule> rules_;
  std::vector<bool> used_;
  int listen_fd_ = -1;
  int stop_fd_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable hung_up_cv_;
  bool hung_up_ = false;
  std::string received_;
  std::thread thread_;
};

/// Real time for real I/O, but long waits (a device clear's pause) pass at once.
class SkipClock final : public base::Clock {
 public:
  SkipClock() { MarkStart(); }
  TimePoint Now() const override;
  void SleepUntil(TimePoint t) override;
  WallTime WallNow() const override;
  Duration Skipped() const;

 private:
  mutable std::mutex mutex_;
  Duration skipped_{0};
};

/// A definite-length packed block around `data` ("#" digit-count length data).
inline std::string Block(const std::string& data) {
  const std::string n = std::to_string(data.size());
  return "#" + std::to_string(n.size()) + n + data;
}

}  // namespace driver_test
