#pragma once
// A program run as a child process of a test, its standard output read line by line.
// What is still running when the object goes is killed and reaped.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace test_support {

/// In a forked child: becomes `argv` (argv[0] the program's path), or exits 127.
[[noreturn]] inline void ExecOrExit(std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

class ChildProcess {
 public:
  /// Runs `argv` (argv[0] the program's path) with its standard output on a pipe.
  explicit ChildProcess(std::vector<std::string> argv) {
    int out[2];
    if (argv.empty() || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ExecOrExit(argv);
    }
    ::close(out[1]);
    fd_ = out[0];
  }
  ~ChildProcess() {
    Stop(SIGKILL);
    CloseOutput();
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  /// The next line of standard output (without its '\n'); false when none came by `until`
  /// or the output ended first.
  bool ReadLine(std::string* line, std::chrono::steady_clock::time_point until) {
    for (;;) {
      const std::string::size_type end = pending_.find('\n');
      if (end != std::string::npos) {
        line->assign(pending_, 0, end);
        pending_.erase(0, end + 1);
        return true;
      }
      if (fd_ < 0) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n <= 0) {
        CloseOutput();
        continue;
      }
      pending_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  /// Stops reading; what the child writes from now on goes nowhere.
  void CloseOutput() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  /// Sends `sig` and reaps the child.
  void Stop(int sig) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string pending_;
};

}  // namespace test_support
