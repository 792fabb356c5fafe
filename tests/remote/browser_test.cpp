// The live view in a real browser: Debian's headless Chromium loads the page of a
// `quenda-cli run --serve` against the simulated analyzer, the values change between
// two looks, and pictures at a desktop's and a phone's width are left for a person.

#include <gtest/gtest.h>

#include <regex>

#include "tests/cli/cli_fixture.h"
#include "tests/support/exec_args.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cli_test::Cli;

constexpr const char* kChromium = "/usr/bin/chromium";

/// A headless Chromium on a fresh profile; what it printed, "" when it failed.
class Browser {
 public:
  std::string Run(std::vector<std::string> extra, const std::string& url) {
    std::vector<std::string> args = {kChromium, "--headless", "--disable-gpu", "--disable-quic",
                                     "--no-first-run", "--disable-background-networking",
                                     "--disable-component-update", "--disable-sync",
                                     "--user-data-dir=" + profile_.path().string()};
    if (::geteuid() == 0) args.push_back("--no-sandbox");  // root may not use the sandbox
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(url);
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDERR_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      test_support::ExecArgs(std::move(args));
    }
    ::close(out[1]);
    std::string text;
    char buf[8192];
    pollfd p{out[0], POLLIN, 0};
    // A browser that hangs fails the test after a minute instead of holding it.
    while (::poll(&p, 1, 60000) > 0) {
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text;
  }

 private:
  test_support::TempDir profile_{"quenda_browser"};
};

/// The text of the element with `id` in a dumped page; "" when absent.
std::string TextOf(const std::string& dom, const std::string& id) {
  std::smatch m;
  if (!std::regex_search(dom, m, std::regex("id=\"" + id + "\"[^>]*>([^<]*)<"))) return {};
  return m[1];
}

TEST(LiveViewInABrowser, ShowsTheRunAndItsValuesChange) {
  if (!fs::exists(kChromium))
    GTEST_SKIP() << "no " << kChromium << ": the package chromium is missing (tools/install-deps)";
  cli_test::TempDir dir;
  cli_test::InDir in(dir.path());
  cli_test::Write(dir.path() / "visa.conf", cli_test::kAliases);
  cli_test::MakeConfig("VARO4", dir.path() / "live.qcf", "live.txt", "00:01:00");
  Cli cli(dir.path(), {"run", "live.qcf", "--serve", "127.0.0.1:0", "--note", "bench 3, shunt A"});
  ASSERT_TRUE(cli.WaitForErrorMatching(
      "Live view: http://127\\.0\\.0\\.1:[0-9]+/\\?token=[0-9a-f]{64}\n", 60s))
      << cli.err();
  std::smatch m;
  const std::string err = cli.err();
  ASSERT_TRUE(std::regex_search(err, m, std::regex("Live view: (\\S+)\n")));
  const std::string url = m[1];

  Browser browser;
  // A look until the page shows at least `rows` readings (a few tries: each takes a few
  // seconds of the browser's own time).
  auto look = [&](long rows, std::string* dom) {
    for (int attempt = 0; attempt < 15; ++attempt) {
      *dom = browser.Run({"--virtual-time-budget=3000", "--dump-dom"}, url);
      const std::string shown = TextOf(*dom, "rows");
      if (!shown.empty() && std::stol(shown) >= rows) return std::stol(shown);
    }
    return -1L;
  };
  std::string first, second;
  const long rows1 = look(2, &first);
  ASSERT_GE(rows1, 2) << first;
  EXPECT_NE(first.find("Utrms1"), std::string::npos) << first;
  EXPECT_NE(first.find("bench 3, shunt A"), std::string::npos) << "the notebook's line";
  EXPECT_NE(TextOf(first, "analyzer").find("VARO4"), std::string::npos) << first;
  const long rows2 = look(rows1 + 2, &second);
  ASSERT_GE(rows2, rows1 + 2) << second;
  // The simulated analyzer's values move from reading to reading.
  std::string values1, values2;
  for (const char* id : {"value0", "value1", "value2"}) {
    values1 += TextOf(first, id) + " ";
    values2 += TextOf(second, id) + " ";
  }
  EXPECT_EQ(values1.find("\u2013"), std::string::npos) << values1;
  EXPECT_NE(values1, values2);

  // Pictures at a desktop's and at a phone's width.
  fs::create_directories(QUENDA_SHOT_DIR);
  for (const auto& [name, size] : {std::pair{"live-view-desktop.png", "1280,900"},
                                   std::pair{"live-view-phone.png", "390,1400"}}) {
    const fs::path shot = fs::path(QUENDA_SHOT_DIR) / name;
    fs::remove(shot);
    browser.Run({"--virtual-time-budget=3000", "--hide-scrollbars", std::string("--window-size=") + size,
                 "--screenshot=" + shot.string()},
                url);
    EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0u, 10000u) << name;
  }
  // Without the token the browser gets nothing of the run.
  const std::string refused = browser.Run({"--dump-dom"}, url.substr(0, url.find('?')));
  EXPECT_EQ(refused.find("Utrms1"), std::string::npos);

  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(60s), 0) << cli.err();
}

}  // namespace
