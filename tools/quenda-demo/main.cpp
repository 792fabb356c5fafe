// quenda-demo: QUENDA with a simulated VARO4 on the first serial port.
//   quenda-demo --headless --seconds N --out DIR   plays search, discovery, picks (one
//       of them a harmonic order range), confirmation with logging, connect, a notebook
//       line, a continuous run of N seconds and stop on a fake clock, and leaves the log
//       files and the notebook in DIR.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "tools/quenda-demo/demo_flow.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: quenda-demo --headless [--seconds N] --out DIR [--analyzer sim:MODEL[?OPTIONS]]\n"
               "                   [--mode 0..3] [--values A,B,...] [--harmonic LABEL FROM TO | --no-harmonic]\n");
  return 2;
}

std::vector<std::string> Labels(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = list.find(',', start);
    const std::string one = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!one.empty()) out.push_back(one);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  demo::Options o;
  std::string analyzer = "sim:VARO4";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--headless") {
      headless = true;
    } else if (a == "--seconds" && i + 1 < argc) {
      o.seconds = std::atoi(argv[++i]);
    } else if (a == "--out" && i + 1 < argc) {
      o.dir = argv[++i];
    } else if (a == "--analyzer" && i + 1 < argc) {
      analyzer = argv[++i];
    } else if (a == "--mode" && i + 1 < argc) {
      o.mode = std::atoi(argv[++i]);
    } else if (a == "--values" && i + 1 < argc) {
      o.values = Labels(argv[++i]);
    } else if (a == "--harmonic" && i + 3 < argc) {
      o.harmonic = argv[++i];
      o.order_from = std::atoi(argv[++i]);
      o.order_to = std::atoi(argv[++i]);
    } else if (a == "--no-harmonic") {
      o.harmonic.clear();
    } else {
      return Usage();
    }
  }
  if (!headless || o.dir.empty() || o.seconds <= 0) return Usage();
  std::error_code ec;
  std::filesystem::create_directories(o.dir, ec);
  // A "." in the path would cut the notebook's name short, so no "./" or "../" parts.
  o.dir = std::filesystem::weakly_canonical(std::filesystem::absolute(o.dir, ec), ec).string();
  // The program reads "setting.cfg" from its working directory.
  std::filesystem::current_path(o.dir, ec);
  if (ec) {
    std::fprintf(stderr, "quenda-demo: cannot enter %s\n", o.dir.c_str());
    return 1;
  }

  ui::Headless h;
  h.op.SetLogOnly(true);
  h.op.SetLogSink([](const std::string& line) { std::printf("popup: %s\n", line.c_str()); });
  demo::UseSimulatedAnalyzer(h, analyzer);

  state::State s;
  if (app::StartQuenda(h.ui, s) != 0) {
    std::fprintf(stderr, "quenda-demo: start-up failed\n");
    return 1;
  }
  std::vector<std::string> steps;
  const int status = demo::Play(h, s, o, &steps);
  for (const std::string& line : steps) std::printf("%s\n", line.c_str());
  if (status == 0)
    std::printf("log files in %s, notebook %s\n", o.dir.c_str(), demo::NotebookPath(o.dir).c_str());
  std::printf("%s\n", status == 0 ? "done" : "the demo stopped");
  return status == 0 ? 0 : 1;
}
