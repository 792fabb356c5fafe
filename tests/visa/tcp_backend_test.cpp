// The socket backend against a loopback listener made by the test.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/visa/test_support.h"

namespace visa_test {
namespace {

// Plays the instrument at the far end of the socket and serves one peer at a time. A descriptor of
// -1 means closed, which keeps the destructor from closing a number twice. Accept has to run
// before Send or Receive, as both work on peer_.
class Listener {
 public:
  Listener() { fd_ = ListenOnLoopback(&port_); }
  ~Listener() {
    if (peer_ >= 0) ::close(peer_);
    if (fd_ >= 0) ::close(fd_);
  }
  // Call this after the session is opened. The kernel completes the connection into the listen
  // backlog, so viOpen can return on the same thread before accept takes it; with no connection
  // waiting, accept would block.
  void Accept() {
    peer_ = ::accept(fd_, nullptr, nullptr);
    ASSERT_GE(peer_, 0);
  }
  void Send(const std::string& s) { ASSERT_EQ(::send(peer_, s.data(), s.size(), 0), static_cast<ssize_t>(s.size())); }
  std::string Receive() {
    std::string got;
    pollfd p{peer_, POLLIN, 0};
    char buf[256];
    // The first bytes may take up to 500 ms; after that a gap of 5 ms ends the message. For
    // "*IDN?\n" arriving in one piece, that is one recv, one empty 5 ms poll and the return. If
    // nothing comes, the result is empty.
    while (::poll(&p, 1, got.empty() ? 500 : 5) > 0) {
      const ssize_t n = ::recv(peer_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }
  void ClosePeer() {
    ::close(peer_);
    peer_ = -1;
  }
  void CloseListener() {
    ::close(fd_);
    fd_ = -1;
  }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  int peer_ = -1;
  std::uint16_t port_ = 0;
};

class TcpTest : public VisaTest {
 protected:
  std::string Resource() const { return "TCPIP::127.0.0.1::" + std::to_string(listener_.port()) + "::SOCKET"; }
  std::string Read(ViSession vi, ViUInt32 count, ViStatus* st) { return ReadString(vi, count, st); }
  Listener listener_;
};

TEST_F(TcpTest, WritesAndReadsWithTermcharAndKeepsTheRest) {
  const ViSession vi = Open(Resource());
  listener_.Accept();
  ViUInt16 intf = 0;
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_INTF_TYPE, &intf), VI_SUCCESS);
  EXPECT_EQ(intf, VI_INTF_TCPIP);
  ViUInt16 port = 0;
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_TCPIP_PORT, &port), VI_SUCCESS);
  EXPECT_EQ(port, listener_.port());
  // A plain socket session refuses serial attributes, whereas the ASRL alias over a socket further
  // down accepts the baud rate.
  EXPECT_EQ(viSetAttribute(vi, VI_ATTR_ASRL_BAUD, 9600), VI_ERROR_NSUP_ATTR);

  ViUInt32 n = 0;
  ASSERT_EQ(viWrite(vi, reinterpret_cast<ViConstBuf>("*IDN?\n"), 6, &n), VI_SUCCESS);
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(listener_.Receive(), "*IDN?\n");

  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 30), VI_SUCCESS);
  // Both lines go out in one send of 20 bytes. The first read takes 13, up to and including its
  // newline, though 100 are allowed, and the other 7 must be kept for the second read.
  listener_.Send("ORTELL,VARO4\nsecond\n");
  ViStatus st = 0;
  EXPECT_EQ(Read(vi, 100, &st), "ORTELL,VARO4\n");
  EXPECT_EQ(st, VI_SUCCESS_TERM_CHAR);
  EXPECT_EQ(Read(vi, 100, &st), "second\n");
  EXPECT_EQ(st, VI_SUCCESS_TERM_CHAR);
  EXPECT_EQ(Read(vi, 100, &st), "");
  EXPECT_EQ(st, VI_ERROR_TMO);
}

