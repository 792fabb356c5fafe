// The virtual VEDRA seen from its drive directory only, as the program sees it.

#include "sim/vedra.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "sim_fixture.h"
#include "tests/support/case_name.h"

namespace sim {
namespace vedra_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Bench;
using testing::Le;
using testing::LeWord;

// The fake clock's calendar starts at 2026-01-01 00:00:00 UTC.
constexpr std::uint32_t kNewYear = 0x20260101;
// A project file: status word, then the fixed records (1752 bytes) and a text.
constexpr std::size_t kProjectRecords = 1488 + 72 + 24 + 12 + 52 + 104;

// Builds what follows the status word; callers put that word in front. Multiplying by 7 runs
// through all 256 byte values before repeating, so a shifted or lost byte shows. The closing text
// carries its length first, and FORM, a space, two quotes and a line feed make 8.
std::string ProjectBody() {
  std::string body;
  for (std::size_t i = 0; i < kProjectRecords; ++i) body.push_back(static_cast<char>(i * 7));
  return body + Le(8) + "FORM \"\"\n";
}

// Nothing runs on its own here: a test changes files, moves the fake clock, calls Tick for one
// look at the drive, then reads what the look left behind.
class VedraDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterized test contains a slash, which would otherwise make another
    // directory level.
    std::replace(name.begin(), name.end(), '/', '_');
    root = fs::path(::testing::TempDir()) / ("vedra-" + std::to_string(::getpid()) + "-" + name);
    // The drive lies one level below the root, so that tests can put files beside it and notice
    // anything written there.
    dir = root / "drive";
    fs::remove_all(root);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(root); }

  // Start alone writes "varo.par" and the first line of "syslog", so tests can read both without a
  // Tick.
  void Boot(VedraOptions o = {}) {
    vedra = std::make_unique<Vedra>(dir, std::move(o), clock);
    ASSERT_EQ(vedra->Start(), 0);
  }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next look.
  void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A missing file reads as an empty string, the same as an empty one.
  std::string Get(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string File(const std::string& name) const { return Get(dir / name); }
  // No value means that the file is missing or shorter than a status word, which keeps that apart
  // from status 0.
  std::optional<std::uint32_t> StatusAt(const fs::path& path) const {
    const std::string bytes = Get(path);
    if (bytes.size() < 4) return std::nullopt;
    return LeWord(bytes);
  }
  std::optional<std::uint32_t> Status(const std::string& name) const { return StatusAt(dir / name); }
  void SetStatus(const std::string& name, std::uint32_t word) {
    // Opening for input as well keeps the content: only the first four bytes change. Output alone
    // would truncate the file, and a missing file is not created.
    std::fstream io(dir / name, std::ios::binary | std::ios::in | std::ios::out);
    io.write(Le(word).data(), 4);
  }
  /// What the program's transfer leaves on the drive for project `name`.
  void Transfer(const std::string& name, const std::string& commands = "MODE 0;*OPC?\n") {
    // Status 0 marks a project as new, which is what lets a look start it.
    Put(dir / (name + ".tml"), Le(0) + ProjectBody());
    Put(dir / "logconf.cfg", "2\n\n/home/operator/" + name + "\n\n" + commands);
  }
  /// Every file under the test's root whose name ends with `suffix`.
  int CountEndingIn(const std::string& suffix) const {
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(root))
      n += e.path().filename().string().ends_with(suffix);
    return n;
  }
  /// Several looks, some time apart.
  void Looks(int n, base::Clock::Duration apart) {
    // Each look comes before its advance, so n looks span only n - 1 intervals and nothing has
    // looked at the drive since the last advance.
    for (int i = 0; i < n; ++i) {
      vedra->Tick();
      clock.Advance(apart);
    }
  }

  // Declared before the Vedra that is built on it, so it is destroyed after it.
  base::FakeClock clock;
  fs::path root, dir;
  std::unique_ptr<Vedra> vedra;
};

// --- "varo.par" ------------------------------------------------------------------------

