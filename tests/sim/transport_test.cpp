// The pseudo-terminal and TCP servers, driven by their loop on a thread, with real
// descriptors on the host side.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "sim/output_queue.h"
#include "sim/pty_server.h"
#include "sim/tcp_server.h"

namespace sim {
namespace {

// Upper bound for a reply that is already on its way; passing tests never wait it out.
constexpr int kReplyLimitMs = 250;
// How long to listen for a reply that must not come.
constexpr int kSilenceMs = 30;

/// Reads up to and including a line feed, or until `limit_ms` passes without a byte.
std::string ReadLine(int fd, int limit_ms = kReplyLimitMs) {
  std::string out;
  while (out.empty() || out.back() != '\n') {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, limit_ms) <= 0) break;
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) break;
    out.push_back(c);
  }
  return out;
}

/// Real I/O on another thread: looks every millisecond, at most `limit_ms` times, until
/// `done` holds; the caller's own expectation says whether it did.
template <class Done>
void WaitUntil(Done done, int limit_ms = kReplyLimitMs) {
  for (int i = 0; i < limit_ms && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Send(int fd, std::string_view s) {
  ASSERT_EQ(::write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size()));
}

/// A loop serving one endpoint on its own thread.
class Served {
 public:
  explicit Served(Endpoint& e) : loop_(base::SystemClockInstance()) {
    loop_.Add(e);
    thread_ = std::thread([this] { loop_.Run(); });
  }
  ~Served() {
    loop_.Stop();
    thread_.join();
  }

 private:
  ServerLoop loop_;
  std::thread thread_;
};

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quenda-sim-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    link_ = (dir_ / "varo").string();
    options_.baud = 38400;
    analyzer_ = std::make_unique<Analyzer>(options_, base::SystemClockInstance());
    server_ = std::make_unique<PtyServer>(*analyzer_, base::SystemClockInstance());
    ASSERT_EQ(server_->Open(link_), 0);
  }
  void TearDown() override {
    if (host_ >= 0) ::close(host_);
    served_.reset();
    server_.reset();
    std::filesystem::remove_all(dir_);
  }

  void OpenHost(unsigned baud) {
    host_ = ::open(link_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(host_, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(host_, &t), 0);
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, SpeedOfBaud(baud));
    ::cfsetospeed(&t, SpeedOfBaud(baud));
    ASSERT_EQ(::tcsetattr(host_, TCSANOW, &t), 0);
  }
  void Serve() { served_ = std::make_unique<Served>(*server_); }

  std::filesystem::path dir_;
  std::string link_;
  Options options_;
  std::unique_ptr<Analyzer> analyzer_;
  std::unique_ptr<PtyServer> server_;
  std::unique_ptr<Served> served_;
  int host_ = -1;
};

TEST_F(PtyTest, SymlinkLeadsToAWorkingSerialLink) {
  EXPECT_EQ(std::filesystem::read_symlink(link_).string(), server_->slave_name());
  OpenHost(38400);
  Serve();
  Send(host_, "*IDN?\n");
  EXPECT_EQ(ReadLine(host_), "ORTELL,VARO4,101234,2.10\n");
  Send(host_, "SYST:LANG SHORT;*OPC?\nFRMT PACKED;*OPC?\n");
  EXPECT_EQ(ReadLine(host_), "1\n");
  EXPECT_EQ(ReadLine(host_), "#111\n");
}

TEST_F(PtyTest, WrongHostBaudGetsNoAnswer) {
  OpenHost(9600);
  Serve();
  Send(host_, "*IDN?\n");
  EXPECT_EQ(ReadLine(host_, kSilenceMs), "");
  termios t{};
  ASSERT_EQ(::tcgetattr(host_, &t), 0);
  ::cfsetospeed(&t, B38400);
  ::cfsetispeed(&t, B38400);
  ASSERT_EQ(::tcsetattr(host_, TCSANOW, &t), 0);
  Send(host_, "*OPC?\n");
  EXPECT_EQ(ReadLine(host_), "1\n");
}

/// The driver's serial device clear: a space and a zero byte, everything written sent
/// out, break, received bytes dropped; after its pause the host drops its input again.
void HostDeviceClear(int fd) {
  Send(fd, std::string_view(" \0", 2));
  ASSERT_EQ(::tcdrain(fd), 0);
  ASSERT_EQ(::tcsendbreak(fd, 0), 0);
  ASSERT_EQ(::tcflush(fd, TCIFLUSH), 0);
  ASSERT_EQ(::tcflush(fd, TCIFLUSH), 0);
}

