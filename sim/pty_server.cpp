/*
 * Bridges a pseudo-terminal and an analyzer: Fill offers the master for polling, and Service reads
 * host bytes into the analyzer, then flushes replies back through the pipe. Open remembers the
 * link path and Create builds the terminal, so that Service can call Create again after a drop and
 * put a new terminal under the same path. A negative master_ means closed, and Fill, Service and
 * Unread then do nothing.
 */
#include "sim/pty_server.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace sim {
namespace {

struct SpeedEntry {
  unsigned baud;
  speed_t code;
};
// Searched in both directions, because a termios speed code need not equal its bit rate.
const SpeedEntry kSpeeds[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800},
    {921600, B921600},
};

}  // namespace

unsigned BaudOfSpeed(unsigned speed_code) {
  for (const SpeedEntry& s : kSpeeds)
    if (s.code == speed_code) return s.baud;
  return 0;
}

unsigned SpeedOfBaud(unsigned baud) {
  for (const SpeedEntry& s : kSpeeds)
    if (s.baud == baud) return s.code;
  return 0;
}

PtyServer::~PtyServer() {
  Close();
  if (!link_path_.empty()) ::unlink(link_path_.c_str());
}

void PtyServer::Close() {
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  master_ = slave_ = -1;
}

int PtyServer::Create() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return -errno;
  char name[128];
  // The master must not block: ReadMaster reads until nothing is left and would otherwise hang
  // there.
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
      ::ptsname_r(master_, name, sizeof name) != 0 || ::fcntl(master_, F_SETFL, O_NONBLOCK) != 0) {
    // Saved first because the close calls in Close may overwrite errno.
    const int e = errno;
    Close();
    return -e;
  }
  slave_name_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (slave_ < 0) {
    const int e = errno;
    Close();
    return -e;
  }
  // A raw line at the analyzer's own speed until the host sets its own.
  termios t{};
  if (::tcgetattr(slave_, &t) == 0) {
    ::cfmakeraw(&t);
    // A rate missing from kSpeeds gives 0, and the terminal then keeps its default speed.
    if (unsigned code = SpeedOfBaud(pipe_.analyzer().options().baud)) {
      ::cfsetispeed(&t, code);
      ::cfsetospeed(&t, code);
    }
    ::tcsetattr(slave_, TCSANOW, &t);
  }
  if (link_path_.empty()) return 0;
  // Replace the link atomically so that a host never finds it missing.
  const std::string tmp = link_path_ + ".tmp" + std::to_string(::getpid());
  ::unlink(tmp.c_str());
  // The temporary name lies in the same directory as the link, so rename can swap it in as one
  // step.
  if (::symlink(name, tmp.c_str()) != 0 || ::rename(tmp.c_str(), link_path_.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    Close();
    return -e;
  }
  return 0;
}

int PtyServer::Open(const std::string& link_path) {
  Close();
  // Must be set before Create, which makes the symlink from it.
  link_path_ = link_path;
  const int rc = Create();
  // Forgotten on failure so that the destructor does not unlink a path this server failed to set
  // up.
  if (rc < 0) link_path_.clear();
  return rc;
}

void PtyServer::Fill(std::vector<pollfd>& fds) {
  if (master_ < 0) return;
  short events = POLLIN;
  if (pipe_.WantsWrite()) events |= POLLOUT;
  fds.push_back({master_, events, 0});
}

std::size_t PtyServer::Unread() const {
  int n = 0;
  if (master_ < 0 || ::ioctl(master_, FIONREAD, &n) != 0 || n < 0) return 0;
  return static_cast<std::size_t>(n);
}

void PtyServer::ReadMaster() {
  char buf[4096];
  while (true) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Covers an empty non-blocking master as well as real errors; a broken link is left for
    // Service to notice through Flush.
    if (n <= 0) return;
    termios t{};
    // Passed on before the bytes are written, so the analyzer handles them with the speed the host
    // has set by now.
    if (::tcgetattr(slave_, &t) == 0) pipe_.analyzer().SetHostBaud(BaudOfSpeed(::cfgetospeed(&t)));
    std::string_view bytes(buf, static_cast<std::size_t>(n));
    for (;;) {
      const std::size_t clear = bytes.find('\0');
      // For "A", space, zero, "B" this writes "A ", clears, then writes "B"; without a zero byte
      // the whole rest goes in at once.
      pipe_.analyzer().Write(bytes.substr(0, clear));
      if (clear == std::string_view::npos) break;
      // The filler space before it is part of the line the clear throws away.
      pipe_.Drop();
      pipe_.analyzer().DeviceClear();
      bytes.remove_prefix(clear + 1);
    }
  }
}

void PtyServer::Service(const pollfd* fds, std::size_t count) {
  if (master_ < 0) return;
  // Reading comes before flushing, so replies that are already due can leave in the same turn.
  if (count > 0 && (fds[0].revents & POLLIN)) ReadMaster();
  if (!pipe_.Flush(master_, false) || pipe_.analyzer().Dropped()) {
    // A dropped link: the host's port hangs up; a fresh terminal takes the link's name.
    pipe_.Drop();
    // The old terminal goes before the link state is reset and a new one is made. If Create fails,
    // the server stays closed until Open is called.
    Close();
    pipe_.analyzer().ResetLink();
    if (Create() < 0) Close();
  }
}

}  // namespace sim
