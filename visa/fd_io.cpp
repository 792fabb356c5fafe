/*
 * Moves bytes through non-blocking descriptors, waiting in poll() until a deadline. FillFromFd and
 * WriteToFd try the transfer first and call WaitFd when the descriptor has nothing to give or no
 * room, then try again. System errors are folded into VISA status codes, with a vanished peer kept
 * apart from other failures. FdBackend supplies the descriptor, the clock and the socket flag to
 * these functions.
 */
#include "visa/fd_io.h"

#include <errno.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace visa {

// fd_ becomes -1 so that a second Reset, or the destructor, does not close a number the system may
// have reused.
void Fd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int WaitFd(int fd, short events, const base::Clock& clock, TimePoint deadline, short* revents) {
  for (;;) {
    // poll() takes an int, so the time left is capped at 1 << 30 ms, about 12 days, before
    // narrowing. It is computed afresh each round, so signals do not lengthen the wait.
    const int timeout_ms = static_cast<int>(std::min<long long>(MillisecondsLeft(clock, deadline), 1 << 30));
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (revents) *revents = p.revents;
    return r < 0 ? -1 : (r == 0 ? 0 : 1);
  }
}

Chunk FillFromFd(int fd, std::uint8_t* buf, std::size_t max, const base::Clock& clock, TimePoint deadline,
                 bool zero_is_eof) {
  Chunk c;
  bool hangup = false;  // poll saw the peer go; what read() answers now is the end
  for (;;) {
    const ssize_t n = ::read(fd, buf, max);
    if (n > 0) {
      c.count = static_cast<std::size_t>(n);
      return c;
    }
    // errno means something only when n is negative; a count of 0 counts as "nothing" by itself.
    const bool nothing = n == 0 || errno == EAGAIN || errno == EWOULDBLOCK;
    if (n < 0 && errno == EINTR) continue;
    // EIO: a pseudo-terminal whose master side is closed.
    if ((n == 0 && zero_is_eof) || (nothing && hangup) || (n < 0 && errno == EIO)) {
      c.status = VI_ERROR_CONN_LOST;
      return c;
    }
    if (!nothing) {
      c.status = VI_ERROR_IO;
      return c;
    }
    short revents = 0;
    const int w = WaitFd(fd, POLLIN, clock, deadline, &revents);
    if (w < 0) {
      c.status = VI_ERROR_IO;
      return c;
    }
    if (w == 0) {
      c.status = VI_ERROR_TMO;
      return c;
    }
    // A hangup does not end the stream at once: the next read() still delivers bytes left in the
    // driver, and the loss is reported when none remain.
    hangup = (revents & (POLLHUP | POLLERR)) != 0;
  }
}

ViStatus WriteToFd(int fd, const std::uint8_t* data, std::size_t n, const base::Clock& clock,
                   TimePoint deadline, std::size_t* written, bool socket) {
  std::size_t done = 0;
  ViStatus status = VI_SUCCESS;
  while (done < n) {
    // MSG_NOSIGNAL turns the SIGPIPE of a closed socket into EPIPE, which is mapped below.
    const ssize_t w = socket ? ::send(fd, data + done, n - done, MSG_NOSIGNAL) : ::write(fd, data + done, n - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int r = WaitFd(fd, POLLOUT, clock, deadline);
      if (r == 0) {
        status = VI_ERROR_TMO;
        break;
      }
      if (r > 0) continue;
    }
    status = (errno == EPIPE || errno == ECONNRESET || errno == EIO) ? VI_ERROR_CONN_LOST : VI_ERROR_IO;
    break;
  }
  *written = done;
  return status;
}

Chunk FdBackend::Fill(std::uint8_t* buf, std::size_t max, TimePoint deadline) {
  // The socket flag doubles as zero_is_eof.
  return FillFromFd(fd_.get(), buf, max, clock_, deadline, socket_);
}

ViStatus FdBackend::Write(const std::uint8_t* data, std::size_t n, bool, TimePoint deadline, std::size_t* written) {
  return WriteToFd(fd_.get(), data, n, clock_, deadline, written, socket_);
}

ViStatus FdBackend::BytesWaiting(std::size_t* n) {
  int waiting = 0;
  if (::ioctl(fd_.get(), FIONREAD, &waiting) != 0) {
    *n = 0;
    return VI_ERROR_IO;
  }
  *n = static_cast<std::size_t>(waiting);
  return VI_SUCCESS;
}

}  // namespace visa
