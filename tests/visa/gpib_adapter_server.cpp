/*
 * Emulates the adapter from one server thread that blocks in poll on a wake pipe and on either the
 * listening socket or the client being served. Bytes read from the client lose their escapes and
 * are cut into lines; each line is logged, then run as a command or passed to the analyzer at the
 * current address, and answers go back on the same descriptor. Test threads meet the server
 * through the mutex-guarded log, raw bytes and drop count, through atomic flags and through the
 * pipe. Analyzers have to be attached before the thread starts, because it reads the address map
 * without a lock.
 */
#include "tests/visa/gpib_adapter_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "base/clock.h"
#include "tests/visa/test_support.h"

namespace visa_test {
namespace {

constexpr char kEsc = 0x1B;

void NonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace

AdapterServer::AdapterServer(Transport transport) : transport_(transport) {
  if (::pipe(wake_) != 0) ADD_FAILURE() << "no pipe";
  if (transport_ == Transport::Pty) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return;
    }
    slave_path_ = ::ptsname(master_);
    // Held open so the master never sees a hang-up between the client's sessions.
    slave_ = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
    // Raw mode stops the terminal layer from echoing and from translating line endings, so CR, LF
    // and 0x1B arrive as sent and replies do not come back as input.
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    NonBlocking(master_);
    // A pseudo-terminal has no connection to accept: its master is the client from the start, so
    // Run never waits for one.
    client_ = master_;
  } else {
    listener_ = ListenOnLoopback(&port_);
  }
}

AdapterServer::~AdapterServer() {
  // The flag is set before the wake byte is written, so Run finds it set when poll returns. The
  // join precedes the closes, so no descriptor goes away under the running thread.
  stop_ = true;
  if (thread_.joinable()) {
    ::write(wake_[1], "s", 1);
    thread_.join();
  }
  for (int fd : {wake_[0], wake_[1], slave_, master_, listener_}) {
    if (fd >= 0) ::close(fd);
  }
  // On a pseudo-terminal client_ equals master_, which the loop has already closed.
  if (transport_ == Transport::Tcp && client_ >= 0) ::close(client_);
}

void AdapterServer::Attach(int address, sim::Analyzer& analyzer) { analyzers_[address] = &analyzer; }

void AdapterServer::Start() { thread_ = std::thread([this] { Run(); }); }

std::string AdapterServer::Target() const {
  return transport_ == Transport::Pty ? "gpib-adapter:" + slave_path_
                                      : "gpib-adapter-tcp:127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> AdapterServer::Log(std::size_t at_least) const {
  std::unique_lock lock(mutex_);
  // The outcome of the wait is ignored: after five seconds the log is returned as it stands, and a
  // missing line shows in the caller's comparison.
  changed_.wait_for(lock, std::chrono::seconds(5), [&] { return log_.size() >= at_least; });
  return log_;
}

void AdapterServer::ClearLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

std::string AdapterServer::Raw(std::size_t at_least) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::seconds(5), [&] { return raw_.size() >= at_least; });
  return raw_;
}

void AdapterServer::DropClient() {
  std::unique_lock lock(mutex_);
  // Run needs this mutex to raise the count, so the drop cannot be counted before `before` is
  // read.
  const int before = drops_;
  drop_ = true;
  ::write(wake_[1], "d", 1);
  EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(5), [&] { return drops_ > before; }));
}

void AdapterServer::Run() {
  for (;;) {
    // While a TCP client is connected the listener is not polled, so a second connection is not
    // accepted until the first has gone.
    const bool waiting_for_client = transport_ == Transport::Tcp && client_ < 0;
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {waiting_for_client ? listener_ : client_, POLLIN, 0}};
    // An interrupted poll leaves both revents at zero, so the loop comes round and polls again.
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) {
      char b[16];
      ::read(wake_[0], b, sizeof b);
      if (stop_) return;
      if (drop_.exchange(false)) {
        if (transport_ == Transport::Tcp && client_ >= 0) {
          ::close(client_);
          client_ = -1;
        }
        std::lock_guard lock(mutex_);
        ++drops_;
        changed_.notify_all();
      }
      continue;
    }
    if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    if (waiting_for_client) {
      client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      // A half line or pending escape from the previous connection would spoil the first command
      // of this one. Settings such as the address carry over.
      line_.clear();
      escaped_ = false;
      plus_ = 0;
      continue;
    }
    Serve(client_);
  }
}

void AdapterServer::Serve(int fd) {
  char buf[512];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  if (n > 0) {
    Take(buf, static_cast<std::size_t>(n));
  } else if (transport_ == Transport::Tcp && (n == 0 || (errno != EAGAIN && errno != EINTR))) {
    ::close(client_);
    client_ = -1;
  }
}

