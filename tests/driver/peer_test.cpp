// The driver against a scripted peer over TCP (serial semantics): reset and completion
// replies, and packed replies that lie about themselves.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "driver/ortellVAROX.h"
#include "tests/driver/scripted_peer.h"
#include "tests/support/scratch_dir.h"
#include "visa/visa_config.h"

namespace driver {
namespace {

using driver_test::Rule;
using driver_test::ScriptedPeer;

// Runs the driver over a real TCP socket against a peer that answers by rules, while the driver's
// own time comes from a fake clock. Open starts a peer whose first rule answers the reset line,
// maps ASRL3 to it and opens the session; the tests then look at statuses, session attributes and
// the bytes the peer received. The block tests pass one table of packed replies through several
// readers, which agree on the error codes but not on what success returns. Tests that loop over
// cases call TearDown and SetUp themselves, which renews the VISA state but not the driver, the
// clock or the popups.
constexpr const char* kResetLine = "*RST;*OPC?";

struct Popup {
  std::string title, text;
};

class PeerTest : public testing::Test {
 protected:
  void SetUp() override {
    visa::ResetForTests();
    visa::SetClock(clock_);
    // The traced reader appends to its file; never to one in the working directory.
    driver_.set_trace_file(trace_path_);
  }
  void TearDown() override { visa::ResetForTests(); }

  // Opens ASRL3 on a peer with these rules; the reset reply comes first.
  ViStatus Open(std::vector<Rule> rules, const std::string& reset_reply = "1\n", bool close_after_reset = false) {
    // Rules given by a test come after the reset rule, so Open({}) leaves a peer that answers the
    // reset line and nothing else. The status of the open is handed back unchecked because some
    // tests expect it to fail.
    rules.insert(rules.begin(), Rule{kResetLine, reset_reply, close_after_reset});
    peer_ = std::make_unique<ScriptedPeer>(std::move(rules));
    visa::LoadAliasText(peer_->Alias("ASRL3::INSTR"));
    return driver_.VAROX_init(kSerial, 0, 3, 115200, VI_FALSE, VI_FALSE, &vi_, 0);
  }
  // Real I/O: let the whole reply arrive before a reader that must not wait for it.
  bool WaitForBytes(ViUInt32 n) {
    // The limit runs on the steady clock because the bytes arrive in real time, whatever the fake
    // clock says. A failed attribute query counts as "not there yet", and after two seconds the
    // caller gets false.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    ViUInt32 waiting = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (viGetAttribute(vi_, VI_ATTR_ASRL_AVAIL_NUM, &waiting) >= VI_SUCCESS && waiting >= n) return true;
    }
    return false;
  }

  // A directory per test: CTest runs the cases of this fixture side by side.
  test_support::ScratchDir scratch_{"driver_peer"};
  // Built from scratch_, so it has to stay declared after it.
  const std::string trace_path_ = scratch_.File("trace.tst");
  base::FakeClock clock_;
  std::vector<Popup> popups_;
  // The callback writes into popups_, so the driver is declared after it and after clock_ and is
  // destroyed before both.
  ortellVAROX driver_{clock_, [this](const std::string& t, const std::string& x) { popups_.push_back({t, x}); }};
  std::unique_ptr<ScriptedPeer> peer_;
  ViSession vi_ = VI_NULL;
};

TEST_F(PeerTest, ResetReplyMustBeOneAndLineFeed) {
  // "1" without a line feed needs the hang-up to end the read. "10\n" begins with the right
  // character and still fails, unlike in the language handshake further down.
  struct Case {
    std::string reply;
    bool close_after;
    bool ok;
  } cases[] = {{"1\n", false, true}, {"0\n", false, false}, {"1", true, false}, {"10\n", false, false},
               {"\n", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.reply));
    // gtest calls SetUp once per test, so the loop renews the VISA state by hand for each reply.
    TearDown();
    SetUp();
    const ViStatus status = Open({}, c.reply, c.close_after);
    EXPECT_EQ(status >= VI_SUCCESS, c.ok) << status;
    if (!c.ok) {
      EXPECT_EQ(status, kFailed);
    }
    EXPECT_NE(vi_, VI_NULL) << "the session stays open for the caller";
    // The quick form sends nothing, which suits a peer that may already have hung up.
    driver_.VAROX_close(vi_, VI_TRUE);
  }
}