TEST_F(TcpTest, PeerGoneIsConnectionLost) {
  const ViSession vi = Open(Resource());
  listener_.Accept();
  listener_.Send("bye");
  listener_.ClosePeer();
  ViStatus st = 0;
  // Data and error come from the same call: the 3 bytes that arrived are handed over along with
  // the status that says why the other 7 did not.
  EXPECT_EQ(Read(vi, 10, &st), "bye");
  EXPECT_EQ(st, VI_ERROR_CONN_LOST);
  ViUInt32 n = 0;
  // The first sends after the peer left may still be taken by the kernel; once its reset
  // is back they are not.
  ViStatus w = VI_SUCCESS;
  // Errors are negative, so the loop stops at the first refused write. The limit of 1000 turns a
  // loss that is never noticed into a failed check instead of an endless loop.
  for (int i = 0; i < 1000 && w >= 0; ++i) w = viWrite(vi, reinterpret_cast<ViConstBuf>("x"), 1, &n);
  EXPECT_EQ(w, VI_ERROR_CONN_LOST);
}

TEST_F(TcpTest, RefusedConnectionSaysWhere) {
  const std::string name = Resource();
  // Closing the socket leaves a port that was just in use with nobody listening on it, so the
  // connection is refused.
  listener_.CloseListener();
  const ViStatus st = OpenFails(name);
  EXPECT_EQ(st, VI_ERROR_RSRC_NFOUND);
  EXPECT_NE(Desc(st).find("cannot connect to 127.0.0.1"), std::string::npos) << Desc(st);
}

TEST_F(TcpTest, SerialAliasOverASocketKeepsSerialSemantics) {
  Aliases("ASRL4::INSTR = tcp:127.0.0.1:" + std::to_string(listener_.port()) + "\n");
  const ViSession vi = Open("ASRL4::INSTR");
  listener_.Accept();
  ViUInt16 intf = 0;
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_INTF_TYPE, &intf), VI_SUCCESS);
  EXPECT_EQ(intf, VI_INTF_ASRL);
  EXPECT_EQ(viSetAttribute(vi, VI_ATTR_ASRL_BAUD, 115200), VI_SUCCESS);
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 30), VI_SUCCESS);
  listener_.Send("1\n2\n");
  ViStatus st = 0;
  EXPECT_EQ(Read(vi, 10, &st), "1\n");  // END_IN termchar by default
  // TERMCHAR_EN is not set here, so the newline counts as END and the status is plain VI_SUCCESS,
  // not VI_SUCCESS_TERM_CHAR as in the socket test above.
  EXPECT_EQ(st, VI_SUCCESS);
  ViUInt32 avail = 0;
  ASSERT_EQ(viGetAttribute(vi, VI_ATTR_ASRL_AVAIL_NUM, &avail), VI_SUCCESS);
  // Of the 4 bytes sent, "1\n" was read and "2\n" must still be counted.
  EXPECT_EQ(avail, 2u);
}

// The driver polls the count of waiting bytes before it reads: a closed connection must
// show there at once, not as a time-out after the whole wait.
TEST_F(TcpTest, CountOfWaitingBytesSeesThePeerGone) {
  Aliases("ASRL4::INSTR = tcp:127.0.0.1:" + std::to_string(listener_.port()) + "\n");
  const ViSession vi = Open("ASRL4::INSTR");
  listener_.Accept();
  // A start value other than 0 shows that the call really writes the count.
  ViUInt32 avail = 7;
  ASSERT_EQ(viGetAttribute(vi, VI_ATTR_ASRL_AVAIL_NUM, &avail), VI_SUCCESS);
  EXPECT_EQ(avail, 0u);
  listener_.Send("ab");
  listener_.ClosePeer();
  // What came before the end is still counted and read.
  ASSERT_EQ(viGetAttribute(vi, VI_ATTR_ASRL_AVAIL_NUM, &avail), VI_SUCCESS);
  EXPECT_EQ(avail, 2u);
  ViStatus st = 0;
  // Reading exactly the 2 counted bytes empties the session, so the next count has only the lost
  // connection left to report.
  EXPECT_EQ(Read(vi, 2, &st), "ab");
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_ASRL_AVAIL_NUM, &avail), VI_ERROR_CONN_LOST);
}

}  // namespace
}  // namespace visa_test