TEST_F(PtyTest, ClearBytesAreADeviceClear) {
  OpenHost(38400);
  Serve();
  Send(host_, "SYST:LANG SHORT;*OPC?\n");
  EXPECT_EQ(ReadLine(host_), "1\n");
  Send(host_, "CYCL 0.05;ACTN;KEY?\nCONT ON\n");
  EXPECT_EQ(ReadLine(host_), "0\n");  // the first cycle's reading
  HostDeviceClear(host_);
  // Back in SCPI, continuous mode off: the error query in SCPI form is the next reply.
  Send(host_, ":SYST:ERR:ALL?\n");
  EXPECT_EQ(ReadLine(host_), "0,\"No error\"\n");
  EXPECT_FALSE(analyzer_->Continuous());
}

// Commands sent just before a clear run before it and in their order, whether the
// server takes them in while the host sends or only after the whole clear has gone out.
TEST_F(PtyTest, CommandsBeforeAClearRunBeforeItInOrder) {
  const std::string log = (dir_ / "commands.log").string();
  options_.log_path = log;
  analyzer_ = std::make_unique<Analyzer>(options_, base::SystemClockInstance());
  server_ = std::make_unique<PtyServer>(*analyzer_, base::SystemClockInstance());
  ASSERT_EQ(server_->Open(link_), 0);
  std::size_t logged = 0;  // lines of the rounds before
  for (const bool served_while_sending : {false, true}) {
    SCOPED_TRACE(served_while_sending ? "served while sending" : "all unread at the clear");
    OpenHost(38400);
    if (served_while_sending) Serve();
    Send(host_, "SYST:LANG SHORT\nCONT ON\n");
    HostDeviceClear(host_);
    if (!served_while_sending) Serve();
    Send(host_, "*OPC?\n");
    ASSERT_EQ(ReadLine(host_), "1\n");
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(logged, lines.size())));
    logged += lines.size();
    const std::vector<std::string> want = {"[serial] SYST:LANG SHORT", "[serial] CONT ON",
                                           "[serial] <device clear>", "[serial] *OPC?"};
    EXPECT_EQ(lines, want);
    EXPECT_FALSE(analyzer_->Continuous());
    served_.reset();
    ::close(host_);
    host_ = -1;
  }
}

