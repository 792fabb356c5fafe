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

// Sends known byte streams and compares the bytes and VISA status of successive reads with the
// expected ones. The bytes go into the socket first; ReadOnce then calls ReadWithRules, which
// works on an InputBuffer that refills from a ByteSource. The buffer is kept between the reads of
// a run, so what one read leaves behind is where the next has to start. Counting and EndAt wrap
// the socket source to count fills or to add END marks. The InputBuffer tests at the end drive the
// buffer directly.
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

// Two ways for the same byte to stop a read: `en` gives VI_SUCCESS_TERM_CHAR, `is_end` gives
// VI_SUCCESS, and with both set the cases expect VI_SUCCESS. The character itself stays at the
// ReadRules default, which the cases take to be the line feed.
ReadRules Term(bool en, bool is_end = false) {
  ReadRules r;
  r.termchar_en = en;
  r.termchar_is_end = is_end;
  return r;
}

ReadRules LastBit() {
  ReadRules r;
  r.last_bit_is_end = true;
  return r;
}

// `out` starts at full size so that ReadWithRules can write into it, then shrinks to the count
// reported. A read that times out or loses its peer thus still hands back the bytes that came
// before.
std::string ReadOnce(InputBuffer& buf, ByteSource& src, const ReadRules& rules, std::size_t count, ViStatus* st,
                     TimePoint deadline) {
  std::string out(count, '\0');
  const ReadResult r = ReadWithRules(buf, src, rules, reinterpret_cast<std::uint8_t*>(out.data()), count, deadline);
  *st = r.status;
  out.resize(r.count);
  return out;
}

// Successive reads of `count` bytes, each checked against its expected bytes and status.
void ExpectReads(InputBuffer& buf, ByteSource& src, const ReadRules& rules, std::size_t count,
                 const std::vector<Expect>& reads) {
  // One absolute deadline covers the whole list. The data is already in the socket, so a read that
  // wrongly asks for more fails within 500 ms instead of hanging.
  const TimePoint deadline = base::SystemClockInstance().Now() + std::chrono::milliseconds(500);
  for (const Expect& e : reads) {
    ViStatus st = 0;
    EXPECT_EQ(ReadOnce(buf, src, rules, count, &st, deadline), e.data);
    EXPECT_EQ(st, e.status);
  }
}

TEST(ReadRules, ReassembledAcrossEveryChunkSize) {
  // With a count of 4, "abcdef\n" gives "abcd" by count, then "ef\n" by termchar; in "abc\n" both
  // limits fall on the same byte and the termchar status wins. The string with a zero byte passes
  // its length, since a C string would end there. "ab\xc1" is a literal of its own because a hex
  // escape would run on into the "cd".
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
      {"serial END_IN last bit", "ab\xc1" "cd\xe2", LastBit(), 100, {{VI_SUCCESS, "ab\xc1"}, {VI_SUCCESS, "cd\xe2"}}},
      {"termchar found past a long run", std::string(37, 'x') + "\nyy\n", Term(true), 100,
       {{VI_SUCCESS_TERM_CHAR, std::string(37, 'x') + "\n"}, {VI_SUCCESS_TERM_CHAR, "yy\n"}}},
      {"blind reads larger than the buffer keep the stream in order", "0123456789abcdefghijKLMNOPQRST", Term(false), 12,
       {{VI_SUCCESS_MAX_CNT, "0123456789ab"}, {VI_SUCCESS_MAX_CNT, "cdefghijKLMN"}}},
  };
  for (const RulesCase& c : cases) {
    for (std::size_t chunk = 1; chunk <= 10; ++chunk) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      // Several cases leave bytes unread, so a new pair and buffer keep them out of the next run.
      SocketPair sp;
      sp.Send(c.stream);
      InputBuffer buf(chunk);
      ExpectReads(buf, sp.source(), c.rules, c.count, c.reads);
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
    // Three bytes meet neither the count of 10 nor the termchar, so the read waits out its 20 ms.
    // What it returned counts as delivered: the next read starts at "tial\n" and does not repeat
    // "par".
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
  // The deadline has already come when the read starts, yet the two waiting bytes are taken. The
  // time-out is reported because neither ten bytes nor a line feed was there.
  EXPECT_EQ(ReadOnce(buf, sp.source(), Term(true), 10, &st, clock.Now()), "xy");
  EXPECT_EQ(st, VI_ERROR_TMO);
}

