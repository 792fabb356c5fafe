// The scope memory on a fake clock: its set-up queries, the window around the trigger
// point, the sampled waveforms, joined waveform queries, the transient search and the
// scripted faults on these replies.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
using testing::Bench;
using testing::Blocks;
using testing::FloatBits;
using testing::Floats;
using testing::Le;
using testing::WordAsFloat;
using testing::WordAsInt;

Options ModelOptions(Model m, int extra_kinds = 0) {
  Options o;
  o.model = m;
  o.scope_extra_kinds = extra_kinds;
  return o;
}

/// The one word of each block of a packed reply, as integers.
std::vector<std::int32_t> Ints(const std::string& reply) {
  std::vector<std::int32_t> out;
  for (const std::string& b : Blocks(reply)) out.push_back(b.size() == 4 ? WordAsInt(b) : -999999);
  return out;
}

/// The samples of a packed reply that must be one block.
std::vector<float> Samples(const std::string& reply) {
  const auto blocks = Blocks(reply);
  EXPECT_EQ(blocks.size(), 1u) << reply.substr(0, 40);
  return blocks.size() == 1 ? Floats(blocks[0]) : std::vector<float>{};
}

std::string Wave(int channel, int code, int a, int b) {
  return "WAVE" + std::to_string(channel) + "? " + std::to_string(code) + ",(" + std::to_string(a) +
         ":" + std::to_string(b) + ")";
}

// The set-up the session start reads, per model and set-up: the rate follows the
// host's own rule from base rate, memory, mask, multiplier and cycle time.
TEST(ScopeSetUp, RateMaskAndMemoryPerModel) {
  struct Case {
    Model model;
    const char* setup;
    float base, rate;
    int mask, memory;
  };
  const Case cases[] = {
      {Model::VARO4, "GMUL 1;SSAM 56", 1e5f, 20000.0f, 56, 300000},   // 9 signals, d = 5
      {Model::VARO4, "GMUL 2;SSAM 24", 1e5f, 20000.0f, 24, 300000},   // 6 signals, d = 4 + 1
      {Model::VARO1, "SSAM 8", 1e5f, 50000.0f, 8, 100000},            // one phase, one kind
      {Model::VARO8, "CYCL 1;GMUL 3", 2e5f, 200000.0f / 12, 56, 800000},
      {Model::VARO4, "MODE 4;GMUL 4", 1e5f, 25000.0f, 56, 300000},    // the divider itself
      {Model::VARO4, "SSAM 0", 1e5f, 0.0f, 0, 300000},                // nothing sampled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    Bench b(ModelOptions(c.model));
    b.Packed();
    EXPECT_EQ(b.Ask(std::string(c.setup) + ";*OPC?"), "#111\n");
    EXPECT_EQ(b.Ask("SMPL?;GFRQ?;SSAM?;GMEM?"),
              "#14" + Le(FloatBits(c.base)) + "#14" + Le(FloatBits(c.rate)) + "#14" + Le(c.mask) +
                  "#14" + Le(c.memory) + "\n");
    EXPECT_EQ(b.Ask("ERRALL?"), "#212" "0,\"No error\"\n");
  }
  Bench text;
  text.Ask("SYST:LANG SHORT");
  EXPECT_EQ(text.Ask("SMPL?;GFRQ?;SSAM?;GMEM?;GMUL?"), "1.00000E+05;2.00000E+04;56;300000;1\n");
  // A reset brings back the power-on set-up.
  text.Ask("GMUL 7;SSAM 8;SACT 1");
  text.Ask("*RST");
  text.Ask("SYST:LANG SHORT");
  EXPECT_EQ(text.Ask("GMUL?;SSAM?;SACT?"), "1;56;0\n");
}

TEST(ScopeSetUp, MalformedOrImpossibleRequestsAreRefused) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"GMUL 0", "-222"},          {"GMUL 1001", "-222"},        {"SSAM 64", "-222"},
      {"SACT 2", "-224"},          {"SBTR? 2", "-224"},          {"SATR? x", "-104"},
      {"TCTL 2", "-224"},          {"FRZ MAYBE", "-224"},        {"WAVE1? 4", "-109"},
      {"WAVE1? 4,(0:", "-102"},    {"WAVE1? 4,(5:1)", "-222"},   {"WAVE1? 7,(0:1)", "-224"},
      {"WAVE15? 4,(0:1)", "-114"}, {"WAVE1? 4,(0:10000)", "-222"},
      {"WAVE1? 4,(-23334:0)", "-222"}, {"SSAM 8;FRZ OFF;FRZ ON;WAVE1? 5,(0:1)", "-224"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Bench b;  // a VARO4: groups A and B, display channels 1 to 14
    b.Packed();
    b.Ask("FRZ ON");
    EXPECT_EQ(b.Ask(c.line), "");
    b.Ask("FRMT ASCII");
    EXPECT_EQ(b.Ask("ERRALL?").substr(0, 4), c.error);
  }
}

