#include "visa/serial_backend.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "visa/fd_io.h"

namespace visa {
namespace {

struct SpeedEntry {
  ViUInt32 baud;
  speed_t speed;
};
constexpr SpeedEntry kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},         {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// 0 when the rate has no termios speed.
speed_t SpeedFor(ViUInt32 baud) {
  for (const auto& e : kSpeeds) {
    if (e.baud == baud) return e.speed;
  }
  return 0;
}

bool SameLine(const termios& a, const termios& b) {
  constexpr tcflag_t kCflags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
  constexpr tcflag_t kIflags = IXON | IXOFF;
  return (a.c_cflag & kCflags) == (b.c_cflag & kCflags) && (a.c_iflag & kIflags) == (b.c_iflag & kIflags) &&
         ::cfgetospeed(&a) == ::cfgetospeed(&b) && ::cfgetispeed(&a) == ::cfgetispeed(&b);
}

class SerialBackend final : public FdBackend {
 public:
  SerialBackend(Fd fd, const base::Clock& clock) : FdBackend(std::move(fd), clock, false) {}
  // The exclusive flag belongs to the terminal, not to our descriptor: it would outlive
  // the session while anyone else still has the port open.
  ~SerialBackend() override { ::ioctl(fd(), TIOCNXCL); }

  ViStatus ConfigureSerial(const SerialSettings& s) override {
    termios t{};
    if (::tcgetattr(fd(), &t) != 0) return VI_ERROR_IO;
    const speed_t speed = SpeedFor(s.baud);
    if (speed == 0) return VI_ERROR_NSUP_ATTR_STATE;
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    switch (s.data_bits) {
      case 5: t.c_cflag |= CS5; break;
      case 6: t.c_cflag |= CS6; break;
      case 7: t.c_cflag |= CS7; break;
      case 8: t.c_cflag |= CS8; break;
      default: return VI_ERROR_NSUP_ATTR_STATE;
    }
    switch (s.parity) {
      case VI_ASRL_PAR_NONE: break;
      case VI_ASRL_PAR_ODD: t.c_cflag |= PARENB | PARODD; break;
      case VI_ASRL_PAR_EVEN: t.c_cflag |= PARENB; break;
      case VI_ASRL_PAR_MARK: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
      case VI_ASRL_PAR_SPACE: t.c_cflag |= PARENB | CMSPAR; break;
      default: return VI_ERROR_NSUP_ATTR_STATE;
    }
    if (s.parity != VI_ASRL_PAR_NONE) t.c_iflag |= INPCK;
    switch (s.stop_bits) {
      case VI_ASRL_STOP_ONE: break;
      case VI_ASRL_STOP_TWO: t.c_cflag |= CSTOPB; break;
      default: return VI_ERROR_NSUP_ATTR_STATE;  // termios has no 1.5 stop bits
    }
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (s.flow & ~(VI_ASRL_FLOW_XON_XOFF | VI_ASRL_FLOW_RTS_CTS)) return VI_ERROR_NSUP_ATTR_STATE;
    if (s.flow & VI_ASRL_FLOW_RTS_CTS) t.c_cflag |= CRTSCTS;
    if (s.flow & VI_ASRL_FLOW_XON_XOFF) {
      t.c_iflag |= IXON | IXOFF;
      t.c_cc[VSTART] = static_cast<cc_t>(s.xon);
      t.c_cc[VSTOP] = static_cast<cc_t>(s.xoff);
    }
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    termios before{};
    ::tcgetattr(fd(), &before);
    // tcsetattr succeeds when any part was taken, so what the device kept is compared:
    // a pseudo-terminal, for one, keeps neither parity nor character size.
    termios now{};
    if (::tcsetattr(fd(), TCSANOW, &t) != 0 || ::tcgetattr(fd(), &now) != 0 || !SameLine(now, t)) {
      ::tcsetattr(fd(), TCSANOW, &before);
      return VI_ERROR_NSUP_ATTR_STATE;
    }
    return VI_SUCCESS;
  }

  ViStatus SendBreak(std::chrono::milliseconds length, TimePoint deadline) override { return Break(length, deadline); }

  ViStatus Clear(std::chrono::milliseconds break_length, TimePoint deadline) override {
    return Break(break_length, deadline);
  }

  ViStatus DiscardInput() override { return ::tcflush(fd(), TCIFLUSH) == 0 ? VI_SUCCESS : VI_ERROR_IO; }
  ViStatus DiscardOutput() override { return ::tcflush(fd(), TCOFLUSH) == 0 ? VI_SUCCESS : VI_ERROR_IO; }

 private:
  // Every byte written goes out before the break: the commands just before a clear
  // ("STOP", the last "*RST") and the clear's own filler must reach the device. Only
  // what came in is dropped afterwards. A pseudo-terminal hands written bytes to its
  // master at once, so there an output flush would discard what the peer has not read.
  ViStatus Break(std::chrono::milliseconds length, TimePoint deadline) {
    if (const ViStatus st = WaitOutputDrained(deadline); st < 0) return st;
    if (::ioctl(fd(), TIOCSBRK) != 0) return VI_ERROR_IO;
    // The line must really stay in break this long: real time, not the session clock.
    std::this_thread::sleep_for(length);
    if (::ioctl(fd(), TIOCCBRK) != 0) return VI_ERROR_IO;
    return ::tcflush(fd(), TCIFLUSH) == 0 ? VI_SUCCESS : VI_ERROR_IO;
  }

  // Bounded by the deadline, since flow control can hold the queue for ever; tcdrain
  // then waits only for the last characters in the transmitter.
  ViStatus WaitOutputDrained(TimePoint deadline) {
    for (;;) {
      int queued = 0;
      if (::ioctl(fd(), TIOCOUTQ, &queued) != 0) return VI_ERROR_IO;
      if (queued <= 0) break;
      if (deadline != kNoDeadline && clock().Now() >= deadline) return VI_ERROR_TMO;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (::tcdrain(fd()) != 0) {
      if (errno != EINTR) return VI_ERROR_IO;
    }
    return VI_SUCCESS;
  }
};

std::string Described(const std::string& pid) {
  std::string name;
  std::getline(std::ifstream("/proc/" + pid + "/comm"), name);
  return "PID " + pid + " (" + (name.empty() ? "?" : name) + ")";
}

// The process holding the advisory lock on the node, from /proc/locks:
// "1: FLOCK  ADVISORY  WRITE 1234 00:19:3 0 EOF" (device of the file system in hex, inode).
std::string LockHolder(const struct stat& node) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    char kind[16] = {}, pid[16] = {};
    unsigned maj = 0, min = 0;
    unsigned long long ino = 0;
    if (std::sscanf(line.c_str(), "%*[^:]: %15s %*s %*s %15s %x:%x:%llu", kind, pid, &maj, &min, &ino) != 5) continue;
    if (std::strcmp(kind, "FLOCK") == 0 && makedev(maj, min) == node.st_dev && ino == node.st_ino) return Described(pid);
  }
  return {};
}

// A process with the character device open, from /proc/PID/fd; another process before
// this one. Empty when none can be seen (another user's processes are hidden from us).
std::string OpenerOf(dev_t dev) {
  DIR* procs = ::opendir("/proc");
  if (!procs) return {};
  const std::string self = std::to_string(::getpid());
  std::string found;
  while (const dirent* p = ::readdir(procs)) {
    const std::string pid = p->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (pid == self && !found.empty()) continue;
    const std::string fds = "/proc/" + pid + "/fd";
    DIR* d = ::opendir(fds.c_str());
    if (!d) continue;
    bool has = false;
    while (const dirent* f = ::readdir(d)) {
      struct stat st {};
      if (f->d_name[0] == '.' || ::stat((fds + "/" + f->d_name).c_str(), &st) != 0) continue;
      if ((has = S_ISCHR(st.st_mode) && st.st_rdev == dev)) break;
    }
    ::closedir(d);
    if (!has) continue;
    found = Described(pid);
    if (pid != self) break;
  }
  ::closedir(procs);
  return found;
}

std::string InUse(const std::string& path, const struct stat& node) {
  std::string holder = LockHolder(node);
  if (holder.empty()) holder = OpenerOf(node.st_rdev);
  return path + " is in use by " + (holder.empty() ? "another program" : holder);
}

}  // namespace

