#pragma once
// Runs played on the real panels against a simulated analyzer on a fake clock, as an
// operator makes them, leaving their log file, notebook and settings script in a fresh
// directory.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "shell/ui/headless.h"
#include "state/state.h"
#include "tools/quenda-cli/report.h"
#include "tools/quenda-demo/demo_flow.h"
#include "visa/visa_config.h"

namespace report_test {

namespace fs = std::filesystem;

/// A fresh directory, also the working directory (the settings script lands there),
/// removed with everything in it at the end.
class RunDir {
 public:
  RunDir() : old_(fs::current_path()) {
    char tmpl[] = "/tmp/quenda_report_XXXXXX";
    if (::mkdtemp(tmpl) != nullptr) path_ = tmpl;
    fs::current_path(path_);
  }
  ~RunDir() {
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path old_, path_;
};

struct RunPlan {
  std::string target;               // "sim:VARO4?harmonics=above-class-a"
  int mode = 0;
  std::vector<std::string> values;
  std::string harmonic;             // "" for none
  int order_from = 1, order_to = 40;
  int seconds = 6;
};

/// The CE option besides the usual ones, for the models that lack it by default.
inline constexpr const char* kWithCe = "options=132875";

/// Plays `plan` into `dir`; the first log file's path.
inline std::string PlayRun(const RunPlan& plan, const fs::path& dir) {
  ui::Headless h;
  h.op.SetLogOnly(true);
  visa::ResetForTests();
  demo::UseSimulatedAnalyzer(h, plan.target);
  state::State s;
  EXPECT_EQ(app::StartQuenda(h.ui, s), 0);
  demo::Options o;
  o.dir = dir.string();
  o.seconds = plan.seconds;
  o.mode = plan.mode;
  o.values = plan.values;
  o.harmonic = plan.harmonic;
  o.order_from = plan.order_from;
  o.order_to = plan.order_to;
  std::vector<std::string> steps;
  const int status = demo::Play(h, s, o, &steps);
  std::string done;
  for (const std::string& line : steps) done += line + "\n";
  EXPECT_EQ(status, 0) << done;
  visa::ResetForTests();
  return (dir / "demo_0.txt").string();
}

inline std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/// Runs `quenda-cli report ARGS` in process; its exit code, with what it said on its
/// standard output and error in `*said`.
inline int Cli(std::vector<std::string> args, std::string* said = nullptr) {
  args.insert(args.begin(), "report");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int rc = cli::Dispatch(cli::ReportCommand(), static_cast<int>(argv.size()), argv.data());
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  if (said) *said = out + err;
  return rc;
}

}  // namespace report_test