TEST_F(PeerTest, OpenClearsThenResetsAndWaitsTwoSeconds) {
  ASSERT_GE(Open({}), VI_SUCCESS);
  EXPECT_EQ(clock_.Slept(), std::chrono::seconds(2));
  ViUInt32 timeout = 0;
  viGetAttribute(vi_, VI_ATTR_TMO_VALUE, &timeout);
  EXPECT_EQ(timeout, 20000u);
  EXPECT_EQ(driver_.language(), kScpi);
  EXPECT_STREQ(driver_.FunctionQuery(3), "UTRMS?");
  ASSERT_GE(driver_.VAROX_close(vi_, VI_TRUE), VI_SUCCESS);
  ASSERT_TRUE(peer_->WaitHangUp(std::chrono::seconds(2)));
  // The break's two filler bytes go first.
  EXPECT_EQ(peer_->Received(), std::string(" \0*RST;*OPC?\n", 13));
}

TEST_F(PeerTest, QuickCloseSendsNothingFullCloseSendsContOffGtl) {
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick);
    TearDown();
    SetUp();
    ASSERT_GE(Open({}), VI_SUCCESS);
    // The peer has answered the reset line by now, so what it holds here belongs to the open and
    // whatever follows was sent by the close.
    const std::string before = peer_->Received();
    EXPECT_GE(driver_.VAROX_close(vi_, quick ? VI_TRUE : VI_FALSE), VI_SUCCESS);
    ASSERT_TRUE(peer_->WaitHangUp(std::chrono::seconds(2)));
    const std::string after = peer_->Received().substr(before.size());
    // Two filler bytes plus the 14 characters of the line, line feed included, make 16.
    EXPECT_EQ(after, quick ? std::string() : std::string(" \0CONT OFF;:GTL\n", 16));
  }
}

TEST_F(PeerTest, TextHandshakeLooksAtTheFirstCharacterOnly) {
  struct Case {
    std::string reply;
    ViStatus result;
  } cases[] = {{"1\n", 1}, {"10\n", 1}, {"0\n", kFailed}, {"\n", kFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.reply));
    TearDown();
    SetUp();
    // popups_ survives TearDown and SetUp, so a popup from an earlier reply would upset the count
    // below.
    popups_.clear();
    ASSERT_GE(Open({Rule{"SYST:LANG SHORT", c.reply}}), VI_SUCCESS);
    // A value that neither the open nor the handshake would set, so finding it again shows that
    // the time-out was put back, after a bad answer too.
    driver_.VAROX_setTimeout(vi_, 1234);
    EXPECT_EQ(driver_.VAROX_changeLanguage(vi_, kShort), c.result);
    // The driver changes its own language even when the answer was bad, so kFailed does not mean
    // that the old language still holds.
    EXPECT_EQ(driver_.language(), kShort);
    ViUInt32 timeout = 0;
    viGetAttribute(vi_, VI_ATTR_TMO_VALUE, &timeout);
    EXPECT_EQ(timeout, 1234u);
    if (c.result == kFailed) {
      ASSERT_EQ(popups_.size(), 1u);
      EXPECT_EQ(popups_[0].title, "Answer to SYST:LANG SHORT;*OPC?\n");
      EXPECT_EQ(popups_[0].text, "");
    } else {
      EXPECT_TRUE(popups_.empty());
    }
    driver_.VAROX_close(vi_, VI_TRUE);
  }
}

TEST_F(PeerTest, LanguageOutOfRangeSendsNothing) {
  ASSERT_GE(Open({}), VI_SUCCESS);
  EXPECT_EQ(driver_.VAROX_changeLanguage(vi_, 2), kErrParameter1);
  EXPECT_EQ(driver_.language(), kScpi);
}

using driver_test::Block;

// One packed reply and what a reader must make of it. A result of 1 is a marker that each test
// turns into its reader's own success value; other results are compared as they stand. The stored
// bytes count on failure as well, since blocks taken before the bad one stay in the buffer.
struct BlockCase {
  const char* name;
  std::string reply;
  ViInt32 capacity;
  ViStatus result;  // a reader code, or 1 for "success"
  std::string stored;
};

// The length is explicit because the literal starts with a NUL and would otherwise give an empty
// string.
const std::string kOne("\x00\x00\x80\x3F", 4);
const std::string kEight("12345678");

