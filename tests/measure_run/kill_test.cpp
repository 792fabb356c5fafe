// The program killed outright (SIGKILL) during a continuous run against quenda-sim:
// what the log file holds is every row whole and in order, and every row placed more
// than one reading before the kill (rows go to the kernel as they come; the writer
// batches only rows that arrive within microseconds of each other).

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/measure_run/run_fixture.h"
#include "tests/support/sim_child.h"

namespace kill_test {
namespace {

/// The helper as a child process; its "row" lines are read as they come.
class Helper {
 public:
  Helper(const std::string& target, const std::string& dir) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::execl(QUENDA_KILL_HELPER_PATH, QUENDA_KILL_HELPER_PATH, target.c_str(), dir.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    fd_ = out[0];
  }
  ~Helper() {
    Kill();
    if (fd_ >= 0) ::close(fd_);
  }
  /// Reads (bounded by `until`) until `count` "row" lines have come; the rows.
  std::vector<std::string> Rows(std::size_t count, std::chrono::steady_clock::time_point until) {
    while (rows_.size() < count && std::chrono::steady_clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char chunk[4096];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n <= 0) break;
      pending_.append(chunk, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (line.rfind("row ", 0) == 0) rows_.push_back(line.substr(4));
      }
    }
    return rows_;
  }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string pending_;
  std::vector<std::string> rows_;
};

TEST(KilledDuringRun, LeavesWholeRowsInOrderAndEveryRowButTheLastReading) {
  run_test::WorkDir dir("quenda_kill");
  ASSERT_FALSE(dir.path().empty());
  // 0.5 s cycles in 5 ms.
  test_support::SimChild sim(QUENDA_SIM_PATH, {"--time-scale", "0.01", "--tcp", "0"});
  ASSERT_FALSE(sim.TcpTarget().empty()) << sim.banner();
  Helper helper(sim.TcpTarget(), dir.path().string());
  const std::vector<std::string> placed =
      helper.Rows(30, std::chrono::steady_clock::now() + std::chrono::seconds(20));
  ASSERT_GE(placed.size(), 30u);
  helper.Kill();

  const std::vector<std::string> logged = run_test::LoggedRows({dir.path() / "run_0.txt"});
  std::size_t at = 0;
  for (const std::string& line : logged) EXPECT_TRUE(run_test::WholeRow(line)) << line;
  // In order: date and time never go back (the analyzer's clock is the machine's).
  auto instant = [](const std::string& row) {  // "DD-MM-YYYY;hh:mm:ss" as YYYYMMDDhh:mm:ss
    return row.substr(6, 4) + row.substr(3, 2) + row.substr(0, 2) + row.substr(11, 8);
  };
  for (std::size_t k = 1; k < logged.size(); ++k)
    EXPECT_LE(instant(logged[k - 1]), instant(logged[k])) << k;
  // Every row seen placed before the last one is in the file, in the order seen; the
  // last may still have been on its way.
  for (std::size_t k = 0; k + 1 < placed.size(); ++k) {
    const std::string row = run_test::AsLogged(placed[k]);
    while (at < logged.size() && logged[at] != row) ++at;
    ASSERT_LT(at, logged.size()) << "row " << k << " lost: " << row;
  }
}

}  // namespace
}  // namespace kill_test