// Frozen in normal mode the trigger point is the start of the last cycle: one cycle
// after it, the rest of the memory before it. Every window a..b reads the same samples
// at the same indices.
TEST(ScopeWindow, IndicesAreRelativeToTheTriggerPoint) {
  Bench b;
  b.Packed();
  EXPECT_EQ(b.Ask("INIM;FRZ ON;*OPC?"), "#111\n");
  const std::vector<std::int32_t> setup = Ints(b.Ask("SACT 0;SSAM? 0;GFRQ?;SBTR? 0;SATR? 0"));
  ASSERT_EQ(setup.size(), 4u);
  EXPECT_EQ(setup[0], 56);
  EXPECT_EQ(static_cast<std::uint32_t>(setup[1]), FloatBits(20000.0f));
  EXPECT_EQ(setup[2], -23333);  // 33333 samples per signal, 10000 of them in the last cycle
  EXPECT_EQ(setup[3], 9999);
  // With group B the reply has six words, and its window is the same.
  EXPECT_EQ(Ints(b.Ask("SACT 0;SACT 1;SSAM? 0;GFRQ?;SBTR? 0;SATR? 0;SBTR? 1;SATR? 1")),
            (std::vector<std::int32_t>{56, setup[1], -23333, 9999, -23333, 9999}));

  const std::vector<float> all = Samples(b.Ask(Wave(1, 5, -23333, 9999)));
  ASSERT_EQ(all.size(), 33333u);
  struct Window {
    int a, b;
  };
  for (const Window w : {Window{-250, 750}, Window{0, 0}, Window{9990, 9999}, Window{-23333, -23330}}) {
    SCOPED_TRACE(std::to_string(w.a) + ":" + std::to_string(w.b));
    const std::vector<float> part = Samples(b.Ask(Wave(1, 5, w.a, w.b)));
    ASSERT_EQ(part.size(), static_cast<std::size_t>(w.b - w.a + 1));
    for (std::size_t k = 0; k < part.size(); ++k)
      ASSERT_EQ(FloatBits(part[k]), FloatBits(all[w.a + 23333 + k])) << k;
  }
}

TEST(ScopeWindow, JoinedWaveformQueriesLeaveAsOneBlock) {
  Bench b;
  b.Packed();
  b.Ask("FRZ ON");
  const std::string first = Wave(1, 4, 0, 9), second = Wave(1, 5, -5, 5), third = Wave(3, 6, 0, 0);
  const std::string joined = b.Ask(first + ";" + second + ";" + third);
  ASSERT_EQ(joined.substr(0, 4), "#288");  // (10 + 11 + 1) samples of 4 bytes
  std::string apart;
  for (const std::string& q : {first, second, third}) apart += Blocks(b.Ask(q)).at(0);
  EXPECT_EQ(Blocks(joined), std::vector<std::string>{apart});
  // Another query between them ends the block.
  EXPECT_EQ(Blocks(b.Ask(first + ";KEY?;" + third)).size(), 3u);
  // Text replies: the samples of a query joined by ",", the queries by ";".
  b.Ask("FRMT ASCII");
  const std::string text = b.Ask(Wave(1, 4, 0, 2) + ";" + Wave(1, 5, 0, 1));
  const std::vector<float> packed = Floats(apart);
  char* at = const_cast<char*>(text.c_str());
  for (int k : {0, 1, 2, 15, 16}) {  // samples 0 and 1 of the second query: 10 + 5, 10 + 6
    const double v = std::strtod(at, &at);
    EXPECT_NEAR(v, packed[k], 1e-4 * std::fabs(packed[k]) + 1e-6) << k;
    EXPECT_EQ(*at, k == 2 ? ';' : (k == 16 ? '\n' : ','));
    ++at;
  }
}

/// Rising zero crossings, interpolated, in samples.
std::vector<double> RisingCrossings(const std::vector<float>& x) {
  std::vector<double> out;
  for (std::size_t k = 1; k < x.size(); ++k)
    if (x[k - 1] < 0.0f && x[k] >= 0.0f) out.push_back(k - 1 + x[k - 1] / (x[k - 1] - x[k]));
  return out;
}