void AdapterServer::Take(const char* bytes, std::size_t n) {
  {
    std::lock_guard lock(mutex_);
    raw_.append(bytes, n);
    changed_.notify_all();
  }
  for (std::size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (!escaped_ && c == kEsc) {
      escaped_ = true;
      continue;
    }
    const bool literal = escaped_;
    escaped_ = false;
    if (!literal && c == '\n') {
      Line(line_, plus_ == 2);
      line_.clear();
      plus_ = 0;
      continue;
    }
    if (!literal && c == '\r') continue;
    // The length equals plus_ only while the line is nothing but unescaped '+'. "++addr" therefore
    // counts two and is a command, while "+1" or a line starting with an escaped '+' stays data.
    if (line_.size() == static_cast<std::size_t>(plus_) && plus_ < 2 && !literal && c == '+') ++plus_;
    line_.push_back(c);
  }
}

void AdapterServer::Line(const std::string& text, bool command) {
  {
    std::lock_guard lock(mutex_);
    log_.push_back(command ? text : (eoi_ ? "data+eoi: " : "data: ") + text);
    changed_.notify_all();
  }
  if (silent_) return;
  if (command) {
    Command(text);
    return;
  }
  sim::Analyzer* a = Addressed();
  if (!controller_ || !a) return;
  // Indexed by "++eos": 0 appends CR LF, 1 CR, 2 LF, and 3 passes the data on unchanged.
  static const char* const kEos[] = {"\r\n", "\r", "\n", ""};
  a->Write(text + kEos[eos_ & 3]);
  if (auto_read_) ReadReply(-1);
}

void AdapterServer::Command(const std::string& text) {
  const std::vector<std::string> w = Words(text);
  const std::string& cmd = w[0];
  const bool has_arg = w.size() > 1;
  // Only the first argument is used, so "++addr 9 99" selects address 9.
  const int arg = has_arg ? std::atoi(w[1].c_str()) : 0;
  if (cmd == "++ver") return Reply("'++' adapter emulation 1.0\r\n");
  if (cmd == "++mode") {
    if (has_arg) controller_ = arg == 1;
  } else if (cmd == "++addr") {
    if (!has_arg) return Reply(std::to_string(address_) + "\r\n");
    address_ = arg;
  } else if (cmd == "++auto") {
    auto_read_ = arg == 1;
  } else if (cmd == "++eoi") {
    eoi_ = arg == 1;
  } else if (cmd == "++eos") {
    eos_ = arg;
  } else if (cmd == "++eot_enable") {
    eot_enable_ = arg == 1;
  } else if (cmd == "++eot_char") {
    eot_char_ = arg;
  } else if (cmd == "++read_tmo_ms") {
    read_tmo_ms_ = arg;
  } else if (!controller_) {
    return;  // the bus commands below need controller mode
  } else if (cmd == "++read") {
    // atoi turns "eoi" into 0, which would stop the read at a zero byte; -1 matches no byte, as
    // they are compared as 0 to 255.
    ReadReply(has_arg && w[1] != "eoi" ? arg : -1);
  } else if (cmd == "++spoll") {
    if (sim::Analyzer* a = Addressed()) {
      Reply(std::to_string(a->StatusByte(base::SystemClockInstance().Now())) + "\r\n");
    }
  } else if (cmd == "++clr") {
    if (sim::Analyzer* a = Addressed()) a->DeviceClear();
  }
}

// Bytes until EOI, the stop character or the inter-character time-out. The analyzer
// asserts EOI with the line feed that ends all it has to say.
void AdapterServer::ReadReply(int stop_char) {
  sim::Analyzer* a = Addressed();
  if (!a) return;
  base::Clock& clock = base::SystemClockInstance();
  std::string out;
  bool eoi = false;
  auto last = clock.Now();
  for (;;) {
    const std::string b = a->Read(1, clock.Now());
    if (!b.empty()) {
      out += b;
      last = clock.Now();
      eoi = b[0] == '\n' && a->Available(last) == 0 && !a->NextOutputTime();
      if (eoi || static_cast<unsigned char>(b[0]) == stop_char) break;
      continue;
    }
    const auto next = a->NextOutputTime();
    // The limit runs from the last byte, or from the start if none came. With 500 ms set, output
    // due 400 ms later is awaited and output due after 600 ms is not; with nothing scheduled the
    // read ends at once.
    if (!next || *next > last + std::chrono::milliseconds(read_tmo_ms_)) break;
    clock.SleepUntil(*next);  // a reply the analyzer has scheduled
  }
  if (eoi && eot_enable_) out.push_back(static_cast<char>(eot_char_));
  Reply(out);
}

// Handles partial writes, and waits up to a second at a time for room when the descriptor is full.
// An empty string sends nothing, so a read that found no data goes unanswered.
void AdapterServer::Reply(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size() && client_ >= 0) {
    const ssize_t w = ::write(client_, bytes.data() + done, bytes.size() - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
    } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{client_, POLLOUT, 0};
      ::poll(&p, 1, 1000);
    } else {
      return;
    }
  }
}

sim::Analyzer* AdapterServer::Addressed() const {
  const auto it = analyzers_.find(address_);
  return it == analyzers_.end() ? nullptr : it->second;
}

}  // namespace visa_test
