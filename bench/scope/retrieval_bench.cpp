// One long retrieval through the program's own sample reader (scope::ReadSamples), from
// an analyzer on a TCP port: the client's processor time and wall time per retrieval.
//
// usage: scope_retrieval_bench HOST PORT QUERIES RUNS
// Each query is one signal kind of one channel over the whole frozen window (WAVEk? for
// k = 1 + q / 3, codes 4, 5, 6). Prints the window and one "RESULT cpu_s wall_s bytes"
// line per run.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "scope/transfer.h"
#include "shell/ui/headless.h"
#include "state/state.h"
#include "visa/visa.h"

namespace {

double ProcessSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

bool Write(ViSession vi, const std::string& text) {
  ViUInt32 put = 0;
  return viWrite(vi, reinterpret_cast<ViConstBuf>(text.data()), static_cast<ViUInt32>(text.size()),
                 &put) >= VI_SUCCESS &&
         put == text.size();
}

std::string ReadLine(ViSession vi) {
  char buf[256];
  ViUInt32 got = 0;
  viRead(vi, reinterpret_cast<ViBuf>(buf), sizeof buf, &got);
  return std::string(buf, got);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s HOST PORT QUERIES RUNS\n", argv[0]);
    return 2;
  }
  const std::string resource = std::string("TCPIP0::") + argv[1] + "::" + argv[2] + "::SOCKET";
  const int queries = std::atoi(argv[3]);
  const int runs = std::atoi(argv[4]);

  ui::Headless headless;
  state::State s;
  if (app::StartQuenda(headless.ui, s) < 0) return 1;
  headless.ui.RemovePopup(s.panels.panelPar2);
  ViSession rm = VI_NULL, vi = VI_NULL;
  if (viOpenDefaultRM(&rm) < VI_SUCCESS ||
      viOpen(rm, const_cast<ViRsrc>(resource.c_str()), VI_NULL, 20000, &vi) < VI_SUCCESS) {
    std::fprintf(stderr, "cannot open %s\n", resource.c_str());
    return 1;
  }
  viSetAttribute(vi, VI_ATTR_TMO_VALUE, 20000);
  viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE);
  s.id = vi;
  if (!Write(vi, "SYST:LANG SHORT;FRMT PACKED;SSAM 56;FRZ ON;*OPC?\n")) return 1;
  ReadLine(vi);
  // The whole window the frozen memory holds around the trigger point.
  if (!Write(vi, "SBTR? 0;SATR? 0\n")) return 1;
  std::uint8_t window_reply[15];
  ViUInt32 got = 0;
  viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_FALSE);
  viRead(vi, window_reply, sizeof window_reply, &got);
  viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE);
  std::int32_t first = 0, last = 0;
  std::memcpy(&first, window_reply + 3, 4);
  std::memcpy(&last, window_reply + 10, 4);
  const long per_query = static_cast<long>(last) - first + 1;
  std::printf("WINDOW %d %d %ld samples per query, %ld in all\n", first, last, per_query,
              per_query * queries);
  const std::string window = ",(" + std::to_string(first) + ":" + std::to_string(last) + ");";
  std::string query;
  for (int q = 0; q < queries; ++q)
    query += "WAVE" + std::to_string(1 + q / 3) + "? " + std::to_string(4 + q % 3) + window;
  query.back() = '\n';

  std::vector<std::uint8_t> samples(static_cast<std::size_t>(per_query) * queries * 4);
  for (int run = 0; run < runs; ++run) {
    const double cpu0 = ProcessSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    if (!Write(vi, query)) return 1;
    const scope::TransferResult r = scope::ReadSamples(headless.ui, s, samples.data(),
                                                       static_cast<std::int64_t>(samples.size()));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    if (r.status < 0 || r.bytes != static_cast<std::int64_t>(samples.size())) {
      std::fprintf(stderr, "retrieval failed: status %d, %lld bytes\n", r.status,
                   static_cast<long long>(r.bytes));
      return 1;
    }
    std::printf("RESULT %.6f %.6f %lld\n", ProcessSeconds() - cpu0, wall,
                static_cast<long long>(r.bytes));
    std::fflush(stdout);
  }
  Write(vi, "FRZ OFF;GTL\n");
  viClose(vi);
  viClose(rm);
  s.id = 0;
  return 0;
}
