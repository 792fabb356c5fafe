#pragma once
// What the command-line tests share: a working directory, a configuration made and
// saved on the panels as an operator makes it, the desktop flow that runs it on the
// panels, quenda-cli as a child process (on pipes or on a pseudo-terminal) with
// bounded waits on its output and its end, and the files a run leaves.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "measure/log_files.h"
#include "resources/quenda_uir.h"
#include "setupfile/config_file.h"
#include "shell/ui/headless.h"
#include "state/state.h"
#include "tests/support/child_process.h"
#include "tools/quenda-cli/stop_signals.h"
#include "visa/visa_config.h"

namespace cli_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void Write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

/// Every regular file under `dir` (names relative to it) with its bytes.
inline std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().filename().string()] = Bytes(e.path());
  return out;
}

/// True as soon as `done()` is, looked at every 10 ms for at most `limit`.
template <class F>
bool Eventually(F done, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    pollfd none{};
    ::poll(&none, 0, 10);
  }
  return true;
}

/// A fresh directory under /tmp, removed at the end.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/quenda_cli_XXXXXX";
    if (::mkdtemp(tmpl) != nullptr) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

/// The working directory moved to `dir` for the object's life.
class InDir {
 public:
  explicit InDir(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~InDir() { fs::current_path(old_); }

 private:
  fs::path old_;
};

/// The analyzer simulated in process as the first serial port.
inline constexpr const char* kAliases = "default-serial-map = off\nASRL1::INSTR = sim:VARO4\n";

/// No stop is ever asked for.
class NoStop final : public cli::StopRequest {
 public:
  bool Wait(std::chrono::milliseconds) override {
    std::this_thread::yield();
    return false;
  }
};

/// The values the configurations log.
inline const std::vector<std::string> kValues = {"Utrms1", "Itrms1", "P1"};

/// What a set-up holds besides the values and the log file.
enum class Extra {
  kNone,
  kStep,  // step operation
  /// The measurement of the sampling values, and the scope parameters confirmed on a
  /// connected analyzer, which gives the capture record its windows.
  kScope,
};

/// A set-up made on the panels of a program that found a simulated `model` in process:
/// the values above, logging to `log_name`, a duration limit of `duration`, and `extra`;
/// saved to `file`. Runs in the current working directory.
inline void MakeConfig(const std::string& model, const fs::path& file, const std::string& log_name,
                       const std::string& duration, Extra extra = Extra::kNone) {
  ui::Headless h;
  h.op.SetFailHandler([](const std::string& f) { ADD_FAILURE() << f; });
  visa::ResetForTests();
  visa::SetClock(h.clock);
  visa::LoadAliasText("default-serial-map = off\nASRL1::INSTR = sim:" + model + "\n");
  state::State s;
  ASSERT_EQ(app::StartQuenda(h.ui, s), 0);
  ui::Ui& ui = h.ui;
  const state::Panels& P = s.panels;
  ASSERT_EQ(ui.UserClick(P.panelStart, res::start::kDirect), 0);
  ASSERT_NE(s.VAROX.model[0], '\0');
  namespace ss = res::start_stop;
  ASSERT_EQ(ui.UserClick(P.panelParam, res::param::kSaving), 0);
  ASSERT_EQ(ui.UserClick(P.panelStartStop, ss::kDurationSwitch), 0);
  ASSERT_EQ(ui.UserSetValue(P.panelStartStop, ss::kDuration, duration), 0);
  h.op.ExpectFile(measure::kLogChooserTitle, 2, (fs::current_path() / log_name).string());
  ASSERT_EQ(ui.UserClick(P.panelPar2, res::par2::kOk), 0);
  for (const std::string& label : kValues)
    for (const state::SignalEntry& e : s.config.sig_list) {
      if (e.label == label) {
        ASSERT_EQ(ui.UserDoubleClick(P.panelHandle, res::main_panel::kAvailableList, e.list_pos), 0);
      }
    }
  ASSERT_EQ(s.config.signals.items.size(), kValues.size());
  if (extra == Extra::kStep) {
    ASSERT_EQ(ui.UserMenu(P.menuHandle, res::menu::kStep), 0);
  }
  if (extra == Extra::kScope) {
    ASSERT_EQ(ui.UserMenu(P.menuHandle, res::menu::kSampling), 0);
    ASSERT_EQ(ui.UserMenu(P.menuHandle, res::menu::kInitVaro), 0);
    ASSERT_EQ(s.VAROX_open.load(), 1);
    ASSERT_EQ(ui.UserMenu(P.menuHandle, res::menu::kScopePar), 0);
    ASSERT_EQ(ui.UserClick(P.panelScope, res::scope::kOk), 0);
    ASSERT_LT(s.wbuf.window[0], s.wbuf.window[1]);
    ASSERT_EQ(ui.UserMenu(P.menuHandle, res::menu::kCloseSession), 0);
  }
  h.op.ExpectFile(setupfile::kSaveFileTitle, 2, file.string());
  ASSERT_EQ(ui.UserMenu(P.menuHandle, res::menu::kSave), 0);
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(h.op.Report(), "");
  visa::ResetForTests();
}

/// The desktop flow for a saved configuration, on the panels: search, the first
/// confirmation, "Load a configuration", connect, a notebook line, start, and the wait
/// until the run's limit ends it. Log files go to `dir` (also the working directory).
inline void PlayDesktop(ui::Ui& ui, ui::ScriptedOperator& op, state::State& s,
                        const fs::path& config, const fs::path& log, const std::string& note) {
  ASSERT_EQ(app::StartQuenda(ui, s), 0);
  const state::Panels& P = s.panels;
  const int bar = P.menuHandle;
  ASSERT_EQ(ui.UserClick(P.panelStart, res::start::kDirect), 0);
  ASSERT_EQ(ui.UserClick(P.panelPar2, res::par2::kOk), 0);
  op.ExpectFile(setupfile::kLoadFileTitle, 1, config.string());
  op.ExpectFile(measure::kLogChooserTitle, 2, log.string());
  ASSERT_EQ(ui.UserMenu(bar, res::menu::kLoad), 0);
  ASSERT_EQ(ui.UserMenu(bar, res::menu::kInitVaro), 0);
  ASSERT_EQ(s.VAROX_open.load(), 1);
  ASSERT_EQ(ui.UserMenu(bar, res::menu::kNotebook), 0);
  std::vector<std::string> lines;
  ui.GetLines(P.panelNote, res::note::kText, 0, -1, &lines);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(ui.UserSetValue(P.panelNote, res::note::kText, lines[0] + note), 0);
  ASSERT_EQ(ui.UserClick(P.panelNote, res::note::kOk), 0);
  ASSERT_EQ(ui.UserMenu(bar, res::menu::kStart), 0);
  const int id = s.functionID;
  ASSERT_GT(id, 0);
  int result = 0;
  ui.WaitForFunction(id, &result);
  ui.ProcessSystemEvents();
  EXPECT_EQ(result, 1) << "the run ended by its limit";
  EXPECT_EQ(s.VAROX_open.load(), 0);
}

/// quenda-cli (or another of the programs) as a child process in `dir`. Its standard
/// output and error go to pipes, or both to one pseudo-terminal (a terminal, as a
/// person's; then all is in out()).
class Cli {
 public:
  Cli(const fs::path& dir, std::vector<std::string> args, bool terminal = false,
      const char* program = QUENDA_CLI_PATH) {
    args.insert(args.begin(), program);
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (::pipe(err) != 0) return;
    if (terminal) {
      int slave = -1;
      if (::openpty(&out[0], &slave, nullptr, nullptr, nullptr) != 0) return;
      out[1] = slave;
    } else if (::pipe(out) != 0) {
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(terminal ? out[1] : err[1], STDERR_FILENO);
      for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
      test_support::ExecOrExit(args);
    }
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Cli() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {out_, err_})
      if (fd >= 0) ::close(fd);
  }
  Cli(const Cli&) = delete;
  Cli& operator=(const Cli&) = delete;

