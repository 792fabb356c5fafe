// Loading as the operator meets it: the three mismatches and what each leaves alone,
// refused files that change nothing, the older format, the zero suppression a file
// carries, and saves that fail without harming the file already there.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#include <sys/resource.h>

#include <fstream>

#include "config/settings.h"
#include "setupfile/replace_file.h"
#include "tests/setupfile/expect_same.h"
#include "tests/setupfile/file_layout.h"
#include "tests/setupfile/program.h"

namespace setupfile_test {
namespace {

using setupfile::kNonFatalTitle;
using setupfile::SetupRecords;

std::vector<std::uint8_t> Bytes(const fs::path& p) {
  const std::string t = FileText(p);
  return {t.begin(), t.end()};
}
// An existing file is replaced. The stream is a temporary and closes at the end of the statement,
// so the bytes are there for the next read.
void Write(const fs::path& p, const std::vector<std::uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                           static_cast<std::streamsize>(b.size()));
}

/// The file read, changed by `change` and written back by the program's own writer.
template <class F>
void Rewrite(const fs::path& p, F change) {
  // The empty description raises mismatch flags, but only a refusal matters here: the records,
  // description included, are filled from the file all the same. That lets a test alter one field
  // and leave every other byte to the writer.
  SetupRecords x;
  const auto out = setupfile::ReadSetup(Bytes(p), setupfile::Format::kCurrent, {}, &x);
  ASSERT_NE(out.end, setupfile::ReadOutcome::End::kRefused) << out.problem;
  change(x);
  Write(p, setupfile::SetupImage(x));
}

// Most tests run two programs in one directory. The first enters 1.5 as a scale and as an input's
// low end and saves; the second starts with its own 1.0 and 0.0 and loads. Which of the two
// numbers a page then shows tells whether the load refreshed that page.
class Loading : public Workspace {
 protected:
  /// A program on `model`, confirmed once (with a scale of channel 1's current and
  /// input 1's low end that loads can be seen to change), saving its set-up to `file`.
  Program& Saved(const char* model, float scale) {
    // The checks here do not stop the test, since a stopping assertion needs a function that
    // returns nothing.
    Program& p = Start(model);
    EXPECT_TRUE(p.started);
    EXPECT_TRUE(p.Enter(p.s.panels.panelRanges, res::ranges::CurrentScale(1), static_cast<double>(scale)));
    EXPECT_TRUE(p.Enter(p.s.panels.panelIO, res::io::kGroup1, 1));
    EXPECT_TRUE(p.Enter(p.s.panels.panelIO, res::io::InZero(1), static_cast<double>(scale)));
    EXPECT_EQ(p.Confirm(log), 0);
    EXPECT_EQ(p.Save(file), 0);
    return p;
  }
  /// A second program on `model`, confirmed once so that loading is offered.
  Program& Fresh(const char* model) {
    Program& q = Start(model);
    EXPECT_TRUE(q.started);
    EXPECT_EQ(q.Confirm(log), 0);
    return q;
  }
  // Reads the control on the page, not the record behind it, because a load can change one without
  // the other.
  float Scale(Program& p) {
    double v = 0;
    p.ui.GetDouble(p.s.panels.panelRanges, res::ranges::CurrentScale(1), &v);
    return static_cast<float>(v);
  }
  float InputZero(Program& p) {
    double v = 0;
    p.ui.GetDouble(p.s.panels.panelIO, res::io::InZero(1), &v);
    return static_cast<float>(v);
  }
  /// The load command with `file` chosen, then the message given, if any.
  int Load(Program& q, const std::string& message = {},
           ui::Match match = ui::Match::Exact) {
    // The answers must be lined up before the menu command, which opens the file chooser and the
    // message while it runs.
    q.h.op.ExpectFile(setupfile::kLoadFileTitle, 1, file.string());
    if (!message.empty()) q.h.op.ExpectMessage(kNonFatalTitle, message, match);
    return q.ui.UserMenu(q.s.panels.menuHandle, res::menu::kLoad);
  }

