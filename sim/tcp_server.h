#pragma once
// Serves an analyzer on a TCP port, one client at a time; further clients wait in
// the listen queue until the current one leaves.

#include <atomic>
#include <cstdint>
#include <string>

#include "sim/server_loop.h"

namespace sim {

class TcpServer final : public Endpoint {
 public:
  TcpServer(Analyzer& analyzer, base::Clock& clock) : pipe_(analyzer, clock) {}
  ~TcpServer() override;
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  /// Listens on `address` (numeric IPv4, loopback by default); port 0 picks a free
  /// port. 0, or a negative errno.
  int Listen(std::uint16_t port, const std::string& address = "127.0.0.1");
  std::uint16_t port() const { return port_; }
  bool connected() const { return client_ >= 0; }

  void Fill(std::vector<pollfd>& fds) override;
  void Service(const pollfd* fds, std::size_t count) override;
  std::optional<base::Clock::TimePoint> Deadline() const override;

 private:
  void Disconnect();

  Pipe pipe_;
  int listener_ = -1;
  std::atomic<int> client_{-1};  // written by the serving loop, read by connected()
  std::uint16_t port_ = 0;
};

}  // namespace sim
