// GPIB resources through a '++' protocol adapter: the backend against an adapter
// emulation in front of simulated analyzers, over a pseudo-terminal and over TCP.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/clock.h"
#include "sim/analyzer.h"
#include "tests/visa/gpib_adapter_server.h"
#include "visa/gpib_adapter_link.h"
#include "tests/visa/test_support.h"

namespace visa_test {
namespace {

using Transport = AdapterServer::Transport;

// Runs GPIB sessions against AdapterServer, which passes data to two simulated analyzers at
// addresses 7 and 9 and logs the lines it receives. The fixture maps board GPIB0 to the server,
// and the tests compare both the replies and the exact commands on the wire. The server works on
// its own thread: after a query or a poll the answer shows that earlier lines have arrived, but
// where nothing is answered a test has to pass Log or Raw the amount to wait for. AdapterTest runs
// over both transports, AdapterTcpTest over TCP only.
sim::Options OnGpib(const char* serial) {
  sim::Options o;
  o.link = sim::Link::Gpib;
  o.serial_number = serial;
  return o;
}

// The analyzers differ only in their serial number, so the reply tells which of them answered.
std::string Idn(const char* serial) { return std::string("ORTELL,VARO4,") + serial + ",2.10\n"; }

// Keeps the lines that begin with prefix, in their order; rfind with position 0 looks at the start
// of the line and nowhere else.
std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& prefix) {
  std::vector<std::string> out;
  std::copy_if(log.begin(), log.end(), std::back_inserter(out), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  return out;
}

// The test parameter picks the transport of server_; everything else is the same for both.
class AdapterTest : public VisaTest, public ::testing::WithParamInterface<Transport> {
 protected:
  void SetUp() override {
    VisaTest::SetUp();
    server_.Attach(7, a7_);
    server_.Attach(9, a9_);
    server_.Start();
    Aliases("GPIB0 = " + server_.Target() + "\n");
  }
  /// A session reading text lines, with a short time-out.
  ViSession OpenText(const std::string& resource) {
    const ViSession vi = Open(resource);
    EXPECT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 500), VI_SUCCESS);
    EXPECT_EQ(viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
    return vi;
  }
  std::string Query(ViSession vi, const std::string& command, ViStatus* st) {
    WriteString(vi, command);
    return ReadString(vi, 256, st);
  }
  ViUInt16 Stb(ViSession vi) {
    // All bits set beforehand, so a call that stored nothing would fail the tests for a clear bit.
    ViUInt16 stb = 0xFFFF;
    EXPECT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
    return stb;
  }

  // Declared ahead of server_: members are destroyed in reverse order, so the server, which holds
  // pointers to both analyzers, goes before they do.
  sim::Analyzer a7_{OnGpib("700007"), base::SystemClockInstance()};
  sim::Analyzer a9_{OnGpib("900009"), base::SystemClockInstance()};
  AdapterServer server_{GetParam()};
};

TEST_P(AdapterTest, QueriesTheAnalyzerAtTheResourcesAddress) {
  const ViSession vi = OpenText("GPIB0::7::INSTR");
  ViUInt16 intf = 0, pad = 0;
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_INTF_TYPE, &intf), VI_SUCCESS);
  EXPECT_EQ(intf, VI_INTF_GPIB);
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_GPIB_PRIMARY_ADDR, &pad), VI_SUCCESS);
  EXPECT_EQ(pad, 7);
  ViStatus st = 0;
  EXPECT_EQ(Query(vi, "*IDN?\n", &st), Idn("700007"));
  // The read ended at the line end because OpenText enabled the termination character.
  EXPECT_EQ(st, VI_SUCCESS_TERM_CHAR);
}