// The codes every reader shares for the same lie.
std::vector<BlockCase> SharedCases() {
  // Block(kOne) is "#14" and four bytes, Block(kEight) is "#18" and eight. Together they store 4 +
  // 8 = 12 bytes, which just fits a capacity of 12; with 8, four bytes are left after the first
  // block and the second is refused whole. In "#2x8" the two length characters are "x8", which is
  // no number. In "#9000000004" the nine digits 000000004 give a length of 4.
  return {
      {"one real", Block(kOne) + "\n", 64, 1, kOne},
      {"two blocks in order", Block(kOne) + Block(kEight) + "\n", 64, 1, kOne + kEight},
      {"capacity exactly filled", Block(kOne) + Block(kEight) + "\n", 12, 1, kOne + kEight},
      {"block longer than the room left", Block(kOne) + Block(kEight) + "\n", 8, kBlockTooLong, kOne},
      {"block longer than the buffer", Block(std::string(100, 'x')) + "\n", 64, kBlockTooLong, ""},
      {"plain text", "1\n", 64, kNoBlockStart, ""},
      {"garbage before #", "\x01\x02" + Block(kOne) + "\n", 64, kNoBlockStart, ""},
      {"digit count 0", "#0\n", 64, kBadDigitCount, ""},
      {"length not decimal", "#2x8" + kEight + "\n", 64, kBadDigitCount, ""},
      {"long length field", "#9000000004" + kOne + "\n", 64, 1, kOne},
  };
}

// Run takes the reader as a member pointer, so readers with the same signature share the case
// table and the buffer check.
class PeerBlockTest : public PeerTest {
 protected:
  // Sends the query, lets the reply arrive, runs the reader.
  ViStatus Run(const BlockCase& c, ViStatus (ortellVAROX::*reader)(ViSession, ViInt32, ViByte*, ViInt32*),
               std::string* stored, bool close_after = false) {
    TearDown();
    SetUp();
    // A system error here means that the set-up failed before the reader ran; *stored is then left
    // as it was.
    if (Open({Rule{"DATA?", c.reply, close_after}}) < VI_SUCCESS) return VI_ERROR_SYSTEM_ERROR;
    driver_.VAROX_writeInstrData(vi_, "DATA?\n");
    if (!WaitForBytes(static_cast<ViUInt32>(c.reply.size()))) return VI_ERROR_SYSTEM_ERROR;
    // The eight extra bytes are a guard: with a capacity of 64, the byte at index 64 must still be
    // 0xEE after the read.
    std::vector<ViByte> buf(static_cast<std::size_t>(c.capacity) + 8, 0xEE);
    ViInt32 count = -1;
    ViStatus status = (driver_.*reader)(vi_, c.capacity, buf.data(), &count);
    EXPECT_EQ(buf[static_cast<std::size_t>(c.capacity)], 0xEE) << "wrote past the capacity";
    *stored = std::string(buf.begin(), buf.begin() + std::max(count, 0));
    return status;
  }
};

TEST_F(PeerBlockTest, PolledReaderCodes) {
  for (const BlockCase& c : SharedCases()) {
    SCOPED_TRACE(c.name);
    std::string stored;
    const ViStatus status = Run(c, &ortellVAROX::VAROX_CreadInstrDataBinary, &stored);
    // Success is the number of bytes that were waiting, not the number stored: one real stores 4
    // bytes, but the status is 8, with "#14" and the line feed.
    if (c.result == 1)
      EXPECT_EQ(status, static_cast<ViStatus>(c.reply.size())) << "the bytes that were waiting";
    else
      EXPECT_EQ(status, c.result);
    EXPECT_EQ(stored, c.stored);
    // The open left 20000 ms here, so the 10000 expected below comes from the reader.
    ViUInt32 timeout = 0;
    viGetAttribute(vi_, VI_ATTR_TMO_VALUE, &timeout);
    EXPECT_EQ(timeout, 10000u) << "the polled reader leaves its time-out set";
    ViBoolean term = VI_FALSE;
    viGetAttribute(vi_, VI_ATTR_TERMCHAR_EN, &term);
    EXPECT_EQ(term, VI_TRUE) << "a serial session gets its line ending back";
  }
}

