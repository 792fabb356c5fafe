/*
 * Pins down the command script that is generated from the configuration records. Fill puts known
 * values into the records, SettingsScript turns them into text with a status, and WriteSettings
 * places the same text on disk by way of a ".tmp" file. Whole scripts are compared with stored
 * golden files; the other tests change one condition at a time, or look at the locale, the log
 * file's base name and failed writes.
 */
#include "config/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "state/session_records.h"
#include "tests/support/scratch_dir.h"

namespace config {
namespace {

// Binary mode keeps line ends as they are, so the comparison is byte for byte. A file that cannot
// be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The records the golden scripts were derived from.
void Fill(state::ConfigState& c, state::AsParam& a, int model, int mode) {
  // The golden files depend on the values set from here on: changing one means that the files have
  // to be derived again.
  a.model = model;
  a.mode = mode;
  // The name must be long enough to yield a base name, otherwise the script ends after its first
  // two lines.
  state::SetFileName(&a, "C:\\data\\run1.txt");
  c.rchan_num = model == state::kModelVaro1 ? 1 : (model == state::kModelVaro4 ? 4 : 8);
  c.shunt[1] = 1;
  c.u_shunt[0] = 1;
  // Channel 0 differs from all the others, so a script that mixed up the channels would not match.
  c.ch_range[0] = {1, 0, 5.0f, 300.0f, 1.0f, 1.0f};
  for (int k = 1; k < state::kMaxChannels; ++k) c.ch_range[k] = {0, 1, 0.6f, 0.0f, 2.5f, 1.0f};
  c.io.io_flag1 = 1;
  c.io.o_flag1 = 1;
  c.io.o_flag2 = 1;  // output switches never enter the script
  for (int i = 0; i < 8; ++i) {
    c.io.fs[i] = 10;
    c.io.o_fs[i] = 5;
    c.io.o_zero[i] = -5;
  }
  state::MeasParam0& p = c.meas_param0;
  // The values are assigned by position. Reordering members of the record would move them to other
  // fields, often without a compile error.
  p = {2.0f, 1, 2, 1, 1, 4, 2, 0, 0, 4, 1, 1, 1, 0, 2, 3, 4, 5};
  c.href = 1, c.href_b = 2, c.href_s = 3, c.href_s_b = 4;
  state::MeasParam0& q = c.meas_param0_slave;
  // The second group gets other numbers than the first, so that taking a value from the wrong
  // group shows up in the VARO8 scripts.
  q = {0.0f, 0, 1, 0, 0, 3, 1, 0, 0, 2, 0, 1, 6, 1, 7, 1, 8, 1};
  c.xtrig_A = {1, 0, 0.5f, 1.5f};
  c.xtrig_B = {0, 1, 2.0f, 3.0f};
  c.meas_paramCE = {0, 2, 30, 1, 2, 3};
  c.meas_paramCE_FL = {10, 0, 12};
  c.meas_paramH100 = {1, 4, 2, 0, 3, 1, 3, {}};
  c.meas_paramH100_slave = {};
  c.meas_paramTrans = {3, 5, 2, 1.5f, 0.25f, 10.0f, 0.001f, 1, 2, 3, 1, 1, 2, 4, 2.0f,
                       1.0f, 5.0f, 0.01f, 0, 1, 2, 0, 0.5f, 1.0f, 20, 1};
  for (int k = 1; k <= 8; ++k) {
    // Channels count from 1 and the array from 0. The sources run from 200 to 207, and the last
    // two flags are opposites: 1 and 0 for odd channels, 0 and 1 for even ones.
    c.condV8[k - 1] = {200 + k - 1, k % 3, 1.0f, 2.0f, 0.5f, k % 2, 1 - k % 2};
  }
  c.zsup = 1;
}

struct GoldenCase {
  int model, mode;
  const char* file;
};

// Covers three models in five modes each. The text is checked twice, as returned and as read back
// from disk, which also shows that the file holds nothing but the script.
TEST(Settings, ScriptsMatchTheGoldenFiles) {
  const GoldenCase cases[] = {
      {state::kModelVaro1, kModeNormal, "varo1_normal.cfg"},
      {state::kModelVaro1, kModeCE, "varo1_ce.cfg"},
      {state::kModelVaro1, kModeFlicker, "varo1_flicker.cfg"},
      {state::kModelVaro1, kModeH100, "varo1_h100.cfg"},
      {state::kModelVaro1, kModeTransient, "varo1_transient.cfg"},
      {state::kModelVaro4, kModeNormal, "varo4_normal.cfg"},
      {state::kModelVaro4, kModeCE, "varo4_ce.cfg"},
      {state::kModelVaro4, kModeFlicker, "varo4_flicker.cfg"},
      {state::kModelVaro4, kModeH100, "varo4_h100.cfg"},
      {state::kModelVaro4, kModeTransient, "varo4_transient.cfg"},
      {state::kModelVaro8, kModeNormal, "varo8_normal.cfg"},
      {state::kModelVaro8, kModeCE, "varo8_ce.cfg"},
      {state::kModelVaro8, kModeFlicker, "varo8_flicker.cfg"},
      {state::kModelVaro8, kModeH100, "varo8_h100.cfg"},
      {state::kModelVaro8, kModeTransient, "varo8_transient.cfg"},
  };
  const test_support::ScratchDir scratch("settings_golden");
  const std::string dir = scratch.path().string();
  for (const GoldenCase& g : cases) {
    SCOPED_TRACE(g.file);
    // New records for each case, so no setting carries over from the one before.
    state::ConfigState c;
    state::AsParam a;
    Fill(c, a, g.model, g.mode);
    const std::string want = ReadFile(std::string(QUENDA_CONFIG_GOLDEN_DIR) + "/" + g.file);
    // A missing golden file reads as empty; stopping here reports that instead of a long text
    // difference.
    ASSERT_FALSE(want.empty());
    int status = -9;
    EXPECT_EQ(SettingsScript(c, a, &status), want);
    EXPECT_EQ(status, 0);
    const std::string path = dir + "/setting.cfg";
    EXPECT_EQ(WriteSettings(c, a, path), 0);
    EXPECT_EQ(ReadFile(path), want);
    // The temporary file must be gone after a successful write.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  }
}

// Each variant starts from the filled records, applies one edit and then looks for a line that
// must appear or must not. Indices in the script differ from the array: ch_range[2] turns up as
// AUTO3 and SCAL3, with the scale 2.5 from Fill.
TEST(Settings, VariantsOfTheNormalBlock) {
  struct Case {
    const char* name;
    int model;
    void (*edit)(state::ConfigState&);
    const char* present;  // a line that must be there ("" = none)
    const char* absent;   // a line that must not be there ("" = none)
  } cases[] = {
      {"wiring 0 has no group-B line", state::kModelVaro4,
       [](state::ConfigState& c) {
         c.meas_param0.wire = 0;
         c.meas_param0.aron = 0;
       },
       "WIRE 0;ARON 0;*OPC?\n", "COUPL 0,1;"},
      {"VARO1 writes no wiring", state::kModelVaro1, [](state::ConfigState&) {}, "TRDE 0,1;",
       "WIRE"},
      {"no external trigger without sync 4", state::kModelVaro4,
       [](state::ConfigState& c) {
         // Both groups are moved off sync 4, since either of them could call for the trigger line.
         c.meas_param0.sync_a = 2;
         c.meas_param0.sync_b = 1;
       },
       "", "TRDE"},
      {"VARO8 second pair on wiring 0 has no group-D line", state::kModelVaro8,
       [](state::ConfigState& c) { c.meas_param0_slave.wire = 0; }, "WIRE 0,1;ARON 0,1;*OPC?\n",
       ",3;"},
      {"current auto-range keeps the scale line", state::kModelVaro4,
       [](state::ConfigState& c) { c.ch_range[2].i_auto = 1; },
       "SENS:CURR:RANG:AUTO3 1;*OPC?\nSENS:VOLT:RANG:AUTO3 1;*OPC?\nSENS:CURR:SCAL3 2.500000;",
       "SENS:CURR:RANG3 "},
      {"second analog group", state::kModelVaro8, [](state::ConfigState& c) { c.io.io_flag2 = 1; },
       "AILO8 0.000000;*OPC?\n", ""},
      {"inputs off", state::kModelVaro4, [](state::ConfigState& c) { c.io.io_flag1 = 0; }, "",
       "AIHI"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    state::ConfigState c;
    state::AsParam a;
    Fill(c, a, k.model, kModeNormal);
    k.edit(c);
    int status = 0;
    std::string s = SettingsScript(c, a, &status);
    if (*k.present) {
      EXPECT_NE(s.find(k.present), std::string::npos) << s;
    }
    // The test for an empty string is needed: find("") matches at position 0, so a case without a
    // forbidden line would otherwise fail.
    if (*k.absent) {
      EXPECT_EQ(s.find(k.absent), std::string::npos) << s;
    }
  }
}

// With a German locale, printf-style formatting would write 2,000000, and the script uses the
// comma to separate fields.
TEST(Settings, NumbersIgnoreTheProcessLocale) {
  state::ConfigState c;
  state::AsParam a;
  Fill(c, a, state::kModelVaro4, kModeNormal);
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string that the pointer refers to.
  std::string saved = old ? old : "C";
  bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  int status = 0;
  std::string s = SettingsScript(c, a, &status);
  // Restored before the check, so that the tests that follow run in the former locale whatever the
  // result.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_NE(s.find("CYCL 2.000000;"), std::string::npos);
  if (!switched) GTEST_SKIP() << "no de_DE locale installed";
}

// The name starts after the last slash or backslash and loses its final four characters, whatever
// they are: "No file" gives "No ". Exactly four characters give an empty name that still counts as
// ok; with fewer, as in "abc", ok is false.
TEST(Settings, BaseNameOfTheLogFile) {
  struct Case {
    const char* path;
    const char* base;
    bool ok;
  } cases[] = {{"C:\\data\\run1.txt", "run1", true}, {"/tmp/x/run.TXT", "run", true},
               {"No file", "No ", true},           {"a.tx", "", true},
               {"C:\\d\\abc", "", false},          {"", "", false}};
  for (const Case& k : cases) {
    bool ok = false;
    EXPECT_EQ(LogBaseName(k.path, &ok), k.base) << k.path;
    EXPECT_EQ(ok, k.ok) << k.path;
  }
}

// A name of three characters has no base name. WriteSettings reports this with its own code, yet
// the file exists and holds the model number and an empty line.
TEST(Settings, AShortNameGivesOnlyTheFirstTwoLines) {
  state::ConfigState c;
  state::AsParam a;
  Fill(c, a, state::kModelVaro4, kModeNormal);
  state::SetFileName(&a, "C:\\d\\abc");
  const std::string path = ::testing::TempDir() + "short_setting.cfg";
  EXPECT_EQ(WriteSettings(c, a, path), kSettingsShortName);
  EXPECT_EQ(ReadFile(path), "2\n\n");
  std::remove(path.c_str());
}

// A good script is written first, so that its absence after the failed second write proves that it
// was removed and not merely never there.
TEST(Settings, AFailedWriteLeavesNoScriptBehind) {
  state::ConfigState c;
  state::AsParam a;
  Fill(c, a, state::kModelVaro4, kModeNormal);
  const std::string dir = ::testing::TempDir() + "settings_fail";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/setting.cfg";
  ASSERT_EQ(WriteSettings(c, a, path), 0);
  // The temporary name is taken by a directory: the new script cannot be written, and
  // the stale one from the last confirmation must not stay to be replayed.
  std::filesystem::create_directories(path + ".tmp");
  EXPECT_EQ(WriteSettings(c, a, path), kSettingsWriteFailed);
  EXPECT_FALSE(std::filesystem::exists(path));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace config
