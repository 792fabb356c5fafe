#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "measure/row_tap.h"
#include "remote/access_token.h"
#include "remote/json_text.h"
#include "remote/live_view.h"
#include "remote/run_model.h"

namespace {

measure::TappedRow RowAt(double seconds, double value) {
  return {static_cast<std::int64_t>(seconds * 1e9), "05-01-2027", "01:00:00", {value, -value}};
}

remote::RunContext TwoColumns() {
  remote::RunContext c;
  c.columns = {{"Utrms1", "V"}, {"P1", "W"}};
  c.analyzer = "VARO4 #1234";
  c.running = true;
  return c;
}

TEST(AccessToken, IsSixtyFourHexDigitsAndFreshEachTime) {
  const std::string a = remote::MakeToken(), b = remote::MakeToken();
  ASSERT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(AccessToken, OnlyTheWholeTokenMatches) {
  const std::string t = "0123456789abcdef";
  struct Case {
    std::string given;
    bool same;
  };
  for (const Case& c : {Case{t, true}, Case{"0123456789abcdee", false}, Case{"1123456789abcdef", false},
                        Case{"0123456789abcde", false}, Case{t + "0", false}, Case{"", false}})
    EXPECT_EQ(remote::SameToken(c.given, t), c.same) << c.given;
  EXPECT_FALSE(remote::SameToken("", "")) << "an empty token opens nothing";
}

TEST(ServeAddress, ParsesPortsAndAddresses) {
  struct Case {
    const char* text;
    bool ok;
    const char* address;
    int port;
  };
  for (const Case& c : {Case{"8080", true, "127.0.0.1", 8080}, Case{"127.0.0.1:0", true, "127.0.0.1", 0},
                        Case{"0.0.0.0:9000", true, "0.0.0.0", 9000}, Case{"[::1]:81", true, "::1", 81},
                        Case{"::1:81", false, "", 0}, Case{"host.example:80", false, "", 0},
                        Case{"65536", false, "", 0}, Case{"12ab", false, "", 0}, Case{"", false, "", 0},
                        Case{"1.2.3.4:", false, "", 0}}) {
    remote::LiveViewOptions o;
    ASSERT_EQ(remote::ParseServeAddress(c.text, &o), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(o.address, c.address) << c.text;
    EXPECT_EQ(o.port, c.port) << c.text;
  }
}

TEST(JsonText, EscapesAndConverts) {
  std::string out;
  remote::AppendString(&out, remote::Utf8Of("\xB0" "C \"a\"\n<b>\x80"));
  EXPECT_EQ(out, "\"\xC2\xB0" "C \\\"a\\\"\\n\\u003cb\\u003e\xE2\x82\xAC\"");
  out.clear();
  remote::AppendNumber(&out, 1234.5678901);
  out += ' ';
  remote::AppendNumber(&out, 1.0 / 0.0);
  EXPECT_EQ(out, "1234.568 null");
  EXPECT_EQ(remote::IsoUtc(1798074245123456789), "2026-12-24T01:04:05.123Z");
}

TEST(RunModel, ThinsTheHistoryAndKeepsTheRunsStart) {
  remote::RunModel m(8);
  m.SetContext(TwoColumns());
  for (int i = 0; i < 100; ++i) m.Add(RowAt(1000.0 + i, i));
  EXPECT_EQ(m.rows(), 100);
  EXPECT_LT(m.history_points(), 8u);
  EXPECT_EQ(m.stride(), 16);
  const std::string full = m.Full();
  EXPECT_NE(full.find("\"points\":[[1000000,0,-0]"), std::string::npos) << full;
  EXPECT_NE(full.find("\"newest\":[1099000,99,-99]"), std::string::npos) << full;
}

/// The times of a message's trend points.
std::vector<long long> PointTimes(const std::string& message) {
  std::vector<long long> out;
  const std::string points = message.substr(message.find("\"points\":"));
  const std::regex point("\\[(\\d+),");
  for (auto it = std::sregex_iterator(points.begin(), points.begin() + static_cast<long>(points.find("\"newest\"")), point);
       it != std::sregex_iterator(); ++it)
    out.push_back(std::stoll((*it)[1]));
  return out;
}

TEST(RunModel, APageThatThinsByTheSameRuleKeepsTheSamePicture) {
  remote::RunModel m(8);
  m.SetContext(TwoColumns());
  std::vector<long long> page = PointTimes(m.Full());
  auto replay = [&page](const std::string& delta) {
    ASSERT_NE(delta.find("\"kind\":\"delta\""), std::string::npos) << "thinning sends no whole picture";
    for (long long t : PointTimes(delta)) {
      page.push_back(t);
      if (page.size() < 8) continue;
      std::vector<long long> kept;
      for (std::size_t k = 0; k < page.size(); k += 2) kept.push_back(page[k]);
      page = kept;
    }
  };
  for (int i = 0; i < 300; ++i) {
    m.Add(RowAt(1000.0 + i, i));
    if (i % 7 == 0) replay(m.Delta());
  }
  replay(m.Delta());
  EXPECT_EQ(page, PointTimes(m.Full()));
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.front(), 1000000) << "the run's start stays";
  EXPECT_LT(page.size(), 8u);
}

TEST(RunModel, DeltaCarriesOnlyWhatIsNew) {
  remote::RunModel m(1000);
  m.SetContext(TwoColumns());
  m.Add(RowAt(10, 1));
  const std::string full = m.Full();
  EXPECT_NE(full.find("\"kind\":\"full\""), std::string::npos);
  EXPECT_NE(full.find("{\"name\":\"Utrms1\",\"unit\":\"V\"}"), std::string::npos) << full;
  EXPECT_EQ(m.Delta(), "") << "nothing new";
  m.Add(RowAt(11, 2));
  m.Add(RowAt(12, 3));
  const std::string delta = m.Delta();
  EXPECT_NE(delta.find("\"kind\":\"delta\""), std::string::npos);
  EXPECT_NE(delta.find("\"points\":[[11000,2,-2],[12000,3,-3]]"), std::string::npos) << delta;
  EXPECT_NE(delta.find("\"rows\":3"), std::string::npos) << delta;
  // A new notebook line needs the whole picture again; a new time left does not.
  remote::RunContext c = TwoColumns();
  c.seconds_left = 5;
  m.SetContext(c);
  EXPECT_NE(m.Delta().find("\"left\":5"), std::string::npos);
  c.notebook = {"first note"};
  m.SetContext(c);
  EXPECT_NE(m.Delta().find("\"notebook\":[\"first note\"]"), std::string::npos);
  // Other columns: another run.
  c.columns = {{"I1", "A"}};
  m.SetContext(c);
  EXPECT_EQ(m.rows(), 0);
}

TEST(RunModel, RateCountsWholeSecondsOnly) {
  remote::RunModel m;
  m.SetContext(TwoColumns());
  for (int s = 0; s < 5; ++s)
    for (int k = 0; k < 4; ++k) m.Add(RowAt(100 + s + k * 0.25, 0));
  EXPECT_DOUBLE_EQ(m.Rate(), 4.0);
}

TEST(RowQueue, DropsBeyondItsBoundAndCountsIt) {
  measure::RowQueue q(3);
  const double v[2] = {1, 2};
  for (int i = 0; i < 5; ++i) q.Row(i, "05-01-2027", "01:00:00", v, 2);
  std::vector<measure::TappedRow> out;
  EXPECT_EQ(q.Take(&out), 3u);
  EXPECT_EQ(q.dropped(), 2u);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2].wall_ns, 2);
  EXPECT_EQ(out[2].values, (std::vector<double>{1, 2}));
  q.Row(9, "d", "t", v, 2);
  EXPECT_EQ(q.Take(&out), 1u) << "room again once taken";
}

}  // namespace