  fs::path file = dir / "setup.qcf";
  fs::path log = dir / "run.txt";
};

// The model is the one mismatch that stops a load altogether. The whole set-up is captured before
// and after, so that a single record taken from the file would be found.
TEST_F(Loading, AFileOfAnotherModelChangesNothing) {
  Saved("VARO4", 1.5f);
  Program& q = Fresh("VARO8");
  const SetupRecords before = setupfile::CaptureSetup(q.ui, q.s);
  ASSERT_EQ(Load(q, setupfile::kAnalyzerMismatchText), 0);
  EXPECT_EQ(q.s.as_param.model, state::kModelVaro8);
  EXPECT_EQ(q.s.config.rchan_num, 8);
  ExpectSame(before, setupfile::CaptureSetup(q.ui, q.s));
}

// The file is loaded in spite of the other sensor, but the ranges page keeps the fresh program's
// 1.0 while the inputs page takes the file's 1.5.
TEST_F(Loading, OtherSensorsLeaveTheRangesPageAsItWas) {
  Saved("VARO4", 1.5f);
  Rewrite(file, [](SetupRecords& x) { x.description.sensors[1] = "Clamp 1000 A"; });
  Program& q = Fresh("VARO4");
  ASSERT_EQ(Load(q, setupfile::kSensorMismatchText), 0);
  EXPECT_EQ(Scale(q), 1.0f) << "the ranges page was not refreshed";
  EXPECT_EQ(InputZero(q), 1.5f) << "the inputs and outputs page was";
}

// The mirror image of the sensor case: here the inputs page keeps 0.0 and the ranges page takes
// 1.5.
TEST_F(Loading, OtherOptionsLeaveTheInputsAndOutputsPageAsItWas) {
  Saved("VARO4", 1.5f);
  // Flipping the lowest bit makes the option differ whatever it was.
  Rewrite(file, [](SetupRecords& x) { x.description.options[0] ^= 1; });
  Program& q = Fresh("VARO4");
  ASSERT_EQ(Load(q, setupfile::kOptionMismatchText), 0);
  EXPECT_EQ(InputZero(q), 0.0f) << "the inputs and outputs page was not refreshed";
  EXPECT_EQ(Scale(q), 1.5f) << "the ranges page was";
}

TEST_F(Loading, FewerConditionRecordsAreReportedAndTheRestLoads) {
  Saved("VARO4", 1.5f);
  std::vector<std::uint8_t> b = Bytes(file);
  b.resize(b.size() - setupfile::kSecondPairSize - setupfile::kClampChoicesSize - 30);  // inside condition record 7
  Write(file, b);
  Program& q = Fresh("VARO4");
  q.s.config.condV8[7].dur = 9.5f;
  ASSERT_EQ(Load(q, setupfile::kTransientsText), 0);
  EXPECT_EQ(Scale(q), 1.5f);
  EXPECT_EQ(q.s.config.condV8[7].dur, 9.5f);
}

TEST_F(Loading, AnOlderProgramsShortFileLoadsWithoutAMessage) {
  Program& p = Saved("VARO4", 1.5f);
  p.s.sample = 1;  // block 19
  p.s.trans_mode = 1;  // block 23
  ASSERT_EQ(setupfile::save_measurement(p.ui, p.s, file.string(), 2.21f), 0);
  // The file as a program that ended it after block 19 wrote it: the fourth length at
  // which the file may end quietly (after block 17, after each external trigger record,
  // after block 19).
  std::vector<std::uint8_t> b = Bytes(file);
  std::vector<std::size_t> quiet;
  for (std::size_t n = 0; n < b.size() && quiet.size() < 4; ++n) {
    SetupRecords x;
    const std::vector<std::uint8_t> cut(b.begin(), b.begin() + n);
    if (setupfile::ReadSetup(cut, setupfile::Format::kCurrent, {}, &x).end ==
        setupfile::ReadOutcome::End::kEarly)
      quiet.push_back(n);
  }
  ASSERT_EQ(quiet.size(), 4u);
  EXPECT_EQ(quiet[1] - quiet[0], 16u) << "an external trigger record";
  EXPECT_EQ(quiet[2] - quiet[1], 16u) << "an external trigger record";
  EXPECT_EQ(quiet[3] - quiet[2], 4u) << "block 19 is one word";
  b.resize(quiet[3]);
  Write(file, b);
  Program& q = Fresh("VARO4");
  ASSERT_EQ(Load(q), 0);  // no message
  EXPECT_EQ(Scale(q), 1.5f);
  EXPECT_EQ(q.s.sample, 1);
  EXPECT_EQ(q.s.trans_mode, 0) << "block 23 was not in the file";
}

struct Spoil {
  const char* name;
  void (*spoil)(std::vector<std::uint8_t>& b);
};

// A refused file must leave records, pages and the command script alone. Each spoiled file starts
// again from the good bytes.
TEST_F(Loading, ARefusedFileChangesNothingAndSaysWhy) {
  Program& p = Saved("VARO4", 1.5f);
  const std::vector<std::uint8_t> good = Bytes(file);
  // The program moves on to 2.0 while the file still holds 1.5, so even a partly applied load
  // would be visible.
  p.Enter(p.s.panels.panelRanges, res::ranges::CurrentScale(1), 2.0);
  ASSERT_EQ(p.Confirm(log), 0);
  const SetupRecords before = setupfile::CaptureSetup(p.ui, p.s);
  const std::string script = FileText(dir / "setting.cfg");
  const Spoil spoils[] = {
      {"cut inside the acquisition record", [](std::vector<std::uint8_t>& b) { b.resize(900); }},
      {"huge signal-list count",
       [](std::vector<std::uint8_t>& b) {
         // Adds up the blocks before the count: the long records, four channel ranges of 24 bytes,
         // the empty formula's count word and four single words. The sum is 1816. It holds only
         // for a stamp with long records and for a set-up without a formula.
         const std::size_t at = 20 + 32 + 1488 + 72 + 24 + 12 + 52 + 96 + 4 + 16;
         setupfile_test::PutI(b, at, 1 << 30);
       }},
      {"not a configuration at all", [](std::vector<std::uint8_t>& b) { b.assign(5000, 0xFF); }},
  };
  for (const Spoil& s : spoils) {
    std::vector<std::uint8_t> b = good;
    s.spoil(b);
    Write(file, b);
    // Only the start of the message is given, since the reason after it differs from case to case.
    ASSERT_EQ(Load(p, "The configuration file " + file.string() + " was not loaded:",
                   ui::Match::Substring),
              0)
        << s.name;
    ExpectSame(before, setupfile::CaptureSetup(p.ui, p.s));
    EXPECT_EQ(Scale(p), 2.0f) << s.name;
    EXPECT_EQ(FileText(dir / "setting.cfg"), script) << "no confirmation ran: " << s.name;
  }
}

TEST_F(Loading, TheScopeParametersAndTheCaptureRecordComeBack) {
  Program& p = Start("VARO4");
  ASSERT_TRUE(p.started);
  p.s.extended = {12000.0f, 4000.0f, 24, 65536, 0.25f, 3};
  p.s.wbuf.signal_mask = 40;
  p.s.wbuf.frequency = 49.98f;
  // Odd entries are positive and even ones negative or zero: the last is 800 * 7 = 5600, the one
  // before it -1200. Signs and order are both tested.
  for (int k = 0; k < 8; ++k) p.s.wbuf.window[k] = k % 2 ? 800 * k : -200 * k;
  ASSERT_EQ(p.Confirm(log), 0);
  ASSERT_EQ(p.Save(file), 0);
  // Turns both records into bytes, so that one comparison covers all the fields they write.
  auto scope = [](const state::State& s) {
    return std::pair(state::WriteImage<state::kExtendedSize>(
                         s.extended, [](auto& io, auto& r) { state::ExtendedFields(io, r); }),
                     state::WriteImage<state::kWbufSize>(
                         s.wbuf, [](auto& io, auto& r) { state::WbufFields(io, r); }));
  };
  const auto saved = scope(p.s);
  Program& q = Fresh("VARO4");
  // If the fresh program already held the same values, the comparison after the load would prove
  // nothing.
  ASSERT_NE(scope(q.s), saved) << "a fresh program has records of its own";
  ASSERT_EQ(Load(q), 0);
  EXPECT_EQ(scope(q.s), saved);
  EXPECT_EQ(q.s.extended.record_time, 0.25f);
  EXPECT_EQ(q.s.wbuf.window[7], 5600);
}

// Follows one value all the way: from the first integer of the options page in the file to the
// program's configuration, to the command script that the load writes, and back into the next
// saved file.
TEST_F(Loading, TheZeroSuppressionComesFromTheLoadedFile) {
  Saved("VARO4", 1.5f);
  EXPECT_NE(FileText(dir / "setting.cfg").find("ZSUP 0;*OPC?"), std::string::npos);
  // The running program had 0, as the script above shows, so a 1 can come only from the file.
  Rewrite(file, [](SetupRecords& x) { x.as_param.options_first = 1; });
  Program& q = Fresh("VARO4");
  ASSERT_EQ(Load(q), 0);
  EXPECT_EQ(q.s.config.zsup, 1);
  EXPECT_NE(FileText(dir / "setting.cfg").find("ZSUP 1;*OPC?"), std::string::npos);
  // ... and is saved again with the set-up.
  ASSERT_EQ(q.Save(dir / "again.qcf"), 0);
  SetupRecords x;
  setupfile::ReadSetup(Bytes(dir / "again.qcf"), setupfile::Format::kCurrent, {}, &x);
  EXPECT_EQ(x.as_param.options_first, 1);
}

// The sample is written by hand, since the program's writer produces the current format only. The
// name is in capitals to show that the ending is recognised in either case.
TEST_F(Loading, TheOlderFormatIsReadUnderItsNameInCapitals) {
  Program& q = Fresh("VARO4");
  const fs::path old = dir / "BENCH.KCF";
  Write(old, setupfile_test::SampleFile({.older = true}).out);
  // The sample's `data_file` is 1, so the load asks for a log file and the answer must be ready.
  q.h.op.ExpectFile(measure::kLogChooserTitle, 2, log.string());  // the sample logs
  ASSERT_EQ(setupfile::LoadConfiguration(q.ui, q.s, old.string(), 2.21f), 0);
  EXPECT_EQ(q.s.config.fdiv_2, 33333);
  EXPECT_EQ(q.s.config.meas_param0.cycle, 0.25f);
  // The model word lies at offset 464, beyond the 368 bytes, so the program keeps its own.
  EXPECT_EQ(q.s.as_param.model, state::kModelVaro4) << "the older format carries no model";
  EXPECT_EQ(q.Lines(q.s.panels.panelCustom, res::custom::kFormula),
            std::vector<std::string>{"x+y"});
}

TEST_F(Loading, TheReservedBlockIsSavedBackAsItWasRead) {
  Saved("VARO4", 1.5f);
  std::array<std::uint8_t, setupfile::kLogicSize> logic{};
  for (std::size_t i = 0; i < logic.size(); ++i) logic[i] = static_cast<std::uint8_t>(i + 1);
  Rewrite(file, [&logic](SetupRecords& x) { x.logic = logic; });
  Program& q = Fresh("VARO4");
  ASSERT_EQ(Load(q), 0);
  ASSERT_EQ(q.Save(dir / "again.qcf"), 0);
  SetupRecords x;
  setupfile::ReadSetup(Bytes(dir / "again.qcf"), setupfile::Format::kCurrent, {}, &x);
  EXPECT_EQ(x.logic, logic);
}

TEST_F(Loading, TheFormulaPageComesBackLineForLine) {
  const std::vector<std::string> formulas[] = {
      {"U1*I1", ""}, {""}, {"U1", "", "I1"}, {"U1*I1"}, {"", "", "P1"}, {}};
  for (const std::vector<std::string>& lines : formulas) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    Program& p = Start("VARO4");
    ASSERT_TRUE(p.Enter(p.s.panels.panelCustom, res::custom::kFormula, text));
    ASSERT_EQ(p.Lines(p.s.panels.panelCustom, res::custom::kFormula), lines);
    ASSERT_EQ(p.Confirm(log), 0);
    ASSERT_EQ(p.s.config.formula, text);
    ASSERT_EQ(p.Save(file), 0);
    Program& q = Fresh("VARO4");
    ASSERT_EQ(Load(q), 0);
    EXPECT_EQ(q.Lines(q.s.panels.panelCustom, res::custom::kFormula), lines) << text;
    EXPECT_EQ(q.s.config.formula, text);
  }
}