TEST(ReadRules, PeerGoneIsConnectionLostAfterTheLastBytes) {
  SocketPair sp;
  sp.Send("last");
  sp.Hangup();
  // Four bytes do not fit in a buffer of 3, so the loss must not hide the part that comes after
  // the first three.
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
  // All nine bytes were sent beforehand and fit in the buffer, so the first read brings them in
  // together and the other eight are served from memory. Reading a block header byte by byte then
  // costs no system call per byte.
  for (int i = 0; i < 9; ++i) got += ReadOnce(buf, src, Term(false), 1, &st, clock.Now() + std::chrono::milliseconds(200));
  EXPECT_EQ(got, "#15hello\n");
  EXPECT_EQ(src.fills, 1);
}

TEST(ReadRules, SuppressedEndReadsOnToTheCount) {
  SocketPair sp;
  sp.Send("ab\ncd");
  InputBuffer buf(8);
  // The line feed at offset 2 would end this read with VI_SUCCESS after "ab\n". With END
  // suppressed and termchar_en off, nothing but the count of 5 is left to end it.
  ReadRules rules = Term(false, true);
  rules.suppress_end = true;
  ViStatus st = 0;
  EXPECT_EQ(ReadOnce(buf, sp.source(), rules, 5, &st, base::SystemClockInstance().Now() + std::chrono::milliseconds(200)),
            "ab\ncd");
  EXPECT_EQ(st, VI_SUCCESS_MAX_CNT);
}

// The bytes of a real socket with END at chosen stream offsets, as a bus with an END
// line delivers them: a fill stops at the byte that carries END.
class EndAt : public ByteSource {
 public:
  // `ends` holds zero-based offsets in the whole stream, in ascending order because `next_` does
  // not go back. `inner` is borrowed and must outlive this object.
  EndAt(ByteSource& inner, std::vector<std::size_t> ends) : inner_(inner), ends_(std::move(ends)) {}
  // With ends {1, 6} and room for 10, the first fill asks for 1 - 0 + 1 = 2 bytes and carries END.
  // The next one passes over the mark at 1, now behind offset 2, and asks for 6 - 2 + 1 = 5.
  Chunk Fill(std::uint8_t* buf, std::size_t max, TimePoint deadline) override {
    while (next_ < ends_.size() && ends_[next_] < offset_) ++next_;
    const bool capped = next_ < ends_.size() && ends_[next_] - offset_ < max;
    Chunk c = inner_.Fill(buf, capped ? ends_[next_] - offset_ + 1 : max, deadline);
    offset_ += c.count;
    // END is set when the last byte received is the marked one. A fill that stops short of the
    // mark leaves it pending for a later fill.
    c.end = c.count > 0 && next_ < ends_.size() && offset_ == ends_[next_] + 1;
    return c;
  }

 private:
  ByteSource& inner_;
  std::vector<std::size_t> ends_;
  std::size_t next_ = 0;
  std::size_t offset_ = 0;
};

TEST(ReadRules, EndMarksEndReadsWhetherBufferedOrStraightIntoTheCaller) {
  struct Case {
    const char* name;
    ReadRules rules;
    std::size_t count;
    std::vector<Expect> reads;
  };
  // "ab" END, "cdefg" END, "h" END, "ij\nk" END
  const std::string stream = "abcdefghij\nk";
  const std::vector<std::size_t> ends = {1, 6, 7, 11};
  ReadRules suppressed;
  suppressed.suppress_end = true;
  // With a count of 3, "cdefg" splits into "cde" by count and "fg" by the END on 'g'. With
  // termchar on, the line feed stops a read one byte before the END, so 'k' comes alone with
  // VI_SUCCESS. The suppressed read runs over the marks at 1, 6 and 7 to reach nine bytes.
  const std::vector<Case> cases = {
      {"count above every message", Term(false), 100,
       {{VI_SUCCESS, "ab"}, {VI_SUCCESS, "cdefg"}, {VI_SUCCESS, "h"}, {VI_SUCCESS, "ij\nk"}}},
      {"count cuts a message, the rest keeps its END", Term(false), 3,
       {{VI_SUCCESS, "ab"}, {VI_SUCCESS_MAX_CNT, "cde"}, {VI_SUCCESS, "fg"}, {VI_SUCCESS, "h"},
        {VI_SUCCESS_MAX_CNT, "ij\n"}, {VI_SUCCESS, "k"}}},
      {"termchar before END", Term(true), 100,
       {{VI_SUCCESS, "ab"}, {VI_SUCCESS, "cdefg"}, {VI_SUCCESS, "h"}, {VI_SUCCESS_TERM_CHAR, "ij\n"},
        {VI_SUCCESS, "k"}}},
      {"suppressed END reads on", suppressed, 9, {{VI_SUCCESS_MAX_CNT, "abcdefghi"}}},
  };
  for (const Case& c : cases) {
    for (std::size_t capacity = 1; capacity <= 10; ++capacity) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(capacity));
      SocketPair sp;
      sp.Send(stream);
      EndAt src(sp.source(), ends);
      InputBuffer buf(capacity);
      ExpectReads(buf, src, c.rules, c.count, c.reads);
    }
  }
}

