#pragma once
// Waiting on a non-blocking descriptor until a deadline of the session's clock. The
// wait itself is real time: a descriptor's peer lives in real time.

#include <poll.h>

#include "base/clock.h"
#include "visa/backend.h"
#include "visa/read_rules.h"

namespace visa {

/// Owns a descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& o) noexcept : fd_(o.Release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      Reset();
      fd_ = o.Release();
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() {
    const int f = fd_;
    fd_ = -1;
    return f;
  }
  void Reset();

 private:
  int fd_ = -1;
};

/// 1 ready, 0 deadline passed, -1 error (errno set). `revents` gets the poll result.
int WaitFd(int fd, short events, const base::Clock& clock, TimePoint deadline, short* revents = nullptr);

/// Fill for a stream descriptor: read() what is there; VI_ERROR_CONN_LOST once the
/// peer has gone. A raw terminal's read() answers 0 for "nothing yet", so 0 is the end
/// of the stream only when `zero_is_eof` (sockets).
Chunk FillFromFd(int fd, std::uint8_t* buf, std::size_t max, const base::Clock& clock, TimePoint deadline,
                 bool zero_is_eof);

/// Writes through a non-blocking descriptor until done or the deadline.
ViStatus WriteToFd(int fd, const std::uint8_t* data, std::size_t n, const base::Clock& clock,
                   TimePoint deadline, std::size_t* written, bool socket);

/// A backend on a stream descriptor: reads what is there, writes with a deadline and
/// counts waiting bytes with FIONREAD. `socket` writes with send() so a gone peer is
/// an error, not a signal.
class FdBackend : public Backend {
 public:
  FdBackend(Fd fd, const base::Clock& clock, bool socket) : fd_(std::move(fd)), clock_(clock), socket_(socket) {}

  Chunk Fill(std::uint8_t* buf, std::size_t max, TimePoint deadline) override;
  ViStatus Write(const std::uint8_t* data, std::size_t n, bool end, TimePoint deadline, std::size_t* written) override;
  ViStatus BytesWaiting(std::size_t* n) override;
  /// A plain stream has no clear of its own; the session drops its buffers.
  ViStatus Clear(std::chrono::milliseconds, TimePoint) override { return VI_SUCCESS; }

 protected:
  int fd() const { return fd_.get(); }
  const base::Clock& clock() const { return clock_; }

 private:
  Fd fd_;
  const base::Clock& clock_;
  bool socket_;
};

}  // namespace visa