TEST_P(AdapterTest, CommandsFollowTheSessionsAttributes) {
  const ViSession vi = Open("GPIB0::7::INSTR");
  // The version query comes first and is answered; the rest undoes the state the server starts in:
  // controller instead of device mode, no read after write, no extra characters. In this protocol
  // "++eos 3" means that nothing is appended to the data.
  EXPECT_EQ(server_.Log(5), (std::vector<std::string>{"++ver", "++mode 1", "++auto 0", "++eos 3", "++eot_enable 0"}));
  server_.ClearLog();
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 500), VI_SUCCESS);
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
  ViStatus st = 0;
  EXPECT_EQ(Query(vi, "*IDN?\n", &st), Idn("700007"));
  // The adapter waits what is left of the session's time-out: on a loaded machine a few
  // milliseconds of it may have passed before the read.
  std::vector<std::string> log = server_.Log();
  ASSERT_EQ(log.size(), 5u);
  // The prefix with its space is 14 characters long. The number varies from run to run, so it is
  // checked as a range and then cut off, which lets the whole log be compared.
  const std::string left = log[3].rfind("++read_tmo_ms ", 0) == 0 ? log[3].substr(14) : "";
  EXPECT_TRUE(!left.empty() && std::stoi(left) > 400 && std::stoi(left) <= 500) << log[3];
  log[3] = "++read_tmo_ms";
  // The 10 in "++read 10" is the code of the line feed, the session's termination character.
  EXPECT_EQ(log, (std::vector<std::string>{"++addr 7", "++eoi 1", "data+eoi: *IDN?\n", "++read_tmo_ms",
                                           "++read 10"}));

  // No END on write, no termination character: an exact count ends the read.
  server_.ClearLog();
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_SEND_END_EN, VI_FALSE), VI_SUCCESS);
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_FALSE), VI_SUCCESS);
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 20000), VI_SUCCESS);
  WriteString(vi, "*IDN?\n");
  // Asks for exactly the 25 bytes of the reply, so the count is reached and the read ends without
  // waiting out the long time-out.
  EXPECT_EQ(ReadString(vi, static_cast<ViUInt32>(Idn("700007").size()), &st), Idn("700007"));
  EXPECT_EQ(st, VI_SUCCESS_MAX_CNT);
  // The adapter is given 3000 ms although the session allows 20000, and "++addr 7" is not sent
  // again because the address has not changed.
  EXPECT_EQ(server_.Log(), (std::vector<std::string>{"++eoi 0", "data: *IDN?\n", "++read_tmo_ms 3000", "++read eoi"}));

  // The adapter's own characters travel escaped; only the last line of a long write
  // carries EOI.
  server_.ClearLog();
  // Marks how much had come before, so the comparison covers this write alone.
  const std::string raw_before = server_.Raw();
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_SEND_END_EN, VI_TRUE), VI_SUCCESS);
  WriteString(vi, "A+B\r\x1b\n");
  // Each of '+', carriage return, escape and line feed in the data gets an escape in front of it;
  // the last line feed has none and ends the line for the adapter.
  const std::string escaped = "++eoi 1\nA\x1b+B\x1b\r\x1b\x1b\x1b\n\n";
  EXPECT_EQ(server_.Raw(raw_before.size() + escaped.size()).substr(raw_before.size()), escaped);
  EXPECT_EQ(server_.Log(2), (std::vector<std::string>{"++eoi 1", "data+eoi: A+B\r\x1b\n"}));
  server_.ClearLog();
  // 300 bytes go out as pieces of 128, 128 and 44. EOI is switched off for the first two and on
  // again for the last, so the instrument sees one message.
  const std::string long_line = std::string(299, 'x') + "\n";
  WriteString(vi, long_line);
  EXPECT_EQ(server_.Log(5), (std::vector<std::string>{"++eoi 0", "data: " + long_line.substr(0, 128),
                                                      "data: " + long_line.substr(128, 128), "++eoi 1",
                                                      "data+eoi: " + long_line.substr(256)}));

  server_.ClearLog();
  const ViSession secondary = Open("GPIB0::9::3::INSTR");
  WriteString(secondary, "*CLS\n");
  // Secondary address 3 travels as 96 + 3 = 99. No "++eoi 1" appears, since the write before left
  // EOI on.
  EXPECT_EQ(server_.Log(2), (std::vector<std::string>{"++addr 9 99", "data+eoi: *CLS\n"}));
}

