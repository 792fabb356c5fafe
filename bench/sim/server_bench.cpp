// The real quenda-sim end to end at no cycle delay: a child serving TCP, a plain socket
// reader on this side taking the stream of continuous readings of one value list. Shows
// whether the simulator can feed a fast host, and what each reading costs both sides.
//
//   sim_server_bench SIM [READINGS (default 1000000)] [RUNS (3)] [LIST (0)]
//
//   per run: readings/s, the simulator's processor us per reading (utime+stime of the
//   child from /proc) and the reader's; then min/median/max over the runs.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/sim/acquisition_lists.h"
#include "tests/support/sim_child.h"

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "sim_server_bench: %s\n", what);
  return 1;
}

/// Counts the replies of a stream of packed replies: "#<d><n digits><n bytes>" blocks,
/// then a line feed; the data bytes are skipped, not looked at.
class ReplyCounter {
 public:
  void Feed(const char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
      switch (state_) {
        case State::kBlockOrEnd:
          if (p[i] == '#') {
            state_ = State::kDigitCount;
            ++blocks_;
          } else if (p[i] == '\n') {
            if (blocks_ != blocks_per_reply_) ++bad_;
            ++replies_;
            blocks_ = 0;
          } else {
            ++bad_;
          }
          ++i;
          break;
        case State::kDigitCount:
          digits_ = p[i++] - '0';
          length_ = 0;
          state_ = State::kLength;
          if (digits_ < 1 || digits_ > 9) {
            ++bad_;
            state_ = State::kBlockOrEnd;
          }
          break;
        case State::kLength:
          length_ = length_ * 10 + static_cast<std::size_t>(p[i++] - '0');
          if (--digits_ == 0) state_ = length_ > 0 ? State::kData : State::kBlockOrEnd;
          break;
        case State::kData: {
          const std::size_t take = std::min(length_, n - i);
          i += take;
          length_ -= take;
          if (length_ == 0) state_ = State::kBlockOrEnd;
          break;
        }
      }
    }
  }
  explicit ReplyCounter(int blocks_per_reply) : blocks_per_reply_(blocks_per_reply) {}
  long replies() const { return replies_; }
  long bad() const { return bad_; }

 private:
  enum class State { kBlockOrEnd, kDigitCount, kLength, kData };
  State state_ = State::kBlockOrEnd;
  int digits_ = 0;
  std::size_t length_ = 0;
  int blocks_ = 0;
  int blocks_per_reply_;
  long replies_ = 0;
  long bad_ = 0;
};

/// utime + stime of a process, in seconds.
double ProcessCpu(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1.0;
  // Fields after the command's ")": state is field 3, utime 14, stime 15.
  std::vector<std::string> fields;
  std::size_t at = close + 2;
  while (at < stat.size()) {
    const std::size_t end = std::min(stat.find(' ', at), stat.size());
    fields.push_back(stat.substr(at, end - at));
    at = end + 1;
  }
  if (fields.size() < 13) return -1.0;
  const double ticks = std::strtod(fields[11].c_str(), nullptr) + std::strtod(fields[12].c_str(), nullptr);
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double OwnCpu() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

bool SendAll(int fd, const std::string& s) {
  return ::send(fd, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
}

/// Reads until `want` has arrived at the end of what was read.
bool ReadUntil(int fd, const std::string& want) {
  std::string got;
  char c;
  while (got.size() < want.size() || got.compare(got.size() - want.size(), want.size(), want) != 0) {
    if (::recv(fd, &c, 1, 0) != 1) return false;
    got.push_back(c);
  }
  return true;
}

struct Figures {
  double rate = 0.0;        // readings/s
  double sim_us = 0.0;      // simulator processor us per reading
  double reader_us = 0.0;   // reader processor us per reading
};

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

int BlocksPerReply(const std::string& line) {
  // Every query but the prefix's "ACTN" answers with a block of its own.
  return static_cast<int>(std::count(line.begin(), line.end(), '?'));
}

bool Run(const char* sim, long readings, const std::string& line, Figures* f) {
  const test_support::SimChild child(sim, {"--tcp", "0", "--time-scale", "0"});
  const std::string target = child.TcpTarget();
  if (target.empty()) return false;
  const int fd = Connect(std::atoi(target.c_str() + target.rfind(':') + 1));
  if (fd < 0) return false;
  bool ok = SendAll(fd, "SYST:LANG SHORT\nFRMT PACKED\nCYCL 0.5\n*OPC?\n") && ReadUntil(fd, "#111\n") &&
            SendAll(fd, line + "\n");
  ReplyCounter counter(BlocksPerReply(line));
  std::vector<char> buf(256 * 1024);
  const double sim_before = ProcessCpu(child.pid()), own_before = OwnCpu();
  const auto start = std::chrono::steady_clock::now();
  ok = ok && SendAll(fd, "CONT ON\n");
  while (ok && counter.replies() < readings) {
    const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    if (n <= 0) ok = false;
    else counter.Feed(buf.data(), static_cast<std::size_t>(n));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double sim_cpu = ProcessCpu(child.pid()) - sim_before, own_cpu = OwnCpu() - own_before;
  SendAll(fd, "CONT OFF\n");
  ::close(fd);
  if (!ok || counter.bad() != 0) return false;
  const double n = static_cast<double>(counter.replies());
  *f = {n / seconds, 1e6 * sim_cpu / n, 1e6 * own_cpu / n};
  return true;
}

std::string Spread(std::vector<double> v, const char* format) {
  std::sort(v.begin(), v.end());
  char out[128];
  const std::string f = std::string(format) + "/" + format + "/" + format;
  std::snprintf(out, sizeof out, f.c_str(), v.front(), v[(v.size() - 1) / 2], v.back());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: sim_server_bench SIM [READINGS] [RUNS] [LIST]");
  const long readings = argc > 2 ? std::atol(argv[2]) : 1000000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  const int list = argc > 4 ? std::atoi(argv[4]) : 0;
  if (readings < 1 || runs < 1 || list < 0 || list >= static_cast<int>(std::size(bench_sim::kLists)))
    return Fail("READINGS and RUNS must be positive, LIST one of the lists");
  const std::string line = std::string(bench_sim::kAcquisitionPrefix) + bench_sim::kLists[list];
  std::printf("query: %s\nreadings per run: %ld\n", line.c_str(), readings);
  std::vector<double> rate, sim_us, reader_us;
  for (int r = 0; r < runs; ++r) {
    Figures f;
    if (!Run(argv[1], readings, line, &f)) return Fail("a run failed (no simulator, or a broken stream)");
    std::printf("run %d: %.0f readings/s, simulator %.3f us/reading, reader %.3f us/reading\n", r + 1,
                f.rate, f.sim_us, f.reader_us);
    rate.push_back(f.rate);
    sim_us.push_back(f.sim_us);
    reader_us.push_back(f.reader_us);
  }
  std::printf("min/median/max: readings/s %s, simulator us/reading %s, reader us/reading %s\n",
              Spread(rate, "%.0f").c_str(), Spread(sim_us, "%.3f").c_str(),
              Spread(reader_us, "%.3f").c_str());
  return 0;
}
