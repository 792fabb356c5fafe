// The reply forms the program asks for, read back through the driver's polled block
// reader over the in-process analyzer, as a run reads them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "driver/ortellVAROX.h"
#include "sim/analyzer.h"
#include "visa/visa_config.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

class ReplyForms : public ::testing::Test {
 protected:
  void SetUp() override {
    visa::ResetForTests();
    visa::SetClock(clock_);
    visa::LoadAliasText("ASRL1::INSTR = sim:VARO4\n");
    driver_ = std::make_unique<driver::ortellVAROX>(
        clock_, [this](const std::string& t, const std::string& x) { popups_ += t + "|" + x + "\n"; });
    ASSERT_GE(driver_->VAROX_init(driver::kSerial, 0, 1, 115200, VI_FALSE, VI_FALSE, &vi_, 0),
              VI_SUCCESS)
        << popups_;
    ASSERT_EQ(driver_->VAROX_changeLanguage(vi_, driver::kShort), 1);
    ASSERT_EQ(driver_->VAROX_writeCmdwithOPCwaitB(vi_, "FRMT PACKED;*OPC?\n"), VI_SUCCESS);
    analyzer_ = visa::SimAnalyzer("ASRL1::INSTR");
    ASSERT_NE(analyzer_, nullptr);
  }
  void TearDown() override {
    driver_.reset();
    visa::ResetForTests();
  }

  /// Sends `query` and reads its reply as the run does; the words, or none on failure.
  std::vector<std::uint32_t> Words(const char* query) {
    if (driver_->VAROX_writeInstrData(vi_, query) < 0) return {};
    return Read();
  }
  std::vector<std::uint32_t> Read() {
    std::vector<ViByte> buf(4096);
    ViInt32 count = 0;
    for (int i = 0; i < 100000; ++i) {
      const ViStatus rc = driver_->VAROX_CreadInstrDataBinary(vi_, static_cast<ViInt32>(buf.size()),
                                                              buf.data(), &count);
      if (rc == driver::kNoReplyYet) {
        clock_.SleepFor(100us);
        continue;
      }
      if (rc < 0 || count % 4 != 0) return {};
      std::vector<std::uint32_t> w(count / 4);
      std::memcpy(w.data(), buf.data(), count);
      return w;
    }
    return {};
  }

  base::FakeClock clock_;
  std::unique_ptr<driver::ortellVAROX> driver_;
  Analyzer* analyzer_ = nullptr;
  ViSession vi_ = VI_NULL;
  std::string popups_;
};

