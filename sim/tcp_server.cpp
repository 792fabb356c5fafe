/*
 * Carries one client's bytes to and from an analyzer over non-blocking sockets driven by a poll
 * loop. Fill offers either the client or the listener, and Service relies on that same choice to
 * know which descriptor its entry describes. Disconnect goes back to listening, after dropping
 * pending output and resetting the analyzer's link. Listen must succeed before a client can be
 * accepted.
 */
#include "sim/tcp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace sim {

TcpServer::~TcpServer() {
  if (client_ >= 0) ::close(client_);
  if (listener_ >= 0) ::close(listener_);
}

int TcpServer::Listen(std::uint16_t port, const std::string& address) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) return -EINVAL;
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) return -errno;
  int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  socklen_t len = sizeof addr;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 4) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // Saved first, because close may overwrite errno.
    const int e = errno;
    ::close(listener_);
    listener_ = -1;
    return -e;
  }
  // Read back from the bound socket, so that a request for port 0 yields the number the system
  // picked.
  port_ = ntohs(addr.sin_port);
  return 0;
}

void TcpServer::Disconnect() {
  ::close(client_);
  client_ = -1;
  pipe_.Drop();
  // The next client finds the analyzer as after a device clear.
  pipe_.analyzer().ResetLink();
  pipe_.analyzer().DeviceClear();
}

void TcpServer::Fill(std::vector<pollfd>& fds) {
  if (client_ >= 0) {
    short events = POLLIN;
    // Asked for only while output waits; an idle socket is nearly always writable and would keep
    // poll from sleeping.
    if (pipe_.WantsWrite()) events |= POLLOUT;
    fds.push_back({client_, events, 0});
  } else if (listener_ >= 0) {
    fds.push_back({listener_, POLLIN, 0});
  }
}

std::optional<base::Clock::TimePoint> TcpServer::Deadline() const {
  if (client_ < 0) return std::nullopt;
  return pipe_.Deadline();
}

void TcpServer::Service(const pollfd* fds, std::size_t count) {
  if (client_ < 0) {
    if (count == 0 || !(fds[0].revents & POLLIN)) return;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client_ < 0) return;
    int one = 1;
    ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    pipe_.analyzer().ResetLink();
    return;
  }
  // Hang-up and error also lead to recv, which reports them and so ends in Disconnect.
  if (count > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buf[4096];
    while (true) {
      const ssize_t n = ::recv(client_, buf, sizeof buf, 0);
      if (n > 0) {
        pipe_.analyzer().Write(std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return Disconnect();  // orderly close or a failed connection
    }
  }
  // Runs without input too, since a reply can fall due by time alone.
  if (!pipe_.Flush(client_, true) || pipe_.analyzer().Dropped()) Disconnect();
}

}  // namespace sim
