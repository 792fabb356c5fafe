// The program killed outright (SIGKILL) during a continuous run against quenda-sim:
// what the log file holds is every row whole and in order, and every row placed more
// than one reading before the kill (rows go to the kernel as they come; the writer
// batches only rows that arrive within microseconds of each other).

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/measure_run/run_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/sim_child.h"

namespace kill_test {
namespace {

/// The helper as a child process; the rows it reports having placed ("row ..." lines).
std::vector<std::string> PlacedRows(test_support::ChildProcess& helper, std::size_t count,
                                    std::chrono::steady_clock::time_point until) {
  std::vector<std::string> rows;
  for (std::string line; rows.size() < count && helper.ReadLine(&line, until);)
    if (line.rfind("row ", 0) == 0) rows.push_back(line.substr(4));
  return rows;
}

TEST(KilledDuringRun, LeavesWholeRowsInOrderAndEveryRowButTheLastReading) {
  run_test::WorkDir dir("quenda_kill");
  ASSERT_FALSE(dir.path().empty());
  // 0.5 s cycles in 5 ms.
  test_support::SimChild sim(QUENDA_SIM_PATH, {"--time-scale", "0.01", "--tcp", "0"});
  ASSERT_FALSE(sim.TcpTarget().empty()) << sim.banner();
  test_support::ChildProcess helper({QUENDA_KILL_HELPER_PATH, sim.TcpTarget(), dir.path().string()});
  const std::vector<std::string> placed =
      PlacedRows(helper, 30, std::chrono::steady_clock::now() + std::chrono::seconds(20));
  ASSERT_GE(placed.size(), 30u);
  helper.Stop(SIGKILL);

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