TEST_P(AdapterTest, SerialPollGivesTheStatusByte) {
  const ViSession vi = OpenText("GPIB0::7::INSTR");
  EXPECT_EQ(Stb(vi) & 0x10, 0);
  WriteString(vi, "*IDN?\n");
  EXPECT_EQ(Stb(vi) & 0x10, 0x10) << "message available";
  ViStatus st = 0;
  EXPECT_EQ(ReadString(vi, 256, &st), Idn("700007"));
  EXPECT_EQ(Stb(vi) & 0x10, 0);
  // One poll on the wire for each of the three Stb calls; the read itself adds none.
  EXPECT_EQ(Only(server_.Log(), "++spoll").size(), 3u);
}

// A board line alone: the search of the board finds the instruments on it, as a GPIB
// board's search does, and the port is free again for their sessions.
TEST_P(AdapterTest, TheBoardsSearchFindsTheInstrumentsBehindTheAdapter) {
  EXPECT_EQ(FindResources(rm_, "GPIB?*INSTR"), (std::vector<std::string>{"GPIB0::7::INSTR", "GPIB0::9::INSTR"}));
  const ViSession vi = OpenText("GPIB0::9::INSTR");
  ViStatus st = 0;
  EXPECT_EQ(Query(vi, "*IDN?\n", &st), Idn("900009"));
}

// A message wait polls the status byte without pause: the adapter's line gets at most
// one poll per gap of the clock, whatever the caller does.
TEST_P(AdapterTest, SerialPollsComeAtABoundedRate) {
  base::FakeClock fake;
  // Set before the session opens, so that its link takes the time from the fake clock. The time
  // measured below is then what the polls waited by that clock, however slow the machine is.
  visa::SetClock(fake);
  const ViSession vi = OpenText("GPIB0::7::INSTR");
  server_.ClearLog();
  const auto start = fake.Now();
  constexpr int kPolls = 20;
  for (int i = 0; i < kPolls; ++i) Stb(vi);
  EXPECT_EQ(Only(server_.Log(kPolls), "++spoll").size(), static_cast<std::size_t>(kPolls));
  // Twenty polls have nineteen gaps between them; the first need not wait.
  EXPECT_GE(fake.Now() - start, (kPolls - 1) * visa::AdapterLink::kPollGap);
}

TEST_P(AdapterTest, DeviceClearDropsThePendingReply) {
  const ViSession vi = OpenText("GPIB0::7::INSTR");
  WriteString(vi, "*IDN?\n");
  ASSERT_EQ(viClear(vi), VI_SUCCESS);
  EXPECT_EQ(Stb(vi) & 0x10, 0);
  EXPECT_EQ(Only(server_.Log(), "++clr").size(), 1u) << "taken before the poll that followed it";
  // This read has to run into its time-out, so the time-out is kept short.
  ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 100), VI_SUCCESS);
  ViStatus st = 0;
  EXPECT_EQ(ReadString(vi, 256, &st), "");
  EXPECT_EQ(st, VI_ERROR_TMO);
  EXPECT_EQ(Query(vi, "*IDN?\n", &st), Idn("700007")) << "the instrument answers again after the clear";
}

