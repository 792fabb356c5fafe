// The read rules over a real stream (a socketpair), with the session's read-ahead
// buffer as small as 1..10 bytes so every message is reassembled from many fills.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "base/clock.h"
#include "visa/fd_io.h"
#include "visa/read_rules.h"

namespace visa {
namespace {

class SocketPair {
 public:
  SocketPair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
    peer_ = Fd(fds[0]);
    source_ = std::make_unique<FdBackend>(Fd(fds[1]), base::SystemClockInstance(), true);
  }
  void Send(const std::string& s) { ASSERT_EQ(::write(peer_.get(), s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  void Hangup() { peer_.Reset(); }
  FdBackend& source() { return *source_; }

 private:
  Fd peer_;
  std::unique_ptr<FdBackend> source_;
};

struct Expect {
  ViStatus status;
  std::string data;
};

struct RulesCase {
  const char* name;
  std::string stream;
  ReadRules rules;
  std::size_t count;
  std::vector<Expect> reads;  // successive reads of `count` bytes
};

ReadRules Term(bool en, bool is_end = false) {
  ReadRules r;
  r.termchar_en = en;
  r.termchar_is_end = is_end;
  return r;
}

std::string ReadOnce(InputBuffer& buf, ByteSource& src, const ReadRules& rules, std::size_t count, ViStatus* st,
                     TimePoint deadline) {
  std::string out(count, '\0');
  const ReadResult r = ReadWithRules(buf, src, rules, reinterpret_cast<std::uint8_t*>(out.data()), count, deadline);
  *st = r.status;
  out.resize(r.count);
  return out;
}

TEST(ReadRules, ReassembledAcrossEveryChunkSize) {
  const std::vector<RulesCase> cases = {
      {"termchar ends each read, the rest waits", "ab\ncd\nef", Term(true), 100,
       {{VI_SUCCESS_TERM_CHAR, "ab\n"}, {VI_SUCCESS_TERM_CHAR, "cd\n"}}},
      {"count before termchar", "abcdef\n", Term(true), 4,
       {{VI_SUCCESS_MAX_CNT, "abcd"}, {VI_SUCCESS_TERM_CHAR, "ef\n"}}},
      {"termchar exactly at count", "abc\nx", Term(true), 4, {{VI_SUCCESS_TERM_CHAR, "abc\n"}}},
      {"termchar off reads through it", "ab\ncd\n", Term(false), 5, {{VI_SUCCESS_MAX_CNT, "ab\ncd"}}},
      {"serial END_IN termchar is END", "ab\ncd", Term(false, true), 10, {{VI_SUCCESS, "ab\n"}}},
      {"END takes precedence over termchar", "ab\n", Term(true, true), 10, {{VI_SUCCESS, "ab\n"}}},
      {"binary with LF inside, termchar off", std::string("\x01\n\x00\x7f", 4), Term(false), 4,
       {{VI_SUCCESS_MAX_CNT, std::string("\x01\n\x00\x7f", 4)}}},
      {"one-byte header reads", "#14abcd\n", Term(false), 1,
       {{VI_SUCCESS_MAX_CNT, "#"}, {VI_SUCCESS_MAX_CNT, "1"}, {VI_SUCCESS_MAX_CNT, "4"}}},
  };
  for (const RulesCase& c : cases) {
    for (std::size_t chunk = 1; chunk <= 10; ++chunk) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      SocketPair sp;
      sp.Send(c.stream);
      InputBuffer buf(chunk);
      const TimePoint deadline = base::SystemClockInstance().Now() + std::chrono::milliseconds(500);
      for (const Expect& e : c.reads) {
        ViStatus st = 0;
        EXPECT_EQ(ReadOnce(buf, sp.source(), c.rules, c.count, &st, deadline), e.data);
        EXPECT_EQ(st, e.status);
      }
    }
  }
}

TEST(ReadRules, TimeOutKeepsThePartialCountAndTheNextReadGoesOn) {
  for (std::size_t chunk = 1; chunk <= 10; ++chunk) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    SocketPair sp;
    sp.Send("par");
    InputBuffer buf(chunk);
    auto& clock = base::SystemClockInstance();
    const auto start = clock.Now();
    ViStatus st = 0;
    EXPECT_EQ(ReadOnce(buf, sp.source(), Term(true), 10, &st, start + std::chrono::milliseconds(20)), "par");
    EXPECT_EQ(st, VI_ERROR_TMO);
    const auto took = clock.Now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(20));
    EXPECT_LT(took, std::chrono::milliseconds(400));  // never far past the time-out
    sp.Send("tial\n");
    EXPECT_EQ(ReadOnce(buf, sp.source(), Term(true), 10, &st, clock.Now() + std::chrono::milliseconds(200)),
              "tial\n");
    EXPECT_EQ(st, VI_SUCCESS_TERM_CHAR);
  }
}

TEST(ReadRules, ImmediateTimeOutTakesOnlyWhatIsThere) {
  SocketPair sp;
  sp.Send("xy");
  InputBuffer buf(64);
  ViStatus st = 0;
  auto& clock = base::SystemClockInstance();
  EXPECT_EQ(ReadOnce(buf, sp.source(), Term(true), 10, &st, clock.Now()), "xy");
  EXPECT_EQ(st, VI_ERROR_TMO);
}

TEST(ReadRules, PeerGoneIsConnectionLostAfterTheLastBytes) {
  SocketPair sp;
  sp.Send("last");
  sp.Hangup();
  InputBuffer buf(3);
  ViStatus st = 0;
  auto& clock = base::SystemClockInstance();
  EXPECT_EQ(ReadOnce(buf, sp.source(), Term(true), 10, &st, clock.Now() + std::chrono::milliseconds(200)), "last");
  EXPECT_EQ(st, VI_ERROR_CONN_LOST);
}

TEST(ReadRules, OneByteReadsAfterAFillCostNoFurtherFill) {
  // A source that counts fills, around the real socket source.
  struct Counting : ByteSource {
    explicit Counting(ByteSource& s) : inner(s) {}
    Chunk Fill(std::uint8_t* b, std::size_t max, TimePoint d) override {
      ++fills;
      return inner.Fill(b, max, d);
    }
    ByteSource& inner;
    int fills = 0;
  };
  SocketPair sp;
  sp.Send("#15hello\n");
  Counting src(sp.source());
  InputBuffer buf(4096);
  auto& clock = base::SystemClockInstance();
  ViStatus st = 0;
  std::string got;
  for (int i = 0; i < 9; ++i) got += ReadOnce(buf, src, Term(false), 1, &st, clock.Now() + std::chrono::milliseconds(200));
  EXPECT_EQ(got, "#15hello\n");
  EXPECT_EQ(src.fills, 1);
}

}  // namespace
}  // namespace visa

namespace visa {
namespace {

TEST(ReadRules, SuppressedEndReadsOnToTheCount) {
  SocketPair sp;
  sp.Send("ab\ncd");
  InputBuffer buf(8);
  ReadRules rules = Term(false, true);
  rules.suppress_end = true;
  ViStatus st = 0;
  EXPECT_EQ(ReadOnce(buf, sp.source(), rules, 5, &st, base::SystemClockInstance().Now() + std::chrono::milliseconds(200)),
            "ab\ncd");
  EXPECT_EQ(st, VI_SUCCESS_MAX_CNT);
}

}  // namespace
}  // namespace visa
