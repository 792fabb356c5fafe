#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "remote/live_view.h"
#include "tests/remote/web_client.h"

namespace {

using remote_test::Get;
using remote_test::Watcher;

class LiveViewTest : public ::testing::Test {
 protected:
  void Open(remote::LiveViewOptions o = {}) {
    o.push_interval = std::chrono::milliseconds(0);  // the test pushes
    std::string error;
    view_ = remote::LiveView::Start(o, &error);
    ASSERT_NE(view_, nullptr) << error;
    remote::RunContext c;
    c.columns = {{"Utrms1", "V"}, {"P1", "W"}};
    c.analyzer = "VARO4 12345";
    c.running = true;
    view_->SetContext(c);
  }
  void Rows(int n, int columns = 2) {
    std::vector<double> v(static_cast<std::size_t>(columns));
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < columns; ++k) v[static_cast<std::size_t>(k)] = 230.0 + 0.001 * (next_ + k);
      view_->rows()->Row(1798074245000000000 + next_ * 1000000LL, "05-01-2027", "01:00:00", v.data(),
                         columns);
      ++next_;
    }
  }
  std::string Page() const { return "/?token=" + view_->token(); }
  std::string Live() const { return "/live?token=" + view_->token(); }
  int port() const { return view_->port(); }

  std::unique_ptr<remote::LiveView> view_;
  std::int64_t next_ = 0;
};

TEST_F(LiveViewTest, ListensOnLoopbackAndNamesTheTokenInItsLink) {
  Open();
  EXPECT_EQ(view_->Url(), "http://127.0.0.1:" + std::to_string(port()) + "/?token=" + view_->token());
  EXPECT_GT(port(), 0);
}

struct Request {
  const char* name;
  std::string method, target;  // {T}: the right token
  int status;
};

std::string WithToken(std::string target, const std::string& token) {
  const std::size_t at = target.find("{T}");
  if (at != std::string::npos) target.replace(at, 3, token);
  return target;
}

TEST_F(LiveViewTest, AnswersOnlyGetsOfTheBuiltInFilesWithTheToken) {
  Open();
  const Request cases[] = {
      {"the page", "GET", "/?token={T}", 200},
      {"its script", "GET", "/app.js?token={T}", 200},
      {"its style", "GET", "/style.css?token={T}", 200},
      {"no token", "GET", "/", 401},
      {"no token for the script", "GET", "/app.js", 401},
      {"a wrong token", "GET", "/?token=00", 401},
      {"a token one digit off", "GET", "/?token={T}0", 401},
      {"an empty token", "GET", "/?token=", 401},
      {"a post", "POST", "/?token={T}", 405},
      {"a put", "PUT", "/app.js?token={T}", 405},
      {"a delete", "DELETE", "/?token={T}", 405},
      {"no token and a post", "POST", "/", 401},
      {"a file beside the page", "GET", "/index.html?token={T}", 404},
      {"dot-dot up", "GET", "/../../../../etc/passwd?token={T}", 404},
      {"dot-dot after a file", "GET", "/app.js/../../../etc/passwd?token={T}", 404},
      {"encoded dot-dot", "GET", "/%2e%2e/%2e%2e/etc/passwd?token={T}", 404},
      {"encoded slashes", "GET", "/..%2f..%2fetc%2fpasswd?token={T}", 404},
      {"a double slash", "GET", "//etc/passwd?token={T}", 404},
      {"a backslash", "GET", "/..\\..\\etc\\passwd?token={T}", 404},
      {"an absolute form", "GET", "http://127.0.0.1/etc/passwd?token={T}", 404},
      {"the source folder", "GET", "/remote/page/app.js?token={T}", 404},
  };
  for (const Request& c : cases) {
    const auto a = Get(port(), WithToken(c.target, view_->token()), c.method);
    EXPECT_EQ(a.status, c.status) << c.name;
    EXPECT_EQ(a.body.find("root:"), std::string::npos) << c.name;
    EXPECT_NE(a.head.find("Cache-Control: no-store"), std::string::npos) << c.name;
  }
  const auto page = Get(port(), Page());
  EXPECT_NE(page.body.find("app.js?token=" + view_->token()), std::string::npos);
  EXPECT_NE(page.head.find("Content-Security-Policy: default-src 'none'"), std::string::npos);
}

TEST_F(LiveViewTest, ABigRequestIsNotTakenIn) {
  Open();
  // Ten megabytes of a body the view never reads: refused, and the view goes on.
  const std::string body(10 << 20, 'x');
  const auto a = remote_test::Http(port(), "POST /?token=" + view_->token() +
                                               " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                               "Content-Length: " + std::to_string(body.size()) +
                                               "\r\n\r\n" + body);
  EXPECT_EQ(a.status, 0) << "cut before any answer";
  EXPECT_EQ(Get(port(), Page()).status, 200);
}

