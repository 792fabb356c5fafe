// The run store against a brute-force reference: min/max over any span of rows, the
// per-pixel-column answers a trend draws from, time search, and its bytes per value.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "shell/qt/trend_store.h"
#include "tests/support/case_name.h"

namespace qtui {
namespace {

struct Reference {
  std::vector<double> times;
  std::vector<std::vector<double>> columns;
  MinMax Range(int c, std::size_t from, std::size_t to) const {
    MinMax r;
    for (std::size_t i = from; i < to; ++i) r.Add(columns[static_cast<std::size_t>(c)][i]);
    return r;
  }
};

struct StoreCase {
  const char* name;
  std::size_t rows;
  int columns;
  std::size_t batch;     // rows between checks while the run grows
  double gaps;           // share of values that are not finite
  double rate;           // rows per second
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class StoreAgainstReference : public ::testing::TestWithParam<StoreCase> {};

void ExpectSame(const MinMax& got, const MinMax& want, const char* what, std::size_t a, std::size_t b) {
  ASSERT_EQ(got.empty(), want.empty()) << what << " rows " << a << ".." << b;
  if (want.empty()) return;
  ASSERT_EQ(got.lo, want.lo) << what << " rows " << a << ".." << b;
  ASSERT_EQ(got.hi, want.hi) << what << " rows " << a << ".." << b;
}

TEST_P(StoreAgainstReference, MinMaxOfEverySpanAndPixelColumn) {
  const StoreCase& k = GetParam();
  std::mt19937_64 rng(k.rows * 31 + static_cast<std::size_t>(k.columns));
  std::uniform_real_distribution<double> value(-1e3, 1e3);
  std::uniform_real_distribution<double> unit(0, 1);
  TrendStore store;
  Reference ref;
  ref.columns.resize(static_cast<std::size_t>(k.columns));
  double t = 1.7e9 + 0.25;
  std::vector<double> row(static_cast<std::size_t>(k.columns));
  auto check = [&] {
    const std::size_t n = ref.times.size();
    ASSERT_EQ(store.size(), n);
    // Spans of every width a zoom gives: single rows, around the summary sizes, all.
    const std::size_t widths[] = {1, 2, 15, 16, 17, 255, 256, 257, 4095, 4097, 70000, n};
    for (const std::size_t w : widths) {
      if (w > n) continue;
      for (int q = 0; q < 8; ++q) {
        const std::size_t a = std::uniform_int_distribution<std::size_t>(0, n - w)(rng);
        for (int c = 0; c < k.columns; ++c)
          ExpectSame(store.Range(c, a, a + w), ref.Range(c, a, a + w), "span", a, a + w);
      }
    }
    // What a 1920-pixel plot asks at three zooms: the whole run, a tenth, the newest 300 rows.
    const double last = ref.times.back();
    for (const double span : {last - ref.times.front(), (last - ref.times.front()) / 10, 300 / k.rate}) {
      const double start = last - span, per = span / 1920;
      for (int x = 0; x < 1920; x += 7) {
        const double t0 = start + x * per, t1 = t0 + per;
        const std::size_t a = store.LowerBound(t0), b = store.LowerBound(t1);
        const auto want_a = std::lower_bound(ref.times.begin(), ref.times.end(), t0) - ref.times.begin();
        const auto want_b = std::lower_bound(ref.times.begin(), ref.times.end(), t1) - ref.times.begin();
        ASSERT_EQ(a, static_cast<std::size_t>(want_a)) << "column " << x;
        ASSERT_EQ(b, static_cast<std::size_t>(want_b)) << "column " << x;
        ExpectSame(store.Range(0, a, b), ref.Range(0, a, b), "pixel column", a, b);
      }
    }
  };
  while (ref.times.size() < k.rows) {
    const std::size_t next = std::min(k.rows, ref.times.size() + k.batch);
    while (ref.times.size() < next) {
      for (int c = 0; c < k.columns; ++c) {
        const double v = unit(rng) < k.gaps ? std::numeric_limits<double>::quiet_NaN() : value(rng);
        row[static_cast<std::size_t>(c)] = v;
        ref.columns[static_cast<std::size_t>(c)].push_back(v);
      }
      store.Add(t, row);
      // The reference keeps what the store can hold: the time as it reads it back.
      ref.times.push_back(store.time(store.size() - 1));
      ASSERT_NEAR(ref.times.back(), t, 1e-3);
      t += 1 / k.rate;
    }
    check();
  }
  for (int c = 0; c < k.columns; ++c)
    for (std::size_t i = 0; i < k.rows; i += 997) {
      const double v = store.value(c, i), want = ref.columns[static_cast<std::size_t>(c)][i];
      if (std::isnan(want)) EXPECT_TRUE(std::isnan(v));
      else EXPECT_EQ(v, want);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StoreAgainstReference,
    ::testing::Values(StoreCase{"a few rows", 5, 1, 1, 0, 10},
                      StoreCase{"one summary entry and a bit", 17, 2, 3, 0, 10},
                      StoreCase{"rows appended one by one", 600, 1, 1, 0.05, 10},
                      StoreCase{"three columns with gaps", 20000, 3, 4999, 0.2, 10},
                      StoreCase{"mostly gaps", 5000, 1, 1250, 0.97, 2},
                      StoreCase{"past four levels at ten rows a second", 300000, 1, 100003, 0, 10},
                      StoreCase{"a thousand rows a second", 70000, 1, 35000, 0.01, 1000}),
    test_support::ByName{});

// The table shows whole seconds: a row late in its second stays in it, and a row dated
// before its predecessor keeps the axis ordered.
TEST(TrendStoreTimes, WholeSecondsStayAndTheAxisStaysOrdered) {
  TrendStore store;
  const double day = 1.7e9;
  const double times[] = {day + 0.999999, day + 1, day + 409.9999, day + 409.5, day + 5000.75};
  for (const double t : times) store.Add(t, std::vector<double>{1.0});
  EXPECT_EQ(std::floor(store.time(0)), day);
  EXPECT_EQ(store.time(1), day + 1);
  EXPECT_EQ(std::floor(store.time(2)), day + 409);
  EXPECT_EQ(store.time(3), store.time(2));  // dated earlier: placed at the row before
  EXPECT_NEAR(store.time(4), day + 5000.75, 1e-3);
  EXPECT_EQ(store.LowerBound(day + 1), 1u);
  EXPECT_EQ(store.UpperBound(day + 1), 2u);
  EXPECT_EQ(store.LowerBound(day + 6000), 5u);
  EXPECT_TRUE(std::isnan(store.value(3, 0)));
  EXPECT_TRUE(store.Range(3, 0, 5).empty());
}

// Columns a later row brings have nothing for the rows before it.
TEST(TrendStoreTimes, ColumnsComeLateAndRowsMayBeShort) {
  TrendStore store;
  store.Add(0, std::vector<double>{1});
  store.Add(1, std::vector<double>{2, 20});
  store.Add(2, std::vector<double>{3});
  ASSERT_EQ(store.columns(), 2u);
  EXPECT_TRUE(std::isnan(store.value(1, 0)));
  EXPECT_EQ(store.value(1, 1), 20);
  EXPECT_TRUE(std::isnan(store.value(1, 2)));
  EXPECT_EQ(store.Range(1, 0, 3).lo, 20);
  EXPECT_EQ(store.Range(0, 0, 3).hi, 3);
  store.Clear();
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.columns(), 0u);
}

// What a week at ten rows a second costs: at most 16 bytes per value of one curve, and
// less per value the more columns share the times.
TEST(TrendStoreMemory, BytesPerValueStayBelowSixteen) {
  for (const int columns : {1, 4}) {
    TrendStore store;
    std::vector<double> row(static_cast<std::size_t>(columns), 1.5);
    constexpr std::size_t kRows = 1 << 20;
    for (std::size_t i = 0; i < kRows; ++i) store.Add(i * 0.1, row);
    const double per_value = static_cast<double>(store.bytes()) / (kRows * static_cast<std::size_t>(columns));
    EXPECT_LE(per_value, 16.0) << columns << " columns";
    EXPECT_GE(per_value, 8.0) << columns << " columns";  // every value is kept whole
  }
}

}  // namespace
}  // namespace qtui