// Right after opening, the reset handshake must give exactly "1\n": whatever the host
// sent before its clear is gone, nothing it sends after is lost.
TEST_F(PtyTest, ResetHandshakeRightAfterADeviceClear) {
  struct Case {
    const char* what;
    bool served_during_clear;  // false: the clear's bytes wait unread on our side
    bool pending;              // a continuous reading is on its way when the clear starts
  };
  const Case cases[] = {
      {"filler bytes unread at the clear", false, false},
      {"served while clearing", true, false},
      {"served while clearing, readings pending", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenHost(38400);
    if (c.served_during_clear) Serve();
    for (int round = 0; round < (c.served_during_clear ? 10 : 1); ++round) {
      if (c.pending) {
        Send(host_, "SYST:LANG SHORT;CYCL 0.05;ACTN;KEY?\nCONT ON\n");
        // Readings are on their way when the clear starts.
        WaitUntil([&] { return analyzer_->Continuous(); });
        ASSERT_TRUE(analyzer_->Continuous()) << "round " << round;
      }
      if (!c.served_during_clear) {
        Send(host_, std::string_view(" \0", 2));
        WaitUntil([&] { return server_->Unread() >= 2; });
        ASSERT_EQ(server_->Unread(), 2u);
      }
      HostDeviceClear(host_);
      if (!c.served_during_clear) Serve();
      Send(host_, "*RST;*OPC?\n");
      ASSERT_EQ(ReadLine(host_), "1\n") << "round " << round;
      // The reset was executed whole, and nothing of the clear reached the parser.
      Send(host_, ":SYST:LANG?;:SYST:ERR:ALL?\n");
      ASSERT_EQ(ReadLine(host_), "SCPI;0,\"No error\"\n") << "round " << round;
      EXPECT_FALSE(analyzer_->Continuous());
    }
    served_.reset();
    ::close(host_);
    host_ = -1;
  }
}

// The host's flush of its own input does not reset the analyzer.
TEST_F(PtyTest, HostInputFlushAloneIsNoDeviceClear) {
  OpenHost(38400);
  Serve();
  Send(host_, "SYST:LANG SHORT;*OPC?\n");
  EXPECT_EQ(ReadLine(host_), "1\n");
  ASSERT_EQ(::tcflush(host_, TCIFLUSH), 0);
  Send(host_, "LANG?\n");
  EXPECT_EQ(ReadLine(host_), "SHORT\n");
}

TEST_F(PtyTest, ScriptedDropHangsUpAndTheLinkComesBackUnderTheSameName) {
  Faults f;
  f.drop_after_replies = 1;
  analyzer_->SetFaults(f);
  const std::string first = server_->slave_name();
  OpenHost(38400);
  Serve();
  Send(host_, "*OPC?\n");
  EXPECT_EQ(ReadLine(host_), "1\n");
  Send(host_, "*OPC?\n");
  EXPECT_EQ(ReadLine(host_), "");  // hung up
  ::close(host_);
  host_ = -1;
  WaitUntil([&] { return std::filesystem::read_symlink(link_).string() != first; }, 200);
  OpenHost(38400);
  Send(host_, "*OPC?\n");
  EXPECT_EQ(ReadLine(host_), "1\n");
}

TEST(PtyServer, RemovesItsSymlink) {
  const std::string link = (std::filesystem::temp_directory_path() /
                            ("quenda-sim-link-" + std::to_string(::getpid())))
                               .string();
  Analyzer a(Options{}, base::SystemClockInstance());
  {
    PtyServer s(a, base::SystemClockInstance());
    ASSERT_EQ(s.Open(link), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

int Connect(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

/// An analyzer on a free TCP port of this machine, served by its loop on a thread.
struct TcpRig {
  static Options OnSocket(Options o) {
    o.link = Link::Socket;
    return o;
  }
  explicit TcpRig(Options o = {})
      : analyzer(OnSocket(std::move(o)), base::SystemClockInstance()),
        server(analyzer, base::SystemClockInstance()) {
    if (server.Listen(0) == 0) served.emplace(server);
  }
  bool listening() const { return served.has_value(); }

  Analyzer analyzer;
  TcpServer server;
  std::optional<Served> served;
};

TEST(TcpServer, OneClientAtATimeAndAFreshStateForTheNext) {
  TcpRig rig;
  ASSERT_TRUE(rig.listening());
  ASSERT_NE(rig.server.port(), 0);

  const int first = Connect(rig.server.port());
  ASSERT_GE(first, 0);
  Send(first, "SYST:LANG SHORT;*OPC?\n");
  EXPECT_EQ(ReadLine(first), "1\n");
  const int second = Connect(rig.server.port());  // waits in the listen queue
  ASSERT_GE(second, 0);
  Send(second, "*OPC?\n");
  EXPECT_EQ(ReadLine(second, kSilenceMs), "");
  ::close(first);
  // The waiting client is served now, in SCPI again.
  EXPECT_EQ(ReadLine(second), "1\n");
  Send(second, ":SYST:LANG?\n");
  EXPECT_EQ(ReadLine(second), "SCPI\n");
  ::close(second);
}

// The driver's whole session twice over one port: open (clear filler, reset handshake),
// the settings script's language and format, close ("CONT OFF;:GTL"), then a reopen.
TEST(TcpServer, ReopenAfterAFullCloseGivesTheResetHandshake) {
  TcpRig rig;
  ASSERT_TRUE(rig.listening());
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    const int fd = Connect(rig.server.port());
    ASSERT_GE(fd, 0);
    Send(fd, std::string_view(" \0", 2));
    Send(fd, "*RST;*OPC?\n");
    EXPECT_EQ(ReadLine(fd), "1\n");
    Send(fd, "SYST:LANG SHORT;*OPC?\n");
    EXPECT_EQ(ReadLine(fd), "1\n");
    Send(fd, "FRMT PACKED;*OPC?\n");
    EXPECT_EQ(ReadLine(fd), "#111\n");
    EXPECT_EQ(rig.analyzer.Remote(), RemoteState::Remote);
    Send(fd, "ERRALL?\n");
    EXPECT_EQ(ReadLine(fd), "#212" "0,\"No error\"\n");
    Send(fd, "CONT OFF;:GTL\n");
    ::close(fd);
    WaitUntil([&] { return !rig.server.connected() && rig.analyzer.Remote() == RemoteState::Local; });
    EXPECT_EQ(rig.analyzer.Remote(), RemoteState::Local);
  }
}

// Without a cycle delay a TCP host gets reading after reading, and the switch-off still
// gets through the stream of readings.
TEST(TcpServer, NoCycleDelayStreamsReadingsAsFastAsTheyAreRead) {
  Options o;
  o.time_scale = 0.0;
  TcpRig rig(o);
  ASSERT_TRUE(rig.listening());
  const int fd = Connect(rig.server.port());
  ASSERT_GE(fd, 0);
  Send(fd, "SYST:LANG SHORT;CYCL 3600;ACTN;CYCR?\nCONT ON\n");
  for (int i = 0; i < 500; ++i) ASSERT_EQ(ReadLine(fd), "3.60000E+03\n") << i;
  Send(fd, "CONT OFF\n");
  for (int i = 0; i < 1000 && rig.analyzer.Continuous(); ++i) ReadLine(fd, 1);
  EXPECT_FALSE(rig.analyzer.Continuous());
  ::close(fd);
}

/// Reads `n` bytes, or what arrives until `limit_ms` passes without a byte.
std::string ReadBytes(int fd, std::size_t n, int limit_ms = kReplyLimitMs) {
  std::string out;
  char buf[65536];
  while (out.size() < n) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, limit_ms) <= 0) break;
    const ssize_t got = ::read(fd, buf, std::min(sizeof buf, n - out.size()));
    if (got <= 0) break;
    out.append(buf, static_cast<std::size_t>(got));
  }
  return out;
}

// A sample transfer far larger than the socket's buffers and the analyzer's output
// buffer arrives whole, as one block, while the host reads it.
TEST(TcpServer, ALongSampleBlockArrivesWhole) {
  TcpRig rig;
  ASSERT_TRUE(rig.listening());
  const int fd = Connect(rig.server.port());
  ASSERT_GE(fd, 0);
  Send(fd, "SYST:LANG SHORT;FRMT PACKED;FRZ ON;*OPC?\n");
  EXPECT_EQ(ReadLine(fd), "#111\n");
  Send(fd, "SBTR? 0;SATR? 0\n");
  const std::string window = ReadBytes(fd, 15);
  ASSERT_EQ(window.size(), 15u);
  std::int32_t a_index, b_index;
  std::memcpy(&a_index, window.data() + 3, 4);
  std::memcpy(&b_index, window.data() + 10, 4);
  const std::string range = ",(" + std::to_string(a_index) + ":" + std::to_string(b_index) + ")";
  Send(fd, "WAVE1? 4" + range + ";WAVE1? 5" + range + ";WAVE1? 6" + range + "\n");
  const std::size_t data = 3 * 4 * static_cast<std::size_t>(b_index - a_index + 1);
  ASSERT_GT(data, OutputQueue::kCapacity);
  const std::string length = std::to_string(data);
  const std::string header = "#" + std::to_string(length.size()) + length;
  // The simulator computes the samples before the first byte goes: under a sanitizer on
  // a loaded machine that takes longer than a short reply's limit.
  const std::string reply = ReadBytes(fd, header.size() + data + 1, 20000);
  ASSERT_EQ(reply.size(), header.size() + data + 1);
  EXPECT_EQ(reply.substr(0, header.size()), header);
  EXPECT_EQ(reply.back(), '\n');
  // The link carries on as before.
  Send(fd, "*OPC?\n");
  EXPECT_EQ(ReadLine(fd), "#111\n");
  ::close(fd);
}

TEST(TcpServer, ScriptedDropClosesTheConnection) {
  TcpRig rig;
  ASSERT_TRUE(rig.listening());
  Faults f;
  f.drop_after_replies = 0;
  rig.analyzer.SetFaults(f);
  const int fd = Connect(rig.server.port());
  ASSERT_GE(fd, 0);
  Send(fd, "*IDN?\n");
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, kReplyLimitMs), 1);
  char c;
  EXPECT_EQ(::read(fd, &c, 1), 0);  // end of stream, no reply
  ::close(fd);
}

}  // namespace
}  // namespace sim
