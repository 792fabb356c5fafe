#pragma once
// quenda-sim as a child process of a test; the first line it prints tells where it
// listens. Stopped (SIGTERM, reaped) when the object goes.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace test_support {

class SimChild {
 public:
  SimChild(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    for (char c; ::read(out[0], &c, 1) == 1 && c != '\n';) banner_ += c;
    ::close(out[0]);
  }
  ~SimChild() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  SimChild(const SimChild&) = delete;
  SimChild& operator=(const SimChild&) = delete;

  const std::string& banner() const { return banner_; }
  pid_t pid() const { return pid_; }
  /// The alias target of a `--tcp` child ("tcp:127.0.0.1:PORT"), empty if it said none.
  std::string TcpTarget() const {
    const std::string::size_type at = banner_.find("tcp 127.0.0.1:");
    return at == std::string::npos ? std::string() : "tcp:127.0.0.1:" + banner_.substr(at + 14);
  }

 private:
  pid_t pid_ = -1;
  std::string banner_;
};

}  // namespace test_support