struct ParCase {
  const char* label;
  Model model;
  std::optional<std::uint32_t> option_word;
  bool old_firmware;
  int channels;  // measuring channels the file describes
};

// Found by googletest through the parameter's type; without it a failure would print the raw bytes
// of the struct.
void PrintTo(const ParCase& c, std::ostream* os) { *os << c.label; }

class VaroPar : public VedraDrive, public ::testing::WithParamInterface<ParCase> {};

/// The file as its field table lays it out, from what the analyzer tells a host on the
/// wire: text = 32-bit little-endian length + bytes; integer = 32-bit little-endian.
std::string ExpectedPar(Bench& wire, const ParCase& c) {
  std::string p;
  // The length counts the bytes of the text alone: a reply of 8 characters takes 12 bytes in the
  // file, an empty one 4.
  auto text = [&](const std::string& t) { p += Le(static_cast<std::uint32_t>(t.size())) + t; };
  text(wire.Ask("*IDN?;:GTL"));
  p += Le(static_cast<std::uint32_t>(std::stoul(wire.Ask(":SYST:OPT?"))));
  // Voltage has one detector fewer than current, so a VARO8 channel gives 1 + 2 + 3 = 6 texts and
  // a channel of the other models 1 + 1 + 2 = 4.
  const int detectors = c.model == Model::VARO8 ? 3 : 2;
  for (int i = 1; i <= c.channels; ++i) {
    const std::string ch = std::to_string(i);
    text(wire.Ask(":SENS:CURR:IDEN" + ch + "?"));
    for (int j = 0; j < detectors - 1; ++j) {
      // The range query names no detector, so the detector has to be selected first in every
      // round.
      wire.Ask(":SENS:VOLT:DET" + ch + " " + std::to_string(j));
      text(wire.Ask(":SENS:VOLT:RANG:LINT" + ch + "?"));
    }
    for (int j = 0; j < detectors; ++j) {
      wire.Ask(":SENS:CURR:DET" + ch + " " + std::to_string(j));
      text(wire.Ask(":SENS:CURR:RANG:LINT" + ch + "?"));
    }
  }
  // With old firmware the file ends after the channels, without these three texts.
  if (!c.old_firmware) {
    text(wire.Ask(":SENS:FILT:LFIL?"));
    text(wire.Ask(":INP:LCO?"));
    text(wire.Ask(":SENS:LWIR? 0"));
  }
  return p;
}