TEST_P(AdapterTest, TwoAddressesShareOneAdapter) {
  // A device line for the same adapter finds the board's link.
  Aliases("GPIB0 = " + server_.Target() + "\nGPIB0::9::INSTR = " + server_.Target() + "\n");
  const std::vector<std::string> found = FindResources(rm_, "GPIB?*INSTR");
  // The device line's resource is listed first, then what the board's search adds; address 9 is
  // found both ways but listed once.
  EXPECT_EQ(found, (std::vector<std::string>{"GPIB0::9::INSTR", "GPIB0::7::INSTR"}));
  server_.ClearLog();  // the search's own polls
  const ViSession seven = OpenText("GPIB0::7::INSTR");
  const ViSession nine = OpenText("GPIB0::9::INSTR");
  ViStatus st = 0;
  EXPECT_EQ(Query(seven, "*IDN?\n", &st), Idn("700007"));
  EXPECT_EQ(Query(nine, "*IDN?\n", &st), Idn("900009"));
  EXPECT_EQ(Query(nine, "*IDN?\n", &st), Idn("900009"));
  EXPECT_EQ(Query(seven, "*IDN?\n", &st), Idn("700007"));
  const std::vector<std::string> log = server_.Log();
  EXPECT_EQ(Only(log, "++ver").size(), 1u);
  // The address is sent only when it changes: the second query to 9 follows the first without one.
  // The single "++ver" shows that the second session joined the open link instead of starting
  // another.
  EXPECT_EQ(Only(log, "++addr"), (std::vector<std::string>{"++addr 7", "++addr 9", "++addr 7"}));
}

TEST_P(AdapterTest, AnAdapterThatDoesNotAnswerFailsTheOpenWithTheReason) {
  server_.SetSilent(true);
  const ViStatus st = OpenFails("GPIB0::7::INSTR");
  EXPECT_EQ(st, VI_ERROR_TMO);
  const std::string desc = Desc(st);
  EXPECT_NE(desc.find("++ver"), std::string::npos) << desc;
  // Takes the target after its first colon, the part that says where the adapter is, and expects
  // it in the description.
  EXPECT_NE(desc.find(server_.Target().substr(server_.Target().find(':') + 1)), std::string::npos) << desc;
  server_.SetSilent(false);
  // The failed open must leave no dead link behind; this one starts afresh and gets its answer.
  const ViSession vi = OpenText("GPIB0::7::INSTR");
  ViStatus read = 0;
  EXPECT_EQ(Query(vi, "*IDN?\n", &read), Idn("700007"));
}

INSTANTIATE_TEST_SUITE_P(Links, AdapterTest, ::testing::Values(Transport::Pty, Transport::Tcp),
                         [](const auto& info) { return info.param == Transport::Pty ? "Pty" : "Tcp"; });

// A class of its own, so that tests which need a connection to drop can be instantiated for TCP
// alone. The tests of AdapterTest are not run again under it.
class AdapterTcpTest : public AdapterTest {};

TEST_P(AdapterTcpTest, ADroppedLinkIsReportedAndAReopenConnectsAgain) {
  ViSession vi = OpenText("GPIB0::7::INSTR");
  ViStatus st = 0;
  EXPECT_EQ(Query(vi, "*IDN?\n", &st), Idn("700007"));
  server_.DropClient();
  const std::string cmd = "*IDN?\n";
  ViUInt32 n = 0;
  const ViStatus wrote = viWrite(vi, reinterpret_cast<ViConstBuf>(cmd.data()), static_cast<ViUInt32>(cmd.size()), &n);
  // A write to a connection the peer has closed may still succeed, and the loss then shows at the
  // read. Whichever fails first counts; the comma operator lets ReadString fill st before st is
  // taken as the value.
  const ViStatus read = wrote < VI_SUCCESS ? wrote : (ReadString(vi, 256, &st), st);
  EXPECT_EQ(read, VI_ERROR_CONN_LOST);
  EXPECT_NE(Desc(read).find("lost"), std::string::npos) << Desc(read);
  ViUInt16 stb = 0;
  EXPECT_EQ(viReadSTB(vi, &stb), VI_ERROR_CONN_LOST) << "the link stays lost";
  // Closing the only session gives up the lost link, so the next open makes a new connection.
  ASSERT_EQ(viClose(vi), VI_SUCCESS);
  vi = OpenText("GPIB0::7::INSTR");
  EXPECT_EQ(Query(vi, "*IDN?\n", &st), Idn("700007"));
}

INSTANTIATE_TEST_SUITE_P(Links, AdapterTcpTest, ::testing::Values(Transport::Tcp),
                         [](const auto&) { return "Tcp"; });

}  // namespace
}  // namespace visa_test