std::unique_ptr<Backend> OpenSerialBackend(const std::string& path, const base::Clock& clock, ViStatus* status,
                                           std::string* why) {
  Fd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    const int err = errno;
    *status = (err == ENOENT || err == ENXIO || err == ENODEV) ? VI_ERROR_RSRC_NFOUND : VI_ERROR_IO;
    struct stat st {};
    if (err == EBUSY && ::stat(path.c_str(), &st) == 0) {
      *status = VI_ERROR_RSRC_LOCKED;
      *why = InUse(path, st);
    } else {
      *status = err == EBUSY ? VI_ERROR_RSRC_LOCKED : *status;
      *why = "cannot open " + path + ": " + std::strerror(err);
    }
    return nullptr;
  }
  // A port is one program's: a second one probing it (a search, a terminal) would take
  // the replies of a run. The advisory lock is what other serial programs here take and
  // honour; TIOCEXCL refuses their plain opens as well.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    struct stat st {};
    ::fstat(fd.get(), &st);
    fd.Reset();  // our own descriptor must not be taken for the holder
    *status = err == EWOULDBLOCK ? VI_ERROR_RSRC_LOCKED : VI_ERROR_IO;
    *why = err == EWOULDBLOCK ? InUse(path, st) : "cannot lock " + path + ": " + std::strerror(err);
    return nullptr;
  }
  termios t{};
  if (::tcgetattr(fd.get(), &t) != 0) {
    *status = VI_ERROR_INV_SETUP;
    *why = path + " is not a serial device";
    return nullptr;
  }
  ::ioctl(fd.get(), TIOCEXCL);
  auto backend = std::make_unique<SerialBackend>(std::move(fd), clock);
  *status = backend->ConfigureSerial(SerialSettings{});
  if (*status < 0) {
    *why = "cannot configure " + path;
    return nullptr;
  }
  return backend;
}

}  // namespace visa
