// viPrintf / viScanf / viQueryf through a serial session on a pseudo-terminal.

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "tests/visa/test_support.h"

namespace visa_test {
namespace {

// Drives the formatted calls on vi_, a serial session whose far end is pty_: Send supplies what an
// instrument would say, Receive returns what the session put on the wire. The base SetUp comes
// first because it makes vi_ usable; the termination character is then switched on so that reads
// can end at a line end. Text waiting in the write or read buffer carries over from one call to
// the next, so the order of statements inside a test matters.
class FormattedTest : public PtySessionTest {
 protected:
  void SetUp() override {
    PtySessionTest::SetUp();
    ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
  }
};

TEST_F(FormattedTest, PrintfFormatsAndGoesOutAtTheLineEnd) {
  ASSERT_EQ(viPrintf(vi_, "CONF %d,%ld,%hd;", 5, 70000L, static_cast<short>(-3)), VI_SUCCESS);
  EXPECT_EQ(pty_.Receive(5), "") << "flush-when-full keeps text without a line end";
  // The line end sends the kept text of the first call together with this one, so both arrive in a
  // single Receive.
  ASSERT_EQ(viPrintf(vi_, "%s %.3f %e %c%%\n", "VOLT", 1.5, 2.0, 'X'), VI_SUCCESS);
  EXPECT_EQ(pty_.Receive(), "CONF 5,70000,-3;VOLT 1.500 2.000000e+00 X%\n");
  ASSERT_EQ(viPrintf(vi_, "%s", "*CLS\n"), VI_SUCCESS);
  EXPECT_EQ(pty_.Receive(), "*CLS\n") << "a line end from an argument goes out too";
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_WR_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS), VI_SUCCESS);
  ASSERT_EQ(viPrintf(vi_, "%04x|%-3s|%+i", 255, "a", 7), VI_SUCCESS);
  EXPECT_EQ(pty_.Receive(), "00ff|a  |+7");
  EXPECT_EQ(viPrintf(vi_, "%b", 1), VI_ERROR_NSUP_FMT);
}

TEST_F(FormattedTest, PrintfTakesEachArgumentAtItsLength) {
  // The modifiers cut values down: 0x1ff as %hhx keeps the byte ff, 65537 as %hu leaves 1. Width 5
  // pads 3.14 with a space, hence the double space.
  ASSERT_EQ(viPrintf(vi_, "%llu %lld %zu %zd %hhx %hu %o %X %5.2Lf %g %F %i\n", 18446744073709551615ull,
                     -9000000000LL, std::size_t{7}, static_cast<ssize_t>(-7), 0x1ff, 65537u, 8u, 255u, 3.14159L,
                     0.0001, 1.5, 42),
            VI_SUCCESS);
  EXPECT_EQ(pty_.Receive(), "18446744073709551615 -9000000000 7 -7 ff 1 10 FF  3.14 0.0001 1.500000 42\n");
  // A known conversion with a length that does not fit it gives VI_ERROR_INV_FMT, unlike the
  // unsupported %b.
  EXPECT_EQ(viPrintf(vi_, "%Lx\n", 1u), VI_ERROR_INV_FMT);
  EXPECT_EQ(viPrintf(vi_, "%hs\n", "x"), VI_ERROR_INV_FMT);
}

