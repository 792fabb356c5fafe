// Combining readings, gated logging and the run's end conditions.

#include <gtest/gtest.h>

#include <vector>

#include "driver/codes.h"
#include "measure/reply.h"
#include "measure/reply_gathering.h"
#include "measure/run.h"
#include "measure/status_words.h"
#include "visa/visa_config.h"

namespace {

// Checks the calculations that steer a run, without an analyzer or user interface: folding
// readings into one value, judging digital inputs, and finding the end by duration or by date.
// ProcessData and GateReading carry their progress in the caller's variables, values and running,
// so readings must be passed to them in order.
TEST(ProcessData, CombinesByAveragingKind) {
  struct Case {
    int averaging;
    double expect;
  } cases[] = {{0, 9.0}, {1, 5.0}, {2, 5.9721576224}, {3, 1.0}, {4, 9.0}, {7, 1.0}};
  // For 1, 5 and 9, kind 1 gives the mean, 5, and kind 2 the root mean square, sqrt(107 / 3) =
  // 5.972.
  for (const Case& c : cases) {
    // Header words, then one value: readings 1, 5, 9.
    std::vector<double> values(5, 0.0);
    const double readings[][5] = {{1, 2, 3, 4, 1}, {7, 7, 7, 7, 5}, {8, 8, 8, 8, 9}};
    // ProcessData is not told how many readings follow and no closing call is made, so values[4]
    // must be the finished result after the last one.
    for (int k = 0; k < 3; ++k) measure::ProcessData(readings[k], values.data(), 1, c.averaging, k);
    EXPECT_NEAR(values[4], c.expect, 1e-9) << "averaging " << c.averaging;
    EXPECT_EQ(values[0], 1.0) << "the header words keep the first reading";
  }
}

// A term is true when the value shares a bit with its mask; in ops, 0 stands for AND and 1 for OR.
TEST(CheckRunning, EvaluatesMasksAndOperators) {
  struct Case {
    int masks[4];
    int ops[3];
    int value;
    int expect;
  } cases[] = {
      {{1, 2, 0, 0}, {1, 0, 0}, 2, 1},   // term 1 false, term 2 true joined by OR
      {{1, 2, 0, 0}, {0, 0, 0}, 2, 0},   // ... joined by AND
      {{1, 2, 0, 0}, {0, 0, 0}, 3, 1},   // both true, AND
      {{1, 2, 0, 0}, {0, 0, 0}, 1, 0},   // term 1 true, term 2 false, AND
      {{1, 2, 4, 0}, {0, 1, 0}, 5, 1},   // (1 AND 0) OR 1
      {{1, 0, 4, 0}, {1, 1, 0}, 4, 0},   // a zero mask ends the list
      {{0, 0, 0, 0}, {0, 0, 0}, 15, 0},  // no masks
      {{8, 0, 0, 0}, {0, 0, 0}, 24, 1},  // only the low four bits count
      {{16, 0, 0, 0}, {0, 0, 0}, 16, 0},
  };
  for (const Case& c : cases) {
    state::AsParam a;
    for (int k = 0; k < 4; ++k) a.start_input[k] = c.masks[k];
    for (int k = 0; k < 3; ++k) a.start_op[k] = c.ops[k];
    EXPECT_EQ(measure::CheckRunning(a, 0, c.value), c.expect) << c.value;
    EXPECT_EQ(measure::CheckRunning(a, 1, c.value), 0) << "stop condition has no masks";
  }
}

// With hold 0 the state latches: input 1 sets 1, input 2 then sets 2, and input 0 keeps either, so
// 0,1,0,2,0,1 gives 0,1,1,2,2,1. With hold 1 it follows the start condition on each reading.
TEST(GateReading, HoldAndStopRules) {
  state::AsParam a;
  a.start_input[0] = 1;  // start: input 1
  a.stop_input[0] = 2;   // stop: input 2
  struct Case {
    int hold;
    std::vector<int> inputs;
    std::vector<int> states;
  } cases[] = {
      {0, {0, 1, 0, 2, 0, 1}, {0, 1, 1, 2, 2, 1}},
      {1, {0, 1, 1, 0, 1}, {0, 1, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    a.cond_hold = c.hold;
    int running = 0;
    for (std::size_t k = 0; k < c.inputs.size(); ++k) {
      const bool logged = measure::GateReading(a, &running, c.inputs[k]);
      EXPECT_EQ(running, c.states[k]) << "hold " << c.hold << " reading " << k;
      EXPECT_EQ(logged, running == 1);
    }
  }
}

// Cycles are rounded to whole microseconds before they are summed. 0.01f lies just below 0.01; cut
// to 9999 it would need 501 readings to reach 5 s instead of 500.
TEST(Duration, RoundedCyclesAddUpToTheLimit) {
  struct Case {
    float cycle;
    int seconds;
    int readings;
  } cases[] = {{0.01f, 5, 500}, {0.5f, 10, 20}, {0.1f, 1, 10}, {0.3f, 3, 10}, {2.0f, 10, 5}};
  for (const Case& c : cases) {
    std::int64_t elapsed = 0;
    int n = 0;
    while (measure::DurationMicros(0, 0, c.seconds) > elapsed) {
      elapsed += measure::CycleMicros(c.cycle);
      ++n;
    }
    EXPECT_EQ(n, c.readings) << c.cycle;
  }
}

TEST(PastStop, ComparesDateAndTimeAsOneInstant) {
  state::AsParam a;
  a.start_day = 1, a.start_month = 3, a.start_year = 2026;
  a.start_hour = 10, a.start_min = 0, a.start_sec = 0;
  a.stop_day = 2, a.stop_month = 3, a.stop_year = 2026;  // tomorrow
  a.stop_hour = 9, a.stop_min = 0, a.stop_sec = 0;
  struct Case {
    // Packed decimal digits: 0x20260301 is 1 March 2026 and 0x08595900 is 08:59:59, with two more
    // digits after the seconds.
    std::uint32_t date, time;
    bool past;
  } cases[] = {
      {0x20260301, 0x12000000, false},  // today after the stop time of tomorrow
      {0x20260301, 0x09300000, false},  // before the start
      {0x20260302, 0x08595900, false},
      {0x20260302, 0x09000000, false},  // at the stop instant
      {0x20260302, 0x09000100, true},
      {0x20260401, 0x00000000, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(measure::PastStop(a, c.date, c.time), c.past) << std::hex << c.date << " " << c.time;
}

TEST(AcquisitionQuery, PrefixAndEnd) {
  EXPECT_EQ(measure::AcquisitionQuery(0, 0, 0, "UTRMS1?"), "ACTN;DATE?;TIME?;CYCR?;KEY?;UTRMS1?\n");
  EXPECT_EQ(measure::AcquisitionQuery(1, 0, 0, "P1?"), "INIM;DATE?;TIME?;CYCR?;KEY?;P1?\n");
  EXPECT_EQ(measure::AcquisitionQuery(1, 1, 2, "FLST1?"), "COPY;DATE?;TIME?;CYCR?;KEY?;FLST1?;FSTA?\n");
}

}  // namespace

TEST(ReplyGathering, PausesOnlyWhileRepliesComeFast) {
  using std::chrono::microseconds;
  struct Step {
    long gap_us;  // since the previous reply
    bool pause;   // the reader pauses before waiting for the next one
  } steps[] = {
      {0, false},     // the first reply of a run
      {5, true},      // a flood: batch the next wake-up
      {99, true},
      {100, false},   // as slow as the limit: taken at once
      {1000, false},  // a 1 ms cycle
      {3, true},
      {500000, false},
  };
  measure::ReplyGathering g;
  base::Clock::TimePoint t{};
  for (const Step& s : steps) {
    t += microseconds(s.gap_us);
    g.Arrived(t);
    EXPECT_EQ(g.TakePause(), s.pause) << "gap " << s.gap_us << " us";
    EXPECT_FALSE(g.TakePause()) << "a pause that brought nothing is not repeated";
  }
}

namespace reply_cause {

struct CauseCase {
  const char* what;
  ViStatus status;
  ViStatus link;
  const char* says;
};

void PrintTo(const CauseCase& c, std::ostream* os) { *os << c.what; }

class Cause : public ::testing::TestWithParam<CauseCase> {};

// The line under "No return data / Error X" says in words what the code means.
TEST_P(Cause, SaysInWordsWhatTheCodeMeans) {
  const std::string line = measure::ReplyCause(GetParam().status, 11.0, GetParam().link);
  EXPECT_NE(line.find(GetParam().says), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Cause,
    ::testing::Values(
        CauseCase{"time_out", VI_ERROR_TMO, VI_SUCCESS, "sent nothing for 11 s: is it switched on"},
        CauseCase{"connection_closed", VI_ERROR_CONN_LOST, VI_SUCCESS, "connection was closed by the analyzer"},
        CauseCase{"check_on_a_closed_link", driver::kCheckFailed, VI_ERROR_CONN_LOST, "connection was closed"},
        CauseCase{"check_on_a_live_link", driver::kCheckFailed, VI_SUCCESS, "message status could not be read"},
        CauseCase{"no_block_header", driver::kNoBlockStart, VI_SUCCESS, "did not begin with a block header (\"#\")"},
        CauseCase{"bad_length_digits", driver::kBadDigitCount, VI_SUCCESS, "length was not a number"},
        CauseCase{"short_block", driver::kShortBlock, VI_SUCCESS, "ended before all its values"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace reply_cause

namespace library_words {

// A missing library is named as it is: the GPIB library when visa.conf has no
// "library" line, not a library line that does not exist.
TEST(LibraryWords, NameTheLibraryThatIsMissing) {
  visa::ResetForTests();
  visa::LoadAliasText("default-serial-map = off\n");
  const std::string why = visa::MissingLibrary();
  if (why.empty()) GTEST_SKIP() << "this machine has the GPIB library";
  const std::string words = measure::StatusWords(VI_ERROR_LIBRARY_NFOUND, "");
  EXPECT_NE(words.find("libgpib.so.0"), std::string::npos) << words;
  EXPECT_EQ(words.find("visa.conf"), std::string::npos) << words;
  visa::ResetForTests();
}

}  // namespace library_words