// Replies that arrive together, one long enough for several fills of the read-ahead:
// the polled reader takes them one by one, the later ones from what the session holds,
// with the results of reads piece by piece.
TEST_F(PeerBlockTest, RepliesThatCameTogetherAreTakenOneByOne) {
  std::string many;
  // The first two bytes carry the index, so all 1500 groups differ and a lost or swapped block
  // shows. The data is 6000 bytes; as blocks of 7 bytes plus a line feed the reply is 10501.
  for (int i = 0; i < 1500; ++i) many += std::string{static_cast<char>(i), static_cast<char>(i >> 8), 'v', '!'};
  std::string long_reply;
  for (std::size_t at = 0; at < many.size(); at += 4) long_reply += Block(many.substr(at, 4));
  long_reply += "\n";
  struct Step {
    std::string reply;
    ViStatus result;  // 1: success, the bytes still waiting
    std::string stored;
  };
  const std::vector<Step> steps = {
      {long_reply, 1, many},
      {Block(kOne) + "\n", 1, kOne},
      {Block(kOne) + Block(kEight) + "\n", 1, kOne + kEight},
      {"1\n", kNoBlockStart, ""},
  };
  std::string all;
  for (const Step& step : steps) all += step.reply;
  ASSERT_GE(Open({Rule{"DATA?", all}}), VI_SUCCESS);
  driver_.VAROX_writeInstrData(vi_, "DATA?\n");
  ASSERT_TRUE(WaitForBytes(static_cast<ViUInt32>(all.size())));
  // Follows what should still be unread: 10530 bytes at first, then 29, 21 and 2 as the replies
  // are taken. The reader must report these totals even if it holds part of them in its own
  // read-ahead.
  std::size_t waiting = all.size();
  std::vector<ViByte> buf(many.size());
  bool waited = false;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.stored.size());
    // Every other reply comes after a wait, which sets a time-out of its own.
    waited = !waited;
    if (waited) {
      // Differs from the reader's 10000 ms, so the check below fails if the reader takes its
      // time-out for already set.
      ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, 37), VI_SUCCESS);
    }
    ViInt32 count = -1;
    const ViStatus status =
        driver_.VAROX_CreadInstrDataBinary(vi_, static_cast<ViInt32>(buf.size()), buf.data(), &count);
    EXPECT_EQ(status, step.result == 1 ? static_cast<ViStatus>(waiting) : step.result);
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + std::max(count, 0)), step.stored);
    waiting -= step.reply.size();
    ViUInt32 timeout = 0;
    ViBoolean term = VI_FALSE;
    ViUInt16 end_in = 99;
    viGetAttribute(vi_, VI_ATTR_TMO_VALUE, &timeout);
    viGetAttribute(vi_, VI_ATTR_TERMCHAR_EN, &term);
    viGetAttribute(vi_, VI_ATTR_ASRL_END_IN, &end_in);
    EXPECT_EQ(timeout, 10000u);
    EXPECT_EQ(term, VI_TRUE);
    EXPECT_EQ(end_in, VI_ASRL_END_NONE);
  }
  ViUInt32 left = 99;
  viGetAttribute(vi_, VI_ATTR_ASRL_AVAIL_NUM, &left);
  EXPECT_EQ(left, 1u) << "the line feed after the stray byte";
}

TEST_F(PeerBlockTest, BadDigitCountDrainsWhatFollows) {
  // A bad digit count makes the reader empty the line, block and line feed included. A missing
  // block start does not: the test above finds its line feed still waiting.
  BlockCase c{"digit count 0 then more", "#0" + Block(kOne) + "\n", 64, kBadDigitCount, ""};
  std::string stored;
  EXPECT_EQ(Run(c, &ortellVAROX::VAROX_CreadInstrDataBinary, &stored), kBadDigitCount);
  ViUInt32 waiting = 99;
  viGetAttribute(vi_, VI_ATTR_ASRL_AVAIL_NUM, &waiting);
  EXPECT_EQ(waiting, 0u);
  // The drain took one full session time-out (10 s) on the clock, no more.
  EXPECT_GE(clock_.Now().time_since_epoch(), std::chrono::seconds(12));
  // The open's two-second pause and ten seconds of drain make twelve, counted from a fake clock
  // that starts at zero. Waiting out a second time-out would bring it to 22.
  EXPECT_LT(clock_.Now().time_since_epoch(), std::chrono::seconds(13));
}

TEST_F(PeerBlockTest, PolledReaderSaysNotYetWhenNothingWaits) {
  ASSERT_GE(Open({}), VI_SUCCESS);
  ViByte buf[8] = {0x55};
  ViInt32 count = -1;
  EXPECT_EQ(driver_.VAROX_CreadInstrDataBinary(vi_, 8, buf, &count), kNoReplyYet);
  EXPECT_EQ(count, 0);
  // It was 0x55, so even a "not yet" call writes to the buffer, and a caller must not keep earlier
  // data there while polling.
  EXPECT_EQ(buf[0], 0);
}