TEST_F(FormattedTest, ScanfReadsTheDirectivesOfTheStatusQueries) {
  pty_.Send("+0\n");
  short tst = 99;
  ASSERT_EQ(viScanf(vi_, "%hd", &tst), VI_SUCCESS);
  EXPECT_EQ(tst, 0);

  pty_.Send("-12,\"Parameter error\"\n");
  int code = 0;
  char msg[64] = {};
  // %t takes everything through the line end, quotes and line end included, where %s would stop at
  // white space.
  ASSERT_EQ(viScanf(vi_, "%d,%t", &code, msg), VI_SUCCESS);
  EXPECT_EQ(code, -12);
  EXPECT_STREQ(msg, "\"Parameter error\"\n");

  pty_.Send("ORTELL,VARO4,101234,2.10\n");
  char maker[32], model[32], rest[64];
  // Each set stops before a comma and the literal comma in the format consumes it; commas after
  // the second one stay in rest.
  ASSERT_EQ(viScanf(vi_, "%[^,],%[^,],%t", maker, model, rest), VI_SUCCESS);
  EXPECT_STREQ(maker, "ORTELL");
  EXPECT_STREQ(model, "VARO4");
  EXPECT_STREQ(rest, "101234,2.10\n");

  pty_.Send("2.5E+01 -1e-3 7 word\n");
  double d = 0;
  float f = 0;
  long l = 0;
  char w[8];
  ASSERT_EQ(viScanf(vi_, "%lf %f %ld %s", &d, &f, &l, w), VI_SUCCESS);
  EXPECT_DOUBLE_EQ(d, 25.0);
  EXPECT_FLOAT_EQ(f, -0.001f);
  EXPECT_EQ(l, 7);
  EXPECT_STREQ(w, "word");
}

TEST_F(FormattedTest, NumbersAreReadInTheCLocaleWhateverTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale may overwrite the string it returned.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing; then this proves less
  pty_.Send("3.25\n");
  double d = 0;
  // With a decimal comma in force, a locale-bound parser would stop after 3.
  ASSERT_EQ(viScanf(vi_, "%lf", &d), VI_SUCCESS);
  EXPECT_DOUBLE_EQ(d, 3.25);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(FormattedTest, MismatchAndTimeOutAreFailures) {
  pty_.Send("abc\n");
  int v = 42;
  EXPECT_EQ(viScanf(vi_, "%d", &v), VI_ERROR_INV_FMT);
  EXPECT_EQ(v, 42);
  char word[8] = {};
  ASSERT_EQ(viScanf(vi_, "%s", word), VI_SUCCESS) << "flush-disable keeps what did not match";
  EXPECT_STREQ(word, "abc");
  // Only the line end after abc is left; %d skips it as white space and waits, so this is a
  // time-out, not a mismatch.
  EXPECT_EQ(viScanf(vi_, "%d", &v), VI_ERROR_TMO);
  EXPECT_EQ(v, 42);
  // White space is matched against input too: a wait for the next message with " "
  // tells whether one came, and leaves its first byte to be read.
  EXPECT_EQ(viScanf(vi_, " "), VI_ERROR_TMO);
  pty_.Send("  7\n");
  EXPECT_EQ(viScanf(vi_, " "), VI_SUCCESS);
  ASSERT_EQ(viScanf(vi_, "%d", &v), VI_SUCCESS);
  EXPECT_EQ(v, 7);
}

TEST_F(FormattedTest, FlushOnAccessDropsTheRestOfTheMessageOnly) {
  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_RD_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS), VI_SUCCESS);
  pty_.Send("1 2 3\n4\n");
  int a = 0, b = 0;
  ASSERT_EQ(viScanf(vi_, "%d", &a), VI_SUCCESS);
  // The first call took 1 and dropped " 2 3" with its line end; the second message survives, so b
  // is 4.
  ASSERT_EQ(viScanf(vi_, "%d", &b), VI_SUCCESS);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 4);
}

TEST_F(FormattedTest, QueryWritesThenReads) {
  // The peer answers before the query is even sent; the order on the wire is what counts.
  pty_.Send("1\n");
  char reply[8] = {};
  // Both formats draw on one argument list: the line end feeds the %s of the write, and reply is
  // what remains for the read.
  ASSERT_EQ(viQueryf(vi_, "*OPC?%s", "%t", "\n", reply), VI_SUCCESS);
  EXPECT_STREQ(reply, "1\n");
  EXPECT_EQ(pty_.Receive(), "*OPC?\n");
}

}  // namespace
}  // namespace visa_test