TEST_F(Loading, RangesPickedFromAClampComeBack) {
  Program& p = Start("VARO4");
  ASSERT_TRUE(p.started);
  const int page = p.s.panels.panelRanges;
  namespace rg = res::ranges;
  for (int k : {1, 2}) ASSERT_TRUE(p.Enter(page, rg::CurrentAuto(k), 0));
  ASSERT_TRUE(p.Enter(page, rg::Clamp(1), 40.0));
  ASSERT_TRUE(p.Enter(page, rg::CurrentRange(1), 2.5));  // 40 A / 16
  ASSERT_TRUE(p.Enter(page, rg::Clamp(2), 400.0));
  ASSERT_TRUE(p.Enter(page, rg::CurrentRange(2), 400.0));
  ASSERT_EQ(p.Confirm(log), 0);
  ASSERT_EQ(p.Save(file), 0);
  const std::string script = FileText(dir / "setting.cfg");
  Program& q = Fresh("VARO4");
  ASSERT_EQ(Load(q), 0);
  EXPECT_EQ(q.s.config.ch_range[0].i_range, 2.5f);
  EXPECT_EQ(q.s.config.ch_range[1].i_range, 400.0f);
  double clamp = 0;
  q.ui.GetDouble(q.s.panels.panelRanges, rg::Clamp(2), &clamp);
  EXPECT_EQ(clamp, 400.0) << "the clamp choice shows the clamp again";
  EXPECT_EQ(FileText(dir / "setting.cfg"), script);
}

