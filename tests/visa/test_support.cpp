/*
 * Sets up the surroundings the VISA tests run in and wraps library calls so that a failure is
 * reported inside the helper. VisaTest::SetUp resets the library, hides the machine's own ports,
 * clears the aliases and opens the manager rm_; the derived fixtures run it first and then add
 * aliases, a fake clock or a pseudo-terminal. Sessions opened through rm_ go when TearDown closes
 * it, so a test that closes the manager itself must set rm_ to 0. Pty and ListenOnLoopback supply
 * the far end of a serial line or a socket.
 */
#include "tests/visa/test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace visa_test {

void VisaTest::SetUp() {
  visa::ResetForTests();
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char templ[] = "/tmp/visa-test-dev-XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  empty_dev_dir_ = templ;
  visa::SetDeviceDirectory(empty_dev_dir_);
  visa::LoadAliasText("");
  ASSERT_EQ(viOpenDefaultRM(&rm_), VI_SUCCESS);
}

void VisaTest::TearDown() {
  // rm_ is 0 when the test closed the manager itself or SetUp stopped before opening it.
  if (rm_) viClose(rm_);
  visa::ResetForTests();
  std::filesystem::remove_all(empty_dev_dir_);
}

void SimSessionTest::SetUp() {
  VisaTest::SetUp();
  visa::SetClock(clock_);
  // The serial option sets the number in the *IDN? reply, 808080 here; the VARO4 without it
  // answers 101234.
  Aliases("ASRL5::INSTR = sim:VARO4\nGPIB0::7::INSTR = sim:VARO8?serial=808080\n");
}

ViSession SimSessionTest::OpenSerial() {
  const ViSession vi = Open("ASRL5::INSTR");
  // A session starts at 9600 baud, at which the analyzer does not answer.
  EXPECT_EQ(viSetAttribute(vi, VI_ATTR_ASRL_BAUD, 115200), VI_SUCCESS);
  EXPECT_EQ(viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
  return vi;
}

void VisaTest::Aliases(const std::string& text) {
  visa::LoadAliasText(text);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(visa::AliasErrors().empty()) << visa::AliasErrors().front();
}

ViSession VisaTest::Open(const std::string& resource) {
  ViSession vi = 0;
  const ViStatus st = viOpen(rm_, resource.c_str(), VI_NO_LOCK, 0, &vi);
  // ASSERT needs a function returning void, so a failed open is only recorded here and the test
  // goes on with whatever handle viOpen left.
  EXPECT_EQ(st, VI_SUCCESS) << resource << ": " << Desc(st);
  return vi;
}

ViStatus VisaTest::OpenFails(const std::string& resource) {
  ViSession vi = 0x7777;  // a failed open must clear what the caller had
  const ViStatus st = viOpen(rm_, resource.c_str(), VI_NO_LOCK, 0, &vi);
  // VISA errors are negative and warnings positive, so an open that merely warns fails this check.
  EXPECT_LT(st, VI_SUCCESS) << resource;
  EXPECT_EQ(vi, 0u) << resource;
  return st;
}

Pty::Pty() {
  master = ::posix_openpt(O_RDWR | O_NOCTTY);
  // The slave can be opened only after grantpt and unlockpt. On failure slave_path stays empty and
  // observer stays -1.
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return;
  }
  slave_path = ::ptsname(master);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  // On Linux a master with no open slave fails its reads with EIO; this descriptor keeps the slave
  // side open when a session closes.
  observer = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

Pty::~Pty() {
  if (observer >= 0) ::close(observer);
  if (master >= 0) ::close(master);
}

void Pty::Send(const std::string& bytes) const {
  // The master does not block, so a full buffer shows up as a failed check instead of a hang.
  ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The argument limits only the wait for the first bytes; after each chunk the wait is 5 ms, so the
// call ends at the first gap of that length.
std::string Pty::Receive(int ms) const {
  std::string got;
  pollfd p{master, POLLIN, 0};
  while (::poll(&p, 1, ms) > 0) {
    char buf[256];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
    ms = 5;  // the rest of a burst follows at once
  }
  return got;
}

std::string Desc(ViStatus status) {
  char desc[256];
  // The status is looked up without a session, so the reason for a failed open can be told too.
  viStatusDesc(VI_NULL, status, desc);
  return desc;
}

int ListenOnLoopback(std::uint16_t* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed address leaves port 0, which lets the kernel choose a free one; getsockname then
  // reads it back. The caller owns the returned descriptor.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  EXPECT_EQ(::listen(fd, 4), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

std::vector<std::string> FindResources(ViSession rm, const std::string& expr) {
  std::vector<std::string> names;
  ViFindList list = 0;
  ViUInt32 count = 0;
  char desc[VI_FIND_BUFLEN];
  const ViStatus st = viFindRsrc(rm, expr.c_str(), &list, &count, desc);
  EXPECT_EQ(st, VI_SUCCESS) << expr << ": " << Desc(st);
  if (st < VI_SUCCESS) return names;
  // viFindRsrc itself delivers the first match and viFindNext the rest: with three matches, one
  // name comes from here, two from the loop, and count must be 3.
  names.push_back(desc);
  while (viFindNext(list, desc) == VI_SUCCESS) names.push_back(desc);
  EXPECT_EQ(count, names.size()) << expr;
  viClose(list);
  return names;
}

void ExpectClosingTheManagerTakesAlong(ViSession rm, ViSession vi, const std::string& expr) {
  ViFindList list = 0;
  ViUInt32 count = 0;
  char desc[VI_FIND_BUFLEN];
  ASSERT_EQ(viFindRsrc(rm, expr.c_str(), &list, &count, desc), VI_SUCCESS);
  // The caller's handle is spent after this, so it has to clear its own copy or TearDown would
  // close it again.
  ASSERT_EQ(viClose(rm), VI_SUCCESS);
  ViUInt32 tmo = 0;
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_TMO_VALUE, &tmo), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(viFindNext(list, desc), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(viClose(vi), VI_ERROR_INV_OBJECT);
}

std::string ReadString(ViSession vi, ViUInt32 count, ViStatus* status) {
  std::string buf(count, '\0');
  ViUInt32 got = 0;
  *status = viRead(vi, reinterpret_cast<ViBuf>(buf.data()), count, &got);
  // The string is cut to the bytes received whatever the status, so data that came before an error
  // is kept, such as "bye" ahead of a lost connection.
  buf.resize(got);
  return buf;
}

void WriteString(ViSession vi, const std::string& bytes) {
  ViUInt32 n = 0;
  // The length comes from the string and not from a terminator, so NUL bytes are sent as well.
  ASSERT_EQ(viWrite(vi, reinterpret_cast<ViConstBuf>(bytes.data()), static_cast<ViUInt32>(bytes.size()), &n),
            VI_SUCCESS);
  EXPECT_EQ(n, bytes.size());
}

void PtySessionTest::SetUp() {
  VisaTest::SetUp();
  // pty_ is a member and is built before SetUp runs, so its path is already known here.
  Aliases("ASRL3::INSTR = " + pty_.slave_path + "\n");
  vi_ = Open("ASRL3::INSTR");
  // No fake clock is set here, so this is real time: short enough for reads that expect nothing,
  // and raised by tests that wait for another thread.
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, 30), VI_SUCCESS);
}

}  // namespace visa_test
