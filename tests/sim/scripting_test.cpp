// Flicker evaluation status, the user formula and changes scripted to come with a later
// reading, on a fake clock.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sim_fixture.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
using testing::Bench;
using testing::Blocks;
using testing::WordAsFloat;
using testing::WordAsInt;

std::int32_t LastInt(const std::string& reply) {
  const auto blocks = Blocks(reply);
  return blocks.empty() ? -1 : WordAsInt(blocks.back());
}

// The evaluation lasts FLPS periods of FTIM seconds from START; the readings up to its
// end report new results (2), every one after it the end (3).
TEST(Flicker, StatusTurnsToFinishedAfterTheEvaluationTime) {
  struct Case {
    double time_scale;
    const char* script;  // as the settings script sends it
    int readings_with_new_results;
  };
  const Case cases[] = {
      {1.0, "FLPS 1;FTIM 10", 10},   // 10 s at one reading a second
      {1.0, "FLPS 3;FTIM 2", 6},     // three periods of 2 s
      {0.01, "FLPS 2;FTIM 3", 6},    // a faster cycle keeps the analyzer's seconds
      {0.0, "FLPS 1;FTIM 4", 4},     // no cycle delay: counted in cycles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Options o;
    o.time_scale = c.time_scale;
    Bench b(o);
    b.Packed();
    b.Ask("MODE 2;CYCL 1");
    b.Ask(c.script);
    EXPECT_EQ(b.Ask("START;*OPC?"), "#11" "1\n");
    b.Ask("ACTN;DATE?;TIME?;CYCR?;KEY?;FLST1?;FSTA?");
    b.clock.Advance(3ms);  // the host's "CONT ON" comes a little after "START"
    std::vector<std::int32_t> statuses;
    // Without a cycle delay the first reading is ready at once.
    if (const std::string first = b.Ask("CONT ON"); !first.empty()) statuses.push_back(LastInt(first));
    while (statuses.size() < static_cast<std::size_t>(c.readings_with_new_results + 3)) {
      if (c.time_scale > 0.0) b.clock.Advance(std::chrono::duration_cast<base::Clock::Duration>(
                                  std::chrono::duration<double>(c.time_scale)));
      statuses.push_back(LastInt(b.Drain()));
    }
    std::vector<std::int32_t> want(c.readings_with_new_results, 2);
    want.insert(want.end(), 3, 3);
    EXPECT_EQ(statuses, want);
  }
}

TEST(Flicker, NoEvaluationTimeOrNoStartKeepsReportingNewResults) {
  Bench b;
  b.Packed();
  b.Ask("FLPS 1");  // FTIM never given
  b.Ask("START");
  b.clock.Advance(3600s);
  EXPECT_EQ(LastInt(b.Ask("FSTA?")), 2);

  Bench fresh;
  fresh.Packed();
  fresh.Ask("FLPS 1;FTIM 1");
  fresh.clock.Advance(60s);
  EXPECT_EQ(LastInt(fresh.Ask("FSTA?")), 2);
  fresh.Ask("START");
  fresh.clock.Advance(2s);
  EXPECT_EQ(LastInt(fresh.Ask("FSTA?")), 3);
  // STOP holds the evaluation where it was; a new START begins it again.
  fresh.Ask("START");
  fresh.clock.Advance(500ms);
  fresh.Ask("STOP");
  fresh.clock.Advance(60s);
  EXPECT_EQ(LastInt(fresh.Ask("FSTA?")), 2);
}