class Saving : public Loading {};

// Makes the write fail halfway with a limit on file size. The old file must keep every byte, and
// no temporary file may remain.
TEST_F(Saving, AnInterruptedSaveLeavesTheOldFile) {
  Program& p = Saved("VARO4", 1.5f);
  const std::string old = FileText(file);
  // Without a changed value the old and new files could be alike, and the checks would say
  // nothing.
  p.Enter(p.s.panels.panelRanges, res::ranges::CurrentScale(1), 2.0);
  ASSERT_EQ(p.Confirm(log), 0);
  // The disk takes no more than a part of the new file.
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  // Going over the limit raises this signal, which by default ends the process. When it is
  // ignored, the write fails with an error instead, and that is the path under test.
  auto* const old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = was;
  // 1024 bytes are less than the acquisition record alone, which has 1488, so the save cannot
  // finish. Only the soft limit is lowered, so it can be raised again afterwards.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  p.h.op.ExpectMessage(kNonFatalTitle,
                       "The configuration could not be written to " + file.string() +
                           ".\nThe file there was left as it was.");
  const int status = setupfile::save_measurement(p.ui, p.s, file.string(), 2.21f);
  // Limit and handler are put back before the checks, so that a failing check does not leave them
  // in force for the rest of the run.
  setrlimit(RLIMIT_FSIZE, &was);
  signal(SIGXFSZ, old_handler);
  EXPECT_LT(status, 0);
  EXPECT_EQ(FileText(file), old);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  // Without the limit the same save goes through.
  ASSERT_EQ(setupfile::save_measurement(p.ui, p.s, file.string(), 2.21f), 0);
  EXPECT_NE(FileText(file), old);
}