TEST_F(PeerBlockTest, ShortBlockGivesTheReadStatusOrMinusFive) {
  // The peer hangs up after the short block, so the read ends at once.
  const BlockCase c{"8 announced, 3 sent", "#18abc", 64, 0, "abc"};
  std::string stored;
  const ViStatus polled = Run(c, &ortellVAROX::VAROX_CreadInstrDataBinary, &stored, true);
  EXPECT_LT(polled, 0);
  // Callers repeat the read on kNoReplyYet, so a broken link reported that way would keep them
  // polling.
  EXPECT_NE(polled, kNoReplyYet);
  EXPECT_EQ(stored, "abc");
  EXPECT_EQ(Run(c, &ortellVAROX::VAROX_readInstrDataBinary, &stored, true), kShortBlock);
  EXPECT_EQ(stored, "abc");
  EXPECT_EQ(Run(c, &ortellVAROX::VAROX_SreadInstrDataBinary, &stored, true), kShortBlock);
}

TEST_F(PeerBlockTest, BlockingReaderCodes) {
  auto cases = SharedCases();
  // The first block fills all four bytes, so the second finds no room at all and gives
  // kBufferFull. kBlockTooLong is for a block that exceeds the room there still is.
  cases.push_back({"block after a full buffer", Block(kOne) + Block(kOne) + "\n", 4, kBufferFull, kOne});
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string stored;
    // Run has let the whole reply arrive, so a successful read has nothing to wait for and returns
    // 0.
    const ViStatus status = Run(c, &ortellVAROX::VAROX_readInstrDataBinary, &stored);
    EXPECT_EQ(status, c.result == 1 ? 0 : c.result) << "success is the serial wait in ms";
    EXPECT_EQ(stored, c.stored);
  }
}

TEST_F(PeerBlockTest, TracedReaderWritesEveryByteToItsFile) {
  const std::string& path = trace_path_;
  for (const BlockCase& c : SharedCases()) {
    SCOPED_TRACE(c.name);
    // The reader appends, so bytes from the previous case would otherwise come first in the file.
    std::remove(path.c_str());
    std::string stored;
    const ViStatus status = Run(c, &ortellVAROX::VAROX_SreadInstrDataBinary, &stored);
    if (c.result == 1)
      EXPECT_EQ(status, static_cast<ViStatus>(c.reply.size()));
    else
      EXPECT_EQ(status, c.result);
    EXPECT_EQ(stored, c.stored);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string traced;
    // The character is kept as an int so that a data byte of 0xFF is not taken for the end of the
    // file.
    for (int ch; (ch = std::fgetc(f)) != EOF;) traced += static_cast<char>(ch);
    std::fclose(f);
    if (c.result == 1 || c.result == kNoBlockStart) {
      EXPECT_EQ(traced, c.reply) << "headers and stray bytes too";
    } else {
      // After the other errors the reader may stop early, so the trace only has to match the reply
      // as far as it goes.
      EXPECT_EQ(traced, c.reply.substr(0, traced.size()));
    }
  }
}

TEST_F(PeerBlockTest, BufferedReaderCodes) {
  for (const BlockCase& c : SharedCases()) {
    SCOPED_TRACE(c.name);
    std::string stored;
    const ViStatus status = Run(c, &ortellVAROX::VAROX_BufreadInstrDataBinary, &stored);
    EXPECT_EQ(status, c.result == 1 ? 0 : c.result);
    EXPECT_EQ(stored, c.stored);
  }
}

TEST_F(PeerBlockTest, RawReaderReturnsTheBytesUnparsed) {
  const std::string reply = Block(kOne) + "\n";
  ASSERT_GE(Open({Rule{"DATA?", reply}}), VI_SUCCESS);
  driver_.VAROX_writeInstrData(vi_, "DATA?\n");
  ASSERT_TRUE(WaitForBytes(static_cast<ViUInt32>(reply.size())));
  // The reply is 8 bytes long, so these four are "#14" and the first data byte: the header is
  // handed over as it came.
  ViByte buf[4] = {};
  ViInt32 count = 0;
  EXPECT_GE(driver_.VAROX_readBufferDataBinary(vi_, buf, 4, &count), VI_SUCCESS);
  EXPECT_EQ(count, 4) << "never more than the buffer holds";
  EXPECT_EQ(std::string(buf, buf + 4), reply.substr(0, 4));
}

}  // namespace
}  // namespace driver
