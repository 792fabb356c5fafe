#pragma once
// A plain-socket client of the live view for the tests: one HTTP request and its whole
// answer, or a WebSocket opened by hand whose frames are read one at a time. Every read
// waits at most kLimit for the server's thread; no test sleeps.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

namespace remote_test {

inline constexpr int kLimitSeconds = 20;

/// A connected TCP socket to 127.0.0.1:port, or -1. `receive_buffer` > 0 shrinks the
/// socket's receive buffer (a watcher that reads nothing fills up sooner).
inline int Connect(int port, int receive_buffer = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (receive_buffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  timeval tv{kLimitSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline bool SendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

struct Answer {
  int status = 0;
  std::string head, body;
};

/// `request` (a whole HTTP/1.1 request with "Connection: close") and the answer.
inline Answer Http(int port, const std::string& request) {
  Answer a;
  const int fd = Connect(port);
  if (fd < 0 || !SendAll(fd, request)) {
    if (fd >= 0) ::close(fd);
    return a;
  }
  std::string all;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
    // Keep-alive answers end where their length says.
    const std::size_t end = all.find("\r\n\r\n");
    if (end == std::string::npos) continue;
    const std::size_t cl = all.find("Content-Length: ");
    if (cl != std::string::npos && cl < end) {
      const std::size_t length = std::stoul(all.substr(cl + 16));
      if (all.size() >= end + 4 + length) break;
    }
  }
  ::close(fd);
  const std::size_t end = all.find("\r\n\r\n");
  if (all.size() < 12 || end == std::string::npos) return a;
  a.status = std::stoi(all.substr(9, 3));
  a.head = all.substr(0, end);
  a.body = all.substr(end + 4);
  return a;
}

inline Answer Get(int port, const std::string& target, const std::string& method = "GET") {
  return Http(port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                        "Content-Length: 0\r\n\r\n");
}

/// A WebSocket watcher opened by hand.
class Watcher {
 public:
  struct Frame {
    int opcode = -1;  // 1 text, 0 its continuation, 8 close; -1: the link ended or timed out
    bool fin = false;
    std::string payload;
    int close_code() const {
      return payload.size() >= 2 ? (static_cast<unsigned char>(payload[0]) << 8) |
                                       static_cast<unsigned char>(payload[1])
                                 : 0;
    }
  };

  Watcher(int port, const std::string& target, int receive_buffer = 0)
      : fd_(Connect(port, receive_buffer)) {
    if (fd_ < 0) return;
    SendAll(fd_, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                 "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                 "Sec-WebSocket-Version: 13\r\n\r\n");
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd_, &c, 1, 0) == 1) head += c;
    status_ = head.size() > 12 ? std::stoi(head.substr(9, 3)) : 0;
  }
  ~Watcher() {
    if (fd_ >= 0) ::close(fd_);
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  int status() const { return status_; }
  int fd() const { return fd_; }

  Frame Next() {
    Frame f;
    unsigned char h[2];
    if (!Read(h, 2)) return f;
    std::uint64_t length = h[1] & 0x7F;
    if (length == 126) {
      unsigned char e[2];
      if (!Read(e, 2)) return f;
      length = (e[0] << 8) | e[1];
    } else if (length == 127) {
      unsigned char e[8];
      if (!Read(e, 8)) return f;
      length = 0;
      for (unsigned char b : e) length = (length << 8) | b;
    }
    f.payload.resize(length);
    if (length && !Read(reinterpret_cast<unsigned char*>(f.payload.data()), length)) return Frame{};
    f.opcode = h[0] & 0x0F;
    f.fin = (h[0] & 0x80) != 0;
    return f;
  }

  /// A whole message (its frames joined); opcode -1 when none came.
  Frame Message() {
    Frame whole = Next();
    while (whole.opcode >= 0 && !whole.fin) {
      const Frame more = Next();
      if (more.opcode != 0) return Frame{};
      whole.payload += more.payload;
      whole.fin = more.fin;
    }
    return whole;
  }

 private:
  bool Read(unsigned char* to, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
      const ssize_t r = ::recv(fd_, to + got, n - got, 0);
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    return true;
  }

  int fd_;
  int status_ = 0;
};

}  // namespace remote_test
