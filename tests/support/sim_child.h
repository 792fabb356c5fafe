#pragma once
// quenda-sim as a child process of a test; the first line it prints tells where it
// listens. Stopped (SIGTERM, reaped) when the object goes.

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace test_support {

class SimChild {
 public:
  SimChild(const std::string& program, std::vector<std::string> args) : child_(WithProgram(program, std::move(args))) {
    child_.ReadLine(&banner_, std::chrono::steady_clock::now() + std::chrono::seconds(60));
    child_.CloseOutput();
  }
  ~SimChild() { child_.Stop(SIGTERM); }
  SimChild(const SimChild&) = delete;
  SimChild& operator=(const SimChild&) = delete;

  const std::string& banner() const { return banner_; }
  pid_t pid() const { return child_.pid(); }
  /// The alias target of a `--tcp` child ("tcp:127.0.0.1:PORT"), empty if it said none.
  std::string TcpTarget() const {
    const std::string::size_type at = banner_.find("tcp 127.0.0.1:");
    return at == std::string::npos ? std::string() : "tcp:127.0.0.1:" + banner_.substr(at + 14);
  }

 private:
  static std::vector<std::string> WithProgram(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    return args;
  }

  ChildProcess child_;
  std::string banner_;
};

}  // namespace test_support