/// Mean of f over whole periods of `ref`, from its first to its last rising crossing.
template <class F>
double OverPeriods(const std::vector<float>& ref, F f) {
  const std::vector<double> z = RisingCrossings(ref);
  if (z.size() < 2) return NAN;
  const std::size_t from = static_cast<std::size_t>(std::ceil(z.front()));
  const std::size_t to = static_cast<std::size_t>(std::ceil(z.back()));
  double sum = 0.0;
  for (std::size_t k = from; k < to; ++k) sum += f(k);
  return sum / (to - from);
}

// The recorded signals agree with the readings of the same instant: frequency, RMS
// values and mean power, and the phases of a three-phase system are a third of a
// period apart.
TEST(ScopeWaveforms, AgreeWithTheReadingsOfTheirChannel) {
  struct Case {
    Model model;
    int channel;
    int next_phase;  // 0: none
  };
  for (const Case& c : {Case{Model::VARO4, 1, 2}, Case{Model::VARO8, 6, 7}, Case{Model::VARO1, 1, 0}}) {
    SCOPED_TRACE(TraitsOf(c.model).name + std::string(" channel ") + std::to_string(c.channel));
    Bench b(ModelOptions(c.model));
    b.Packed();
    b.clock.Advance(40s);
    b.Ask("FRZ ON");
    const std::vector<std::int32_t> w = Ints(b.Ask("SBTR? 0;SATR? 0"));
    ASSERT_EQ(w.size(), 2u);
    const float rate = WordAsFloat(Blocks(b.Ask("GFRQ?")).at(0));
    const auto get = [&](int ch, int code) { return Samples(b.Ask(Wave(ch, code, w[0], w[1]))); };
    const std::vector<float> u = get(c.channel, 5), i = get(c.channel, 4), p = get(c.channel, 6);
    ASSERT_EQ(u.size(), static_cast<std::size_t>(w[1] - w[0] + 1));
    const std::string ch = std::to_string(c.channel);
    const auto readings = Blocks(b.Ask("UTRMS" + ch + "?;ITRMS" + ch + "?;P" + ch + "?;FREQ" + ch + "?"));
    ASSERT_EQ(readings.size(), 4u);

    const std::vector<double> z = RisingCrossings(u);
    ASSERT_GT(z.size(), 20u);
    const double f = rate * (z.size() - 1) / (z.back() - z.front());
    EXPECT_NEAR(f, WordAsFloat(readings[3]), 0.01);
    const double urms = std::sqrt(OverPeriods(u, [&](std::size_t k) { return double(u[k]) * u[k]; }));
    const double irms = std::sqrt(OverPeriods(u, [&](std::size_t k) { return double(i[k]) * i[k]; }));
    const double pmean = OverPeriods(u, [&](std::size_t k) { return double(p[k]); });
    EXPECT_NEAR(urms, WordAsFloat(readings[0]), 3e-3 * urms);
    EXPECT_NEAR(irms, WordAsFloat(readings[1]), 5e-3 * irms);  // the load breathes a little
    EXPECT_NEAR(pmean, WordAsFloat(readings[2]), 5e-3 * pmean);
    for (std::size_t k = 0; k < u.size(); k += 997) EXPECT_NEAR(p[k], u[k] * i[k], 1e-3 * std::fabs(u[k] * i[k]) + 1e-3);

    if (c.next_phase) {
      const std::vector<double> z2 = RisingCrossings(get(c.next_phase, 5));
      ASSERT_FALSE(z2.empty());
      const double period = rate / f;
      const double lag = std::fmod(z2.front() - z.front() + 10 * period, period) / period;
      EXPECT_NEAR(lag, 1.0 / 3.0, 0.01);
    }
  }
}