TEST(ReadRules, LargeBlindReadSkipsTheBufferButTermcharReadsKeepTheRest) {
  const std::string body(3000, 'x');
  SocketPair sp;
  sp.Send(body + "\ntail");
  InputBuffer buf(16);
  const TimePoint deadline = base::SystemClockInstance().Now() + std::chrono::milliseconds(500);
  ViStatus st = 0;
  // With no byte to look for and a request far above the capacity of 16, the data can go straight
  // to the caller without fetching too much.
  EXPECT_EQ(ReadOnce(buf, sp.source(), Term(false), 1000, &st, deadline), body.substr(0, 1000));
  EXPECT_EQ(st, VI_SUCCESS_MAX_CNT);
  EXPECT_TRUE(buf.empty()) << "nothing read ahead beyond the request";
  // The line feed can be anywhere in the 2005 bytes left, so this read may fetch part of "tail"
  // along with it. Those bytes have to stay for the next read.
  EXPECT_EQ(ReadOnce(buf, sp.source(), Term(true), 5000, &st, deadline), body.substr(1000) + "\n");
  EXPECT_EQ(st, VI_SUCCESS_TERM_CHAR);
  EXPECT_EQ(ReadOnce(buf, sp.source(), Term(true), 5000, &st, base::SystemClockInstance().Now()), "tail");
  EXPECT_EQ(st, VI_ERROR_TMO);
}

// The buffer on its own: appends behind unread bytes, compaction when the room at the
// back runs out, END marks moving with their bytes, bytes put back in front.
TEST(InputBufferTest, AppendsCompactsAndKeepsEndMarksWithTheirBytes) {
  enum class Op { Fill, Consume, Unpop, UnpopEnd };
  struct Step {
    Op op;
    std::size_t n;          // bytes to consume / byte value to put back
    std::string contents;   // unread bytes afterwards
    std::size_t next_end;   // offset of the first END mark afterwards
  };
  constexpr std::size_t kNone = InputBuffer::kNoEnd;
  // Stream "abcd" END "efghijkl" END "mn" END, a buffer of 8.
  const std::vector<Step> steps = {
      {Op::Fill, 0, "abcd", 3},
      {Op::Consume, 1, "bcd", 2},
      {Op::Fill, 0, "bcdefghi", 2},       // appended behind the unread bytes
      {Op::Consume, 3, "efghi", kNone},   // the mark went with its byte
      {Op::UnpopEnd, 'd', "defghi", 0},
      {Op::Unpop, 'c', "cdefghi", 1},
      {Op::Consume, 1, "defghi", 0},
      {Op::Fill, 0, "defghijk", 0},       // moved to the front to make room, mark and all
      {Op::Consume, 1, "efghijk", kNone},
      {Op::Fill, 0, "efghijkl", 7},       // moved again, the new mark behind
      {Op::Consume, 8, "", kNone},
      {Op::Fill, 0, "mn", 1},
      {Op::Consume, 1, "n", 0},
      {Op::UnpopEnd, 'm', "mn", 0},
      {Op::Consume, 1, "n", 0},           // the later mark is still there
  };
  SocketPair sp;
  sp.Send("abcdefghijklmn");
  // The marks fall on 'd', 'l' and 'n'. The five fills bring 4, 5, 2, 1 and 2 bytes, limited by
  // the next mark or by the room left: with "bcd" unread, 8 - 3 = 5 bytes fit.
  EndAt src(sp.source(), {3, 11, 13});
  InputBuffer buf(8);
  const TimePoint deadline = base::SystemClockInstance().Now() + std::chrono::milliseconds(500);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    switch (step.op) {
      case Op::Fill: EXPECT_GE(buf.FillFrom(src, deadline).status, VI_SUCCESS); break;
      case Op::Consume: buf.Consume(step.n); break;
      case Op::Unpop: buf.Unpop(static_cast<std::uint8_t>(step.n), false); break;
      case Op::UnpopEnd: buf.Unpop(static_cast<std::uint8_t>(step.n), true); break;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf.data()), buf.size()), step.contents);
    EXPECT_EQ(buf.NextEnd(), step.next_end);
  }
}