TEST_F(Saving, WhatKilledSavesLeftNeverBlocksASave) {
  Program& p = Saved("VARO4", 1.5f);
  const std::string name = file.filename().string();
  // Earlier versions named their temporary files .tmp0 to .tmp99, this one picks a
  // name of its own.
  std::vector<fs::path> stale;
  for (int n = 0; n < 100; ++n) stale.push_back(dir / (name + ".tmp" + std::to_string(n)));
  stale.push_back(dir / (name + ".tmpQ7x2Lb"));
  for (const fs::path& f : stale) std::ofstream(f) << "half a configuration";
  // A save still writing holds its file locked; other names are not a save's.
  const fs::path live = dir / (name + ".tmpLive01");
  const fs::path others[] = {live, dir / "other.qcf.tmp1", dir / (name + ".tmp.notes"),
                             dir / (name + ".bak")};
  for (const fs::path& f : others) std::ofstream(f) << "not ours to remove";
  const int held = ::open(live.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  p.Enter(p.s.panels.panelRanges, res::ranges::CurrentScale(1), 2.0);
  ASSERT_EQ(p.Confirm(log), 0);
  ASSERT_EQ(p.Save(file), 0);
  ::close(held);
  SetupRecords x;
  ASSERT_EQ(setupfile::ReadSetup(Bytes(file), setupfile::Format::kCurrent, {}, &x).end,
            setupfile::ReadOutcome::End::kComplete);
  EXPECT_EQ(x.ch_range[0].i_scale, 2.0f);
  for (const fs::path& f : stale) EXPECT_FALSE(fs::exists(f)) << f;
  for (const fs::path& f : others) EXPECT_EQ(FileText(f), "not ours to remove") << f;
}

// Here the writing can succeed but the last step, taking the place of the old name, cannot. The
// failed save must clear away what it had written.
TEST_F(Saving, AFileThatCannotBeReplacedStaysAsItWas) {
  Program& p = Start("VARO4");
  ASSERT_TRUE(p.started);
  // A directory of that name, with a file in it, cannot be renamed over.
  fs::create_directory(file);
  std::ofstream(file / "keep.txt") << "kept";
  p.h.op.ExpectMessage(kNonFatalTitle, "The configuration could not be written to ",
                       ui::Match::Substring);
  EXPECT_LT(setupfile::save_measurement(p.ui, p.s, file.string(), 2.21f), 0);
  EXPECT_EQ(FileText(file / "keep.txt"), "kept");
  int entries = 0;
  // Counts everything in the directory but the workspace's own `dev`; the one entry left is the
  // directory that stands in the file's place.
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path() != dir / "dev";
  EXPECT_EQ(entries, 1) << "no temporary file left behind";
}

TEST_F(Saving, TheFileCarriesTheRunningVersion) {
  Program& p = Start("VARO4");
  ASSERT_TRUE(p.started);
  // A stamp of 1.0 would also select the short records. The save must replace it with the running
  // program's version, so that stamp and record lengths agree in the file.
  p.s.as_param.version = 1.0f;
  ASSERT_EQ(p.Confirm(log), 0);
  ASSERT_EQ(p.Save(file), 0);
  SetupRecords x;
  setupfile::ReadSetup(Bytes(file), setupfile::Format::kCurrent, {}, &x);
  EXPECT_EQ(x.as_param.version, 2.21f);
}

}  // namespace
}  // namespace setupfile_test