// A calculated channel's power adds its members'; the filtered kinds, which the
// analyzer may record besides, carry the fundamental alone.
TEST(ScopeWaveforms, CalculatedChannelsAndFilteredKinds) {
  Bench b(ModelOptions(Model::VARO4, 7));
  b.Packed();
  b.Ask("SSAM 56");
  EXPECT_EQ(Ints(b.Ask("SSAM?;SSAM? 1")), (std::vector<std::int32_t>{63, 63}));
  b.Ask("FRZ ON");
  const auto get = [&](int ch, int code) { return Samples(b.Ask(Wave(ch, code, -23333, 9999))); };
  const std::vector<float> u1 = get(1, 5), total = get(5, 6);
  EXPECT_NEAR(OverPeriods(u1, [&](std::size_t k) { return double(total[k]); }),
              WordAsFloat(Blocks(b.Ask("P5?")).at(0)), 5e-3 * 3000);

  const std::vector<float> us = get(1, 2), is = get(1, 1), ps = get(1, 3);
  const auto fundamentals = Blocks(b.Ask("HUAM1? (1:1);HIAM1? (1:1);HPAM1? (1:1)"));
  ASSERT_EQ(fundamentals.size(), 3u);
  EXPECT_NEAR(std::sqrt(OverPeriods(us, [&](std::size_t k) { return double(us[k]) * us[k]; })),
              WordAsFloat(fundamentals[0]), 1e-3 * 230);
  EXPECT_NEAR(std::sqrt(OverPeriods(us, [&](std::size_t k) { return double(is[k]) * is[k]; })),
              WordAsFloat(fundamentals[1]), 3e-3 * 5);  // the load breathes a little
  EXPECT_NEAR(OverPeriods(us, [&](std::size_t k) { return double(ps[k]); }),
              WordAsFloat(fundamentals[2]), 3e-3 * 1000);
  // Without the option those kinds are not recorded.
  Bench plain;
  plain.Packed();
  plain.Ask("FRZ ON");
  EXPECT_EQ(plain.Ask(Wave(1, 2, 0, 1)), "");
}

TEST(ScopeWaveforms, AFrozenRecordingStaysAndIsTheSameOnEveryAnalyzer) {
  const auto session = [](Bench& b) {
    b.Packed();
    b.clock.Advance(5s);
    b.Ask("INIM;FRZ ON;*OPC?");
  };
  Bench one, two;
  session(one);
  session(two);
  const std::string q = Wave(2, 4, -100, 100) + ";" + Wave(2, 5, -100, 100);
  const std::string first = one.Ask(q);
  EXPECT_EQ(two.Ask(q), first);
  one.clock.Advance(10s);
  EXPECT_EQ(one.Ask(q), first);
  EXPECT_EQ(Ints(one.Ask("FRZ?")), std::vector<std::int32_t>{1});
  // Released and frozen again later, it holds a new recording.
  one.Ask("FRZ OFF;GTL");
  EXPECT_EQ(Ints(one.Ask("FRZ?")), std::vector<std::int32_t>{0});
  one.clock.Advance(1s);
  one.Ask("FRZ ON");
  EXPECT_NE(one.Ask(q), first);
}

// The search triggers after the scripted delay on the analyzer's clock and freezes the
// memory at its trigger point; the VARO8 reports it by "TSTA?" (2), the others by "FRZ?".
TEST(TransientSearch, TriggersAfterTheScriptedDelay) {
  struct Case {
    Model model;
    const char* setup;
    const char* arm;
    const char* status;
    std::int32_t searching, triggered;
    int before, after;  // the recording time and its pre-trigger share, in samples
    const char* release;  // then the status is 0 again
  };
  const Case cases[] = {
      // 50 kHz; 0.2 s, half of it before the trigger.
      {Model::VARO8, "TREC 0.2;TPRE 50", "TCTL 1", "TSTA?", 1, 2, -5000, 5000, "TCTL 0"},
      // 20 kHz with the divider 5; 0.5 s, 20 % before.
      {Model::VARO4, "MODE 4;GMUL 5;TREC 0.5;TPRE 20", "START", "FRZ?", 0, 1, -2000, 8000, "START"},
      // TREC and TPRE not given: 1 s, 10 % before.
      {Model::VARO1, "MODE 4;GMUL 10", "START", "FRZ?", 0, 1, -1000, 9000, "START"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arm + std::string(" on the ") + TraitsOf(c.model).name);
    Bench b(ModelOptions(c.model));
    b.analyzer.SetTransientDelay(300ms);
    b.Packed();
    EXPECT_EQ(b.Ask(std::string(c.setup) + ";*OPC?"), "#111\n");
    EXPECT_EQ(b.Ask(c.arm), "");
    std::vector<std::int32_t> seen;
    for (std::chrono::milliseconds step : {0ms, 299ms, 1ms, 5000ms}) {
      b.clock.Advance(step);
      seen.push_back(Ints(b.Ask(c.status)).at(0));
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{c.searching, c.searching, c.triggered, c.triggered}));
    EXPECT_EQ(Ints(b.Ask("FRZ?;SBTR? 0;SATR? 0")), (std::vector<std::int32_t>{1, c.before, c.after}));
    // A disturbance starts at the trigger point: the signal moves much faster there.
    const std::vector<float> u = Samples(b.Ask(Wave(1, 5, c.before, 40)));
    const auto steepest = [&](int from, int to) {  // largest step into samples from..to
      float m = 0.0f;
      for (int n = from; n <= to; ++n) {
        const std::size_t k = static_cast<std::size_t>(n - c.before);
        m = std::max(m, std::fabs(u[k] - u[k - 1]));
      }
      return m;
    };
    EXPECT_GT(steepest(1, 40), 4.0f * steepest(c.before + 1, -1));
    // Released (VARO8) or armed anew (the others), it searches again.
    b.Ask(c.release);
    EXPECT_EQ(Ints(b.Ask(c.status)).at(0), 0);
  }
}

