// A parser sees the session's read-ahead in place: what a fill brought and nothing more,
// and what it takes is gone from the session's input.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/visa/test_support.h"
#include "visa/read_ahead.h"

namespace visa_test {
namespace {

// Records what the parser saw and takes `take` bytes.
struct Seen {
  std::size_t take = 0;
  std::string bytes;
  std::size_t held = 0;
  bool termchar_en = false;
  static std::size_t Parse(void* context, const visa::ReadAhead& r) {
    auto& self = *static_cast<Seen*>(context);
    self.bytes.assign(reinterpret_cast<const char*>(r.data), r.size);
    self.held = r.held;
    self.termchar_en = r.rules->termchar_en;
    return self.take;
  }
};

class ReadAheadTest : public PtySessionTest {
 protected:
  // Real I/O: the master's bytes reach the slave asynchronously.
  void WaitForWaiting(ViUInt32 n) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    ViUInt32 waiting = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (viGetAttribute(vi_, VI_ATTR_ASRL_AVAIL_NUM, &waiting) >= VI_SUCCESS && waiting >= n) return;
    }
    FAIL() << "only " << waiting << " of " << n << " bytes arrived";
  }
};

TEST_F(ReadAheadTest, SeesWhatAFillBroughtAndDropsWhatItTakes) {
  pty_.Send("abc\nDEF");
  WaitForWaiting(7);
  ViStatus st = VI_SUCCESS;
  EXPECT_EQ(ReadString(vi_, 1, &st), "a");  // the fill takes all seven
  pty_.Send("GHI");
  WaitForWaiting(9);

  Seen seen;
  seen.take = 3;
  ASSERT_EQ(visa::ParseReadAhead(vi_, &Seen::Parse, &seen), VI_SUCCESS);
  EXPECT_EQ(seen.bytes, "bc\nDEF") << "the line's bytes are not read";
  EXPECT_EQ(seen.held, 6u);
  EXPECT_FALSE(seen.termchar_en);

  ViUInt32 waiting = 0;
  ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_ASRL_AVAIL_NUM, &waiting), VI_SUCCESS);
  EXPECT_EQ(waiting, 6u) << "the count stays exact: read-ahead and line";
  EXPECT_EQ(ReadString(vi_, 6, &st), "DEFGHI");

  ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
  seen = Seen{};
  ASSERT_EQ(visa::ParseReadAhead(vi_, &Seen::Parse, &seen), VI_SUCCESS);
  EXPECT_EQ(seen.bytes, "");
  EXPECT_TRUE(seen.termchar_en) << "the rules as the attributes set them";
}

TEST_F(ReadAheadTest, OnlyAnInstrumentSessionOfOursHasOne) {
  Seen seen;
  EXPECT_EQ(visa::ParseReadAhead(rm_, &Seen::Parse, &seen), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(visa::ParseReadAhead(0x80000001u, &Seen::Parse, &seen), VI_ERROR_NSUP_OPER);
  EXPECT_EQ(visa::ParseReadAhead(vi_ + 1, &Seen::Parse, &seen), VI_ERROR_INV_OBJECT);
}

}  // namespace
}  // namespace visa_test