TEST_P(VaroPar, DescribesTheAnalyzerAsTheWireDoes) {
  const ParCase& c = GetParam();
  VedraOptions o;
  o.analyzer.model = c.model;
  o.analyzer.option_word = c.option_word;
  // The wire bench and the box get the same serial number and firmware, set here so that they show
  // up in the identity.
  o.analyzer.serial_number = "424242";
  o.analyzer.firmware = "9.87";
  o.old_firmware = c.old_firmware;
  Bench wire(o.analyzer);
  const std::string expected = ExpectedPar(wire, c);
  Boot(o);

  const std::string par = File("varo.par");
  EXPECT_EQ(par, expected);
  // The identity leads, with the model and the identity options.
  const std::string identity = par.substr(4, LeWord(par));
  EXPECT_NE(identity.find(std::string(TraitsOf(c.model).name) + ",424242,9.87"), std::string::npos);
  EXPECT_NE(File("syslog").find("VEDRA started"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Models, VaroPar,
    ::testing::Values(ParCase{"Varo1", Model::VARO1, std::nullopt, false, 1},
                      ParCase{"Varo4", Model::VARO4, std::nullopt, false, 4},
                      ParCase{"Varo8", Model::VARO8, std::nullopt, false, 8},
                      ParCase{"Varo8FourChannels", Model::VARO8, (4u << 24) | (1u << 8), false, 4},
                      ParCase{"Varo4OldFirmware", Model::VARO4, std::nullopt, true, 4},
                      ParCase{"Varo8OldFirmware", Model::VARO8, std::nullopt, true, 8}),
    [](const auto& info) { return std::string(info.param.label); });

// The failed start must not create the directory either.
TEST_F(VedraDrive, StartRefusesADirectoryThatIsNotThere) {
  Vedra v(dir / "missing", {}, clock);
  EXPECT_LT(v.Start(), 0);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

// --- projects ------------------------------------------------------------------------

struct StopCase {
  const char* label;
  const char* request_in;  // the file the program writes its stop request into
  const char* other;       // the other file of the recording
  // The acknowledgement takes the name of the file that held the request: "run1.tml" gives
  // "run1.stp", "run1_0.hdr" gives "run1_0.stp".
  const char* ack;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.label; }

class VedraStop : public VedraDrive, public ::testing::WithParamInterface<StopCase> {};

TEST_P(VedraStop, RunsATransferredProjectAndAcknowledgesItsStopAfterTheDelay) {
  VedraOptions o;
  o.stop_ack_delay = 3s;
  Boot(o);
  Transfer("run1");
  vedra->Tick();

  // Date and time are written so that their hex digits read as decimal: 0x20260101 is 2026-01-01,
  // and 65 seconds after midnight is 0x00010500, or 00:01:05 with two digits left over.
  const std::string start = Le(kNewYear) + Le(0x00000000);
  EXPECT_EQ(Status("run1.tml"), 1u);
  EXPECT_EQ(File("run1counter.bin"), Le(0));
  // The header is the project with the running status 1 in place of 0, body unchanged.
  EXPECT_EQ(File("run1_0.hdr"), Le(1) + ProjectBody());
  EXPECT_EQ(File("run1_0_0.pqr"), start);
  EXPECT_EQ(File("run1_0.act"), start);

  clock.Advance(65s);
  vedra->Tick();
  // Each look moves the time in the ".act" file on, while the ".pqr" file keeps the start.
  EXPECT_EQ(File("run1_0.act"), Le(kNewYear) + Le(0x00010500));
  EXPECT_EQ(File("run1_0_0.pqr"), start);

  // Status 0 has two meanings: in a fresh transfer it asks for a start, in a running project for a
  // stop.
  SetStatus(GetParam().request_in, 0);
  // The delay counts from this look, which first sees the request. One millisecond short of 3 s
  // there must be no acknowledgement yet.
  vedra->Tick();
  clock.Advance(3s - 1ms);
  vedra->Tick();
  EXPECT_FALSE(fs::exists(dir / GetParam().ack));
  EXPECT_EQ(Status(GetParam().other), 1u);

  clock.Advance(1ms);
  vedra->Tick();
  EXPECT_TRUE(fs::exists(dir / GetParam().ack));
  EXPECT_EQ(CountEndingIn(".stp"), 1);
  EXPECT_EQ(Status("run1.tml"), 3u);
  EXPECT_EQ(Status("run1_0.hdr"), 3u);
  // The recording ended with the stop; it neither moves on nor starts again.
  const std::string end = Le(kNewYear) + Le(0x00010800);
  // The stop request was seen at 00:01:05 and the delay is 3 s, hence 00:01:08.
  EXPECT_EQ(File("run1_0.act"), end);
  Looks(5, 10s);
  EXPECT_EQ(File("run1_0.act"), end);
  EXPECT_EQ(File("run1counter.bin"), Le(0));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, VedraStop,
    ::testing::Values(StopCase{"InTheProject", "run1.tml", "run1_0.hdr", "run1.stp"},
                      StopCase{"InTheRecording", "run1_0.hdr", "run1.tml", "run1_0.stp"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(VedraDrive, ATransferAgainIsTheNextRecordingAndLeavesEarlierOnesAlone) {
  Boot();
  Transfer("p");
  vedra->Tick();
  SetStatus("p.tml", 0);
  // With the default options a single look both sees the request and acknowledges it.
  vedra->Tick();
  ASSERT_TRUE(fs::exists(dir / "p.stp"));
  // A stray data file of number 1 is not overwritten: number 2 is taken.
  Put(dir / "p_1_0.pqr", "keep");
  Transfer("p");
  vedra->Tick();
  // The counter holds the number of the latest recording, so it jumps from 0 to 2 along with the
  // skipped file.
  EXPECT_EQ(File("pcounter.bin"), Le(2));
  EXPECT_EQ(Status("p_2.hdr"), 1u);
  EXPECT_EQ(File("p_1_0.pqr"), "keep");
  EXPECT_EQ(Status("p_0.hdr"), 3u);
}

TEST_F(VedraDrive, AHungLoggerNeverAcknowledgesAndKeepsRecording) {
  VedraOptions o;
  o.stop_ack_delay = std::nullopt;
  Boot(o);
  Transfer("run1");
  vedra->Tick();
  SetStatus("run1.tml", 0);
  // The first look is at 0 minutes and the 61st at 60, so the last time recorded is 01:00:00, or
  // 0x01000000.
  Looks(61, 1min);
  EXPECT_EQ(CountEndingIn(".stp"), 0);
  // The request stays in place unanswered, and the header still says running.
  EXPECT_EQ(Status("run1.tml"), 0u);
  EXPECT_EQ(Status("run1_0.hdr"), 1u);
  EXPECT_EQ(File("run1_0.act"), Le(kNewYear) + Le(0x01000000));
}

TEST_F(VedraDrive, ReplaysTheSettingsScriptAndLogsTheLinesTheAnalyzerRefuses) {
  Boot();
  Transfer("p",
           "SYST:LANG SHORT;*OPC?\nMODE 0;*OPC?\nMODE 9;*OPC?\nFRMT PACKED;*OPC?\n"
           "NOSUCH 1;*OPC?\n\nCYCL 2.000000;*OPC?\n");
  vedra->Tick();
  const std::string log = File("syslog");
  EXPECT_NE(log.find("line 7 refused by the analyzer: MODE 9;*OPC?\n"), std::string::npos) << log;
  EXPECT_NE(log.find("line 9 refused by the analyzer: NOSUCH 1;*OPC?\n"), std::string::npos) << log;
  std::size_t refusals = 0;
  for (auto at = log.find("refused"); at != std::string::npos; at = log.find("refused", at + 1))
    ++refusals;
  // Exactly two, so neither the blank line nor a good command was logged as refused.
  EXPECT_EQ(refusals, 2u) << log;
  // The project runs all the same, stamped by the analyzer the script left in packed mode.
  EXPECT_EQ(Status("p_0.hdr"), 1u);
  EXPECT_EQ(File("p_0_0.pqr"), Le(kNewYear) + Le(0x00000000));
}

// --- what the box refuses --------------------------------------------------------------

class HostileName : public VedraDrive, public ::testing::WithParamInterface<const char*> {};

// The files put in place are complete new projects, so following the name to one of them would
// start it and change its status from 0.
TEST_P(HostileName, IsNeverFollowedOutOfTheDrive) {
  Boot();
  // Project files where a hostile name would lead: beside the drive, below it, and a
  // link on the drive that points out of it.
  Put(root / "outside.tml", Le(0) + ProjectBody());
  fs::create_directory(dir / "inner");
  Put(dir / "inner" / "deep.tml", Le(0) + ProjectBody());
  fs::create_symlink(root / "outside.tml", dir / "link.tml");
  Put(dir / "logconf.cfg", std::string("2\n\n") + GetParam() + "\n\nMODE 0;*OPC?\n");

  Looks(3, 1s);
  EXPECT_EQ(StatusAt(root / "outside.tml"), 0u);
  EXPECT_EQ(StatusAt(dir / "inner" / "deep.tml"), 0u);
  // The count starts at the test's root, so it also covers files written beside the drive.
  EXPECT_EQ(CountEndingIn("counter.bin") + CountEndingIn(".hdr") + CountEndingIn(".pqr"), 0);
  // The start, then the refusal once, not at every look.
  const std::string log = File("syslog");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

// "link" has no separator in it, so only the check of the file itself can refuse it. The last two
// names are an empty one and one under another directory.
INSTANTIATE_TEST_SUITE_P(Names, HostileName,
                         ::testing::Values("/home/operator/../outside",
                                           "/home/operator/inner/deep",
                                           "/home/operator/..\\outside",
                                           "/home/operator/inner\\deep",
                                           "/home/operator/link",
                                           "/home/operator/", "/elsewhere/outside"),
                         [](const auto& info) {
                           // Test names must be unique and hold no punctuation. Spelling out the
                           // two dots and the backslash keeps names apart that differ only in
                           // these.
                           std::string words;
                           for (const char* c = info.param; *c != 0; ++c) {
                             // Reading one character ahead stays inside the string, since at worst
                             // it meets the terminating zero.
                             if (c[0] == '.' && c[1] == '.') {
                               words += " up ";
                               ++c;
                             } else {
                               words += *c == '\\' ? std::string(" backslash ") : std::string(1, *c);
                             }
                           }
                           return test_support::CaseWords(words);
                         });

struct GarbageCase {
  const char* label;
  std::string logconf;
  std::string project;  // bytes of "p.tml"
};

void PrintTo(const GarbageCase& c, std::ostream* os) { *os << c.label; }

class Garbage : public VedraDrive, public ::testing::WithParamInterface<GarbageCase> {};

TEST_P(Garbage, StartsNothingAndTheNextGoodTransferRuns) {
  Boot();
  Put(dir / "logconf.cfg", GetParam().logconf);
  Put(dir / "p.tml", GetParam().project);
  Looks(3, 1s);
  // The bytes must be unchanged, status word included: a refused project is not marked in any way.
  EXPECT_EQ(File("p.tml"), GetParam().project);
  EXPECT_EQ(CountEndingIn("counter.bin") + CountEndingIn(".hdr"), 0);

  Transfer("p");
  vedra->Tick();
  // Number 0 is still free, so the refused files used up no recording number.
  EXPECT_EQ(Status("p_0.hdr"), 1u);
}

TEST_F(VedraDrive, AProjectItCannotWriteIsTakenBackAndStartsOnceItCan) {
  Boot();
  Transfer("p");
  // The header's temporary name is taken by a directory: the header cannot be written.
  fs::create_directory(dir / ".p_0.hdr.part");
  Looks(3, 1s);
  // Status 0 is back, so each later look tries again; the log still gets only one line about the
  // failure, next to the start line.
  EXPECT_EQ(Status("p.tml"), 0u);
  EXPECT_EQ(CountEndingIn("counter.bin") + CountEndingIn(".pqr") + CountEndingIn(".act"), 0);
  const std::string log = File("syslog");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;

  fs::remove(dir / ".p_0.hdr.part");
  vedra->Tick();
  EXPECT_EQ(Status("p_0.hdr"), 1u);
  // The failed attempts did not use up a number.
  EXPECT_EQ(File("pcounter.bin"), Le(0));
}

// A whole heading without commands. The case of the script still being copied stops right after
// the project's name, before its line feed.
const std::string kScript = "2\n\n/home/operator/p\n\n";

// Each case spoils one file and keeps the other good: the first two the script, the rest the
// project. The binary script needs its explicit length of 6, because it begins with a zero byte
// and would otherwise be an empty string.
INSTANTIATE_TEST_SUITE_P(
    Files, Garbage,
    ::testing::Values(
        GarbageCase{"BinaryScript", std::string("\x00\xff\x01\x02\n\x7f", 6), Le(0) + ProjectBody()},
        GarbageCase{"ScriptStillBeingCopied", "2\n\n/home/operator/p", Le(0) + ProjectBody()},
        GarbageCase{"ShortProject", kScript, Le(0) + ProjectBody().substr(0, 100)},
        GarbageCase{"EmptyProject", kScript, ""},
        GarbageCase{"ProjectNotNew", kScript, Le(7) + ProjectBody()}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace vedra_test
}  // namespace sim
