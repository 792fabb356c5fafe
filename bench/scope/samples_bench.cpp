// The samples file of one retrieval: N rows of the time and six items, written the way
// the program writes it. Prints the processor time per file.
//   scope_samples_bench DATA_DIR N   (DATA_DIR/samples.f32: six items of N floats each)

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "scope/samples_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: scope_samples_bench DATA_DIR N\n");
    return 2;
  }
  const std::string dir = argv[1];
  const long n = std::atol(argv[2]);
  constexpr int kItems = 6;
  state::Retrieval r;
  r.psamples.resize(static_cast<std::size_t>(n) * kItems);
  std::ifstream in(dir + "/samples.f32", std::ios::binary);
  in.read(reinterpret_cast<char*>(r.psamples.data()),
          static_cast<std::streamsize>(r.psamples.size() * sizeof(float)));
  if (!in) {
    std::fprintf(stderr, "samples_bench: cannot read %s/samples.f32\n", dir.c_str());
    return 1;
  }
  for (int j = 0; j < kItems; ++j)
    r.items.push_back({"u" + std::to_string(j + 1), j, {0, static_cast<std::int32_t>(n - 1)},
                       static_cast<std::int64_t>(j) * n, n});
  const scope::SamplesFormat format{';', false, true};
  const std::string path = dir + "/quenda.txt";
  double best = 1e300;
  for (int round = 0; round < 5; ++round) {
    const std::clock_t start = std::clock();
    if (scope::WriteSamplesFile(path, "Waveforms received.", format, 10000.0, r) != 0) return 1;
    const double ms = 1e3 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    best = ms < best ? ms : best;
  }
  std::printf("RESULT quenda %ld %.3f\n", n, best);
  return 0;
}