float Real(std::uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

TEST_F(ReplyForms, ValueListPiecesGiveOneWordPerItem) {
  analyzer_->SetDigitalInputs(6);
  analyzer_->PressKey(84);
  struct Case {
    const char* query;
    std::size_t words;
    std::vector<int> integer_words;  // positions of integer words, with their values below
    std::vector<int> integer_values;
  };
  const Case cases[] = {
      {"HUAM1? (1:40)\n", 40, {}, {}},
      {"HIAM2? (3:7);UTRMS1?\n", 6, {}, {}},
      {"VAR? (2:4)\n", 3, {}, {}},
      {"FLRM1? (0:31);FLST1?\n", 33, {}, {}},
      {"INTR1?;DIST1?;INCA1?;KEY?;FSTA?\n", 5, {1, 3, 4}, {6, 84, 2}},
      {"INIM;DATE?;TIME?;CYCR?;KEY?;UTRMS1?;VAR? (1:2)\n", 7, {3}, {0}},
      {"COPY;DATE?;TIME?;CYCR?;KEY?;HUAM1? (1:2);FSTA?\n", 7, {6}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const std::vector<std::uint32_t> w = Words(c.query);
    ASSERT_EQ(w.size(), c.words) << popups_;
    for (std::size_t k = 0; k < c.integer_words.size(); ++k)
      EXPECT_EQ(static_cast<std::int32_t>(w[c.integer_words[k]]), c.integer_values[k]);
  }
  const std::vector<std::uint32_t> vars = Words("VAR? (2:4)\n");
  ASSERT_EQ(vars.size(), 3u);
  EXPECT_FLOAT_EQ(Real(vars[0]), 2.25f);
  EXPECT_FLOAT_EQ(Real(vars[2]), 4.25f);
  const std::vector<std::uint32_t> harm = Words("HUAM1? (1:3)\n");
  ASSERT_EQ(harm.size(), 3u);
  EXPECT_GT(Real(harm[0]), 100.0f);  // the fundamental dwarfs the harmonics
  EXPECT_LT(Real(harm[1]), Real(harm[0]) / 10.0f);
}

// Normal mode with an integration value: START begins the integration, STOP holds it;
// its time arrives as an integer number of milliseconds.
TEST_F(ReplyForms, IntegrationTimeIsAnIntegerBetweenStartAndStop) {
  ASSERT_EQ(driver_->VAROX_writeCmdwithOPCwaitB(vi_, "START;*OPC?\n"), VI_SUCCESS);
  clock_.Advance(1500ms);
  std::vector<std::uint32_t> w = Words("INTR1?;EP1?\n");
  ASSERT_EQ(w.size(), 2u);
  const auto running = static_cast<std::int32_t>(w[0]);
  EXPECT_GE(running, 1500);
  EXPECT_LT(running, 1600);  // the reads themselves take a little fake time
  EXPECT_GT(Real(w[1]), 0.0f);
  ASSERT_GE(driver_->VAROX_writeInstrData(vi_, "STOP\n"), VI_SUCCESS);
  const auto stopped = static_cast<std::int32_t>(Words("INTR1?\n").at(0));
  clock_.Advance(10s);
  EXPECT_EQ(static_cast<std::int32_t>(Words("INTR1?\n").at(0)), stopped);
  EXPECT_GE(stopped, running);
}

// A flicker run: START with its handshake, the joined acquisition query, "CONT ON",
// one reply per cycle with the status word last, then STOP.
TEST_F(ReplyForms, FlickerRunRepliesEndWithTheEvaluationStatus) {
  ASSERT_EQ(driver_->VAROX_writeCmdwithOPCwaitB(vi_, "MODE 2;CYCL 1;*OPC?\n"), VI_SUCCESS);
  ASSERT_EQ(driver_->VAROX_writeCmdwithOPCwaitB(vi_, "FLPS 1;FTIM 2;*OPC?\n"), VI_SUCCESS);
  ASSERT_EQ(driver_->VAROX_writeCmdwithOPCwaitB(vi_, "START;*OPC?\n"), VI_SUCCESS);
  ASSERT_GE(driver_->VAROX_writeInstrData(
                vi_, "ACTN;DATE?;TIME?;CYCR?;KEY?;UTRMS1?;FLRM1? (0:31);DIST1?;FSTA?\n"),
            VI_SUCCESS);
  ASSERT_GE(driver_->VAROX_writeInstrData(vi_, "CONT ON\n"), VI_SUCCESS);
  std::vector<std::int32_t> statuses;
  for (int i = 0; i < 3; ++i) {
    const std::vector<std::uint32_t> w = Read();
    ASSERT_EQ(w.size(), 4u + 1 + 32 + 1 + 1) << i;
    EXPECT_FLOAT_EQ(Real(w[2]), 1.0f);
    EXPECT_GT(Real(w[5]), 100.0f);  // half-wave RMS of a mains voltage
    statuses.push_back(static_cast<std::int32_t>(w.back()));
  }
  EXPECT_EQ(statuses, (std::vector<std::int32_t>{2, 2, 3}));
  ASSERT_GE(driver_->VAROX_writeInstrData(vi_, "CONT OFF\n"), VI_SUCCESS);
  ASSERT_GE(driver_->VAROX_writeInstrData(vi_, "STOP\n"), VI_SUCCESS);
  driver_->VAROX_setTimeout(vi_, 50);
  EXPECT_EQ(driver_->VAROX_flushInstrData(vi_), VI_SUCCESS);
  EXPECT_EQ(driver_->VAROX_writeCmdwithOPCwaitB(vi_, "*OPC?\n"), VI_SUCCESS);
  EXPECT_EQ(popups_, "");
}

// A normal-mode capture and its retrieval as the program makes them: freeze with the
// block handshake, time stamp, sampling set-up, channel frequencies, then all chosen
// waveforms in one query read by the blocking reader, and the release.
TEST_F(ReplyForms, CaptureAndRetrievalReadBackWhole) {
  ASSERT_EQ(driver_->VAROX_writeCmdwithOPCwaitB(vi_, "GMUL 1;SSAM 56;*OPC?\n"), VI_SUCCESS);
  const std::vector<std::uint32_t> scope = Words("SMPL?;GFRQ?;SSAM?;GMEM?\n");
  ASSERT_EQ(scope.size(), 4u);
  EXPECT_FLOAT_EQ(Real(scope[0]), 100000.0f);
  EXPECT_FLOAT_EQ(Real(scope[1]), 20000.0f);
  EXPECT_EQ(scope[2], 56u);
  EXPECT_EQ(scope[3], 300000u);

  ASSERT_EQ(driver_->VAROX_writeCmdwithOPCwaitB(vi_, "INIM;FRZ ON;*OPC?\n"), VI_SUCCESS);
  EXPECT_EQ(Words("DATE?;TIME?\n").size(), 2u);
  const std::vector<std::uint32_t> wbuf = Words("SACT 0;SSAM? 0;GFRQ?;SBTR? 0;SATR? 0\n");
  ASSERT_EQ(wbuf.size(), 4u);
  EXPECT_EQ(static_cast<std::int32_t>(wbuf[2]), -23333);
  EXPECT_EQ(static_cast<std::int32_t>(wbuf[3]), 9999);
  const std::vector<std::uint32_t> freqs = Words("FREQ1?;FREQ2?;FREQ3?;FREQ4?\n");
  ASSERT_EQ(freqs.size(), 4u);
  EXPECT_NEAR(Real(freqs[3]), 50.0f, 0.1f);

  // Longer than the output buffer and than any single read.
  const int a = -23333, b = 9999, n = b - a + 1;
  const std::string window = "," + std::string("(") + std::to_string(a) + ":" + std::to_string(b) + ");";
  std::string query = "WAVE1? 4" + window + "WAVE1? 5" + window + "WAVE2? 6" + window;
  query.back() = '\n';
  ASSERT_GE(driver_->VAROX_writeInstrData(vi_, query.c_str()), VI_SUCCESS);
  std::vector<float> samples(3 * n, 0.0f);
  ViInt32 count = 0;
  ASSERT_GE(driver_->VAROX_readInstrDataBinary(vi_, static_cast<ViInt32>(samples.size() * 4),
                                               reinterpret_cast<ViByte*>(samples.data()), &count),
            VI_SUCCESS);
  EXPECT_EQ(count, 3 * n * 4);
  const auto peak = [&](int item) {
    return *std::max_element(samples.begin() + item * n, samples.begin() + (item + 1) * n);
  };
  EXPECT_NEAR(peak(0), 5.0f * std::sqrt(2.0f), 2.5f);     // a distorted current
  EXPECT_NEAR(peak(1), 230.0f * std::sqrt(2.0f), 10.0f);  // the mains
  EXPECT_GT(peak(2), 1000.0f);                            // a power swings up to twice its mean
  ASSERT_GE(driver_->VAROX_writeInstrData(vi_, "FRZ OFF;GTL\n"), VI_SUCCESS);
  EXPECT_EQ(Words("FRZ?\n"), std::vector<std::uint32_t>{0});
  EXPECT_EQ(popups_, "");
}

// The transient wait of a VARO4 as the program polls it: "START", then "FRZ?" until
// it is no longer 0, with the program's event processing between two polls.
TEST_F(ReplyForms, TransientSearchPolledUntilItTriggers) {
  analyzer_->SetTransientDelay(20ms);
  ASSERT_EQ(driver_->VAROX_writeCmdwithOPCwaitB(vi_, "MODE 4;TREC 0.1;TPRE 10;*OPC?\n"), VI_SUCCESS);
  ASSERT_GE(driver_->VAROX_writeInstrData(vi_, "START\n"), VI_SUCCESS);
  const auto armed = clock_.Now();
  int polls = 0;
  for (std::vector<std::uint32_t> w; polls < 1000; ++polls) {
    w = Words("FRZ?\n");
    ASSERT_EQ(w.size(), 1u);
    if (w[0] != 0) break;
    clock_.Advance(1ms);
  }
  EXPECT_EQ(polls, 20);
  EXPECT_GE(clock_.Now() - armed, 20ms);
  const std::vector<std::uint32_t> wbuf = Words("SACT 0;SSAM? 0;GFRQ?;SBTR? 0;SATR? 0\n");
  ASSERT_EQ(wbuf.size(), 4u);
  EXPECT_EQ(static_cast<std::int32_t>(wbuf[2]), -1000);  // 10 % of 0.1 s at 100 kHz
  EXPECT_EQ(static_cast<std::int32_t>(wbuf[3]), 9000);
}

}  // namespace
}  // namespace sim
