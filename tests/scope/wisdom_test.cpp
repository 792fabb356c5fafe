#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "scope/spectrum.h"
#include "scope/transform.h"
#include "tests/scope/direct_sum.h"

namespace {

namespace fs = std::filesystem;

// Every other case of this binary plans by estimate, however the binary is run: none
// reads or writes the user's cache, and none waits for a plan to be measured.
class PlansByEstimate : public ::testing::Environment {
 public:
  void SetUp() override { scope::SetWisdomFile(""); }
};
[[maybe_unused]] ::testing::Environment* const kPlansByEstimate =
    ::testing::AddGlobalTestEnvironment(new PlansByEstimate);

// Every case plans in a scratch folder of its own and leaves the process planning by
// estimate, so no case reads or writes the user's cache or depends on another.
class Wisdom : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir = (fs::temp_directory_path() / "quenda_wisdom_XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    scope::SetWisdomFile("");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Eight lines on the bins of a window long enough to be measured, by the transform,
  // against the direct sum.
  static void ExpectTheDirectSum() {
    std::mt19937 gen(5);
    std::normal_distribution<float> dist(0.1f, 1.0f);
    std::vector<float> x(40000);
    for (auto& v : x) v = dist(gen);
    scope::SpectrumRequest r;
    r.fs = 32768;
    r.zero_cross = true;
    r.window_length = 32768;
    r.df = 1;
    r.fmin = 1000;
    r.fmax = 1009;
    r.method = scope::SpectrumMethod::Transform;
    scope::Spectrum s;
    ASSERT_EQ(scope::ComputeSpectrum(x, r, &s), 0);
    const auto ref = scope_test::DirectSpectrum(x, r);
    ASSERT_EQ(s.amplitude.size(), ref.size());
    ASSERT_EQ(ref.size(), 8u);
    EXPECT_LE(scope_test::LargestPhasorError(s, ref), 1e-9 * scope_test::LargestAmplitude(ref));
  }

  // A process starting afresh finds the plan in `file` and writes nothing new.
  static void ExpectThePlanReadBack(const fs::path& file) {
    const std::string kept = Read(file);
    const auto written = fs::last_write_time(file);
    scope::SetWisdomFile(file.string());
    ExpectTheDirectSum();
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_EQ(Read(file), kept);
  }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

TEST_F(Wisdom, AMeasuredPlanIsKeptInTheFileAndReadBackOnTheNextStart) {
  const fs::path file = dir_ / "quenda" / "fftw-wisdom";
  scope::SetWisdomFile(file.string());
  ExpectTheDirectSum();
  // Nothing but the file is left in its folder: the scratch copy was renamed into place.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
  ExpectThePlanReadBack(file);
}

TEST_F(Wisdom, ADamagedFileIsReplacedAndAnUnwritablePlaceOnlyMeansNothingIsKept) {
  const fs::path damaged = dir_ / "fftw-wisdom";
  const std::string cut = "(fftw-3.3.10 fftw_wisdom #x1 (fftw_rdft2_vrank_geq1 0 #x4";
  std::ofstream(damaged) << cut;
  scope::SetWisdomFile(damaged.string());
  ExpectTheDirectSum();
  EXPECT_NE(Read(damaged), cut);
  ExpectThePlanReadBack(damaged);

  // Below a plain file no folder can be made.
  const fs::path blocked = dir_ / "plain" / "fftw-wisdom";
  std::ofstream(dir_ / "plain") << "not a folder";
  scope::SetWisdomFile(blocked.string());
  ExpectTheDirectSum();
  EXPECT_FALSE(fs::exists(blocked));
}

TEST(WisdomFile, ComesFromTheCacheFolderOrHomeAndIsNoneWithoutAnAbsoluteOne) {
  struct Case {
    const char* cache;  // nullptr: unset
    const char* home;
    const char* file;
  };
  const Case cases[] = {
      {"/c", "/h", "/c/quenda/fftw-wisdom"},
      {nullptr, "/h", "/h/.cache/quenda/fftw-wisdom"},
      {"relative", "/h", "/h/.cache/quenda/fftw-wisdom"},
      {"", "/h", "/h/.cache/quenda/fftw-wisdom"},
      {nullptr, nullptr, ""},
  };
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto put = [](const char* name, const char* value) {
    if (value != nullptr) setenv(name, value, 1); else unsetenv(name);
  };
  const std::optional<std::string> cache = saved("XDG_CACHE_HOME"), home = saved("HOME");
  for (const Case& c : cases) {
    put("XDG_CACHE_HOME", c.cache);
    put("HOME", c.home);
    EXPECT_EQ(scope::DefaultWisdomFile(), c.file) << (c.cache ? c.cache : "unset") << ", " << (c.home ? c.home : "unset");
  }
  put("XDG_CACHE_HOME", cache ? cache->c_str() : nullptr);
  put("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