TEST(TransientSearch, NeverTriggersWhenToldAndStartArmsOnlyInTransientMode) {
  Bench never(ModelOptions(Model::VARO8));
  never.analyzer.SetTransientDelay(std::nullopt);
  never.Packed();
  never.Ask("TCTL 1");
  never.clock.Advance(1h);
  EXPECT_EQ(Ints(never.Ask("TSTA?;FRZ?;TCTL?")), (std::vector<std::int32_t>{1, 0, 1}));
  never.Ask("TCTL 0");
  EXPECT_EQ(Ints(never.Ask("TSTA?;FRZ?;TCTL?")), (std::vector<std::int32_t>{0, 0, 0}));

  Bench normal;  // the default delay of one second
  normal.Packed();
  normal.Ask("START");
  normal.clock.Advance(5s);
  EXPECT_EQ(Ints(normal.Ask("FRZ?;TSTA?")), (std::vector<std::int32_t>{0, 0}));
  normal.Ask("MODE 4;START");
  normal.clock.Advance(999ms);
  EXPECT_EQ(Ints(normal.Ask("FRZ?")), std::vector<std::int32_t>{0});
  normal.clock.Advance(1ms);
  EXPECT_EQ(Ints(normal.Ask("FRZ?")), std::vector<std::int32_t>{1});
}

// The capture's time stamp comes from the analyzer's clock.
TEST(TransientSearch, TimeStampAfterTheTriggerComesFromTheClock) {
  using namespace std::chrono;
  Bench b(ModelOptions(Model::VARO8));
  b.clock.SetWall(time_point_cast<base::Clock::Duration>(sys_days{year{2026} / December / 17}) +
                  14h + 25min + 29s);
  b.analyzer.SetTransientDelay(1500ms);
  b.Packed();
  b.Ask("TCTL 1");
  b.clock.Advance(1500ms);
  EXPECT_EQ(Ints(b.Ask("TSTA?")).at(0), 2);
  EXPECT_EQ(b.Ask("DATE?;TIME?"), "#14" + Le(0x20261217) + "#14" + Le(0x14253000) + "\n");
}

// The scripted faults reach the scope's replies as every other reply.
TEST(ScopeFaults, EachFaultShowsOnTheSampleBlock) {
  const std::string q = Wave(1, 4, 0, 1) + ";" + Wave(1, 5, 0, 1);
  Bench clean;
  clean.Packed();
  clean.Ask("FRZ ON");
  const std::string good = clean.Ask(q);
  ASSERT_EQ(good.size(), 4 + 16 + 1u);
  const std::string data = good.substr(4, 16);

  struct Case {
    const char* what;
    Faults faults;
    std::string now;         // the reply at once
    std::string after_delay; // what follows 250 ms later
    bool dropped;
  };
  Faults corrupt, short_block, silent, slow, drop;
  corrupt.corrupt_header = true;
  short_block.short_block = true;
  silent.silent = true;
  slow.reply_delay = 250ms;
  drop.drop_after_replies = 0;
  const Case cases[] = {
      {"corrupt header", corrupt, "$216" + data + "\n", "", false},
      {"short block", short_block, "#216" + data.substr(0, 8) + "\n", "", false},
      {"silent", silent, "", "", false},
      {"slow", slow, "", good, false},
      {"dropped", drop, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    b.Packed();
    b.Ask("FRZ ON");
    b.analyzer.SetFaults(c.faults);
    EXPECT_EQ(b.Ask(q), c.now);
    b.clock.Advance(250ms);
    EXPECT_EQ(b.Drain(), c.after_delay);
    EXPECT_EQ(b.analyzer.Dropped(), c.dropped);
  }
}

}  // namespace
}  // namespace sim
