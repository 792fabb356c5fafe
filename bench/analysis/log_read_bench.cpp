// A log file read into columns as "Open a log file" and the report read it. Prints the
// best wall-clock time of three readings and the rows read.
//   analysis_log_read_bench LOG.txt

#include <chrono>
#include <cstdio>
#include <string>

#include "analysis/log_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: analysis_log_read_bench LOG.txt\n");
    return 2;
  }
  double best = 1e300;
  std::size_t rows = 0;
  for (int round = 0; round < 3; ++round) {
    analysis::LogData log;
    std::string why;
    const auto start = std::chrono::steady_clock::now();
    if (analysis::ReadLog(argv[1], &log, &why) != analysis::kReadOk) {
      std::fprintf(stderr, "analysis_log_read_bench: %s\n", why.c_str());
      return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best = ms < best ? ms : best;
    rows = log.rows();
  }
  std::printf("RESULT quenda %zu %.1f\n", rows, best);
  return 0;
}