TEST(InputBufferTest, BytesPutBackAfterAClearComeFirst) {
  InputBuffer buf(4);
  buf.Unpop('z', true);
  // Bytes are put back last one first, as each goes in front of those before it. The mark on 'z'
  // moves from offset 0 to 1.
  buf.Unpop('y', false);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf.data()), buf.size()), "yz");
  EXPECT_EQ(buf.NextEnd(), 1u);
  buf.Clear();
  EXPECT_TRUE(buf.empty());
  EXPECT_EQ(buf.NextEnd(), InputBuffer::kNoEnd);
}

// A plain copy takes only bytes no rule could stop at, whatever fills, reads past an
// END mark and bytes put back did to the buffer; a refused one leaves it as it was.
TEST(InputBufferTest, PlainCopiesStopWhereTheRulesCould) {
  enum class Op { Plain, Consume, Unpop };
  struct Step {
    Op op;
    std::size_t n;     // bytes asked for / consumed / byte value put back
    const char* data;  // a plain copy's bytes, null when refused
  };
  struct Case {
    const char* name;
    // Sets how far ServePlain may go. UpToEnd refuses four bytes of "abcd" because 'd' carries
    // END, but serves three; All copies across the marks.
    InputBuffer::Plain plain;
    std::vector<Step> steps;
  };
  using P = InputBuffer::Plain;
  // "abcd" END "efgh" END, both fills in the buffer.
  const std::vector<Case> cases = {
      {"no plain copies", P::None, {{Op::Plain, 1, nullptr}, {Op::Consume, 2, nullptr}, {Op::Plain, 1, nullptr}}},
      {"up to the END mark", P::UpToEnd,
       {{Op::Plain, 4, nullptr},
        {Op::Plain, 3, "abc"},
        {Op::Plain, 1, nullptr},  // the byte that carried END
        {Op::Consume, 1, nullptr},
        {Op::Plain, 3, "efg"},
        {Op::Unpop, 'g', nullptr},
        {Op::Plain, 2, nullptr},  // "gh": the put-back byte, then the next END
        {Op::Plain, 1, "g"},
        {Op::Plain, 1, nullptr}}},
      {"END marks suppressed", P::All,
       {{Op::Plain, 9, nullptr}, {Op::Plain, 8, "abcdefgh"}, {Op::Plain, 1, nullptr}, {Op::Unpop, 'h', nullptr},
        {Op::Plain, 1, "h"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocketPair sp;
    sp.Send("abcdefgh");
    EndAt src(sp.source(), {3, 7});
    InputBuffer buf(8);
    buf.set_plain(c.plain);
    const TimePoint deadline = base::SystemClockInstance().Now() + std::chrono::milliseconds(500);
    // The steps depend on these counts: the first fill is cut at 'd' and the second adds "efgh"
    // behind it, which puts a mark in the middle of the unread bytes.
    ASSERT_EQ(buf.FillFrom(src, deadline).count, 4u);
    ASSERT_EQ(buf.FillFrom(src, deadline).count, 4u);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      const std::string before(reinterpret_cast<const char*>(buf.data()), buf.size());
      std::string out(step.n, '\0');
      switch (step.op) {
        case Op::Consume: buf.Consume(step.n); continue;
        case Op::Unpop: buf.Unpop(static_cast<std::uint8_t>(step.n), false); continue;
        case Op::Plain: break;
      }
      // A copy is all or nothing: nine bytes asked of eight are refused whole, and the buffer must
      // still equal `before`.
      const bool served = buf.ServePlain(reinterpret_cast<std::uint8_t*>(out.data()), step.n);
      EXPECT_EQ(served, step.data != nullptr);
      if (served) {
        EXPECT_EQ(out, step.data);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf.data()), buf.size()), before.substr(step.n));
      } else {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf.data()), buf.size()), before);
      }
    }
  }
}

}  // namespace
}  // namespace visa