TEST_F(LiveViewTest, AWatcherGetsTheWholePictureThenTheNews) {
  Open();
  Rows(3);
  Watcher w(port(), Live());
  ASSERT_EQ(w.status(), 101);
  const auto full = w.Message();
  ASSERT_EQ(full.opcode, 1);
  EXPECT_NE(full.payload.find("\"kind\":\"full\""), std::string::npos);
  EXPECT_NE(full.payload.find("\"analyzer\":\"VARO4 12345\""), std::string::npos) << full.payload;
  EXPECT_NE(full.payload.find("\"rows\":3"), std::string::npos) << full.payload;
  Rows(2);
  view_->PushNow();
  const auto delta = w.Message();
  EXPECT_NE(delta.payload.find("\"kind\":\"delta\""), std::string::npos) << delta.payload;
  EXPECT_NE(delta.payload.find("\"rows\":5"), std::string::npos) << delta.payload;
  EXPECT_EQ(view_->counts().clients, 1);
}

TEST_F(LiveViewTest, APushChannelWithoutTheTokenIsRefusedBeforeAnyData) {
  Open();
  Rows(1);
  struct Case {
    std::string target;
    int status;
  };
  for (const Case& c : {Case{"/live", 401}, Case{"/live?token=ab", 401},
                        Case{"/other?token=" + view_->token(), 404},
                        Case{"/../live?token=" + view_->token(), 404}}) {
    Watcher w(port(), c.target);
    EXPECT_EQ(w.status(), c.status) << c.target;
    EXPECT_EQ(w.Message().opcode, -1) << c.target << ": the link ends without a frame";
  }
  EXPECT_EQ(view_->counts().refused_token, 2u);
  EXPECT_EQ(view_->counts().clients, 0);
}

TEST_F(LiveViewTest, WatchersBeyondTheBoundAreTurnedAway) {
  remote::LiveViewOptions o;
  o.max_clients = 2;
  Open(o);
  Watcher a(port(), Live()), b(port(), Live());
  ASSERT_EQ(a.Message().opcode, 1);
  ASSERT_EQ(b.Message().opcode, 1);
  Watcher c(port(), Live());
  EXPECT_EQ(c.status(), 503);
  EXPECT_EQ(c.Message().opcode, -1);
  EXPECT_EQ(view_->counts().refused_full, 1u);
  EXPECT_EQ(view_->counts().clients, 2);
  // The two admitted ones still get the news.
  Rows(1);
  view_->PushNow();
  EXPECT_EQ(a.Message().opcode, 1);
  EXPECT_EQ(b.Message().opcode, 1);
}

TEST_F(LiveViewTest, WatchersThatLeftMakeRoomForNewOnes) {
  remote::LiveViewOptions o;
  o.max_clients = 2;
  Open(o);
  // Many more than the connections allowed at once, one after the other.
  for (int i = 0; i < 30; ++i) {
    Watcher w(port(), Live());
    ASSERT_EQ(w.status(), 101) << "watcher " << i;
    ASSERT_EQ(w.Message().opcode, 1) << "watcher " << i;
  }
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Get(port(), Page()).status, 200) << "page load " << i;
}

TEST_F(LiveViewTest, ASlowWatcherIsDroppedAndTheOthersGoOn) {
  remote::LiveViewOptions o;
  o.client_queue_bytes = 256 * 1024;
  o.history = 1 << 20;  // every row in every message: large messages
  Open(o);
  Watcher slow(port(), Live(), 4096);
  ASSERT_EQ(slow.Message().opcode, 1);  // admitted; from now on it reads nothing
  Watcher quick(port(), Live());
  ASSERT_EQ(quick.Message().opcode, 1);
  int pushes = 0;
  for (; pushes < 1000 && view_->counts().dropped_slow == 0; ++pushes) {
    Rows(100, 8);
    view_->PushNow();
    const auto m = quick.Message();
    ASSERT_EQ(m.opcode, 1) << "push " << pushes;
    ASSERT_NE(m.payload.find("\"rows\":" + std::to_string(next_)), std::string::npos);
  }
  EXPECT_EQ(view_->counts().dropped_slow, 1u) << "after " << pushes << " pushes";
  EXPECT_EQ(view_->counts().clients, 1);
  // Every row reached the view: the run lost nothing to the slow watcher.
  EXPECT_EQ(view_->rows()->dropped(), 0u);
  Rows(1);
  view_->PushNow();
  EXPECT_EQ(quick.Message().opcode, 1) << "the quick one goes on";
}

}  // namespace