  /// Reads until standard output holds `text` or `limit` passes; true when it does.
  bool WaitForOutput(const std::string& text, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (stdout_.find(text) == std::string::npos) {
      if (!Pump(end)) return false;
    }
    return true;
  }
  /// Reads until standard output has a match of `pattern` or `limit` passes.
  bool WaitForOutputMatching(const std::string& pattern, std::chrono::seconds limit) {
    return WaitMatching(stdout_, pattern, limit);
  }
  /// Reads until standard error has a match of `pattern` or `limit` passes.
  bool WaitForErrorMatching(const std::string& pattern, std::chrono::seconds limit) {
    return WaitMatching(stderr_, pattern, limit);
  }
  /// Waits (at most `limit`) for the exit; its code, or -1 when it did not end in time.
  int Wait(std::chrono::seconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (out_ >= 0 || err_ >= 0) {
      if (!Pump(end)) break;
    }
    if (!exited_) {
      // The pipes closed; the exit follows at once, or the limit has passed.
      while (!exited_ && std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
          exited_ = true;
          code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          signaled_ = WIFSIGNALED(status);
        } else {
          pollfd none{};
          ::poll(&none, 0, 5);
        }
      }
    }
    return exited_ ? code_ : -1;
  }
  void Signal(int sig) const { ::kill(pid_, sig); }
  /// After Wait: whether a signal ended it (rather than its own exit).
  bool signaled() const { return signaled_; }
  const std::string& out() const { return stdout_; }
  const std::string& err() const { return stderr_; }

 private:
  bool WaitMatching(const std::string& stream, const std::string& pattern, std::chrono::seconds limit) {
    const std::regex re(pattern);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!std::regex_search(stream, re)) {
      if (!Pump(end)) return false;
    }
    return true;
  }
  /// Reads what either stream has, waiting until `end`; false when nothing more can come
  /// by then.
  bool Pump(std::chrono::steady_clock::time_point end) {
    std::vector<pollfd> fds;
    for (int fd : {out_, err_})
      if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    if (fds.empty()) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(fds.data(), fds.size(), static_cast<int>(left.count())) <= 0)
      return false;
    for (const pollfd& p : fds) {
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t n = ::read(p.fd, buf, sizeof buf);
      int& fd = p.fd == out_ ? out_ : err_;
      if (n <= 0) {
        ::close(fd);
        fd = -1;
      } else {
        (p.fd == out_ ? stdout_ : stderr_).append(buf, static_cast<std::size_t>(n));
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::string stdout_, stderr_;
  bool exited_ = false;
  bool signaled_ = false;
  int code_ = -1;
};

}  // namespace cli_test