// The formula arrives as one plain write: a quoted text whose lines are joined by line
// feeds. Its lines set the user variables that "VAR? (i:j)" reads.
TEST(Formula, AcceptedOverSeveralLinesAndSetsUserVariables) {
  struct Case {
    const char* write;
    const char* echo;  // "FORM?" afterwards
    std::vector<float> vars;  // VAR? (1:3)
    bool error;
  };
  const Case cases[] = {
      {"FORM \"\"\n", "\"\"", {1.25f, 2.25f, 3.25f}, false},
      {"FORM \"a=1.5\nb = -2\"\n", "\"a=1.5\nb = -2\"", {1.5f, -2.0f, 3.25f}, false},
      {"FORM \"UTRMS1*2\n7\"\n", "\"UTRMS1*2\n7\"", {1.25f, 7.0f, 3.25f}, false},
      {"FORM \"say \"\"hi\"\"\"\n", "\"say \"\"hi\"\"\"", {1.25f, 2.25f, 3.25f}, false},
      {"FORM 12\n", "\"\"", {1.25f, 2.25f, 3.25f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    Bench b;
    b.Packed();
    b.analyzer.Write(c.write);
    EXPECT_EQ(b.Drain(), "");  // no reply to a plain write
    EXPECT_EQ(b.Ask("ERRALL?").find("-1") != std::string::npos, c.error);
    b.Ask("FRMT ASCII");
    EXPECT_EQ(b.Ask("FORM?"), std::string(c.echo) + "\n");
    b.Ask("FRMT PACKED");
    const auto blocks = Blocks(b.Ask("VAR? (1:3)"));
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks[0].size(), 12u);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(WordAsFloat(blocks[0].substr(4 * i, 4)), c.vars[i]);
    // The line after the formula is a command of its own again.
    EXPECT_EQ(b.Ask("*OPC?"), "#11" "1\n");
  }
}

std::vector<std::string> RunReadings(Bench& b, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    b.clock.Advance(500ms);
    out.push_back(b.Drain());
  }
  return out;
}

TEST(Scripting, DigitalInputsAndFaultsComeWithTheirReading) {
  Bench b;
  b.Packed();
  b.Ask("ACTN;DATE?;TIME?;CYCR?;KEY?;DIST1?");
  b.analyzer.SetDigitalInputs(1);
  b.analyzer.SetDigitalInputsAfter(3, 2);
  Faults silent;
  silent.silent = true;
  b.analyzer.ScheduleFault(5, silent);
  b.Ask("CONT ON");
  const auto r = RunReadings(b, 6);
  std::vector<std::int32_t> words;
  for (const std::string& reply : r) words.push_back(LastInt(reply));
  EXPECT_EQ(words, (std::vector<std::int32_t>{1, 1, 2, 2, -1, -1}));
  EXPECT_EQ(r[4], "");
  // Faults cleared again by a later schedule.
  b.analyzer.ScheduleFault(1, Faults{});
  b.analyzer.Write("CONT ON\n");
  EXPECT_EQ(LastInt(RunReadings(b, 1)[0]), 2);
}

TEST(Scripting, StepReadingsCountAndDropEndsTheLink) {
  Bench b;
  b.Packed();
  Faults drop;
  drop.drop_after_replies = 0;
  b.analyzer.SetDigitalInputsAfter(2, 5);
  b.analyzer.ScheduleFault(3, drop);
  EXPECT_EQ(LastInt(b.Ask("INIM;DIST1?")), 0);
  EXPECT_EQ(LastInt(b.Ask("COPY;DIST1?")), 5);
  EXPECT_FALSE(b.analyzer.Dropped());
  EXPECT_EQ(b.Ask("INIM;DIST1?"), "");
  EXPECT_TRUE(b.analyzer.Dropped());
}

// The host reads on one thread while a test scripts on another; run under the thread
// sanitizer this finds any member that is not guarded.
TEST(Scripting, MembersAreSafeFromAnotherThread) {
  Options o;
  o.time_scale = 0.0;
  Bench b(o);
  b.Packed();
  b.Ask("ACTN;DATE?;TIME?;CYCR?;KEY?;DIST1?");
  b.Ask("CONT ON");
  std::atomic<bool> done{false};
  std::thread host([&] {
    for (int i = 0; i < 2000; ++i) {
      b.analyzer.Read(64, b.clock.Now());
      b.analyzer.Available(b.clock.Now());
      b.analyzer.StatusByte(b.clock.Now());
    }
    done = true;
  });
  int k = 0;
  while (!done) {
    b.analyzer.SetDigitalInputs(static_cast<std::uint32_t>(k));
    b.analyzer.SetDigitalInputsAfter(2, 7);
    b.analyzer.ScheduleFault(3, Faults{});
    b.analyzer.PressKeyAfter(2, 84);
    b.analyzer.PressKey(1);
    b.analyzer.SetFaults(Faults{});
    (void)b.analyzer.NextOutputTime();
    (void)b.analyzer.Continuous();
    (void)b.analyzer.Remote();
    (void)b.analyzer.Dropped();
    ++k;
  }
  host.join();
  EXPECT_TRUE(b.analyzer.Continuous());
}

}  // namespace
}  // namespace sim
