#include "visa/tcp_backend.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "visa/fd_io.h"

namespace visa {
namespace {

class TcpBackend final : public FdBackend {
 public:
  TcpBackend(Fd fd, const base::Clock& clock) : FdBackend(std::move(fd), clock, true) {}

  // A serial alias over a socket has no line to break.
  ViStatus SendBreak(std::chrono::milliseconds, TimePoint) override { return VI_SUCCESS; }
  // Nothing waiting may mean the peer has gone: the callers that poll this count before
  // reading would otherwise wait out their whole time-out for bytes that never come.
  ViStatus BytesWaiting(std::size_t* n) override {
    if (const ViStatus st = FdBackend::BytesWaiting(n); st < 0 || *n > 0) return st;
    std::uint8_t probe = 0;
    const ssize_t r = ::recv(fd(), &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return VI_ERROR_CONN_LOST;
    return VI_SUCCESS;
  }
  // What has arrived by now goes, as a terminal's flush does; a peer that keeps sending
  // faster than it can be thrown away must not hold the caller for ever.
  ViStatus DiscardInput() override {
    int waiting = 0;
    if (::ioctl(fd(), FIONREAD, &waiting) != 0) return VI_SUCCESS;
    std::uint8_t scratch[64 * 1024];
    for (std::size_t left = static_cast<std::size_t>(std::max(waiting, 0)); left > 0;) {
      const ssize_t n = ::recv(fd(), scratch, std::min(left, sizeof scratch), MSG_DONTWAIT);
      if (n <= 0) break;
      left -= std::min(left, static_cast<std::size_t>(n));
    }
    return VI_SUCCESS;
  }
};

// Connects one address without blocking past the deadline.
Fd ConnectOne(const addrinfo* ai, const base::Clock& clock, TimePoint deadline, int* err) {
  Fd fd(::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol));
  if (!fd.valid()) {
    *err = errno;
    return Fd();
  }
  if (::connect(fd.get(), ai->ai_addr, ai->ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      *err = errno;
      return Fd();
    }
    const int w = WaitFd(fd.get(), POLLOUT, clock, deadline);
    if (w <= 0) {
      *err = w == 0 ? ETIMEDOUT : errno;
      return Fd();
    }
    // Writable only means the attempt has ended; SO_ERROR tells whether it succeeded.
    int so_error = 0;
    socklen_t len = sizeof so_error;
    ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &so_error, &len);
    if (so_error != 0) {
      *err = so_error;
      return Fd();
    }
  }
  // Without this, Nagle's algorithm could hold back a short command while earlier data awaits its
  // acknowledgement.
  const int one = 1;
  ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

}  // namespace

std::unique_ptr<Backend> OpenTcpBackend(const std::string& host, std::uint16_t port, const base::Clock& clock,
                                        TimePoint deadline, ViStatus* status, std::string* why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list); rc != 0) {
    *status = VI_ERROR_RSRC_NFOUND;
    *why = "cannot resolve " + host + ": " + ::gai_strerror(rc);
    return nullptr;
  }
  int err = 0;
  Fd fd;
  // err keeps the last failure: one address refused and the next timed out reports VI_ERROR_TMO.
  for (const addrinfo* ai = list; ai && !fd.valid(); ai = ai->ai_next) fd = ConnectOne(ai, clock, deadline, &err);
  ::freeaddrinfo(list);
  if (!fd.valid()) {
    *status = err == ETIMEDOUT ? VI_ERROR_TMO : VI_ERROR_RSRC_NFOUND;
    *why = "cannot connect to " + host + ":" + service + ": " + std::strerror(err);
    return nullptr;
  }
  *status = VI_SUCCESS;
  return std::make_unique<TcpBackend>(std::move(fd), clock);
}

}  // namespace visa
