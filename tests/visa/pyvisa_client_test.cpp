// pyvisa, run by the system's Python as a user runs it, with our VISA library as its
// backend: the simulated analyzer in the Python process, quenda-sim behind a
// pseudo-terminal and TCP, and an analyzer behind a "++" adapter on a pseudo-terminal
// served from this process. The checks themselves are in pyvisa_client.py.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/clock.h"
#include "sim/analyzer.h"
#include "tests/support/child_process.h"
#include "tests/support/sim_child.h"
#include "tests/visa/gpib_adapter_server.h"

namespace visa_test {
namespace {

struct PythonRun {
  int exit_code = -1;
  std::string output;  // standard output and error together
};

PythonRun RunInDirectory(std::vector<std::string> argv, const std::string& dir) {
  PythonRun run;
  int out[2];
  if (::pipe(out) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
#ifdef QUENDA_SANITIZER_RUNTIME
    // Python itself is not instrumented: the run time comes first, and Python's own
    // allocations that live to its exit are no leaks of ours.
    ::setenv("LD_PRELOAD", QUENDA_SANITIZER_RUNTIME, 1);
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
    test_support::ExecOrExit(argv);
  }
  ::close(out[1]);
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) run.output.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string PortOf(const test_support::SimChild& child) {
  const std::string target = child.TcpTarget();
  return target.substr(target.rfind(':') + 1);
}

TEST(PyvisaClientTest, ReachesEveryTransportThroughOurLibrary) {
  char templ[] = "/tmp/pyvisa-client-XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  const std::string dir = templ;

  const test_support::SimChild pty_sim(QUENDA_SIM_PATH, {"--pty", dir + "/varo"});
  const test_support::SimChild tcp_sim(QUENDA_SIM_PATH, {"--tcp", "0"});
  const test_support::SimChild silent_sim(QUENDA_SIM_PATH, {"--tcp", "0", "--fault", "silent"});
  ASSERT_FALSE(tcp_sim.TcpTarget().empty()) << tcp_sim.banner();
  ASSERT_FALSE(silent_sim.TcpTarget().empty()) << silent_sim.banner();
  ASSERT_NE(pty_sim.banner().find("pty"), std::string::npos) << pty_sim.banner();

  sim::Options on_gpib;
  on_gpib.link = sim::Link::Gpib;
  sim::Analyzer behind_adapter(on_gpib, base::SystemClockInstance());
  AdapterServer adapter(AdapterServer::Transport::Pty);
  adapter.Attach(7, behind_adapter);
  adapter.Start();

  const PythonRun run = RunInDirectory({"/usr/bin/python3", QUENDA_PYVISA_CLIENT, QUENDA_VISA_SHARED_PATH,
                                        dir + "/varo", PortOf(tcp_sim), adapter.Target(), PortOf(silent_sim)},
                                       dir);
  std::filesystem::remove_all(dir);
  if (run.exit_code == 127) GTEST_SKIP() << "no /usr/bin/python3 to run pyvisa with";
  if (run.exit_code == 77) GTEST_SKIP() << run.output;
  EXPECT_EQ(run.exit_code, 0) << run.output;
}

}  // namespace
}  // namespace visa_test
